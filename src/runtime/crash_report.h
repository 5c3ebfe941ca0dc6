// The crash report: when the program dies of a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGABRT), a plain-text report of the loaded
// modules, the threads, the signal, the registers, the stack and the memory
// zones is written to "<documents folder>/<executable name>_ExceptInfo.txt",
// the user is told where it is, and the signal then takes its default action
// (a core dump where enabled): the report never handles the crash.
//
// Everything the signal handler needs (the report path, the notice command,
// an alternate signal stack, so that a stack overflow is reported too) is
// prepared when the guard is installed; the handler itself only makes
// async-signal-safe calls and allocates nothing. The notice box is shown by a
// fresh process: the handler starts the program again with kCrashNoticeOption
// and does not wait for it.
#pragma once

#include <cstddef>
#include <string_view>

namespace tapsmith {

// The hidden option of the notice process:
//   <program> --crash-notice written|failed <report path>
inline constexpr char kCrashNoticeOption[] = "--crash-notice";
inline constexpr char kCrashNoticeWritten[] = "written";
inline constexpr char kCrashNoticeFailed[] = "failed";

// Titles of the notice; its text is the report path.
inline constexpr char kCrashReportWrittenTitle[] = "Exception report written to file";
inline constexpr char kCrashReportFailedTitle[] = "Could not create exception report file!";

struct CrashGuardOptions {
  // Folder of the report; null or empty: the user's documents folder.
  const char* documentsFolder = nullptr;
  // Start a notice process after writing the report. The handler always
  // writes one line about the report to standard error as well.
  bool noticeProcess = false;
  // Program started as the notice process; null: this program's executable.
  const char* noticeProgram = nullptr;
};

enum class CrashGuardResult {
  kInstalled,
  kTraced,            // a tracer (debugger) is attached: nothing installed
  kAlreadyInstalled,  // nothing changed
  kFailed,            // no alternate stack or no handler could be installed
};

// Installs the handlers on an alternate signal stack of the calling thread
// (call it from the main thread, before other threads start), unless a
// tracer is attached.
CrashGuardResult InstallCrashGuard(const CrashGuardOptions& options = {});
// Restores the previous handlers and frees the calling thread's alternate stack.
void RemoveCrashGuard();
bool CrashGuardInstalled();

// An alternate signal stack for a thread of the program's own, for as long as
// the object lives (from its start to its end), so that the thread's stack
// overflow is reported as well. Does nothing while no guard is installed.
class CrashGuardThreadStack {
 public:
  CrashGuardThreadStack();
  ~CrashGuardThreadStack();
  CrashGuardThreadStack(const CrashGuardThreadStack&) = delete;
  CrashGuardThreadStack& operator=(const CrashGuardThreadStack&) = delete;

 private:
  void* mapping_ = nullptr;
  std::size_t mappingBytes_ = 0;
};

// True when /proc/self/status names a tracer.
bool TracerAttached();
// The same test on the text of a status file: a "TracerPid:" line with a
// number other than 0.
bool StatusNamesTracer(std::string_view statusText);

// The report path the installed guard writes to; empty when none is installed.
std::string_view CrashReportPath();

}  // namespace tapsmith
