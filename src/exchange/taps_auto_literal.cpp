#include "exchange/taps_auto_literal.h"

#include <charconv>
#include <system_error>

#include "runtime/memory_zone.h"

namespace tapsmith {
namespace {

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

bool IsAlphanumeric(char byte) {
  return IsDigit(byte) || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_';
}

int DigitValue(char byte) {
  if (IsDigit(byte)) return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return 99;
}

// Where a C preprocessing number ends: letters, digits, "_", ".", digit
// separators between digits, and a sign right after an exponent letter ("p"
// always, "e" only outside hex numbers, where it is a digit).
std::size_t PreprocessingNumberEnd(std::string_view text) {
  const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  std::size_t i = 0;
  while (i < text.size()) {
    const char byte = text[i];
    if ((byte == '+' || byte == '-') && i > 0) {
      const char previous = text[i - 1];
      if (previous == 'p' || previous == 'P' || (!hex && (previous == 'e' || previous == 'E'))) {
        ++i;
        continue;
      }
      break;
    }
    if (IsAlphanumeric(byte) || byte == '.' || (byte == '\'' && i + 1 < text.size() && IsAlphanumeric(text[i + 1]))) {
      ++i;
      continue;
    }
    break;
  }
  return i;
}

class LiteralScanner {
 public:
  LiteralScanner(std::string_view text, bool separators) : text_(text), separators_(separators) {}

  std::size_t Position() const { return position_; }
  bool AtEnd() const { return position_ >= text_.size(); }
  char Peek(std::size_t ahead = 0) const { return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0'; }
  void Skip(std::size_t count) { position_ += count; }
  bool SawSeparator() const { return sawSeparator_; }

  // Digits of `radix` (a digit separator only between two digits); returns
  // how many, and how many of them came before the first non-zero one.
  std::uint32_t Digits(int radix, std::uint32_t* leadingZeros = nullptr) {
    std::uint32_t count = 0;
    bool nonZeroSeen = false;
    while (!AtEnd()) {
      const char byte = Peek();
      if (separators_ && byte == '\'' && count > 0 && DigitValue(Peek(1)) < radix) {
        sawSeparator_ = true;
        ++position_;
        continue;
      }
      if (DigitValue(byte) >= radix) break;
      if (byte != '0') nonZeroSeen = true;
      if (!nonZeroSeen && leadingZeros) ++*leadingZeros;
      ++count;
      ++position_;
    }
    return count;
  }

  // A decimal exponent after its letter, saturated far beyond any double.
  bool Exponent(long& value) {
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') {
      negative = Peek() == '-';
      ++position_;
    }
    if (!IsDigit(Peek())) return false;
    value = 0;
    while (IsDigit(Peek())) {
      if (value < 100000000) value = value * 10 + (Peek() - '0');
      ++position_;
    }
    if (negative) value = -value;
    return true;
  }

