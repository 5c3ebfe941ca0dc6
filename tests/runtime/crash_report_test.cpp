/*
 * Tests the crash guard end to end. Each crash runs in a forked child that installs the guard,
 * allocates a memory zone and then faults on purpose. The parent checks the ending signal, the
 * report file's sections and exception line, the line written to standard error, and the arguments
 * a small shell script receives as the notice process. Other tests fork to check tracer detection
 * and the installing and removing of signal handlers. Smaller unit tests cover the report's parts:
 * finding the documents folder, reading mappings, file lines and stat priority, reading the
 * process's own memory, and the writer and section formatters.
 */
#include "runtime/crash_report.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/crash_report_format.h"
#include "runtime/crash_report_process.h"
#include "runtime/documents_folder.h"
#include "runtime/memory_zone.h"
#include "runtime/worker_thread.h"

namespace tapsmith {
namespace {

// Returns an empty string when the file cannot be opened, for example when the notice never
// appeared.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The report file name is made from this name, as in ReportPath.
std::string ExecutableName() {
  return std::filesystem::read_symlink("/proc/self/exe").filename().string();
}

// ---------------------------------------------------------------------------
// Crashes on purpose, each in a child process of its own.

volatile uintptr_t gZeroAddress = 0;
// The volatile qualifier keeps the compiler from folding these values into the faulting code, so
// each fault happens at run time.
volatile int gZero = 0;
volatile int gSeven = 7;
volatile bool gKeepRecursing = true;

// The faults are made by instructions the compiler cannot see into, so that
// a sanitizer build (which checks null pointers and divisions itself) lets
// the processor raise them.
void WriteThroughNull() {
#if defined(__x86_64__)
  // Stores 1 at the address held in gZeroAddress, which is zero.
  asm volatile("movl $1, (%0)" : : "r"(gZeroAddress) : "memory");
#else
  *reinterpret_cast<volatile int*>(gZeroAddress) = 1;
#endif
}

void DivideByZero() {
#if defined(__x86_64__)
  int low = gSeven, high = 0, divisor = gZero;
  // idivl divides edx:eax, here 0:7, by the divisor register. A divisor of zero raises the
  // processor's divide error, which arrives as SIGFPE.
  asm volatile("idivl %2" : "+a"(low), "+d"(high) : "r"(divisor));
#else
  volatile int quotient = gSeven / gZero;
  (void)quotient;
#endif
}

void Abort() { std::abort(); }

#if !TAPSMITH_SYSTEM_ALLOCATOR
// The expected outcome, from the case table, is that the zone code stops the process with SIGTRAP
// while freeing.
void FreeCorruptedZone() {
  void* first = ZoneAllocate(40);
  void* second = ZoneAllocate(40);
  // An overrun of the first zone runs over the header of the second.
  std::memset(static_cast<char*>(second) - 32, 0x5A, 32);
  ZoneFree(second);
  ZoneFree(first);
}
#endif

// The 512-byte volatile frame and the addition after the call keep each call a real frame instead
// of a loop. Since gKeepRecursing is never cleared, the recursion only ends when the stack runs
// out.
__attribute__((noinline)) int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (!gKeepRecursing) return frame[0];
  return Recurse(depth + 1) + frame[0];
}

void RecurseWithoutEnd() { Recurse(0); }

void RecurseOnWorkerThread() {
  WorkerThread worker;
  // Exit code 92 is distinct from 90 and 91, so a worker that failed to start shows up in the
  // exit-status message instead of being taken for a crash.
  if (!worker.Start([](void*) { Recurse(0); }, nullptr)) _exit(92);
  worker.Join();
}

// Each test gets a fresh temporary folder. The notice script writes its arguments one per line to
// notice.part and then renames it to notice.txt, so WaitForNotice never reads a half-written file.
class CrashReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "crash_report_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    noticeScript_ = folder_ + "/notice.sh";
    std::ofstream(noticeScript_) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << folder_ << "/notice.part\" && mv \""
                                 << folder_ << "/notice.part\" \"" << folder_ << "/notice.txt\"\n";
    // owner_all includes the execute bit the guard needs to start the script.
    std::filesystem::permissions(noticeScript_, std::filesystem::perms::owner_all);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  struct Outcome {
    int status = 0;
    std::string errors;  // the child's standard error
    std::string notice;  // the arguments the notice process was started with
  };

