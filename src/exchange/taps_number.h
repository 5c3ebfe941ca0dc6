// The taps text's own number conversion: locale-free, accepts "." and "," as
// the decimal point, and lets an exponent carry a sign, a fraction and further
// exponents of its own ("1e1e1" is 1 × 10^(1 × 10^1)).
#pragma once

#include <cstddef>
#include <string_view>

namespace tapsmith {

struct TapsNumber {
  double value = 0.0;
  // Bytes of the text taken by the number, from the text's start; 0 when none.
  std::size_t consumed = 0;
};

// Converts the number at the start of `text` (after blanks and tabs). A sign
// alone is taken as 0 and counts as consumed. Never reads past the view,
// runs in time linear in the bytes it consumes, and never yields NaN:
// a zero mantissa or a power of ten that underflows gives a zero, an overflow
// an infinity.
TapsNumber ConvertTapsNumber(std::string_view text);

}  // namespace tapsmith
