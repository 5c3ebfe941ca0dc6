// The FFT engine's vector variant, written once and compiled once per
// instruction set: each per-instruction-set source defines
// TAPSMITH_FFT_NAMESPACE and TAPSMITH_FFT_VARIANT_NAME, includes this file and
// exports its kSimdOperations table. Everything here is local to
// that source (anonymous namespace), so no inline function compiled for one
// instruction set can be picked by the linker for another.
//
// Transform structure (the plain radix-2 decimation in frequency, output in
// bit-reversed order, or in natural order in the lane layout of
// fft_simd_lanes.h, which registers of four complex values use above one
// base block): a radix-8 step (three radix-2 stages fused, one pass over
// memory) when the number of stages above the base is odd, radix-4 steps
// (two radix-2 stages fused; twiddles
// from the registry's stage tables where it keeps them, otherwise W^k from
// the quarter circle, W^3k from the third powers and W^2k = (W^k)^2),
// depth first so that large transforms work on blocks that fit the caches,
// down to a base block held in registers. In the base block the stages whose
// span covers whole registers run across registers; the last log2(kComplex)
// stages run after a transposition of each kComplex x kComplex group.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "design/fft_operations.h"
#include "design/fft_simd_vectors.h"
#include "design/fft_twiddles.h"

namespace tapsmith::TAPSMITH_FFT_NAMESPACE {
namespace {

constexpr uint32_t Log2Of(uint32_t value) {
  uint32_t log2 = 0;
  while ((1u << log2) < value) ++log2;
  return log2;
}

// Bit reversal of the indices 0 ... count-1 for count = 2, 4, 8.
constexpr uint32_t ReverseSmall(uint32_t index, uint32_t count) {
  uint32_t reversed = 0;
  for (uint32_t bit = 1; bit < count; bit <<= 1) {
    reversed <<= 1;
    if (index & bit) reversed |= 1;
  }
  return reversed;
}

template <class V>
struct Fft {
  using T = typename V::T;
  static constexpr uint32_t kV = V::kComplex;      // complex values per register
  static constexpr uint32_t kFloats = 2 * kV;       // floats per register

  static T CMulSplit(T a, T wr, T wi) { return V::MulAddSub(a, wr, V::Mul(V::Swap(a), wi)); }
  static T MulNegI(T a) { return V::Xor(V::Swap(a), V::SignOfOdd()); }

  // Two radix-2 stages fused on a0 ... a3 (spaced a quarter of the span
  // apart), in place: the first takes twiddle W^2j (w2), the others W^j (w1)
  // and W^3j (w3), each given as its real and imaginary parts.
  static void Butterfly4(T& a0, T& a1, T& a2, T& a3, T w1r, T w1i, T w2r, T w2i, T w3r, T w3i) {
    const T s02 = V::Add(a0, a2), d02 = V::Sub(a0, a2);
    const T s13 = V::Add(a1, a3), d13 = MulNegI(V::Sub(a1, a3));
    a0 = V::Add(s02, s13);
    a1 = CMulSplit(V::Sub(s02, s13), w2r, w2i);
    a2 = CMulSplit(V::Add(d02, d13), w1r, w1i);
    a3 = CMulSplit(V::Sub(d02, d13), w3r, w3i);
  }