  // Runs `crash` in a child that installed the guard with the report going
  // to `documents` and the notice to the test's script.
  Outcome RunCrash(void (*crash)(), const std::string& documents) {
    std::string errorsPath = folder_ + "/stderr.txt";
    // Removing the previous notice makes WaitForNotice wait for this run's notice instead of
    // finding the last case's.
    std::filesystem::remove(folder_ + "/notice.txt");
    pid_t child = fork();
    if (child == 0) {
      // The child's standard error goes to a file the parent reads after waitpid.
      int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(errors, STDERR_FILENO);
      // A core size limit of zero keeps the deliberate crashes from leaving core dumps.
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      CrashGuardOptions options;
      options.documentsFolder = documents.c_str();
      options.noticeProcess = true;
      options.noticeProgram = noticeScript_.c_str();
      // Exit 90 marks a failed install, and exit 91 below marks a crash function that returned. In
      // both cases the WIFSIGNALED assertion fails and shows the status.
      if (InstallCrashGuard(options) != CrashGuardResult::kInstalled) _exit(90);
      // Something in the memory zones for their report.
      ZoneAllocate(100);
      crash();
      _exit(91);
    }
    Outcome outcome;
    // waitpid fills status only when it succeeds; a failure leaves the Outcome's zero status in
    // place.
    EXPECT_EQ(waitpid(child, &outcome.status, 0), child);
    outcome.errors = ReadWholeFile(errorsPath);
    outcome.notice = WaitForNotice();
    return outcome;
  }

  std::string ReportPath() const { return folder_ + "/" + ExecutableName() + "_ExceptInfo.txt"; }

  // The notice process is not awaited by the crashing program; wait for
  // what it leaves.
  std::string WaitForNotice() const {
    // Polls every 10 ms up to 3000 times, about 30 seconds, and then reads whatever is there, an
    // empty string if nothing is.
    std::string path = folder_ + "/notice.txt";
    for (int attempt = 0; attempt < 3000 && !std::filesystem::exists(path); ++attempt)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadWholeFile(path);
  }

  std::string folder_;
  std::string noticeScript_;
};

