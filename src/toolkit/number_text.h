// The text of the number fields, without windows: the SI prefix a value is
// shown with, its formatting with a resolution, and the parser of what the
// user typed or pasted.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/text_string.h"

namespace tapsmith {

struct SiPrefix {
  char letter = ' ';  // ' ', 'k', 'M', 'G' or 'T'
  double scale = 1.0;
  int32_t exponent = 0;  // power of ten of scale
};

// The prefix of |value| shown with `resolution` (the power of ten of the
// smallest digit shown): the first of ' ' (up to 3000, resolution at most
// 0), k (3e6, 3), M (3e9, 6), G (3e12, 9), else T.
SiPrefix ChooseSiPrefix(double value, int32_t resolution);

// The prefix a typed letter names: space, g, k, m (mega) or t, in either
// case. False for any other character.
bool PrefixOfLetter(uint32_t codePoint, SiPrefix& out);

// "%0*.*lf" of `shown` with `decimals` digits after the point and room for
// `intDigits` before it (zero-filled), leading spaces removed.
TextString FormatFixed(double shown, int32_t intDigits, int32_t decimals);
// "%0*.lg" of `shown` with width `intDigits`, leading spaces removed.
TextString FormatExponential(double shown, int32_t intDigits);

// Reads a number the way the fields commit it: spaces and tabs, an optional
// sign, digits, '.' or ',' and fraction digits, then 'e' or 'E' followed by
// a digit or a sign and an exponent read the same way (without one of its
// own); the rest is ignored. No digits give 0. The result is never NaN; it
// is infinite only when the text names a number beyond the double range.
double ParseFieldNumber(std::string_view text);

}  // namespace tapsmith
