// The program's own formatter. It follows printf's syntax but not all of its
// rules, and exported files depend on these exact bytes:
// - flags "-" and "#" are accepted and ignored (output is never
//   left-justified); "+" and "0" apply to every numeric conversion, the
//   blank flag to floating ones;
// - "l" makes d i u x X o b read 64-bit values, "l"/"L" make e f g read a
//   double; without one of them a floating conversion prints 0 and reads no
//   argument;
// - f, F, g are fixed point from floor(|x| * 10^p + 0.5), digits taken from
//   the last with mod 10 and multiplication by 0.1; g drops trailing zeros and
//   never switches to exponential form; f, g and e write the locale's decimal
//   separator, F always ".";
// - e formats the mantissa as f with the width less 5 and appends the letter
//   and a signed exponent of at least three digits (e-001);
// - b is binary, p a zero-padded 16-digit address, a/A a GUID, s with "l" is
//   UTF-16 text; an unknown letter writes nothing; a "%" at the end stops.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/locale_record.h"
#include "runtime/text_string.h"
#include "runtime/utf.h"

namespace tapsmith {

namespace {

// Widths and the precisions of numbers are clamped here: no caller needs
// more, and a mistaken "*" argument must not ask for gigabytes. A text's
// precision only limits what the text holds, so it keeps its full value.
constexpr int kMaxField = 4096;
constexpr int kMaxTextPrecision = 0x7FFFFFFF;
// A double has at most 309 integer digits; room for them, the separator and
// the largest precision.
constexpr std::size_t kFloatBufferSize = 320 + kMaxField;
// Scratch memory kept between calls for appending to non-empty strings.
constexpr std::size_t kScratchKeep = 65536;

struct Conversion {
  bool plus = false;
  bool blank = false;
  bool zero = false;
  int width = 0;
  int precision = 6;
  bool precisionGiven = false;
  char length = 0;  // 'l', 'L', 'h' or 0
  char letter = 0;
};

// 10^exponent by repeated squaring of 10 (exact up to 10^22).
double PowerOfTen(int exponent) {
  double result = 1.0;
  double base = 10.0;
  while (exponent > 0) {
    if (exponent & 1) result *= base;
    base *= base;
    exponent >>= 1;
  }
  return result;
}

// Sign, padding and digits of a numeric conversion; `leadingZeros` come
// between the sign and `digits` (integer precision).
void AppendNumber(TextString& out, const Conversion& conversion, bool negative, bool floating,
                  std::size_t leadingZeros, std::string_view digits) {
  const char sign = negative ? '-' : conversion.plus ? '+' : 0;
  const std::size_t length = leadingZeros + digits.size();
  const std::size_t width = static_cast<std::size_t>(conversion.width);
  if (length < width && !conversion.zero) {
    const std::size_t blanks = width - length - (sign ? 1 : 0);
    out.AppendRepeated(' ', blanks);
    if (sign) out.AppendChar(sign);
  } else if (length < width) {
    out.AppendChar(sign ? sign : (floating && conversion.blank) ? ' ' : '0');
    leadingZeros += width - length - 1;
  } else if (sign) {
    out.AppendChar(sign);
  } else if (floating && conversion.blank) {
    out.AppendChar(' ');
  }
  out.AppendRepeated('0', leadingZeros);
  out.Append(digits);
}

void AppendInteger(TextString& out, const Conversion& conversion, bool negative, std::uint64_t magnitude) {
  unsigned radix = 10;
  switch (conversion.letter) {
    case 'x':
    case 'X':
    case 'p':
      radix = 16;
      break;
    case 'o':
      radix = 8;
      break;
    case 'b':
      radix = 2;
      break;
  }
  const char* digitSet = conversion.letter == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
  char buffer[64];
  char* end = buffer + sizeof buffer;
  char* start = end;
  do {
    *--start = digitSet[magnitude % radix];
    magnitude /= radix;
  } while (magnitude != 0);
  const std::size_t count = static_cast<std::size_t>(end - start);
  const std::size_t precision = conversion.precisionGiven ? static_cast<std::size_t>(conversion.precision) : 0;
  const std::size_t zeros = precision > count ? precision - count : 0;
  AppendNumber(out, conversion, negative, false, zeros, std::string_view(start, count));
}

// floor(v mod 10) for a non-negative whole number v. Below 2^63 the value
// converts to an integer exactly, so the integer remainder is the same digit
// as fmod's and many times cheaper.
int LastDigit(double v) {
  if (v < 9223372036854775808.0) return static_cast<int>(static_cast<std::uint64_t>(v) % 10);
  return static_cast<int>(std::floor(std::fmod(v, 10.0)));
}

// Writes the fixed-point digits of `magnitude` (finite, not negative) so that
// they end at `end`; returns where they start.
char* FixedDigits(double magnitude, int precision, bool dropTrailingZeros, char separator, char* end) {
  int p = precision;
  double v = std::floor(magnitude * PowerOfTen(p) + 0.5);
  // Beyond about 10^308 the product overflows: the digits are taken at the
  // largest precision that fits and the rest of the fraction is zeros.
  int extraZeros = 0;
  while (!std::isfinite(v) && p > 0) {
    --p;
    ++extraZeros;
    v = std::floor(magnitude * PowerOfTen(p) + 0.5);
  }
  if (dropTrailingZeros) {
    extraZeros = 0;
    while (p > 0 && LastDigit(v) == 0) {
      v = v / 10.0;
      --p;
    }
  }
  char* w = end;
  for (int i = 0; i < extraZeros; ++i) *--w = '0';
  for (int i = 0; i < p; ++i) {
    *--w = static_cast<char>('0' + LastDigit(v));
    v = std::floor(v * 0.1);
  }
  if (p + extraZeros > 0) *--w = separator;
  do {
    *--w = static_cast<char>('0' + LastDigit(v));
    v = std::floor(v * 0.1);
  } while (v > 0.0);
  return w;
}

// f, F, g (and the mantissa of e).
void AppendFixed(TextString& out, const Conversion& conversion, double value, char decimalByte) {
  if (std::isnan(value)) {
    AppendNumber(out, conversion, false, true, 0, "NaN");
    return;
  }
  const bool negative = value < 0.0;
  const double magnitude = negative ? -value : value;
  if (std::isinf(magnitude)) {
    AppendNumber(out, conversion, negative, true, 0, "Inf");
    return;
  }
  const char separator = conversion.letter == 'F' ? '.' : decimalByte;
  char buffer[kFloatBufferSize];
  char* end = buffer + sizeof buffer;
  const char* start = FixedDigits(magnitude, conversion.precision, conversion.letter == 'g', separator, end);
  AppendNumber(out, conversion, negative, true, 0, std::string_view(start, static_cast<std::size_t>(end - start)));
}

void AppendExponential(TextString& out, const Conversion& conversion, double value, char decimalByte) {
  Conversion fixed = conversion;
  fixed.letter = 'f';
  if (!std::isfinite(value)) {
    AppendFixed(out, fixed, value, decimalByte);
    return;
  }
  const double magnitude = std::fabs(value);
  const int exponent = magnitude == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(magnitude)));
  double mantissa;
  if (exponent >= 0) {
    mantissa = value * (1.0 / PowerOfTen(exponent));
  } else if (exponent >= -300) {
    mantissa = value * PowerOfTen(-exponent);
  } else {
    // Subnormal values: 10^324 itself would overflow.
    mantissa = value * PowerOfTen(300) * PowerOfTen(-exponent - 300);
  }
  if (conversion.width >= 5) fixed.width = conversion.width - 5;
  AppendFixed(out, fixed, mantissa, decimalByte);
  out.AppendChar(conversion.letter);
  Conversion exponentFormat;
  exponentFormat.letter = 'd';
  exponentFormat.plus = true;
  exponentFormat.precision = 3;
  exponentFormat.precisionGiven = true;
  const std::uint64_t exponentMagnitude = static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent);
  AppendInteger(out, exponentFormat, exponent < 0, exponentMagnitude);
}

