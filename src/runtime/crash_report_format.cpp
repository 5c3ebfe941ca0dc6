#include "runtime/crash_report_format.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tapsmith {

// ---------------------------------------------------------------------------
// Writer

CrashReportWriter::CrashReportWriter(int fd)
    : output_(&CrashReportWriter::WriteToFile), context_(reinterpret_cast<void*>(static_cast<intptr_t>(fd))) {}

CrashReportWriter::CrashReportWriter(Output output, void* context) : output_(output), context_(context) {}

void CrashReportWriter::WriteToFile(void* fd, const char* text, std::size_t length) {
  int descriptor = static_cast<int>(reinterpret_cast<intptr_t>(fd));
  while (length > 0) {
    ssize_t written = write(descriptor, text, length);
    if (written < 0 && errno == EINTR) continue;
    // A full disk or a closed descriptor: the rest of the report is lost,
    // which is all a crashing program can do about it.
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void CrashReportWriter::Flush() {
  if (length_ == 0) return;
  output_(context_, buffer_, length_);
  length_ = 0;
}

CrashReportWriter& CrashReportWriter::Text(std::string_view text) {
  while (!text.empty()) {
    if (length_ == sizeof buffer_) Flush();
    std::size_t part = sizeof buffer_ - length_;
    if (part > text.size()) part = text.size();
    std::memcpy(buffer_ + length_, text.data(), part);
    length_ += part;
    text.remove_prefix(part);
  }
  return *this;
}

CrashReportWriter& CrashReportWriter::Char(char c) { return Text(std::string_view(&c, 1)); }

CrashReportWriter& CrashReportWriter::Repeat(char c, std::size_t count) {
  while (count--) Char(c);
  return *this;
}

CrashReportWriter& CrashReportWriter::Hex(uint64_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  char text[16];
  if (digits > 16) digits = 16;
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = kDigits[value & 0xF];
    value >>= 4;
  }
  return Text(std::string_view(text, static_cast<std::size_t>(digits)));
}

CrashReportWriter& CrashReportWriter::Decimal(int64_t value) {
  char text[24];
  std::size_t count = 0;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    text[sizeof text - 1 - count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) text[sizeof text - 1 - count++] = '-';
  return Text(std::string_view(text + sizeof text - count, count));
}

void CrashReportWriter::Sink(void* writer, const char* text, std::size_t length) {
  static_cast<CrashReportWriter*>(writer)->Text(std::string_view(text, length));
}

// ---------------------------------------------------------------------------
// Signals

namespace {

struct CodeName {
  int signal;  // 0: any signal
  int code;
  const char* name;
};

// Codes any signal may carry (sent by a process or by the kernel itself).
constexpr CodeName kCodeNames[] = {
    {0, SI_USER, "SI_USER"},
    {0, SI_KERNEL, "SI_KERNEL"},
    {0, SI_QUEUE, "SI_QUEUE"},
    {0, SI_TIMER, "SI_TIMER"},
    {0, SI_MESGQ, "SI_MESGQ"},
    {0, SI_ASYNCIO, "SI_ASYNCIO"},
    {0, SI_SIGIO, "SI_SIGIO"},
    {0, SI_TKILL, "SI_TKILL"},
    {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR"},
    {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR"},
    {SIGSEGV, 3, "SEGV_BNDERR"},
    {SIGSEGV, 4, "SEGV_PKUERR"},
    {SIGBUS, BUS_ADRALN, "BUS_ADRALN"},
    {SIGBUS, BUS_ADRERR, "BUS_ADRERR"},
    {SIGBUS, BUS_OBJERR, "BUS_OBJERR"},
    {SIGBUS, 4, "BUS_MCEERR_AR"},
    {SIGBUS, 5, "BUS_MCEERR_AO"},
    {SIGFPE, FPE_INTDIV, "FPE_INTDIV"},
    {SIGFPE, FPE_INTOVF, "FPE_INTOVF"},
    {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV"},
    {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF"},
    {SIGFPE, FPE_FLTUND, "FPE_FLTUND"},
    {SIGFPE, FPE_FLTRES, "FPE_FLTRES"},
    {SIGFPE, FPE_FLTINV, "FPE_FLTINV"},
    {SIGFPE, FPE_FLTSUB, "FPE_FLTSUB"},
    {SIGFPE, 14, "FPE_FLTUNK"},
    {SIGFPE, 15, "FPE_CONDTRAP"},
    {SIGILL, ILL_ILLOPC, "ILL_ILLOPC"},
    {SIGILL, ILL_ILLOPN, "ILL_ILLOPN"},
    {SIGILL, ILL_ILLADR, "ILL_ILLADR"},
    {SIGILL, ILL_ILLTRP, "ILL_ILLTRP"},
    {SIGILL, ILL_PRVOPC, "ILL_PRVOPC"},
    {SIGILL, ILL_PRVREG, "ILL_PRVREG"},
    {SIGILL, ILL_COPROC, "ILL_COPROC"},
    {SIGILL, ILL_BADSTK, "ILL_BADSTK"},
    {SIGTRAP, TRAP_BRKPT, "TRAP_BRKPT"},
    {SIGTRAP, TRAP_TRACE, "TRAP_TRACE"},
    {SIGTRAP, 3, "TRAP_BRANCH"},
    {SIGTRAP, 4, "TRAP_HWBKPT"},
    {SIGTRAP, 5, "TRAP_UNK"},
};

// Page-fault error code bits (x86): the access was a write; an instruction fetch.
constexpr uint64_t kPageFaultWrite = 1u << 1;
constexpr uint64_t kPageFaultFetch = 1u << 4;
constexpr uint64_t kTrapPageFault = 14;
constexpr uint64_t kTrapX87Error = 16;
constexpr uint64_t kTrapSimdError = 19;

// Floating-point status flags, the same bits in the x87 status word and MXCSR.
constexpr uint32_t kFpDenormal = 1u << 1;
constexpr uint32_t kFpUnderflow = 1u << 4;
constexpr uint32_t kX87StackFault = 1u << 6;

// A fault this close to the stack pointer, or this far below the lowest
// address of the stack's mapping (the kernel keeps a 1 MiB gap under a
// growing stack, a thread stack has a guard page), ran off the stack.
constexpr uint64_t kNearStackPointer = 64 * 1024;
constexpr uint64_t kBelowStackMapping = 1024 * 1024 + 64 * 1024;

bool RanOffStack(const SignalFacts& facts) {
  if (facts.code != SEGV_MAPERR && facts.code != SEGV_ACCERR) return false;
  uint64_t address = facts.faultAddress, sp = facts.stackPointer;
  uint64_t distance = address > sp ? address - sp : sp - address;
  if (distance <= kNearStackPointer) return true;
  return facts.stackMappingStart != 0 && address < facts.stackMappingStart &&
         facts.stackMappingStart - address <= kBelowStackMapping;
}

const char* FloatingPointName(const SignalFacts& facts) {
  uint32_t status = facts.trapNumber == kTrapSimdError ? facts.mxcsr
                    : facts.trapNumber == kTrapX87Error ? facts.x87Status
                                                        : (facts.x87Status | facts.mxcsr);
  switch (facts.code) {
    case FPE_INTDIV: return " EXCEPTION_INT_DIVIDE_BY_ZERO";
    case FPE_INTOVF: return " EXCEPTION_INT_OVERFLOW";
    case FPE_FLTDIV: return " EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case FPE_FLTOVF: return " EXCEPTION_FLT_OVERFLOW";
    // The kernel reports a denormal operand as an underflow.
    case FPE_FLTUND:
      return (status & kFpDenormal) && !(status & kFpUnderflow) ? " EXCEPTION_FLT_DENORMAL_OPERAND"
                                                               : " EXCEPTION_FLT_UNDERFLOW";
    case FPE_FLTRES: return " EXCEPTION_FLT_INEXACT_RESULT";
    // ... and an x87 stack overflow or underflow as an invalid operation.
    case FPE_FLTINV:
      return facts.trapNumber != kTrapSimdError && (facts.x87Status & kX87StackFault) ? " EXCEPTION_FLT_STACK_CHECK"
                                                                                     : " EXCEPTION_FLT_INVALID_OPERATION";
    case FPE_FLTSUB: return " EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    default: return " Unknown exception";
  }
}

}  // namespace

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    case SIGABRT: return "SIGABRT";
    default: return "SIG?";
  }
}

const char* SignalCodeName(int signal, int code) {
  // Codes up to 0 and SI_KERNEL are the same for every signal; the others
  // depend on it.
  bool common = code <= 0 || code == SI_KERNEL;
  for (const CodeName& entry : kCodeNames) {
    if (entry.code == code && (common ? entry.signal == 0 : entry.signal == signal)) return entry.name;
  }
  return "?";
}

uint32_t AccessOperation(const SignalFacts& facts) {
  if (facts.trapNumber != kTrapPageFault) return ~0u;
  if (facts.errorCode & kPageFaultFetch) return 8;
  return (facts.errorCode & kPageFaultWrite) ? 1 : 0;
}

ExceptionDescription DescribeException(const SignalFacts& facts) {
  // Signals sent by a process (kill, raise, abort) carry no fault.
  bool sent = facts.code <= 0;
  ExceptionDescription result{" Unknown exception", true, ExceptionParameters::kGeneric, false};
  switch (facts.signal) {
    case SIGSEGV:
      if (sent) break;
      result.parameters = ExceptionParameters::kAccess;
      result.stackOverflow = RanOffStack(facts);
      result.name = result.stackOverflow ? " EXCEPTION_STACK_OVERFLOW" : " EXCEPTION_ACCESS_VIOLATION";
      break;
    case SIGBUS:
      if (sent) break;
      if (facts.code == BUS_ADRALN) {
        result.name = " EXCEPTION_DATATYPE_MISALIGNMENT";
      } else {
        // A mapped file that could not be read or ends before the page, or
        // memory the machine found broken.
        result.name = " EXCEPTION_IN_PAGE_ERROR";
        result.parameters = ExceptionParameters::kInPage;
      }
      break;
    case SIGFPE:
      if (!sent) result.name = FloatingPointName(facts);
      break;
    case SIGILL:
      if (sent) break;
      result.name = facts.code == ILL_PRVOPC || facts.code == ILL_PRVREG ? " EXCEPTION_PRIV_INSTRUCTION"
                                                                        : " EXCEPTION_ILLEGAL_INSTRUCTION";
      break;
    case SIGTRAP:
      // A breakpoint instruction (SI_KERNEL on x86) or a raise(SIGTRAP) of
      // the memory zones' checks; stepping and hardware breakpoints.
      result.name = facts.code == TRAP_TRACE || facts.code == 3 || facts.code == 4 ? " EXCEPTION_SINGLE_STEP"
                                                                                   : " EXCEPTION_BREAKPOINT";
      break;
    case SIGABRT:
      // abort() does not return: the program cannot go on.
      result.continuable = false;
      break;
    default:
      break;
  }
  return result;
}

void WriteExceptionSection(CrashReportWriter& out, const SignalFacts& facts, uint64_t instructionAddress) {
  ExceptionDescription description = DescribeException(facts);
  out.Text("Exception:").Hex(static_cast<uint64_t>(facts.signal), 8).Text(description.name);
  out.Text(" (").Text(SignalName(facts.signal)).Text(", ").Text(SignalCodeName(facts.signal, facts.code)).Text(")");
  out.Text(description.continuable ? ", Continuable" : ", Non-continuable").EndLine();
  out.Text("Address:").Hex(instructionAddress).EndLine();
  out.Text("Parameters:").EndLine();
  if (description.parameters == ExceptionParameters::kGeneric) {
    out.Text("    Param0:").Hex(static_cast<uint64_t>(static_cast<int64_t>(facts.code))).EndLine();
    if (facts.code <= 0) {
      out.Text("    Param1:").Hex(static_cast<uint64_t>(facts.senderPid)).EndLine();
      out.Text("    Param2:").Hex(static_cast<uint64_t>(facts.senderUid)).EndLine();
    } else {
      out.Text("    Param1:").Hex(facts.faultAddress).EndLine();
    }
    return;
  }
  uint32_t operation = AccessOperation(facts);
  out.Text("    Operation:");
  switch (operation) {
    case 0: out.Text("Read").EndLine(); break;
    case 1: out.Text("Write").EndLine(); break;
    case 8: out.Text("Data Execution Prevention").EndLine(); break;
    // Not a page fault (a general protection fault: a privileged
    // instruction or a non-canonical address): the trap's error code.
    default: out.Text("Unknown (").Hex(facts.errorCode, 8).Text(")").EndLine(); break;
  }
  out.Text("    Adress:").Hex(facts.faultAddress).EndLine();
  if (description.parameters == ExceptionParameters::kInPage) {
    out.Text("    Code:").Text(SignalCodeName(facts.signal, facts.code)).EndLine();
  }
}

// ---------------------------------------------------------------------------
// Registers

namespace {

struct NamedValue {
  const char* name;
  uint64_t value;
};

// One line of name=value pairs, each value in `digits` digits.
void WritePairs(CrashReportWriter& out, const NamedValue* pairs, std::size_t count, int digits = 16) {
  out.Text("        ");
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out.Char(' ');
    out.Text(pairs[i].name).Char('=').Hex(pairs[i].value, digits);
  }
  out.EndLine();
}

template <std::size_t N>
void WritePairs(CrashReportWriter& out, const NamedValue (&pairs)[N], int digits = 16) {
  WritePairs(out, pairs, N, digits);
}

#if defined(__x86_64__)

uint64_t LoadBytes(const unsigned char* area, std::size_t offset, std::size_t bytes) {
  uint64_t value = 0;
  std::memcpy(&value, area + offset, bytes);  // little-endian
  return value;
}

uint16_t CurrentSegment(bool extra) {
  uint16_t selector;
  // DS and ES are not saved in a 64-bit signal context; the kernel does not
  // change them on the way into the handler.
  if (extra) {
    asm volatile("mov %%es, %0" : "=r"(selector));
  } else {
    asm volatile("mov %%ds, %0" : "=r"(selector));
  }
  return selector;
}

// The 512-byte FXSAVE area: control, status, abridged tag, opcode,
// instruction and operand pointers, MXCSR, eight 16-byte x87 slots, sixteen
// XMM registers.
constexpr std::size_t kFxsaveBytes = 512;

void WriteFloatingPoint(CrashReportWriter& out, const unsigned char* area) {
  out.Text("    Floating point registers:").EndLine();
  if (!area) {
    out.Text("        (not saved)").EndLine();
    return;
  }
  WritePairs(out, {{"Control", LoadBytes(area, 0, 2)}, {"Status", LoadBytes(area, 2, 2)}, {"Tag", LoadBytes(area, 4, 1)}},
             8);
  WritePairs(out, {{"ErrorOff", LoadBytes(area, 8, 8)}, {"Opcode", LoadBytes(area, 6, 2)}});
  WritePairs(out, {{"DataOff", LoadBytes(area, 16, 8)}});
  WritePairs(out, {{"MXCSR", LoadBytes(area, 24, 4)}, {"MXCSR_MASK", LoadBytes(area, 28, 4)}}, 8);
  for (int slot = 0; slot < 8; ++slot) {
    out.Text("        FP").Decimal(slot).Char('=');
    // Ten bytes of an 80-bit value, the most significant first.
    for (int byte = 9; byte >= 0; --byte) out.Hex(area[32 + slot * 16 + byte], 2);
    out.EndLine();
  }
  out.Text("    Extended registers:").EndLine();
  for (std::size_t line = 0; line < kFxsaveBytes; line += 32) {
    out.Text("        ").Hex(line, 4).Char(':');
    for (std::size_t byte = 0; byte < 32; ++byte) out.Char(' ').Hex(area[line + byte], 2);
    out.EndLine();
  }
}

#endif

}  // namespace

void WriteContextSection(CrashReportWriter& out, const ucontext_t& context) {
  out.EndLine().Text("Exception context:").EndLine().EndLine();
#if defined(__x86_64__)
  const greg_t* r = context.uc_mcontext.gregs;
  auto g = [r](int index) { return static_cast<uint64_t>(r[index]); };
  out.Text("    Integer registers:").EndLine();
  WritePairs(out, {{"RAX", g(REG_RAX)}, {"RBX", g(REG_RBX)}, {"RCX", g(REG_RCX)}, {"RDX", g(REG_RDX)}});
  WritePairs(out, {{"RSI", g(REG_RSI)}, {"RDI", g(REG_RDI)}, {"R8", g(REG_R8)}, {"R9", g(REG_R9)}});
  WritePairs(out, {{"R10", g(REG_R10)}, {"R11", g(REG_R11)}, {"R12", g(REG_R12)}, {"R13", g(REG_R13)}});
  WritePairs(out, {{"R14", g(REG_R14)}, {"R15", g(REG_R15)}});

  // CS, GS, FS and (when the kernel says it saved it) SS, 16 bits each.
  uint64_t segments = g(REG_CSGSFS);
  constexpr unsigned long kContextHasSs = 0x2;  // UC_SIGCONTEXT_SS
  uint64_t ss = (context.uc_flags & kContextHasSs) ? (segments >> 48) & 0xFFFF : 0;
  out.Text("    Segment registers:").EndLine();
  WritePairs(out, {{"DS", CurrentSegment(false)},
                   {"ES", CurrentSegment(true)},
                   {"FS", (segments >> 32) & 0xFFFF},
                   {"GS", (segments >> 16) & 0xFFFF}});
  out.Text("    Debug registers:").EndLine();
  out.Text("        (only a debugger can read them)").EndLine();
  out.Text("    Control registers:").EndLine();
  WritePairs(out, {{"RBP", g(REG_RBP)}, {"RSP", g(REG_RSP)}, {"RIP", g(REG_RIP)}});
  WritePairs(out, {{"EFLAGS", g(REG_EFL)}, {"CS", segments & 0xFFFF}, {"SS", ss}});
  WritePairs(out, {{"TRAPNO", g(REG_TRAPNO)}, {"ERR", g(REG_ERR)}, {"CR2", g(REG_CR2)}});
  WriteFloatingPoint(out, reinterpret_cast<const unsigned char*>(context.uc_mcontext.fpregs));
#else
  (void)context;
  out.Text("    (the registers of this processor are not listed)").EndLine();
#endif
}

void WriteStackSection(CrashReportWriter& out, uint64_t stackPointer, const uint64_t* words, std::size_t count,
                       bool (*inModule)(void* context, uint64_t value), void* moduleContext) {
  out.Text("    Stack:").Hex(stackPointer).EndLine();
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 8 == 0) out.Text("    ");
    out.Text(inModule(moduleContext, words[i]) ? " *" : "  ").Hex(words[i]);
    if (i % 8 == 7 || i + 1 == count) out.EndLine();
  }
}

}  // namespace tapsmith
