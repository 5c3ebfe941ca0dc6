// Program entry.
#include <cstdio>

#include "app/command_line.h"

#ifndef TAPSMITH_VERSION
#define TAPSMITH_VERSION "0"
#endif

int main(int argc, char** argv) {
  if (argc <= 1) {
    // Without arguments the program will open its main window.
    tapsmith::PrintUsage(stdout);
    return 0;
  }
  return tapsmith::RunCommandLine(argc - 1, argv + 1, TAPSMITH_VERSION, stdout, stderr);
}
