// Formatting of the crash report inside a signal handler: a buffered writer
// that allocates nothing and writes with write(2), the description of a
// signal in the report's terms, and the register and stack sections.
// Everything here is async-signal-safe.
#pragma once

#include <signal.h>
#include <ucontext.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tapsmith {

// Lines of the report end in "\r\n", as the memory zone report's do.
inline constexpr std::string_view kReportLineEnd = "\r\n";

class CrashReportWriter {
 public:
  // Receives every flushed piece; the default writes to a file descriptor.
  using Output = void (*)(void* context, const char* text, std::size_t length);

  explicit CrashReportWriter(int fd);
  CrashReportWriter(Output output, void* context);
  ~CrashReportWriter() { Flush(); }
  CrashReportWriter(const CrashReportWriter&) = delete;
  CrashReportWriter& operator=(const CrashReportWriter&) = delete;

  CrashReportWriter& Text(std::string_view text);
  CrashReportWriter& Char(char c);
  CrashReportWriter& Repeat(char c, std::size_t count);
  // `digits` upper-case hexadecimal digits (the low ones of the value).
  CrashReportWriter& Hex(uint64_t value, int digits = 16);
  CrashReportWriter& Decimal(int64_t value);
  CrashReportWriter& EndLine() { return Text(kReportLineEnd); }
  // The line of 80 "-" between sections.
  CrashReportWriter& Separator() { return Repeat('-', 80).EndLine(); }
  void Flush();

  // A ZoneReportSink writing into the CrashReportWriter `writer`.
  static void Sink(void* writer, const char* text, std::size_t length);

 private:
  static void WriteToFile(void* fd, const char* text, std::size_t length);

  Output output_;
  void* context_;
  std::size_t length_ = 0;
  char buffer_[2048];
};

// What the report's parameter lines show.
enum class ExceptionParameters {
  kAccess,   // operation and accessed address (access violations)
  kInPage,   // the same and the bus error's code (a mapped file could not be read)
  kGeneric,  // the signal's code, then its address, or who sent it
};

// The facts of a signal the description is taken from.
struct SignalFacts {
  int signal = 0;
  int code = 0;                    // si_code
  uint64_t faultAddress = 0;       // si_addr (signals of a fault)
  uint64_t stackPointer = 0;
  // Lowest address of the mapping that holds the stack pointer; 0 when unknown.
  uint64_t stackMappingStart = 0;
  // x86: trap number and page-fault error code of the context.
  uint64_t trapNumber = ~uint64_t{0};
  uint64_t errorCode = 0;
  // x86 floating-point status: the x87 status word and MXCSR.
  uint32_t x87Status = 0;
  uint32_t mxcsr = 0;
  // Signals sent by a process (code 0 or below): who sent it.
  int64_t senderPid = 0;
  int64_t senderUid = 0;
};

struct ExceptionDescription {
  const char* name;  // " EXCEPTION_..." or " Unknown exception"
  bool continuable;
  ExceptionParameters parameters;
  bool stackOverflow;
};

ExceptionDescription DescribeException(const SignalFacts& facts);
// "SIGSEGV", ...; "SIG?" for a signal the report does not guard.
const char* SignalName(int signal);
// "SEGV_MAPERR", "SI_TKILL", ...; "?" for an unknown code.
const char* SignalCodeName(int signal, int code);

// Windows-style operation code of an access: 0 read, 1 write, 8 execution
// (data execution prevention); ~0 when the fault was no page fault.
uint32_t AccessOperation(const SignalFacts& facts);

// "Exception:", "Address:" and "Parameters:" lines.
void WriteExceptionSection(CrashReportWriter& out, const SignalFacts& facts, uint64_t instructionAddress);
// "Exception context:" and the register groups of the context.
void WriteContextSection(CrashReportWriter& out, const ucontext_t& context);
// "    Stack:" with the stack pointer and up to 256 words from it upwards, 8 a
// line, each marked " *" when `inModule` says it points into a module.
void WriteStackSection(CrashReportWriter& out, uint64_t stackPointer, const uint64_t* words, std::size_t count,
                       bool (*inModule)(void* context, uint64_t value), void* moduleContext);

}  // namespace tapsmith