// Sections in their order, each found after the one before.
void ExpectSectionsInOrder(const std::string& report) {
  const char* sections[] = {"Loaded modules:\r\n", "\r\nThreads:\r\n    ID:", "\r\nException:", "\r\nAddress:",
                            "\r\nParameters:\r\n",  "\r\nException context:\r\n\r\n    Integer registers:",
                            "    Segment registers:", "    Debug registers:", "    Control registers:",
                            "    Floating point registers:", "    Extended registers:", "    Stack:",
                            "\r\nMemory management:\r\n"};
  // at becomes the start of the last match, not its end, so each section is searched for only from
  // the previous one onward; this is how the order is checked.
  std::size_t at = 0;
  for (const char* section : sections) {
    std::size_t found = report.find(section, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << section << "\n" << report;
    at = found;
  }
  // A line of 80 dashes must come straight before the memory management section.
  EXPECT_NE(report.find(std::string(80, '-') + "\r\nMemory management:"), std::string::npos);
}

// Returns 0 when the label is missing; strtoull stops at the first non-hex character, so only the
// digits after the label count.
uint64_t HexAfter(const std::string& text, const std::string& label) {
  std::size_t at = text.find(label);
  if (at == std::string::npos) return 0;
  return std::strtoull(text.c_str() + at + label.size(), nullptr, 16);
}

// The module line whose range holds `address`, or "".
std::string ModuleHolding(const std::string& report, uint64_t address) {
  // Module lines read as "base - end - name - path" with 16-digit upper-case hex bounds. A match
  // returns the name, group 3, when base <= address < end.
  static const std::regex kLine("    ([0-9A-F]{16}) - ([0-9A-F]{16}) - ([^\r]*) - ([^\r]*)\r\n");
  for (auto it = std::sregex_iterator(report.begin(), report.end(), kLine); it != std::sregex_iterator(); ++it) {
    uint64_t base = std::stoull((*it)[1].str(), nullptr, 16), end = std::stoull((*it)[2].str(), nullptr, 16);
    if (address >= base && address < end) return (*it)[3].str();
  }
  return "";
}

struct CrashCase {
  const char* label;
  void (*crash)();
  int signal;
  const char* exceptionLine;  // the start of the line after "Exception:"
  const char* parameters;
  // False when the stack pointer itself has run off the stack's end.
  bool stackReadable = true;
};

// A case with stackReadable false skips only the check for marked stack words; every other check
// runs for every case.
TEST_F(CrashReportTest, EachCrashLeavesAReportWithItsExceptionAndEndsWithTheSignal) {
  const CrashCase cases[] = {
      {"null write", WriteThroughNull, SIGSEGV, " EXCEPTION_ACCESS_VIOLATION (SIGSEGV, SEGV_MAPERR), Continuable",
       "    Operation:Write\r\n    Adress:0000000000000000\r\n"},
      {"division by zero", DivideByZero, SIGFPE, " EXCEPTION_INT_DIVIDE_BY_ZERO (SIGFPE, FPE_INTDIV), Continuable",
       "    Param0:0000000000000001\r\n"},
      {"abort", Abort, SIGABRT, " Unknown exception (SIGABRT, SI_TKILL), Non-continuable",
       "    Param0:FFFFFFFFFFFFFFFA\r\n    Param1:"},
#if !TAPSMITH_SYSTEM_ALLOCATOR
      {"corrupted zone", FreeCorruptedZone, SIGTRAP, " EXCEPTION_BREAKPOINT (SIGTRAP, SI_TKILL), Continuable",
       "    Param0:"},
#endif
      {"runaway recursion", RecurseWithoutEnd, SIGSEGV, " EXCEPTION_STACK_OVERFLOW (SIGSEGV, SEGV_", "    Operation:Write",
       false},
      {"runaway recursion on a worker thread", RecurseOnWorkerThread, SIGSEGV, " EXCEPTION_STACK_OVERFLOW (SIGSEGV, SEGV_",
       "    Operation:Write", false},
  };
  for (const CrashCase& c : cases) {
    SCOPED_TRACE(c.label);
    Outcome outcome = RunCrash(c.crash, folder_);
    ASSERT_TRUE(WIFSIGNALED(outcome.status)) << "exit status " << WEXITSTATUS(outcome.status);
    // After writing the report the guard must let the signal take its default action, so the child
    // dies of the very signal that crashed it.
    EXPECT_EQ(WTERMSIG(outcome.status), c.signal) << "the signal takes its default action after the report";

    std::string report = ReadWholeFile(ReportPath());
    ExpectSectionsInOrder(report);
    char code[24];
    // The exception code is the signal number in eight hex digits: SIGSEGV, 11, gives
    // "Exception:0000000B".
    std::snprintf(code, sizeof code, "Exception:%08X", static_cast<unsigned>(c.signal));
    std::string exception = code + std::string(c.exceptionLine);
    EXPECT_NE(report.find(exception), std::string::npos) << exception << "\n" << report;
    EXPECT_NE(report.find(c.parameters), std::string::npos) << report;

    // The faulting instruction lies in this program (or, for abort, the C
    // library); the stack holds return addresses into modules.
    std::string module = ModuleHolding(report, HexAfter(report, "\r\nAddress:"));
    EXPECT_FALSE(module.empty()) << report;
    EXPECT_NE(report.find(" - libc.so.6 - /"), std::string::npos) << report;
    if (c.stackReadable) {
      // A '*' before a stack word marks a value lying inside a module, as
      // StackWordsInModulesAreMarked shows.
      EXPECT_NE(report.find(" *"), std::string::npos) << "no return address marked in the stack\n" << report;
    }
#if TAPSMITH_SYSTEM_ALLOCATOR
    // Builds using the system allocator report that zones are routed instead of listing zone
    // blocks.
    EXPECT_NE(report.find("Memory management:\r\nMemory zones routed"), std::string::npos) << report;
#else
    EXPECT_NE(report.find("Memory management:\r\nMemory block "), std::string::npos) << report;
#endif
    // The child's standard error must hold the written title followed by the report path.
    EXPECT_NE(outcome.errors.find(std::string(kCrashReportWrittenTitle) + " " + ReportPath()), std::string::npos)
        << outcome.errors;
    // The script prints its arguments one per line: the notice option, "written", then the report
    // path.
    EXPECT_EQ(outcome.notice, std::string(kCrashNoticeOption) + "\nwritten\n" + ReportPath() + "\n");
  }
}

TEST_F(CrashReportTest, TheReportReplacesAnOldOne) {
  // A 100,000-byte old file; if the new report only overwrote its start, the x's would remain past
  // its end.
  std::ofstream(ReportPath()) << std::string(100000, 'x');
  Outcome outcome = RunCrash(Abort, folder_);
  ASSERT_TRUE(WIFSIGNALED(outcome.status));
  std::string report = ReadWholeFile(ReportPath());
  // rfind with position 0 only matches at the start, so the report must begin with the module
  // list.
  EXPECT_EQ(report.rfind("Loaded modules:", 0), 0u);
  // abort() sends the signal to itself: the sender is the crashed process.
  char sender[64];
  std::snprintf(sender, sizeof sender, "    Param1:%016llX\r\n    Param2:%016llX\r\n",
                static_cast<unsigned long long>(HexAfter(report, "ID:")), static_cast<unsigned long long>(getuid()));
  EXPECT_NE(report.find(sender), std::string::npos) << report;
  EXPECT_EQ(report.find(std::string(50, 'x')), std::string::npos);
}

TEST_F(CrashReportTest, AMissingDocumentsFolderIsCreated) {
  std::string documents = folder_ + "/Documents";
  Outcome outcome = RunCrash(Abort, documents);
  ASSERT_TRUE(WIFSIGNALED(outcome.status));
  EXPECT_TRUE(std::filesystem::exists(documents + "/" + ExecutableName() + "_ExceptInfo.txt"));
}

// The folder cannot be created because its parent path runs through a plain file, so the report
// fails. The crash must still end with its own signal, and the stderr line and the notice must say
// "failed".
TEST_F(CrashReportTest, AnUnwritableDocumentsFolderGivesTheCouldNotCreateNotice) {
  // A file where the folder's parent should be: not even root can create it.
  std::ofstream(folder_ + "/plain-file") << "x";
  std::string documents = folder_ + "/plain-file/Documents";
  Outcome outcome = RunCrash(WriteThroughNull, documents);
  ASSERT_TRUE(WIFSIGNALED(outcome.status));
  EXPECT_EQ(WTERMSIG(outcome.status), SIGSEGV);
  std::string path = documents + "/" + ExecutableName() + "_ExceptInfo.txt";
  EXPECT_NE(outcome.errors.find(std::string(kCrashReportFailedTitle) + " " + path), std::string::npos)
      << outcome.errors;
  EXPECT_EQ(outcome.notice, std::string(kCrashNoticeOption) + "\nfailed\n" + path + "\n");
}

TEST(CrashGuard, NothingIsInstalledUnderATracer) {
  pid_t child = fork();
  if (child == 0) {
    // Exit 77 means tracing is not permitted here, and the parent then skips the test.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(77);
    // The child stops until the parent's ptrace(PTRACE_CONT) lets it go on, so the guard is
    // installed while it is traced.
    raise(SIGSTOP);  // the tracer lets it go on
    struct sigaction before {};
    sigaction(SIGSEGV, nullptr, &before);
    CrashGuardResult result = InstallCrashGuard();
    struct sigaction after {};
    sigaction(SIGSEGV, nullptr, &after);
    // Whatever handled SIGSEGV before (nothing, or a sanitizer) still does.
    bool untouched = after.sa_sigaction == before.sa_sigaction && after.sa_flags == before.sa_flags;
    _exit(result == CrashGuardResult::kTraced && untouched && !CrashGuardInstalled() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A traced child stops on each signal it receives, so the parent keeps continuing it until it
  // really exits.
  while (WIFSTOPPED(status)) {
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    ASSERT_EQ(waitpid(child, &status, 0), child);
  }
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "tracing is not allowed here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CrashGuard, InstallsOnceAndRemovesItsHandlers) {
  pid_t child = fork();
  if (child == 0) {
    struct sigaction before {};
    sigaction(SIGBUS, nullptr, &before);
    // A second install must report kAlreadyInstalled, and the report path must already end in
    // "_ExceptInfo.txt".
    bool ok = InstallCrashGuard() == CrashGuardResult::kInstalled && CrashGuardInstalled() &&
              InstallCrashGuard() == CrashGuardResult::kAlreadyInstalled && CrashReportPath().ends_with("_ExceptInfo.txt");
    struct sigaction during {};
    sigaction(SIGBUS, nullptr, &during);
    stack_t stack{};
    sigaltstack(nullptr, &stack);
    // While installed, the SIGBUS handler must differ from the earlier one and run on an alternate
    // stack, which must be enabled.
    ok = ok && during.sa_sigaction != before.sa_sigaction && (during.sa_flags & SA_ONSTACK) &&
         !(stack.ss_flags & SS_DISABLE);
    RemoveCrashGuard();
    struct sigaction after {};
    sigaction(SIGBUS, nullptr, &after);
    sigaltstack(nullptr, &stack);
    // After RemoveCrashGuard the old SIGBUS handler is back and the alternate stack is disabled.
    ok = ok && !CrashGuardInstalled() && after.sa_handler == before.sa_handler && (stack.ss_flags & SS_DISABLE);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CrashGuard, TracerPidLineNamesATracer) {
  struct Case {
    const char* status;
    bool traced;
  } cases[] = {
      {"Name:\tx\nTracerPid:\t0\nUid:\t0\n", false},
      {"Name:\tx\nTracerPid:\t4711\nUid:\t0\n", true},
      {"TracerPid:\t12", true},
      {"Name:\tx\n", false},
      {"", false},
      {"TracerPids:\t0\n", false},
  };
  // Only a nonzero TracerPid value counts, with or without a final newline. A longer key such as
  // "TracerPids", or a missing or empty status, gives false.
  for (const Case& c : cases) EXPECT_EQ(StatusNamesTracer(c.status), c.traced) << c.status;
}

// ---------------------------------------------------------------------------
// Pieces of the report

TEST(DocumentsFolder, UserDirsFileNamesTheFolder) {
  struct Case {
    const char* text;
    bool found;
    const char* folder;
  } cases[] = {
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", true, "/home/u/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"/data/docs/\"\n", true, "/data/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", true, "/home/u"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", true, "/home/u/My \"Docs\""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", true, "/home/u/b"},
      {"#XDG_DOCUMENTS_DIR=\"/x\"\n", false, ""},
      {"XDG_DOCUMENTS_DIR=\"Documents\"\n", false, ""},
      {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n", false, ""},
      {"XDG_DOCUMENTS_DIRS=\"/x\"\n", false, ""},
      {"", false, ""},
  };
  // The cases show the rules: $HOME is expanded only as a whole word, a trailing slash is dropped,
  // \" becomes ", the last assignment wins, and commented or relative entries give no folder.
  for (const Case& c : cases) {
    TextString folder;
    EXPECT_EQ(DocumentsFolderFromUserDirs(c.text, "/home/u", folder), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(folder.View(), c.folder) << c.text;
    }
  }
}

TEST(DocumentsFolder, FallsBackToDocumentsInTheHomeFolder) {
  std::string pattern = ::testing::TempDir() + "documents_XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  std::string savedConfigText = savedConfig ? savedConfig : "";
  // HOME and XDG_CONFIG_HOME point at the temporary folder, so with no user-dirs file the answer
  // is HOME/Documents, and the file written next changes it to Papers. Both variables are restored
  // afterwards.
  setenv("HOME", pattern.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
  EXPECT_EQ(DocumentsFolder().View(), pattern + "/Documents");
  std::filesystem::create_directories(pattern + "/config");
  std::ofstream(pattern + "/config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  EXPECT_EQ(DocumentsFolder().View(), pattern + "/Papers");
  setenv("HOME", savedHome.c_str(), 1);
  if (savedConfig) {
    setenv("XDG_CONFIG_HOME", savedConfigText.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  std::filesystem::remove_all(pattern);
}

TEST(CrashReportProcess, MapsGiveModulesOfExecutableFiles) {
  const char* maps =
      "555555554000-555555556000 r--p 00000000 08:01 100 /opt/tap smith/bin/tapsmith\n"
      "555555556000-555555558000 r-xp 00002000 08:01 100 /opt/tap smith/bin/tapsmith\n"
      "555555558000-555555559000 rw-p 00004000 08:01 100 /opt/tap smith/bin/tapsmith\n"
      "555555559000-55555557a000 rw-p 00000000 00:00 0                          [heap]\n"
      "7ffff7a00000-7ffff7a28000 r--p 00000000 08:01 200                        /usr/lib/libc.so.6\n"
      "7ffff7a28000-7ffff7bbd000 r-xp 00028000 08:01 200                        /usr/lib/libc.so.6\n"
      "7ffff7bbd000-7ffff7c15000 r--p 001bd000 08:01 200                        /usr/lib/libc.so.6\n"
      "7ffff7c15000-7ffff7c19000 rw-p 00214000 08:01 200                        /usr/lib/libc.so.6 (deleted)\n"
      "7ffff7d00000-7ffff7d80000 r--s 00000000 08:01 300                        /usr/share/fonts/a.ttf\n"
      "7ffff7fc1000-7ffff7fc3000 r-xp 00000000 00:00 0                          [vdso]\n"
      "7ffffffde000-7ffffffff000 rw-p 00000000 00:00 0                          [stack]\n";
  std::string found;
  // Each reported module is appended as "base-end path". The last argument is an address inside
  // the [stack] mapping, and StackMappingStart must return that mapping's start.
  MapsModuleReader reader(
      [](void* context, uint64_t base, uint64_t end, std::string_view path) {
        char line[64];
        std::snprintf(line, sizeof line, "%llx-%llx ", static_cast<unsigned long long>(base),
                      static_cast<unsigned long long>(end));
        *static_cast<std::string*>(context) += std::string(line) + std::string(path) + "\n";
      },
      &found, 0x7ffffffe0010);
  std::string_view text = maps;
  // Lines are fed without their '\n'. The text ends with one, so the last find still succeeds.
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    reader.Line(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  reader.Finish();
  // The mappings of one file are joined from the first start to the last end. The "(deleted)"
  // mapping, the anonymous heap, the read-only shared font and the stack give no module, while
  // [vdso], which is executable, does.
  EXPECT_EQ(found,
            "555555554000-555555559000 /opt/tap smith/bin/tapsmith\n"
            "7ffff7a00000-7ffff7c15000 /usr/lib/libc.so.6\n"
            "7ffff7fc1000-7ffff7fc3000 [vdso]\n");
  EXPECT_EQ(reader.StackMappingStart(), 0x7ffffffde000u);
}

TEST(CrashReportProcess, FileLinesSurviveSmallBuffersAndLongLines) {
  std::string path = ::testing::TempDir() + "crash_report_lines.txt";
  std::ofstream(path) << "first\n" << std::string(40, 'L') << "\nshort\nlast-without-end";
  std::vector<std::string> lines;
  char buffer[16];
  // With a 16-byte buffer the 40-character line comes back as its first 16 characters and one
  // line, not several. A last line without a newline is still delivered, and a missing file gives
  // false.
  ASSERT_TRUE(ForEachFileLine(
      path.c_str(), buffer, sizeof buffer,
      [](void* context, std::string_view line) { static_cast<std::vector<std::string>*>(context)->emplace_back(line); },
      &lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"first", std::string(16, 'L'), "short", "last-without-end"}));
  EXPECT_FALSE(ForEachFileLine("/nonexistent/file", buffer, sizeof buffer, [](void*, std::string_view) {}, nullptr));
  std::filesystem::remove(path);
}

TEST(CrashReportProcess, PriorityIsCountedFromTheEndOfTheName) {
  int64_t priority = 0;
  // The name in parentheses may itself contain ") ", so fields are counted from the last ')'. The
  // priority is field 18 of the line, here 20, and a line too short to reach it gives false.
  EXPECT_TRUE(PriorityFromStat("42 (odd) name) S 1 42 42 0 -1 4194304 10 0 0 0 1 2 0 0 20 0 1 0", priority));
  EXPECT_EQ(priority, 20);
  EXPECT_TRUE(PriorityFromStat("42 (rt) R 1 42 42 0 -1 0 0 0 0 0 0 0 0 0 -51 0 1 0", priority));
  EXPECT_EQ(priority, -51);
  EXPECT_FALSE(PriorityFromStat("42 (short) S 1 2", priority));
  EXPECT_FALSE(PriorityFromStat("", priority));
}

TEST(CrashReportProcess, ReadingOwnMemoryStopsAtTheFirstUnreadableWord) {
  long page = sysconf(_SC_PAGESIZE);
  // Of two mapped pages the second is unmapped, so the five words written at the end of the first
  // page are followed by unreadable memory.
  auto* memory = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(memory, MAP_FAILED);
  ASSERT_EQ(munmap(memory + page, page), 0);
  auto* words = reinterpret_cast<uint64_t*>(memory + page) - 5;
  for (int i = 0; i < 5; ++i) words[i] = 0x1111111111111111ull * (i + 1);
  uint64_t read[256] = {};
  // Reading stops at the first unreadable word (5 of 256 asked), starting on the unmapped page
  // gives 0, and the count asked for, 3, caps the read.
  EXPECT_EQ(ReadOwnWords(reinterpret_cast<uintptr_t>(words), read, 256), 5u);
  EXPECT_EQ(read[4], 0x5555555555555555ull);
  EXPECT_EQ(ReadOwnWords(reinterpret_cast<uintptr_t>(memory + page), read, 256), 0u);
  EXPECT_EQ(ReadOwnWords(reinterpret_cast<uintptr_t>(words), read, 3), 3u);
  munmap(memory, page);
}

std::string WriteWith(void (*write)(CrashReportWriter&)) {
  std::string text;
  {
    // The inner scope ends the writer's life before the collected text is returned.
    CrashReportWriter out([](void* context, const char* part, std::size_t length) {
      static_cast<std::string*>(context)->append(part, length);
    }, &text);
    write(out);
  }
  return text;
}

TEST(CrashReportFormat, WriterFormatsNumbersAndKeepsLongTextWhole) {
  EXPECT_EQ(WriteWith([](CrashReportWriter& out) {
              // Hex pads to the given width and keeps only that many low digits, so 0x1234 with 2
              // digits gives "34". Decimal copes with values beyond 32 bits and with zero.
              out.Hex(0xABCDEF, 16).Char(' ').Hex(0x1234, 2).Char(' ').Decimal(-9876543210).Char(' ').Decimal(0);
            }),
            "0000000000ABCDEF 34 -9876543210 0");
  std::string longText = WriteWith([](CrashReportWriter& out) {
    for (int i = 0; i < 1000; ++i) out.Text("0123456789");
    out.Separator();
  });
  // 10,000 characters of text and then the 82-byte separator, 80 dashes plus "\r\n", must arrive
  // whole and in order.
  ASSERT_EQ(longText.size(), 10000u + 82u);
  EXPECT_EQ(longText.substr(9990, 10), "0123456789");
  EXPECT_EQ(longText.substr(10000), std::string(80, '-') + "\r\n");
}

TEST(CrashReportFormat, SignalsMapToExceptionNames) {
  constexpr uint64_t kSp = 0x7ffc00100000;
  struct Case {
    SignalFacts facts;
    const char* name;
    bool continuable;
    uint32_t operation;
  } cases[] = {
      {{SIGSEGV, SEGV_MAPERR, 0x10, kSp, 0, 14, 4}, " EXCEPTION_ACCESS_VIOLATION", true, 0},
      {{SIGSEGV, SEGV_MAPERR, 0x10, kSp, 0, 14, 6}, " EXCEPTION_ACCESS_VIOLATION", true, 1},
      {{SIGSEGV, SEGV_ACCERR, 0x601000, kSp, 0, 14, 0x15}, " EXCEPTION_ACCESS_VIOLATION", true, 8},
      {{SIGSEGV, SI_KERNEL, 0, kSp, 0, 13, 0}, " EXCEPTION_ACCESS_VIOLATION", true, ~0u},
      {{SIGSEGV, SEGV_MAPERR, kSp - 8, kSp, 0, 14, 6}, " EXCEPTION_STACK_OVERFLOW", true, 1},
      {{SIGSEGV, SEGV_MAPERR, kSp - 0x80000, kSp, kSp - 0x1000, 14, 6}, " EXCEPTION_STACK_OVERFLOW", true, 1},
      {{SIGSEGV, SEGV_MAPERR, kSp - 0x80000, kSp, 0, 14, 6}, " EXCEPTION_ACCESS_VIOLATION", true, 1},
      {{SIGSEGV, SI_USER, 0, kSp}, " Unknown exception", true, ~0u},
      {{SIGBUS, BUS_ADRALN, 0x1001, kSp}, " EXCEPTION_DATATYPE_MISALIGNMENT", true, ~0u},
      {{SIGBUS, BUS_ADRERR, 0x7f0000001000, kSp, 0, 14, 4}, " EXCEPTION_IN_PAGE_ERROR", true, 0},
      {{SIGFPE, FPE_INTDIV, 0x401000, kSp}, " EXCEPTION_INT_DIVIDE_BY_ZERO", true, ~0u},
      {{SIGFPE, FPE_INTOVF, 0x401000, kSp}, " EXCEPTION_INT_OVERFLOW", true, ~0u},
      {{SIGFPE, FPE_FLTDIV, 0, kSp, 0, 19, 0, 0, 0x4}, " EXCEPTION_FLT_DIVIDE_BY_ZERO", true, ~0u},
      {{SIGFPE, FPE_FLTOVF, 0, kSp}, " EXCEPTION_FLT_OVERFLOW", true, ~0u},
      {{SIGFPE, FPE_FLTUND, 0, kSp, 0, 19, 0, 0, 0x10}, " EXCEPTION_FLT_UNDERFLOW", true, ~0u},
      {{SIGFPE, FPE_FLTUND, 0, kSp, 0, 19, 0, 0, 0x2}, " EXCEPTION_FLT_DENORMAL_OPERAND", true, ~0u},
      {{SIGFPE, FPE_FLTUND, 0, kSp, 0, 16, 0, 0x2, 0}, " EXCEPTION_FLT_DENORMAL_OPERAND", true, ~0u},
      {{SIGFPE, FPE_FLTRES, 0, kSp}, " EXCEPTION_FLT_INEXACT_RESULT", true, ~0u},
      {{SIGFPE, FPE_FLTINV, 0, kSp, 0, 16, 0, 0x41, 0}, " EXCEPTION_FLT_STACK_CHECK", true, ~0u},
      {{SIGFPE, FPE_FLTINV, 0, kSp, 0, 16, 0, 0x01, 0}, " EXCEPTION_FLT_INVALID_OPERATION", true, ~0u},
      {{SIGFPE, FPE_FLTINV, 0, kSp, 0, 19, 0, 0x41, 0x1}, " EXCEPTION_FLT_INVALID_OPERATION", true, ~0u},
      {{SIGFPE, FPE_FLTSUB, 0, kSp}, " EXCEPTION_ARRAY_BOUNDS_EXCEEDED", true, ~0u},
      {{SIGILL, ILL_ILLOPN, 0x401000, kSp}, " EXCEPTION_ILLEGAL_INSTRUCTION", true, ~0u},
      {{SIGILL, ILL_PRVOPC, 0x401000, kSp}, " EXCEPTION_PRIV_INSTRUCTION", true, ~0u},
      {{SIGTRAP, SI_KERNEL, 0, kSp}, " EXCEPTION_BREAKPOINT", true, ~0u},
      {{SIGTRAP, SI_TKILL, 0, kSp}, " EXCEPTION_BREAKPOINT", true, ~0u},
      {{SIGTRAP, TRAP_TRACE, 0, kSp}, " EXCEPTION_SINGLE_STEP", true, ~0u},
      {{SIGTRAP, 4 /* TRAP_HWBKPT */, 0, kSp}, " EXCEPTION_SINGLE_STEP", true, ~0u},
      {{SIGABRT, SI_TKILL, 0, kSp}, " Unknown exception", false, ~0u},
  };
  for (const Case& c : cases) {
    ExceptionDescription description = DescribeException(c.facts);
    SCOPED_TRACE(std::string(SignalName(c.facts.signal)) + " " + SignalCodeName(c.facts.signal, c.facts.code));
    EXPECT_STREQ(description.name, c.name);
    EXPECT_EQ(description.continuable, c.continuable);
    // The access operation is checked only for exceptions whose parameters are not the generic
    // kind.
    if (description.parameters != ExceptionParameters::kGeneric) {
      EXPECT_EQ(AccessOperation(c.facts), c.operation);
    }
  }
}

TEST(CrashReportFormat, AccessParametersNameTheOperationAndTheAddress) {
  std::string text = WriteWith([](CrashReportWriter& out) {
    SignalFacts facts{SIGSEGV, SEGV_ACCERR, 0x00007F0012345678, 0x7ffc00100000, 0, 14, 0x15};
    // The second argument becomes the Address line, while the Adress parameter comes from the
    // facts.
    WriteExceptionSection(out, facts, 0x00007F0012345678);
  });
  EXPECT_EQ(text,
            "Exception:0000000B EXCEPTION_ACCESS_VIOLATION (SIGSEGV, SEGV_ACCERR), Continuable\r\n"
            "Address:00007F0012345678\r\n"
            "Parameters:\r\n"
            "    Operation:Data Execution Prevention\r\n"
            "    Adress:00007F0012345678\r\n");
  text = WriteWith([](CrashReportWriter& out) {
    SignalFacts facts{SIGSEGV, SI_KERNEL, 0, 0x7ffc00100000, 0, 13, 0};
    WriteExceptionSection(out, facts, 0x401000);
  });
  // A SI_KERNEL fault shows an unknown operation with the raw value in eight digits, and a zero
  // address.
  EXPECT_NE(text.find("    Operation:Unknown (00000000)\r\n    Adress:0000000000000000\r\n"), std::string::npos) << text;
}

TEST(CrashReportFormat, StackWordsInModulesAreMarked) {
  std::string text = WriteWith([](CrashReportWriter& out) {
    uint64_t words[9] = {1, 0x401000, 3, 4, 5, 6, 7, 8, 0x401234};
    WriteStackSection(out, 0x7ffc00000010, words, 9,
                      [](void*, uint64_t value) { return value >= 0x401000 && value < 0x402000; }, nullptr);
  });
  // Eight words per line, each in 16 digits and preceded by '*' when the callback places it in a
  // module, or by a space otherwise; the ninth word starts a new line.
  EXPECT_EQ(text,
            "    Stack:00007FFC00000010\r\n"
            "      0000000000000001 *0000000000401000  0000000000000003  0000000000000004"
            "  0000000000000005  0000000000000006  0000000000000007  0000000000000008\r\n"
            "     *0000000000401234\r\n");
}

#if defined(__x86_64__)
TEST(CrashReportFormat, ContextShowsEveryRegisterGroupInSixteenDigits) {
  static ucontext_t context{};
  static unsigned char fxsave[512] __attribute__((aligned(16))) = {};
  context.uc_mcontext.gregs[REG_RAX] = 0x0123456789ABCDEF;
  context.uc_mcontext.gregs[REG_R15] = 0x15;
  context.uc_mcontext.gregs[REG_RIP] = 0x401000;
  // REG_CSGSFS packs CS, GS, FS and SS into one word, and each is expected back on its own as a
  // 16-digit value.
  context.uc_mcontext.gregs[REG_CSGSFS] = 0x002B000000000033;  // SS 2B, FS 0, GS 0, CS 33
  context.uc_flags = 0x2;
  fxsave[0] = 0x7F;  // control word 037F
  fxsave[1] = 0x03;
  fxsave[24] = 0x80;  // MXCSR 1F80
  fxsave[25] = 0x1F;
  fxsave[32 + 9] = 0x40;  // FP0's sign and exponent bytes first
  fxsave[511] = 0xEE;
  // fpregs points at a 512-byte area laid out like the processor's saved floating-point state.
  context.uc_mcontext.fpregs = reinterpret_cast<fpregset_t>(fxsave);
  std::string text = WriteWith([](CrashReportWriter& out) { WriteContextSection(out, context); });
  // FP0 is printed as ten bytes with byte 9 first. The extended area is dumped 32 bytes per row,
  // so the last row starts at offset 01E0 and ends with byte 511, 0xEE.
  for (const char* expected :
       {"\r\nException context:\r\n\r\n    Integer registers:\r\n        RAX=0123456789ABCDEF RBX=0000000000000000",
        "R14=0000000000000000 R15=0000000000000015\r\n", "RIP=0000000000401000",
        "CS=0000000000000033 SS=000000000000002B", "Control=0000037F", "MXCSR=00001F80",
        "FP0=40000000000000000000", "    Extended registers:\r\n        0000: 7F 03",
        "        01E0:", " EE\r\n"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}
#endif

}  // namespace
}  // namespace tapsmith