  // kV-point transforms across the registers r[0 ... kV-1] (one per lane),
  // decimation in frequency, bit-reversed order.
  static void Dft4(T* r) {
    const T s0 = V::Add(r[0], r[2]), d0 = V::Sub(r[0], r[2]);
    const T s1 = V::Add(r[1], r[3]), d1 = MulNegI(V::Sub(r[1], r[3]));
    r[0] = V::Add(s0, s1);
    r[1] = V::Sub(s0, s1);
    r[2] = V::Add(d0, d1);
    r[3] = V::Sub(d0, d1);
  }
  static void DftAcross(T* r) {
    if constexpr (kV == 2) {
      const T a = r[0], b = r[1];
      r[0] = V::Add(a, b);
      r[1] = V::Sub(a, b);
    } else if constexpr (kV == 4) {
      Dft4(r);
    } else {
      const T h = V::Set1(0.70710677f);
      T d[4];
      for (int k = 0; k < 4; ++k) {
        d[k] = V::Sub(r[k], r[k + 4]);
        r[k] = V::Add(r[k], r[k + 4]);
      }
      r[4] = d[0];
      r[5] = V::Mul(V::Add(d[1], MulNegI(d[1])), h);  // x (1 - i)/sqrt 2
      r[6] = MulNegI(d[2]);
      r[7] = V::Mul(V::Sub(MulNegI(d[3]), d[3]), h);  // x (-1 - i)/sqrt 2
      Dft4(r);
      Dft4(r + 4);
    }
  }

  // The stages of R registers whose span is Span registers or less, each
  // unrolled at compile time so that the registers never leave the register
  // file. With 512-bit registers, pairs of stages run as radix-4 steps (three
  // complex multiplies per four values instead of four); with 16 registers of
  // 256 bits or less the extra live twiddles cost more than that saves, and
  // every stage runs as a radix-2 step.
  template <uint32_t R, uint32_t Span>
  static void StagesAcross(T* r, const FftStageTwiddles& tw) {
    constexpr uint32_t m = 2 * Span * kV;  // stage size
    if constexpr (kV == 8 && Span >= 2) {
      constexpr uint32_t kQuarter = Span / 2;
      const float* w1r = tw.re + 2 * FftStageTwiddleOffset(m);
      const float* w1i = tw.im + 2 * FftStageTwiddleOffset(m);
      const float* w2r = tw.re + 2 * FftStageTwiddleOffset(m / 2);  // W_m^2j = W_(m/2)^j
      const float* w2i = tw.im + 2 * FftStageTwiddleOffset(m / 2);
      const float* w3r = tw.re3 + 2 * FftStageThirdPowerOffset(m);
      const float* w3i = tw.im3 + 2 * FftStageThirdPowerOffset(m);
#pragma GCC unroll 16
      for (uint32_t b = 0; b < R; b += 2 * Span) {
#pragma GCC unroll 16
        for (uint32_t i = 0; i < kQuarter; ++i) {
          const uint32_t at = i * kFloats;
          Butterfly4(r[b + i], r[b + i + kQuarter], r[b + i + 2 * kQuarter], r[b + i + 3 * kQuarter],
                     V::Load(w1r + at), V::Load(w1i + at), V::Load(w2r + at), V::Load(w2i + at), V::Load(w3r + at),
                     V::Load(w3i + at));
        }
      }
      StagesAcross<R, Span / 4>(r, tw);
    } else if constexpr (Span >= 1) {
      const float* wr = tw.re + 2 * FftStageTwiddleOffset(m);
      const float* wi = tw.im + 2 * FftStageTwiddleOffset(m);
#pragma GCC unroll 16
      for (uint32_t b = 0; b < R; b += 2 * Span) {
#pragma GCC unroll 16
        for (uint32_t i = 0; i < Span; ++i) {
          const T a = r[b + i], c = r[b + i + Span];
          r[b + i] = V::Add(a, c);
          r[b + i + Span] = CMulSplit(V::Sub(a, c), V::Load(wr + i * kFloats), V::Load(wi + i * kFloats));
        }
      }
      StagesAcross<R, Span / 2>(r, tw);
    }
  }

  // The whole transform of R*kV points held in R registers.
  template <uint32_t R>
  static void Base(float* x, const FftStageTwiddles& tw) {
    static_assert(R >= kV && R % kV == 0);
    T r[R];
#pragma GCC unroll 16
    for (uint32_t i = 0; i < R; ++i) r[i] = V::Load(x + i * kFloats);
    StagesAcross<R, R / 2>(r, tw);
#pragma GCC unroll 4
    for (uint32_t g = 0; g < R; g += kV) {
      V::Transpose(r + g);
      DftAcross(r + g);
      V::Transpose(r + g);
    }
#pragma GCC unroll 16
    for (uint32_t i = 0; i < R; ++i) V::Store(x + i * kFloats, r[i]);
  }

