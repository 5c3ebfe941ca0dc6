// Installation of the crash guard and its signal handler. The handler runs
// on an alternate stack and only makes async-signal-safe calls: the paths,
// the notice command and the scratch memory are prepared here at install.
#include "runtime/crash_report.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "runtime/crash_report_format.h"
#include "runtime/crash_report_process.h"
#include "runtime/documents_folder.h"
#include "runtime/memory_zone.h"

extern char** environ;

namespace tapsmith {
namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr std::size_t kSignalCount = sizeof kGuardedSignals / sizeof kGuardedSignals[0];
constexpr std::size_t kPathCapacity = 4096;  // paths are cut to 4095 bytes
constexpr std::size_t kStackWords = 256;

// A zero-terminated path in static storage, cut to fit.
struct StaticPath {
  char text[kPathCapacity] = {};
  std::size_t length = 0;
  void Set(std::string_view value) {
    length = 0;
    Append(value);
  }
  void Append(std::string_view value) {
    std::size_t room = kPathCapacity - 1 - length;
    if (value.size() > room) value = value.substr(0, room);
    std::memcpy(text + length, value.data(), value.size());
    length += value.size();
    text[length] = '\0';
  }
  std::string_view View() const { return {text, length}; }
};

struct GuardState {
  std::atomic<bool> installed{false};
  // The thread writing the report; 0 while none does.
  std::atomic<pid_t> reporter{0};
  struct sigaction previous[kSignalCount] = {};
  StaticPath folder;
  StaticPath reportPath;
  StaticPath executableName;
  StaticPath noticeProgram;
  bool noticeProcess = false;
  char* noticeWritten[5] = {};
  char* noticeFailed[5] = {};
  void* mainStack = nullptr;
  std::size_t mainStackBytes = 0;
};

GuardState gGuard;

// Scratch memory of the handler; only the reporting thread uses it.
struct HandlerScratch {
  ModuleTable modules;
  char lines[8192];
  uint64_t stackWords[kStackWords];
};
HandlerScratch gScratch;

// ---------------------------------------------------------------------------
// Alternate signal stacks

std::size_t PageBytes() {
  long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

std::size_t AlternateStackBytes() {
  // The kernel's signal frame (up to several KiB with wide vector state)
  // plus the handler's own frames, which keep their buffers small.
  long frame = sysconf(_SC_SIGSTKSZ);
  std::size_t bytes = 64 * 1024 + (frame > 0 ? static_cast<std::size_t>(frame) : 16 * 1024);
  std::size_t page = PageBytes();
  return (bytes + page - 1) / page * page;
}

// Maps a stack with a guard page below it and makes it the calling thread's
// alternate signal stack. False (and nothing kept) on failure.
bool TakeAlternateStack(void*& mapping, std::size_t& mappingBytes) {
  std::size_t page = PageBytes();
  std::size_t bytes = AlternateStackBytes();
  void* memory = mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return false;
  mprotect(memory, page, PROT_NONE);
  stack_t stack{};
  stack.ss_sp = static_cast<char*>(memory) + page;
  stack.ss_size = bytes;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(memory, bytes + page);
    return false;
  }
  mapping = memory;
  mappingBytes = bytes + page;
  return true;
}

void ReleaseAlternateStack(void*& mapping, std::size_t& mappingBytes) {
  if (!mapping) return;
  stack_t current{};
  // Only the stack set here is given up; another may have replaced it.
  if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(mapping) + PageBytes()) {
    stack_t disable{};
    disable.ss_flags = SS_DISABLE;
    sigaltstack(&disable, nullptr);
  }
  munmap(mapping, mappingBytes);
  mapping = nullptr;
  mappingBytes = 0;
}

// ---------------------------------------------------------------------------
// The handler

pid_t CurrentTid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

struct ContextRegisters {
  uint64_t stackPointer = 0;
  uint64_t instruction = 0;
  uint64_t trapNumber = ~uint64_t{0};
  uint64_t errorCode = 0;
  uint32_t x87Status = 0;
  uint32_t mxcsr = 0;
};

ContextRegisters RegistersOf(const ucontext_t* context) {
  ContextRegisters registers;
#if defined(__x86_64__)
  if (!context) return registers;
  const greg_t* r = context->uc_mcontext.gregs;
  registers.stackPointer = static_cast<uint64_t>(r[REG_RSP]);
  registers.instruction = static_cast<uint64_t>(r[REG_RIP]);
  registers.trapNumber = static_cast<uint64_t>(r[REG_TRAPNO]);
  registers.errorCode = static_cast<uint64_t>(r[REG_ERR]);
  if (const auto* fp = reinterpret_cast<const unsigned char*>(context->uc_mcontext.fpregs)) {
    uint16_t status;
    std::memcpy(&status, fp + 2, sizeof status);
    registers.x87Status = status;
    std::memcpy(&registers.mxcsr, fp + 24, sizeof registers.mxcsr);
  }
#else
  (void)context;
#endif
  return registers;
}

