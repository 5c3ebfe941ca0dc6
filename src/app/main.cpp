// Program entry: the main window, a screenshot of it, or the command line.
#include <cstdio>

#include "app/command_line.h"
#include "app/program_arguments.h"
#include "app/program_entry.h"

#ifndef TAPSMITH_VERSION
// Used when the build defines no version; the string only reaches the command-line runner.
#define TAPSMITH_VERSION "0"
#endif

int main(int argc, char** argv) {
  // Skips the program name, so the parser sees only the user's arguments; its messages go to
  // stderr.
  const tapsmith::ProgramArguments arguments = tapsmith::ParseProgramArguments(argc - 1, argv + 1, stderr);
  switch (arguments.mode) {
    case tapsmith::ProgramMode::kWindow:
      return tapsmith::RunMainWindow(arguments, stderr);
    case tapsmith::ProgramMode::kScreenshot:
      return tapsmith::RunScreenshot(arguments, stderr);
    case tapsmith::ProgramMode::kUsageError:
      // Ends with the usage exit code at once; neither a window nor a command is run.
      return tapsmith::kExitUsageError;
    case tapsmith::ProgramMode::kCommandLine:
      break;
  }
  // The command-line runner parses the raw arguments again itself rather than using `arguments`.
  return tapsmith::RunCommandLine(argc - 1, argv + 1, TAPSMITH_VERSION, stdout, stderr);
}