  // Stores the outputs o[0 ... P-1] of one radix-P step (P = 4 or 8) for
  // the kV points at x in each of its P parts, parts `partFloats` apart: as
  // they are, or (kToLanes) turned into the lane layout of FftLanes
  // (fft_simd_lanes.h), where each register holds one point of kV parts.
  template <uint32_t P, bool kToLanes>
  static void StoreParts(float* x, uint32_t partFloats, T* o) {
    if constexpr (kToLanes) {
      constexpr uint32_t kGroups = P / 4;
#pragma GCC unroll 2
      for (uint32_t h = 0; h < kGroups; ++h) {
        // Lane l takes part h + kGroups * rev(l), so that a register holds
        // four consecutive bins of the natural order in the end.
        T r[4] = {o[h], o[h + 2 * kGroups], o[h + kGroups], o[h + 3 * kGroups]};
        V::Transpose(r);
#pragma GCC unroll 4
        for (uint32_t k = 0; k < 4; ++k) V::Store(x + (h + kGroups * k) * partFloats, r[k]);
      }
    } else {
#pragma GCC unroll 8
      for (uint32_t m = 0; m < P; ++m) V::Store(x + m * partFloats, o[m]);
    }
  }

  // Three radix-2 stages of n points fused (n/16 a multiple of kV), with the
  // twiddles the plain stages use: W_n^j and W_n^(j+n/8) from table log2-1,
  // W_(n/2)^j from table log2-2, W_(n/4)^j from table log2-3 (for j >= n/16
  // as -i W_(n/4)^(j-n/16)); the other quarter-turn twiddles are exact -i factors.
  template <bool kUpper, bool kToLanes>
  static void Radix8Run(float* x, uint32_t n, FftTwiddleTables tables, uint32_t log2, uint32_t begin, uint32_t end) {
    const uint32_t eighth = n / 8;
    const float* t1 = tables.table[log2 - 1];
    const float* t2 = tables.table[log2 - 2];
    const float* t3 = tables.table[log2 - 3] - (kUpper ? 2 * (n / 16) : 0);
    for (uint32_t j = begin; j < end; j += kV) {
      const uint32_t at = 2 * j;
      T a[8];
#pragma GCC unroll 8
      for (uint32_t m = 0; m < 8; ++m) a[m] = V::Load(x + at + 2 * m * eighth);
      const T w1 = V::Load(t1 + at), w1b = V::Load(t1 + at + 2 * eighth);
      const T w1r = V::DupRe(w1), w1i = V::DupIm(w1);
      const T w1br = V::DupRe(w1b), w1bi = V::DupIm(w1b);
      T g[8];
      g[0] = V::Add(a[0], a[4]);
      g[1] = V::Add(a[1], a[5]);
      g[2] = V::Add(a[2], a[6]);
      g[3] = V::Add(a[3], a[7]);
      g[4] = CMulSplit(V::Sub(a[0], a[4]), w1r, w1i);
      g[5] = CMulSplit(V::Sub(a[1], a[5]), w1br, w1bi);
      g[6] = CMulSplit(MulNegI(V::Sub(a[2], a[6])), w1r, w1i);    // W^(j+n/4) = -i W^j
      g[7] = CMulSplit(MulNegI(V::Sub(a[3], a[7])), w1br, w1bi);  // W^(j+3n/8) = -i W^(j+n/8)
      const T w2 = V::Load(t2 + at);
      const T w2r = V::DupRe(w2), w2i = V::DupIm(w2);
      const T w3 = V::Load(t3 + at);
      const T w3r = V::DupRe(w3), w3i = V::DupIm(w3);
      T o[8];
#pragma GCC unroll 2
      for (uint32_t h = 0; h < 8; h += 4) {
        const T c0 = V::Add(g[h], g[h + 2]);
        const T c1 = V::Add(g[h + 1], g[h + 3]);
        const T c2 = CMulSplit(V::Sub(g[h], g[h + 2]), w2r, w2i);
        const T c3 = CMulSplit(MulNegI(V::Sub(g[h + 1], g[h + 3])), w2r, w2i);
        const T d01 = kUpper ? MulNegI(V::Sub(c0, c1)) : V::Sub(c0, c1);
        const T d23 = kUpper ? MulNegI(V::Sub(c2, c3)) : V::Sub(c2, c3);
        o[h] = V::Add(c0, c1);
        o[h + 1] = CMulSplit(d01, w3r, w3i);
        o[h + 2] = V::Add(c2, c3);
        o[h + 3] = CMulSplit(d23, w3r, w3i);
      }
      StoreParts<8, kToLanes>(x + at, 2 * eighth, o);
    }
  }
  template <bool kToLanes>
  static void Radix8(float* x, uint32_t n, FftTwiddleTables tables, uint32_t log2) {
    Radix8Run<false, kToLanes>(x, n, tables, log2, 0, n / 16);
    Radix8Run<true, kToLanes>(x, n, tables, log2, n / 16, n / 8);
  }

