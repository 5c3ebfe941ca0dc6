// The z-transform of a real sequence at points equally spaced on the unit
// circle,
//   X_i = sum over n < M of x_n e^(-2 pi i (first + i step) n),  i < P,
// with first and step in cycles per sample, by Bluestein's chirp-z
// transform: with n i = (n^2 + i^2 - (i - n)^2)/2,
//   X_i = c_i^-1 sum over n of (x_n e^(-2 pi i first n) c_n^-1) c_(i-n),
//   c_k = e^(pi i step k^2),
// a convolution done by a double-precision FFT of a length L >= M + P - 1
// (2^k or 3 x 2^k): O(L log L) instead of the M x P of the direct sums.
//
// The chirps are the precise part: their phases grow as k^2 (10^8 cycles
// and more), so each is reduced to a fraction of a cycle with the exact
// product (a fused multiply-add gives its rounding error) before sin and cos.
// Everything that depends only on M, P, first and step (chirps, the FFT of
// the filter chirp) is kept between calls.
#pragma once

#include <cstdint>

#include "design/double_fft.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

// The fraction of a cycle in cycles x count (count an integer or half an
// integer below 2^53), in [-0.5, 0.5], within about 2^-53 of the exact value
// of the product of the two doubles, however large the product.
double FractionOfCycles(double cycles, double count);

class ChirpZTransform : public ZoneObject {
 public:
  // The FFT length for M inputs and P outputs: the smallest FFT size of at
  // least M + P - 1; 0 when it would exceed the FFT's largest size.
  static uint32_t TransformSize(uint32_t inputs, uint32_t outputs);

  // Prepares for M = inputs values and P = outputs points (both at least 1);
  // keeps what it holds when nothing changed. False when the transform would
  // be too long (TransformSize is 0).
  bool Prepare(uint32_t inputs, uint32_t outputs, double first, double step);
  // X_i for the M values of x into re[0 ... P-1] and im[0 ... P-1].
  void Transform(const double* x, double* re, double* im);

 private:
  // Complex arrays in split form: n real parts, then (for the FFT's arrays
  // after kDoubleFftPad unused doubles) n imaginary parts.
  DoubleFft fft_;
  ZoneVector<double> inputChirp_;   // M: e^(-2 pi i first n) / c_n
  ZoneVector<double> filterChirp_;  // max(M, P): c_k (= c_-k)
  ZoneVector<double> spectrum_;     // L: Forward of the filter, / L
  ZoneVector<double> work_;         // L
  uint32_t inputs_ = 0, outputs_ = 0;
  double first_ = 0.0, step_ = 0.0;
};

}  // namespace tapsmith
