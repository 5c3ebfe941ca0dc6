// The numeric operations of the FFT engine, one table per instruction-set
// variant, and the process-wide dispatch that picks the best variant for the
// running processor on first use.
//
// Data layout: complex samples are two floats, real part first, interleaved.
// The transform kernels work in place, forward (exponent -i), unnormalised
// (radix-2 decimation in frequency), and leave their output in bit-reversed
// order, or in natural order where a variant's kernel reorders as it
// computes; the variant's reorder operation completes the order either way.
#pragma once

#include <cstdint>

#include "runtime/system_information.h"

namespace tapsmith {

// Sizes served: 2^3 ... 2^25 complex points.
inline constexpr uint32_t kFftMinLog2 = 3;
inline constexpr uint32_t kFftMaxLog2 = 25;
inline constexpr uint32_t kFftKernelCount = kFftMaxLog2 - kFftMinLog2 + 1;

// Steps `reversed` from rev(i) to rev(i + 1), the bits of an index below
// `count` (a power of two) reversed: an increment whose carry runs from the
// top bit down.
constexpr void AdvanceReversed(uint32_t& reversed, uint32_t count) {
  uint32_t bit = count >> 1;
  while (bit && (reversed & bit)) {
    reversed ^= bit;
    bit >>= 1;
  }
  reversed |= bit;
}

// The twiddle tables a transform reads, indexed by k = 3 ... 25 (entries below
// 3 are unused): `table` as the registry defines them (fft_twiddles.h) and
// `stage`, the same twiddles laid out for the vector kernels' radix-4 steps
// (null where not built).
struct FftTwiddles {
  const float* table[kFftMaxLog2 + 1];
  const float* stage[kFftMaxLog2 + 1];
};
using FftTwiddleTables = const FftTwiddles&;

// Smallest and largest of `count` floats; NaN values are skipped. With no
// (non-NaN) value, *minimum is +infinity and *maximum is -infinity.
using FftMinMaxFunction = void (*)(const float* values, uint32_t count, float* minimum, float* maximum);
// Bit-reversal permutation of `count` (a power of two, >= 8) complex samples,
// in place (also the type of the reorder operation).
using FftBitReverseFunction = void (*)(float* data, uint32_t count);
// work = input x window for `count` complex samples: sample k < count/2 and
// sample count-1-k are multiplied by window[2k] (both parts).
using FftWindowCopyComplexFunction = void (*)(float* work, const float* input, const float* window, uint32_t count);
// work = input x window for 2*count real samples: value j < count by
// window[j], value count+j by window[count-1-j].
using FftWindowCopyRealFunction = void (*)(float* work, const float* input, const float* window, uint32_t count);
// The same two windowings, applied to the work array in place.
using FftWindowComplexFunction = void (*)(float* work, const float* window, uint32_t count);
using FftWindowRealFunction = void (*)(float* work, const float* window, uint32_t count);
// In-place transform of 2^log2 complex samples (the size is fixed per kernel).
using FftKernelFunction = void (*)(float* data, FftTwiddleTables twiddles);
// output[i] = |data[i]| for `count` complex samples.
using FftMagnitudeFunction = void (*)(const float* data, float* output, uint32_t count);
// Exchanges two non-overlapping blocks of `count` floats.
using FftExchangeFunction = void (*)(float* first, float* second, uint32_t count);
// Turns the transform of 2*count real samples packed as `count` complex
// samples (natural order) into the spectrum bins 0 ... count-1, in place.
// `table` is twiddle table log2(count).
using FftRealPostFunction = void (*)(float* data, uint32_t count, const float* table);
// The scalar steps every variant's real post-processing ends with: pairs
// (k, count-k) for k = first ... count/2 - 1, then the middle bin (the caller
// has done the DC bin and the pairs below `first`).
void FftRealPostTail(float* data, uint32_t count, const float* table, uint32_t first);

struct FftOperations {
  const char* name;
  FftMinMaxFunction minMax;
  FftBitReverseFunction bitReverse;
  // What completes the kernel of `count` points into natural order: the bit
  // reversal, or nothing for the sizes whose kernel reorders as it computes.
  FftBitReverseFunction reorder;
  FftWindowCopyComplexFunction windowCopyComplex;
  FftWindowCopyRealFunction windowCopyReal;
  FftWindowComplexFunction windowComplex;
  FftWindowRealFunction windowReal;
  FftKernelFunction kernels[kFftKernelCount];  // index log2(size) - 3
  FftMagnitudeFunction magnitude;
  FftExchangeFunction exchange;
  FftRealPostFunction realPost;
};

// The operations of one instruction-set level (every level has them), or null
// when the build or the processor lacks the level.
const FftOperations* GetFftOperations(IsaLevel level);
// The operations the dispatch chooses on this processor: those of the highest
// level it supports.
const FftOperations& ChosenFftOperations();

// Per-variant tables, defined by the per-instruction-set sources.
const FftOperations& FftPlainOperations();
#if defined(__x86_64__) || defined(__i386__)
const FftOperations& FftSse2Operations();
const FftOperations& FftSse3Operations();
const FftOperations& FftAvxOperations();
const FftOperations& FftAvx2Operations();
const FftOperations& FftAvx512Operations();
#endif

}  // namespace tapsmith