  // Two radix-2 stages fused, with the twiddles of the stage table.
  template <bool kToLanes>
  static void Radix4Stage(float* x, uint32_t n, const float* stage) {
    const uint32_t quarter = n / 4;
    for (uint32_t k = 0; k < quarter; k += kV) {
      const float* w = stage + (k / 8) * kFftStageBlockFloats + 2 * (k % 8);
      const uint32_t at = 2 * k;
      T o[4];
#pragma GCC unroll 4
      for (uint32_t q = 0; q < 4; ++q) o[q] = V::Load(x + at + 2 * q * quarter);
      Butterfly4(o[0], o[1], o[2], o[3], V::Load(w), V::Load(w + 16), V::Load(w + 32), V::Load(w + 48),
                 V::Load(w + 64), V::Load(w + 80));
      StoreParts<4, kToLanes>(x + at, 2 * quarter, o);
    }
  }

  // Two radix-2 stages of n points fused (n/4 a multiple of kV).
  template <bool kToLanes>
  static void Radix4(float* x, uint32_t n, const float* table) {
    const uint32_t quarter = n / 4;
    const float* third = table + 2 * (quarter + 4);
    for (uint32_t k = 0; k < quarter; k += kV) {
      const uint32_t at = 2 * k;
      T o[4];
#pragma GCC unroll 4
      for (uint32_t q = 0; q < 4; ++q) o[q] = V::Load(x + at + 2 * q * quarter);
      const T w1 = V::Load(table + at);
      const T w1r = V::DupRe(w1), w1i = V::DupIm(w1);
      const T w2 = CMulSplit(w1, w1r, w1i);
      const T w3 = V::Load(third + at);
      Butterfly4(o[0], o[1], o[2], o[3], w1r, w1i, V::DupRe(w2), V::DupIm(w2), V::DupRe(w3), V::DupIm(w3));
      StoreParts<4, kToLanes>(x + at, 2 * quarter, o);
    }
  }

  template <uint32_t R>
  static void Transform(float* x, uint32_t log2, FftTwiddleTables tables, const FftStageTwiddles& tw) {
    constexpr uint32_t kBaseLog2 = Log2Of(R * kV);
    if (log2 == kBaseLog2) {
      Base<R>(x, tw);
      return;
    }
    const uint32_t n = 1u << log2;
    const float* stage = tables.stage[log2 - 1];
    if ((log2 - kBaseLog2) & 1) {
      Radix8<false>(x, n, tables, log2);
      for (uint32_t q = 0; q < 8; ++q) Transform<R>(x + q * (n / 4), log2 - 3, tables, tw);
    } else {
      if (stage) {
        Radix4Stage<false>(x, n, stage);
      } else {
        Radix4<false>(x, n, tables.table[log2 - 1]);
      }
      for (uint32_t q = 0; q < 4; ++q) Transform<R>(x + q * (n / 2), log2 - 2, tables, tw);
    }
  }

