// The program's command line: designing and exporting filters from scripts
// and builds through the same parameter model as the main window.
//
//   tapsmith design [SETTINGS] [OUTPUTS]
//   tapsmith parse-taps [PARSE OPTIONS] FILE|-
//   tapsmith --help | --version, tapsmith design --help, tapsmith parse-taps --help
//
// Exit status: 0 success, 1 an input could not be read (a file with the
// system's reason, or a taps file whose values are not all numbers, with the
// line) or an output could not be written, 2 a usage error (an unknown
// option, a missing or malformed value, an unknown label).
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
// "tapsmith design --help" and "tapsmith parse-taps --help".
void PrintDesignHelp(std::FILE* out);
void PrintParseTapsHelp(std::FILE* out);

}  // namespace tapsmith