int CreateReportFile() {
  // Created anew: an old report (or anything else under its name) goes
  // first, and the new file is never opened through a link.
  unlink(gGuard.reportPath.text);
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  int fd = open(gGuard.reportPath.text, kFlags, 0600);
  if (fd < 0 && errno == ENOENT && gGuard.folder.length > 0) {
    // A documents folder the desktop names but nobody created yet.
    mkdir(gGuard.folder.text, 0700);
    fd = open(gGuard.reportPath.text, kFlags, 0600);
  }
  return fd;
}

void WriteReport(int fd, int signal, const siginfo_t* info, const ucontext_t* context) {
  ContextRegisters registers = RegistersOf(context);
  CrashReportWriter out(fd);
  uint64_t stackMappingStart =
      WriteModuleSection(out, gScratch.modules, registers.stackPointer, gScratch.lines, sizeof gScratch.lines);
  out.Separator();
  WriteThreadSection(out, gScratch.lines, sizeof gScratch.lines);
  out.Separator();

  SignalFacts facts;
  facts.signal = signal;
  facts.code = info ? info->si_code : 0;
  if (info && info->si_code <= 0) {
    facts.senderPid = info->si_pid;
    facts.senderUid = info->si_uid;
  } else if (info) {
    facts.faultAddress = reinterpret_cast<uintptr_t>(info->si_addr);
  }
  facts.stackPointer = registers.stackPointer;
  facts.stackMappingStart = stackMappingStart;
  facts.trapNumber = registers.trapNumber;
  facts.errorCode = registers.errorCode;
  facts.x87Status = registers.x87Status;
  facts.mxcsr = registers.mxcsr;
  WriteExceptionSection(out, facts, registers.instruction);
  if (context) WriteContextSection(out, *context);
  // What is written so far stays even if a read below breaks the handler.
  out.Flush();
  std::size_t words = registers.stackPointer ? ReadOwnWords(registers.stackPointer, gScratch.stackWords, kStackWords) : 0;
  WriteStackSection(out, registers.stackPointer, gScratch.stackWords, words, ModuleTable::ContainsValue,
                    &gScratch.modules);
  out.Separator();
  out.Text("Memory management:").EndLine();
  out.Flush();
  // Read without the allocator's lock: the crash may have happened under it.
  WriteZoneHeapReport(CrashReportWriter::Sink, &out);
}

void TellUser(bool written) {
  CrashReportWriter err(STDERR_FILENO);
  err.Text(gGuard.executableName.View()).Text(": ");
  err.Text(written ? kCrashReportWrittenTitle : kCrashReportFailedTitle).Char(' ').Text(gGuard.reportPath.View());
  err.Char('\n').Flush();
  if (!gGuard.noticeProcess) return;
  // A fresh process shows the box: this one may have crashed inside the
  // display connection or the allocator. Nobody waits for it.
  pid_t child = _Fork();
  if (child != 0) return;
  setsid();
  close_range(3, ~0u, 0);
  execve(gGuard.noticeProgram.text, written ? gGuard.noticeWritten : gGuard.noticeFailed, environ);
  _exit(127);
}

void TakeDefaultAction(int signal, const siginfo_t* info) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  // A fault of an instruction happens again when the handler returns, now
  // with the default action and the kernel's own record of it in a core
  // dump. A signal that was sent (kill, raise, abort) or a breakpoint, which
  // resumes after itself, is sent again; it waits until the handler returns.
  bool faultRepeats = info && info->si_code > 0 && signal != SIGTRAP && signal != SIGABRT;
  if (!faultRepeats) syscall(SYS_tgkill, getpid(), CurrentTid(), signal);
}

void CrashHandler(int signal, siginfo_t* info, void* contextPointer) {
  int savedErrno = errno;
  pid_t self = CurrentTid();
  pid_t expected = 0;
  if (!gGuard.reporter.compare_exchange_strong(expected, self)) {
    if (expected == self) {
      // The report itself broke: end with what was written.
      TakeDefaultAction(signal, info);
      errno = savedErrno;
      return;
    }
    // Another thread is writing the report; the process ends with it.
    for (;;) pause();
  }
  int fd = CreateReportFile();
  if (fd >= 0) {
    WriteReport(fd, signal, info, static_cast<const ucontext_t*>(contextPointer));
    close(fd);
  }
  TellUser(fd >= 0);
  TakeDefaultAction(signal, info);
  errno = savedErrno;
}