  // Bit reversal in blocks of kV x kV: for every pair of middle bit patterns
  // (m, rev(m)) the rows (h, m, *) are loaded, transposed and stored at (*, rev(m), *).
  static void LoadBlock(const float* x, uint32_t stride, uint32_t m, T* r) {
    for (uint32_t h = 0; h < kV; ++h) r[h] = V::Load(x + 2 * (ReverseSmall(h, kV) * stride + m * kV));
    V::Transpose(r);
  }
  static void StoreBlock(float* x, uint32_t stride, uint32_t m, const T* r) {
    for (uint32_t l = 0; l < kV; ++l) V::Store(x + 2 * (l * stride + m * kV), r[ReverseSmall(l, kV)]);
  }
  static void BitReverse(float* x, uint32_t count) {
    const uint32_t stride = count / kV;
    const uint32_t rows = stride / kV;  // middle bit patterns
    uint32_t reversed = 0;
    for (uint32_t m = 0; m < rows; ++m) {
      if (m <= reversed) {
        T a[kV];
        LoadBlock(x, stride, m, a);
        if (m != reversed) {
          T b[kV];
          LoadBlock(x, stride, reversed, b);
          StoreBlock(x, stride, m, b);
        }
        StoreBlock(x, stride, reversed, a);
      }
      AdvanceReversed(reversed, rows);
    }
  }
};

// The widest vector type whose kComplex^2 fits in `count` complex samples.
template <uint32_t Count>
struct Widest {
#if defined(__AVX512F__)
  using Type = std::conditional_t<(Count >= 64), Vec512, std::conditional_t<(Count >= 16), Vec256, Vec128>>;
#elif defined(__AVX__)
  using Type = std::conditional_t<(Count >= 16), Vec256, Vec128>;
#else
  using Type = Vec128;
#endif
};

}  // namespace
}  // namespace tapsmith::TAPSMITH_FFT_NAMESPACE

#include "design/fft_simd_lanes.h"

