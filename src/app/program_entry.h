// The two ways the program shows its main window: on the X display, running
// the message loop until the window is closed, or drawn without a display
// into a PNG file.
#pragma once

#include <cstdio>

#include "app/program_arguments.h"

namespace tapsmith {

// Exit status: 0 after the window was closed; 1 when no X display could be
// opened (told on `err` with the display's name).
int RunMainWindow(const ProgramArguments& arguments, std::FILE* err);

// Renders the main window with the headless back end into the PNG file and
// returns 0; 1 (told on `err`) when the configuration cannot be read or the
// file cannot be written. The stored settings are neither read nor written.
int RunScreenshot(const ProgramArguments& arguments, std::FILE* err);

}  // namespace tapsmith
