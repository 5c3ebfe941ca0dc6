// Quantisation of taps to the data format a target processor holds them in.
//
// A data format is a width B: 0 is floating point (no quantisation), 1 to 32
// a signed two's-complement integer of B bits whose full scale is 1.0. The
// designed taps are never replaced; users quantise a copy.
#pragma once

#include <cstdint>

namespace tapsmith {

inline constexpr uint32_t kFloatingPointFormat = 0;
inline constexpr uint32_t kLargestIntegerFormat = 32;

// The tap as a 32-bit fixed-point word: 2147483647 above 1.0, -2147483647
// below -1.0 (never -2^31), otherwise x * 2147483647 truncated toward zero.
// NaN gives 0.
int32_t ToFixed32(double tap);

// The B-bit integer a tap becomes (B from 1 to 32): ToFixed32 shifted right
// arithmetically by 32 - B bits, i.e. rounded toward minus infinity. A width
// outside 1 to 32 is taken as 32.
int32_t ToIntegerFormat(double tap, uint32_t bits);

// Q_B: the tap as the B-bit format holds it, back on the scale of 1.0, i.e.
// the B-bit integer times 2^(1-B). B = 0 (or above 32) returns the tap unchanged.
double QuantiseTap(double tap, uint32_t bits);

// Applies QuantiseTap to `count` values in place (a caller's copy of the taps).
void QuantiseTaps(double* values, uint32_t count, uint32_t bits);

}  // namespace tapsmith
