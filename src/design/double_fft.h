// A double-precision complex FFT for fast convolutions (the chirp-z response
// evaluation): sizes 2^k and 3 x 2^k from 16 to 2^24, in place, in split form
// (the real parts in one array, the imaginary parts in another).
//
// Forward is a decimation in frequency: natural order in, digit-reversed
// order out, unnormalised, exponent -i. Convolve runs Forward, multiplies by a
// spectrum given in the same order, and runs the adjoint stages (a
// decimation in time with conjugate twiddles) back to natural order: the
// cyclic convolution of the data with the signal whose Forward is the
// spectrum, times the size. No reordering pass is needed either way.
//
// Structure: a radix-3 step first for sizes 3 x 2^k, then one radix-2 step
// when the number of power-of-two stages above the base is odd, then radix-4
// steps, then a base block of 8 values (three radix-2 stages, in registers in
// the vector variants); depth first, so that each block is finished while it
// sits in the caches. Twiddles come from tables computed once per size from
// sin and cos, so the error stays within a few units of rounding times log2
// of the size. The variants (plain, AVX2+FMA, AVX-512) differ only in rounding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/memory_zone.h"
#include "runtime/system_information.h"

namespace tapsmith {

inline constexpr uint32_t kDoubleFftMinSize = 16;
inline constexpr uint32_t kDoubleFftMaxSize = 1u << 24;
inline constexpr uint32_t kDoubleFftBaseSize = 8;  // the base block

// Whether `size` is 2^k or 3 x 2^k within the range.
bool DoubleFftSizeValid(uint32_t size);
// The smallest valid size not below `count`; 0 when it would exceed the largest.
uint32_t DoubleFftSizeAtLeast(uint64_t count);

struct DoubleFftKernels {
  const char* name;
  void (*forward)(double* re, double* im, uint32_t size, const double* twiddles);
  void (*convolve)(double* re, double* im, const double* spectrumRe, const double* spectrumIm, uint32_t size,
                   const double* twiddles);
};

// The kernels of one instruction-set level (plain, AVX2+FMA and AVX-512
// exist), or null when there are none for it or the build or processor lacks it.
const DoubleFftKernels* DoubleFftKernelsFor(IsaLevel level);

// The twiddle table of a size L, in runs of doubles: for L = 3m, Re and Im
// of W_L^j, then of W_L^2j, for j < m (the radix-3 step), the rest as for m;
// for L = 2^k, when k - 3 is odd, Re and Im of W_L^j for j < L/2 (the radix-2
// step); then for each radix-4 step of block B = L or L/2, L/8 ... down to
// 32, with q = B/4: Re and Im of W_B^j, of W_B^2j and of W_B^3j, for j < q.
// W_B = e^(-2 pi i/B). Each run is followed by kDoubleFftPad unused doubles,
// so that runs whose lengths are large powers of two do not all fall into
// the same sets of the first-level cache (callers pad between the real and
// imaginary arrays of their data for the same reason).
inline constexpr uint32_t kDoubleFftPad = 8;
std::size_t DoubleFftTwiddleCount(uint32_t size);
void FillDoubleFftTwiddles(double* twiddles, uint32_t size);

// One size's tables and the kernels of the best level this processor runs.
class DoubleFft : public ZoneObject {
 public:
  DoubleFft();
  // Builds the tables of `size` points (kept when the size is unchanged);
  // false when the size is not valid.
  bool SetSize(uint32_t size);
  uint32_t Size() const { return size_; }
  const double* Twiddles() const { return twiddles_.data(); }

  void Forward(double* re, double* im) const { kernels_.forward(re, im, size_, twiddles_.data()); }
  void Convolve(double* re, double* im, const double* spectrumRe, const double* spectrumIm) const {
    kernels_.convolve(re, im, spectrumRe, spectrumIm, size_, twiddles_.data());
  }

 private:
  const DoubleFftKernels& kernels_;
  ZoneVector<double> twiddles_;
  uint32_t size_ = 0;
};

// Defined in the per-instruction-set sources.
const DoubleFftKernels& DoubleFftKernelsPlain();
#if defined(__x86_64__) || defined(__i386__)
const DoubleFftKernels& DoubleFftKernelsAvx2();
const DoubleFftKernels& DoubleFftKernelsAvx512();
#endif

}  // namespace tapsmith
