// The program's side of the crash report: installing the guard for the
// windowed program, and the notice process the guard starts after a crash
// (the program itself, run with the hidden option kCrashNoticeOption).
#pragma once

namespace tapsmith {

// Installs the crash guard unless a debugger is attached: a crash writes the
// report into the documents folder and a fresh process shows where it is.
// Call it first thing in the windowed program's entry, on the main thread.
void StartCrashGuard();

// When the arguments (argv[0] included) ask for the crash notice, shows it:
// a message box when a display can be opened, else a line on standard
// error; returns the exit status (0, or 2 for malformed notice arguments).
// Returns -1 without touching anything when they do not ask for it.
int RunCrashNotice(int argc, char** argv);

}  // namespace tapsmith