// ---------------------------------------------------------------------------
// Installation

void PreparePaths(const CrashGuardOptions& options) {
  StaticPath executable;
  ssize_t length = readlink("/proc/self/exe", executable.text, kPathCapacity - 1);
  if (length > 0) {
    executable.length = static_cast<std::size_t>(length);
    executable.text[length] = '\0';
  }
  std::string_view path = executable.View();
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  gGuard.executableName.Set(name.empty() ? std::string_view(program_invocation_short_name) : name);
  if (gGuard.executableName.length == 0) gGuard.executableName.Set("Unknown");

  if (options.documentsFolder && options.documentsFolder[0]) {
    gGuard.folder.Set(options.documentsFolder);
  } else {
    gGuard.folder.Set(DocumentsFolder().View());
  }
  // Without a home folder the report still goes somewhere every user can find.
  if (gGuard.folder.length == 0) gGuard.folder.Set("/tmp");
  gGuard.reportPath.Set(gGuard.folder.View());
  gGuard.reportPath.Append("/");
  gGuard.reportPath.Append(gGuard.executableName.View());
  gGuard.reportPath.Append("_ExceptInfo.txt");

  gGuard.noticeProcess = options.noticeProcess;
  gGuard.noticeProgram.Set(options.noticeProgram ? std::string_view(options.noticeProgram) : executable.View());
  auto fill = [](char** argv, const char* kind) {
    argv[0] = gGuard.noticeProgram.text;
    argv[1] = const_cast<char*>(kCrashNoticeOption);
    argv[2] = const_cast<char*>(kind);
    argv[3] = gGuard.reportPath.text;
    argv[4] = nullptr;
  };
  fill(gGuard.noticeWritten, kCrashNoticeWritten);
  fill(gGuard.noticeFailed, kCrashNoticeFailed);
  if (gGuard.noticeProgram.length == 0) gGuard.noticeProcess = false;
}

}  // namespace

bool StatusNamesTracer(std::string_view statusText) {
  constexpr std::string_view kKey = "TracerPid:";
  std::size_t at = 0;
  while (at < statusText.size()) {
    std::size_t end = statusText.find('\n', at);
    if (end == std::string_view::npos) end = statusText.size();
    std::string_view line = statusText.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return !line.empty() && line.front() >= '0' && line.front() <= '9' && line != "0";
  }
  return false;
}

bool TracerAttached() {
  int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[8192];
  std::size_t length = 0;
  for (;;) {
    ssize_t got = read(fd, text + length, sizeof text - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<std::size_t>(got);
    if (length == sizeof text) break;
  }
  close(fd);
  return StatusNamesTracer(std::string_view(text, length));
}

CrashGuardResult InstallCrashGuard(const CrashGuardOptions& options) {
  if (gGuard.installed.load()) return CrashGuardResult::kAlreadyInstalled;
  // A debugger sees every fault itself, first.
  if (TracerAttached()) return CrashGuardResult::kTraced;
  PreparePaths(options);
  if (!TakeAlternateStack(gGuard.mainStack, gGuard.mainStackBytes)) return CrashGuardResult::kFailed;
  struct sigaction action {};
  action.sa_sigaction = CrashHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (sigaction(kGuardedSignals[i], &action, &gGuard.previous[i]) != 0) {
      while (i-- > 0) sigaction(kGuardedSignals[i], &gGuard.previous[i], nullptr);
      ReleaseAlternateStack(gGuard.mainStack, gGuard.mainStackBytes);
      return CrashGuardResult::kFailed;
    }
  }
  gGuard.reporter.store(0);
  gGuard.installed.store(true);
  return CrashGuardResult::kInstalled;
}

void RemoveCrashGuard() {
  if (!gGuard.installed.exchange(false)) return;
  for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kGuardedSignals[i], &gGuard.previous[i], nullptr);
  ReleaseAlternateStack(gGuard.mainStack, gGuard.mainStackBytes);
}

bool CrashGuardInstalled() { return gGuard.installed.load(); }

std::string_view CrashReportPath() { return gGuard.installed.load() ? gGuard.reportPath.View() : std::string_view(); }

CrashGuardThreadStack::CrashGuardThreadStack() {
  if (gGuard.installed.load()) TakeAlternateStack(mapping_, mappingBytes_);
}

CrashGuardThreadStack::~CrashGuardThreadStack() { ReleaseAlternateStack(mapping_, mappingBytes_); }

}  // namespace tapsmith
