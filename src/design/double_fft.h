// A double-precision complex FFT for fast convolutions (the chirp-z response
// evaluation): power-of-two sizes 2^4 ... 2^24, in place, complex values as
// two doubles, real part first.
//
// Forward is a decimation in frequency: natural order in, bit-reversed order
// out, unnormalised, exponent -i. Convolve runs Forward, multiplies by a
// spectrum given in the same bit-reversed order, and runs the adjoint stages
// (a decimation in time with conjugate twiddles) back to natural order: the
// cyclic convolution of the data with the signal whose Forward is the
// spectrum, times the size. No bit-reversal pass is needed either way.
//
// Radix-4 steps (one radix-2 step first when the stage count is odd) with
// twiddles from tables computed once per size from sin and cos, so the error
// stays within a few units of rounding times log2 of the size. The variants
// (plain, AVX2+FMA, AVX-512) differ only in rounding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/memory_zone.h"
#include "runtime/system_information.h"

namespace tapsmith {

inline constexpr uint32_t kDoubleFftMinLog2 = 4;
inline constexpr uint32_t kDoubleFftMaxLog2 = 24;

struct DoubleFftKernels {
  const char* name;
  void (*forward)(double* data, uint32_t log2, const double* twiddles);
  void (*convolve)(double* data, const double* spectrum, uint32_t log2, const double* twiddles);
};

// The kernels of one instruction-set level (plain, AVX2+FMA and AVX-512
// exist), or null when there are none for it or the build or processor lacks it.
const DoubleFftKernels* DoubleFftKernelsFor(IsaLevel level);

// The twiddle table of size 2^log2, in complex entries: when log2 - 2 is odd,
// W_L^j for j < L/2 (the radix-2 step); then for each radix-4 step of block
// B = L or L/2, L/8 ... down to 16, with q = B/4: W_B^j, then W_B^2j, then
// W_B^3j, for j < q. W_B = e^(-2 pi i/B).
std::size_t DoubleFftTwiddleEntries(uint32_t log2);
void FillDoubleFftTwiddles(double* twiddles, uint32_t log2);

// One size's tables and the kernels of the best level this processor runs.
class DoubleFft : public ZoneObject {
 public:
  DoubleFft();
  // Builds the tables of 2^log2 points (kept when the size is unchanged);
  // false when log2 is out of range.
  bool SetSize(uint32_t log2);
  uint32_t Log2() const { return log2_; }
  uint32_t Size() const { return log2_ ? 1u << log2_ : 0; }
  const double* Twiddles() const { return twiddles_.data(); }

  void Forward(double* data) const { kernels_.forward(data, log2_, twiddles_.data()); }
  void Convolve(double* data, const double* spectrum) const {
    kernels_.convolve(data, spectrum, log2_, twiddles_.data());
  }

 private:
  const DoubleFftKernels& kernels_;
  ZoneVector<double> twiddles_;
  uint32_t log2_ = 0;
};

// Defined in the per-instruction-set sources.
const DoubleFftKernels& DoubleFftKernelsPlain();
#if defined(__x86_64__) || defined(__i386__)
const DoubleFftKernels& DoubleFftKernelsAvx2();
const DoubleFftKernels& DoubleFftKernelsAvx512();
#endif

}  // namespace tapsmith
