// Fuzzes the formatter's format parser. The input supplies, in order, eight
// doubles (64 bytes), the 32 bytes of the text every string and GUID argument
// points to, and the format. Every integer and pointer argument is that text's
// address, so any conversion reads a valid argument; the format is cut at its
// 20th "%" because one conversion reads at most three arguments.
#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/text_string.h"

namespace {

constexpr std::size_t kDoubleBytes = 64;
constexpr std::size_t kTextBytes = 32;
constexpr int kMaxConversions = 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  double d[8] = {};
  const std::size_t doubleBytes = size < kDoubleBytes ? size : kDoubleBytes;
  std::memcpy(d, data, doubleBytes);
  data += doubleBytes;
  size -= doubleBytes;

  // Zero-terminated as 8-bit and as 16-bit text whatever the fuzzer puts in.
  alignas(8) static char text[kTextBytes + 8];
  std::memset(text, 0, sizeof text);
  const std::size_t textBytes = size < kTextBytes ? size : kTextBytes;
  std::memcpy(text, data, textBytes);
  data += textBytes;
  size -= textBytes;

  std::string format(reinterpret_cast<const char*>(data), size);
  int percents = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && ++percents > kMaxConversions) {
      format.resize(i);
      break;
    }
  }

  void* p = text;
  tapsmith::TextString out("prefix");
  // Eight doubles fill the floating-point registers; all other slots hold p.
  tapsmith::AppendFormatted(out, format.c_str(), d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7],
                            p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p,
                            p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p,
                            p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p);
  if (out.CStr()[out.Length()] != '\0' || out.View().substr(0, 6) != "prefix") __builtin_trap();
  return 0;
}