namespace tapsmith::TAPSMITH_FFT_NAMESPACE {
namespace {

// The lane layout (fft_simd_lanes.h) serves every size above one base block
// with registers of four complex values; TAPSMITH_FFT_LANE_LAYOUT set to 0
// before including this file keeps the register-block layout instead (the
// tests compare the two bit for bit).
#ifndef TAPSMITH_FFT_LANE_LAYOUT
#define TAPSMITH_FFT_LANE_LAYOUT 1
#endif

// The base block holds 16 registers (8 with 256-bit and 128-bit registers):
// an odd number of stages above it starts with one radix-8 step, the rest
// are radix-4 steps. A single stage above it is instead done as a radix-4
// step over a base of half the registers.
template <class V>
constexpr uint32_t kMaxRegisters = V::kComplex == 8 ? 16 : 8;

template <uint32_t Log2>
constexpr bool InLanes() {
  using V = typename Widest<(1u << Log2)>::Type;
  return TAPSMITH_FFT_LANE_LAYOUT && V::kComplex == 4 && (1u << Log2) / V::kComplex > kMaxRegisters<V>;
}

template <uint32_t Log2>
void Kernel(float* x, FftTwiddleTables tables) {
  constexpr uint32_t n = 1u << Log2;
  using V = typename Widest<n>::Type;
  constexpr uint32_t kMax = kMaxRegisters<V>;
  constexpr uint32_t kBaseRegisters = Log2 - Log2Of(V::kComplex) - Log2Of(kMax) == 1 ? kMax / 2 : kMax;
  const FftStageTwiddles& tw = GetFftStageTwiddles();
  if constexpr (n / V::kComplex <= kMax) {
    Fft<V>::template Base<n / V::kComplex>(x, tw);
  } else if constexpr (InLanes<Log2>()) {
    FftLanes<V>::template Transform<kBaseRegisters>(x, Log2, tables, tw);
  } else {
    Fft<V>::template Transform<kBaseRegisters>(x, Log2, tables, tw);
  }
}

void BitReverse(float* x, uint32_t count) {
#if defined(__AVX512F__)
  if (count >= 64) return Fft<Vec512>::BitReverse(x, count);
#endif
#if defined(__AVX__)
  if (count >= 16) return Fft<Vec256>::BitReverse(x, count);
#endif
  Fft<Vec128>::BitReverse(x, count);
}

// What follows the kernel of `count` points: nothing where the kernel ran in
// the lane layout (it ends in natural order), the bit reversal elsewhere.
template <uint32_t... I>
constexpr uint32_t LaneSizes(std::integer_sequence<uint32_t, I...>) {
  return ((InLanes<kFftMinLog2 + I>() ? 1u << (kFftMinLog2 + I) : 0u) | ...);
}
void Reorder(float* x, uint32_t count) {
  constexpr uint32_t kLaneSizes = LaneSizes(std::make_integer_sequence<uint32_t, kFftKernelCount>());
  if (count & kLaneSizes) return;
  BitReverse(x, count);
}

#if defined(__AVX512F__)
using Wide = Vec512;
#elif defined(__AVX__)
using Wide = Vec256;
#else
using Wide = Vec128;
#endif

void MinMax(const float* values, uint32_t count, float* minimum, float* maximum) {
  using V = Wide;
  constexpr uint32_t kLanes = 2 * V::kComplex;
  typename V::T low = V::Set1(__builtin_inff()), high = V::Set1(-__builtin_inff());
  uint32_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    const typename V::T v = V::Load(values + i);
    low = V::Min(v, low);  // a NaN in v keeps the second operand
    high = V::Max(v, high);
  }
  float lowest = V::ReduceMin(low), highest = V::ReduceMax(high);
  for (; i < count; ++i) {
    if (values[i] < lowest) lowest = values[i];
    if (values[i] > highest) highest = values[i];
  }
  *minimum = lowest;
  *maximum = highest;
}

void WindowCopyComplex(float* work, const float* input, const float* window, uint32_t count) {
  using V = Wide;
  constexpr uint32_t kV = V::kComplex;
  const uint32_t half = count / 2;
  if (half < kV) {
    for (uint32_t k = 0; k < half; ++k) {
      const float w = window[2 * k];
      const uint32_t back = count - 1 - k;
      work[2 * k] = input[2 * k] * w;
      work[2 * k + 1] = input[2 * k + 1] * w;
      work[2 * back] = input[2 * back] * w;
      work[2 * back + 1] = input[2 * back + 1] * w;
    }
    return;
  }
  for (uint32_t k = 0; k < half; k += kV) {
    const typename V::T w = V::DupRe(V::Load(window + 2 * k));
    V::Store(work + 2 * k, V::Mul(V::Load(input + 2 * k), w));
  }
  for (uint32_t j = half; j < count; j += kV) {
    const typename V::T w = V::ReverseComplex(V::DupRe(V::Load(window + 2 * (count - j - kV))));
    V::Store(work + 2 * j, V::Mul(V::Load(input + 2 * j), w));
  }
}

void WindowCopyReal(float* work, const float* input, const float* window, uint32_t count) {
  using V = Wide;
  constexpr uint32_t kLanes = 2 * V::kComplex;
  if (count < kLanes) {
    for (uint32_t j = 0; j < count; ++j) {
      work[j] = input[j] * window[j];
      work[count + j] = input[count + j] * window[count - 1 - j];
    }
    return;
  }
  for (uint32_t j = 0; j < count; j += kLanes) {
    V::Store(work + j, V::Mul(V::Load(input + j), V::Load(window + j)));
    const typename V::T w = V::ReverseFloats(V::Load(window + count - j - kLanes));
    V::Store(work + count + j, V::Mul(V::Load(input + count + j), w));
  }
}

void WindowComplex(float* work, const float* window, uint32_t count) { WindowCopyComplex(work, work, window, count); }
void WindowReal(float* work, const float* window, uint32_t count) { WindowCopyReal(work, work, window, count); }

void Magnitude(const float* data, float* output, uint32_t count) {
  using V = Wide;
  constexpr uint32_t kPair = 2 * V::kComplex;  // complex values per step
  uint32_t i = 0;
  for (; i + kPair <= count; i += kPair) {
    V::Store(output + i, V::Magnitudes(V::Load(data + 2 * i), V::Load(data + 2 * i + 2 * V::kComplex)));
  }
  for (; i < count; ++i) {
    const float re = data[2 * i], im = data[2 * i + 1];
    output[i] = __builtin_sqrtf(re * re + im * im);
  }
}

void Exchange(float* first, float* second, uint32_t count) {
  using V = Wide;
  constexpr uint32_t kLanes = 2 * V::kComplex;
  uint32_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    const typename V::T a = V::Load(first + i), b = V::Load(second + i);
    V::Store(first + i, b);
    V::Store(second + i, a);
  }
  for (; i < count; ++i) {
    const float a = first[i];
    first[i] = second[i];
    second[i] = a;
  }
}

