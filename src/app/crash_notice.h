// The program's side of the crash report: installing the guard, and the
// notice process the guard starts after a crash (the program itself, run
// with the hidden option kCrashNoticeOption). The entry uses them so:
//
//   int main(int argc, char** argv) {
//     if (int status = RunCrashNotice(argc, argv); status >= 0) return status;
//     StartCrashGuard(windowed);
//     ...
//   }
#pragma once

namespace tapsmith {

// Installs the crash guard unless a debugger is attached: a crash writes the
// report into the documents folder and says where on standard error; with
// `noticeBox` a fresh process of the program also shows it in a message box
// (the windowed program; the command line does without). Call it on the main
// thread before other threads start.
void StartCrashGuard(bool noticeBox);

// When the arguments (argv[0] included) ask for the crash notice, shows it:
// a message box when a display can be opened, else a line on standard
// error; returns the exit status (0, or 2 for malformed notice arguments).
// Returns -1 without touching anything when they do not ask for it.
int RunCrashNotice(int argc, char** argv);

}  // namespace tapsmith
