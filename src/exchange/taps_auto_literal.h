// Numeric literals as coefficient files write them: C's decimal, hex, octal
// and binary integers and decimal and hex floats with their suffixes and
// digit separators, and the plainer numbers of text files (decimal only,
// leading zeros meaning nothing, hex with "0x", C suffixes tolerated).
// Locale-free, correctly rounded, and never reads past its view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tapsmith {

enum class TapsLiteralDialect : std::uint8_t { kC, kText };

struct TapsLiteral {
  // Bytes the literal spans (in C the whole preprocessing number, so "12ab"
  // is one malformed literal); 0 when no number starts at the view's start.
  std::size_t length = 0;
  // False for a malformed number ("12ab", "09" in C, "1e", "0x").
  bool valid = false;
  bool isFloat = false;      // a fraction, an exponent or a hex float
  bool floatSuffix = false;  // "f"/"F": a single-precision constant
  bool isUnsigned = false;   // "u"/"U"
  bool tooLarge = false;     // an integer beyond 64 bits, a float beyond a double
  std::uint8_t radix = 10;
  std::uint64_t integer = 0;  // integers only
  double real = 0.0;          // every literal; an underflow gives 0
};

// Reads the literal at the start of `text` (a sign is not part of it). A text
// literal must span the whole view to be valid.
TapsLiteral ScanTapsLiteral(std::string_view text, TapsLiteralDialect dialect);

// True when a C number starts at `text`: a digit, or "." and a digit.
bool StartsCNumber(std::string_view text);

}  // namespace tapsmith