 private:
  std::string_view text_;
  bool separators_;
  std::size_t position_ = 0;
  bool sawSeparator_ = false;
};

// The value of integer digits of `radix`, digit separators skipped.
void AccumulateInteger(std::string_view digits, int radix, TapsLiteral& literal) {
  std::uint64_t value = 0;
  for (const char byte : digits) {
    const int digit = DigitValue(byte);
    if (digit >= radix) continue;
    if (__builtin_mul_overflow(value, static_cast<std::uint64_t>(radix), &value) ||
        __builtin_add_overflow(value, static_cast<std::uint64_t>(digit), &value)) {
      literal.tooLarge = true;
      return;
    }
  }
  literal.integer = value;
  literal.real = static_cast<double>(value);
}

// Converts a float mantissa and exponent; `magnitude` is the position of the
// first significant digit relative to the point plus the exponent (in digits
// for decimal, in bits for hex), which tells an underflow from an overflow.
void ConvertFloat(std::string_view body, bool hex, bool separators, long magnitude, TapsLiteral& literal) {
  ZoneVector<char> cleaned;
  if (separators) {
    cleaned.reserve(body.size());
    for (const char byte : body) {
      if (byte != '\'') cleaned.push_back(byte);
    }
    body = {cleaned.data(), cleaned.size()};
  }
  double value = 0.0;
  const auto result = std::from_chars(body.data(), body.data() + body.size(), value,
                                      hex ? std::chars_format::hex : std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    if (magnitude < 0) {
      literal.real = 0.0;
    } else {
      literal.tooLarge = true;
    }
    return;
  }
  if (result.ec != std::errc() || result.ptr != body.data() + body.size()) {
    literal.valid = false;
    return;
  }
  literal.real = value;
}

bool IsIntegerSuffixLetter(char byte) { return byte == 'u' || byte == 'U' || byte == 'l' || byte == 'L'; }

}  // namespace

bool StartsCNumber(std::string_view text) {
  if (text.empty()) return false;
  return IsDigit(text[0]) || (text[0] == '.' && text.size() > 1 && IsDigit(text[1]));
}

TapsLiteral ScanTapsLiteral(std::string_view text, TapsLiteralDialect dialect) {
  TapsLiteral literal;
  if (!StartsCNumber(text)) return literal;
  const bool c = dialect == TapsLiteralDialect::kC;
  const std::string_view number = c ? text.substr(0, PreprocessingNumberEnd(text)) : text;
  literal.length = number.size();

  LiteralScanner scan(number, c);
  const bool hex = scan.Peek() == '0' && (scan.Peek(1) == 'x' || scan.Peek(1) == 'X');
  const bool binary = c && scan.Peek() == '0' && (scan.Peek(1) == 'b' || scan.Peek(1) == 'B');
  std::size_t bodyStart = 0;
  std::uint32_t integerDigits = 0;
  std::uint32_t integerLeadingZeros = 0;
  std::uint32_t fractionDigits = 0;
  std::uint32_t fractionLeadingZeros = 0;
  bool exponentGiven = false;
  long exponent = 0;
  const int mantissaRadix = hex ? 16 : binary ? 2 : 10;
  if (hex || binary) {
    scan.Skip(2);
    bodyStart = 2;
    literal.radix = static_cast<std::uint8_t>(mantissaRadix);
  }
  integerDigits = scan.Digits(mantissaRadix, &integerLeadingZeros);
  if (!binary && scan.Peek() == '.') {
    scan.Skip(1);
    literal.isFloat = true;
    fractionDigits = scan.Digits(mantissaRadix, integerDigits == integerLeadingZeros ? &fractionLeadingZeros : nullptr);
  }
  const char exponentLetter = scan.Peek();
  if ((hex && (exponentLetter == 'p' || exponentLetter == 'P')) ||
      (!hex && !binary && (exponentLetter == 'e' || exponentLetter == 'E'))) {
    scan.Skip(1);
    if (!scan.Exponent(exponent)) return literal;
    exponentGiven = true;
    literal.isFloat = true;
  }
  const std::size_t mantissaEnd = scan.Position();
  if (integerDigits + fractionDigits == 0) return literal;
  if (hex && literal.isFloat && !exponentGiven) return literal;  // C's hex floats need "p"

  // Suffixes: "f", "F", "l", "L" on floats; "u", "l", "ll" in any order on integers.
  if (literal.isFloat) {
    const char suffix = scan.Peek();
    if (suffix == 'f' || suffix == 'F' || suffix == 'l' || suffix == 'L') {
      literal.floatSuffix = suffix == 'f' || suffix == 'F';
      scan.Skip(1);
    }
  } else {
    for (int i = 0; i < 3 && IsIntegerSuffixLetter(scan.Peek()); ++i) {
      if (scan.Peek() == 'u' || scan.Peek() == 'U') literal.isUnsigned = true;
      scan.Skip(1);
    }
  }
  if (scan.Position() != number.size()) return literal;

  literal.valid = true;
  if (literal.isFloat) {
    const long placeUnit = hex ? 4 : 1;
    const long magnitude = integerDigits > integerLeadingZeros
                               ? placeUnit * static_cast<long>(integerDigits - integerLeadingZeros) + exponent
                               : -placeUnit * static_cast<long>(fractionLeadingZeros) + exponent;
    ConvertFloat(number.substr(bodyStart, mantissaEnd - bodyStart), hex, scan.SawSeparator(), magnitude, literal);
    return literal;
  }
  int radix = mantissaRadix;
  if (c && radix == 10 && integerDigits > 1 && number[0] == '0') {
    // C reads a leading zero as octal; an 8 or 9 makes the number malformed.
    radix = 8;
    literal.radix = 8;
    for (std::size_t i = 0; i < mantissaEnd; ++i) {
      if (number[i] == '8' || number[i] == '9') {
        literal.valid = false;
        return literal;
      }
    }
  }
  AccumulateInteger(number.substr(bodyStart, mantissaEnd - bodyStart), radix, literal);
  return literal;
}

}  // namespace tapsmith