// Right-justifies `text` in the width, counted in characters.
void AppendPadded(TextString& out, const Conversion& conversion, std::string_view text) {
  const std::size_t characters = CountUtf8Characters(text);
  const std::size_t width = static_cast<std::size_t>(conversion.width);
  if (characters < width) out.AppendRepeated(' ', width - characters);
  out.Append(text);
}

// The first `characters` characters of a zero-terminated text, reading no
// byte beyond the terminator or the last character needed.
std::string_view LimitedText(const char* text, std::size_t characters) {
  std::size_t length = 0;
  while (text[length] != '\0') {
    const bool continuation = (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80;
    if (!continuation) {
      if (characters == 0) break;
      --characters;
    }
    ++length;
  }
  return std::string_view(text, length);
}

void AppendString(TextString& out, const Conversion& conversion, va_list* arguments) {
  const std::size_t limit = conversion.precisionGiven ? static_cast<std::size_t>(conversion.precision) : SIZE_MAX;
  if (conversion.length == 'l') {
    const char16_t* wide = va_arg(*arguments, const char16_t*);
    if (!wide) {
      AppendPadded(out, conversion, LimitedText("(null)", limit));
      return;
    }
    TextString converted;
    converted.AppendWide(std::u16string_view(wide));
    AppendPadded(out, conversion, LimitedText(converted.CStr(), limit));
    return;
  }
  const char* text = va_arg(*arguments, const char*);
  AppendPadded(out, conversion, LimitedText(text ? text : "(null)", limit));
}

void AppendGuid(TextString& out, const Conversion& conversion, const unsigned char* guid) {
  if (!guid) {
    AppendPadded(out, conversion, "(null)");
    return;
  }
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::memcpy(&data1, guid, 4);
  std::memcpy(&data2, guid + 4, 2);
  std::memcpy(&data3, guid + 6, 2);
  const char* digits = conversion.letter == 'a' ? "0123456789abcdef" : "0123456789ABCDEF";
  char text[36];
  char* w = text;
  auto hex = [&](std::uint64_t value, int count) {
    for (int shift = (count - 1) * 4; shift >= 0; shift -= 4) *w++ = digits[(value >> shift) & 0xF];
  };
  hex(data1, 8);
  *w++ = '-';
  hex(data2, 4);
  *w++ = '-';
  hex(data3, 4);
  *w++ = '-';
  hex(guid[8], 2);
  hex(guid[9], 2);
  *w++ = '-';
  for (int i = 10; i < 16; ++i) hex(guid[i], 2);
  AppendPadded(out, conversion, std::string_view(text, sizeof text));
}

// Reads decimal digits, clamped to `limit`.
int ParseCount(const char*& p, int limit) {
  int count = 0;
  while (*p >= '0' && *p <= '9') {
    const int digit = *p - '0';
    count = count > (limit - digit) / 10 ? limit : count * 10 + digit;
    ++p;
  }
  return count;
}

int ClampedArgument(va_list* arguments, int limit) {
  const int value = va_arg(*arguments, int);
  return value < 0 ? 0 : value > limit ? limit : value;
}

double FloatingArgument(const Conversion& conversion, va_list* arguments) {
  if (conversion.length == 'l' || conversion.length == 'L') return va_arg(*arguments, double);
  return 0.0;
}

void AppendConversion(TextString& out, Conversion& conversion, va_list* arguments, char decimalByte) {
  const bool wide = conversion.length == 'l';
  if (conversion.letter != 's' && conversion.precision > kMaxField) conversion.precision = kMaxField;
  switch (conversion.letter) {
    case 'd':
    case 'i': {
      const std::int64_t value = wide ? va_arg(*arguments, long long) : va_arg(*arguments, int);
      const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
      AppendInteger(out, conversion, value < 0, magnitude);
      break;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'b': {
      const std::uint64_t value = wide ? va_arg(*arguments, unsigned long long) : va_arg(*arguments, unsigned int);
      AppendInteger(out, conversion, false, value);
      break;
    }
    case 'p': {
      const auto value = reinterpret_cast<std::uintptr_t>(va_arg(*arguments, const void*));
      constexpr int kPointerDigits = static_cast<int>(sizeof(void*) * 2);
      if (!conversion.precisionGiven || conversion.precision < kPointerDigits) conversion.precision = kPointerDigits;
      conversion.precisionGiven = true;
      conversion.zero = true;
      AppendInteger(out, conversion, false, value);
      break;
    }
    case 'f':
    case 'F':
    case 'g':
      AppendFixed(out, conversion, FloatingArgument(conversion, arguments), decimalByte);
      break;
    case 'e':
    case 'E':
      AppendExponential(out, conversion, FloatingArgument(conversion, arguments), decimalByte);
      break;
    case 'c': {
      const char byte = static_cast<char>(va_arg(*arguments, int));
      const std::size_t width = static_cast<std::size_t>(conversion.width);
      if (width > 1) out.AppendRepeated(' ', width - 1);
      out.AppendChar(byte);
      break;
    }
    case 's':
      AppendString(out, conversion, arguments);
      break;
    case 'a':
    case 'A':
      AppendGuid(out, conversion, va_arg(*arguments, const unsigned char*));
      break;
    default:
      break;  // unknown letters write nothing
  }
}

void FormatInto(TextString& out, const char* format, va_list arguments) {
  va_list list;
  va_copy(list, arguments);
  char decimalByte = 0;  // read from the locale on the first floating conversion
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      const char* run = p;
      while (*p && *p != '%') ++p;
      out.Append(std::string_view(run, static_cast<std::size_t>(p - run)));
      continue;
    }
    ++p;
    if (*p == '%') {
      out.AppendChar('%');
      ++p;
      continue;
    }
    Conversion conversion;
    for (;; ++p) {
      if (*p == '-' || *p == '#') continue;
      if (*p == '+') conversion.plus = true;
      else if (*p == ' ') conversion.blank = true;
      else if (*p == '0') conversion.zero = true;
      else break;
    }
    if (*p == '*') {
      conversion.width = ClampedArgument(&list, kMaxField);
      ++p;
    } else {
      conversion.width = ParseCount(p, kMaxField);
    }
    if (*p == '.') {
      ++p;
      conversion.precisionGiven = true;
      if (*p == '*') {
        conversion.precision = ClampedArgument(&list, kMaxTextPrecision);
        ++p;
      } else {
        conversion.precision = ParseCount(p, kMaxTextPrecision);
      }
    }
    if (*p == 'L' || *p == 'h' || *p == 'l') conversion.length = *p++;
    if (*p == '\0') break;  // the format ended inside a conversion
    conversion.letter = *p++;
    if (!decimalByte && std::strchr("fgeE", conversion.letter)) decimalByte = LocaleDecimalSeparatorByte();
    AppendConversion(out, conversion, &list, decimalByte);
  }
  va_end(list);
}

}  // namespace

void AppendFormattedV(TextString& out, const char* format, va_list arguments) {
  if (!format) return;
  if (out.Capacity() == 0) {
    FormatInto(out, format, arguments);
    return;
  }
  // The format or a text argument may lie in `out` itself ("%s" of its own
  // text, also of a cleared string that kept its memory); writing to `out`
  // would change or move it, so the result is built apart first.
  thread_local TextString scratch;
  scratch.Clear();
  FormatInto(scratch, format, arguments);
  out.Append(scratch.View());
  if (scratch.Capacity() > kScratchKeep) scratch = TextString();
}

void AppendFormatted(TextString& out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  AppendFormattedV(out, format, arguments);
  va_end(arguments);
}

TextString Formatted(const char* format, ...) {
  TextString out;
  va_list arguments;
  va_start(arguments, format);
  AppendFormattedV(out, format, arguments);
  va_end(arguments);
  return out;
}

}  // namespace tapsmith