// Real post-processing: pairs (k, count-k) are processed kV at a time, the
// upper partners read and written in reverse lane order.
void RealPost(float* z, uint32_t count, const float* table) {
  using V = Vec128;
  constexpr uint32_t kV = V::kComplex;
  const float r0 = z[0], i0 = z[1];
  z[0] = r0 + i0;
  z[1] = 0.0f;
  const uint32_t middle = count / 2;
  uint32_t k = 1;
  for (; k + kV <= middle; k += kV) {
    float* low = z + 2 * k;
    float* high = z + 2 * (count - k - kV + 1);
    const V::T a = V::Load(low), b = V::ReverseComplex(V::Load(high));
    const V::T w = V::Load(table + 2 * k);
    // u = a.re - b.re, v = a.im + b.im; t = v c + u s, q = v s - u c.
    const V::T sum = V::Add(a, b), difference = V::Sub(a, b);  // (re+, im+), (re-, im-)
    const V::T re = V::DupRe(sum), u = V::DupRe(difference);
    const V::T v = V::DupIm(sum), im = V::DupIm(difference);
    const V::T c = V::DupRe(w), s = V::DupIm(w);
    const V::T t = V::Add(V::Mul(v, c), V::Mul(u, s));
    const V::T q = V::Sub(V::Mul(v, s), V::Mul(u, c));
    // Lanes: even = real part, odd = imaginary part.
    const V::T even = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, -1, 0));
    const V::T lowOut = _mm_or_ps(_mm_and_ps(even, V::Add(re, t)), _mm_andnot_ps(even, V::Add(im, q)));
    const V::T highOut = _mm_or_ps(_mm_and_ps(even, V::Sub(re, t)), _mm_andnot_ps(even, V::Sub(q, im)));
    V::Store(low, lowOut);
    V::Store(high, V::ReverseComplex(highOut));
  }
  FftRealPostTail(z, count, table, k);
}

template <uint32_t... I>
constexpr FftOperations MakeOperations(std::integer_sequence<uint32_t, I...>) {
  return FftOperations{TAPSMITH_FFT_VARIANT_NAME,
                       &MinMax,
                       &BitReverse,
                       &Reorder,
                       &WindowCopyComplex,
                       &WindowCopyReal,
                       &WindowComplex,
                       &WindowReal,
                       {&Kernel<kFftMinLog2 + I>...},
                       &Magnitude,
                       &Exchange,
                       &RealPost};
}

constexpr FftOperations kSimdOperations = MakeOperations(std::make_integer_sequence<uint32_t, kFftKernelCount>());

}  // namespace
}  // namespace tapsmith::TAPSMITH_FFT_NAMESPACE
