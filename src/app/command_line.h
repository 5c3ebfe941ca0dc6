// The program's command line: designing and exporting filters from scripts
// and builds through the same parameter model as the main window.
//
//   tapsmith design [SETTINGS] [OUTPUTS]
//   tapsmith parse-taps [PARSE OPTIONS] FILE|-
//   tapsmith --help | --version
//
// Exit status: 0 success, 1 an input could not be read or an output could not
// be written (with the path and the system's reason), 2 a usage error (an
// unknown option, a missing or malformed value, an unknown label).
#pragma once

#include <cstdio>

namespace tapsmith {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFileError = 1;
inline constexpr int kExitUsageError = 2;

// `arguments` are the words after the program name; `version` is printed by --version.
int RunCommandLine(int count, const char* const* arguments, const char* version, std::FILE* out, std::FILE* err);

void PrintUsage(std::FILE* out);
void PrintHelp(std::FILE* out);

}  // namespace tapsmith
