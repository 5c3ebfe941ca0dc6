/*
 * Turns taps into a saturating 32-bit fixed-point word. Narrower integer formats come from that
 * word by a right shift or by clearing low bits. Quantised taps are mapped back to the 1.0 scale.
 */
#include "design/quantisation.h"

#include <cmath>

namespace tapsmith {

int32_t ToFixed32(double tap) {
  if (tap > 1.0) return 2147483647;
  if (tap < -1.0) return -2147483647;
  // NaN fails both range comparisons above, so it reaches this check.
  if (std::isnan(tap)) return 0;
  // |tap * 2147483647| <= 2147483647, so the truncating conversion is defined.
  return static_cast<int32_t>(tap * 2147483647.0);
}

int32_t ToIntegerFormat(double tap, uint32_t bits) {
  if (bits == 0 || bits > 32) bits = 32;
  // Arithmetic right shift of a negative value rounds toward minus infinity.
  return ToFixed32(tap) >> (32 - bits);
}

double QuantiseTap(double tap, uint32_t bits) {
  if (bits == kFloatingPointFormat || bits > kLargestIntegerFormat) return tap;
  // A shift of 1u by 32 would be undefined, so the 32-bit format uses an empty mask.
  const uint32_t lowBits = (bits == 32) ? 0u : (1u << (32 - bits)) - 1u;
  const auto word = static_cast<int32_t>(static_cast<uint32_t>(ToFixed32(tap)) & ~lowBits);
  // Clearing the low bits equals the arithmetic shift times 2^(32-B). The word times 2^-31 is
  // therefore the B-bit integer times 2^(1-B).
  return static_cast<double>(word) * 0x1p-31;
}

void QuantiseTaps(double* values, uint32_t count, uint32_t bits) {
  if (bits == kFloatingPointFormat || bits > kLargestIntegerFormat) return;
  for (uint32_t n = 0; n < count; ++n) values[n] = QuantiseTap(values[n], bits);
}

}  // namespace tapsmith
