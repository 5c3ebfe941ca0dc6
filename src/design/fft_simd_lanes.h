// The vector kernels' transform in lane layout, for registers of four
// complex values: the same radix-2 decimation in frequency as Fft<V>, the
// same steps with the same twiddles and the same operations on every value
// (so the same bits), with the data kept so that the kernel ends in natural
// order and needs no reordering pass of its own.
//
// After the first step (radix-4, or radix-8 for an odd number of stages
// above the base) the parts it leaves are independent transforms; that step
// stores its outputs transposed, so that each register holds the same point
// of four parts (lane l holds part rev(l) of each group of four, rev
// reversing two bits). Every later step then works on whole registers with
// twiddles broadcast to all lanes, the base block needs no transposition, and
// the last two stages write each register, which now holds four consecutive
// bins, straight to its place in natural order.
//
// Register slots: with N points there are N/4 slots, slot s at floats 8s.
// Point p of the parts sits in slot (p % 4) * N/16 + G, where G = p / 4 after
// a radix-4 first step; after a radix-8 first step the parts split by their
// lowest index bit h into two sets and G = h * N/32 + p / 4. In both cases the
// four registers of one group G (p % 4 = 0 ... 3) become, through the last two
// stages, natural-order slots rev(k) * N/16 + rev(G) for k = 0 ... 3 (rev(G)
// reversing log2(N) - 4 bits): groups G and rev(G) exchange their slots.
//
// Included by fft_simd_body.h after Fft<V>; shares its namespace.
#pragma once

#include <cstdint>

#include "design/fft_operations.h"
#include "design/fft_simd_vectors.h"
#include "design/fft_twiddles.h"

namespace tapsmith::TAPSMITH_FFT_NAMESPACE {
namespace {

template <class V>
struct FftLanes {
  static_assert(V::kComplex == 4, "the lane layout holds four parts per register");
  using F = Fft<V>;
  using T = typename V::T;
  static constexpr uint32_t kFloats = 8;  // floats per register

  // Radix-4 step over a part transform of `size` = 2^log2 points (size >= 64)
  // whose point p sits at x + (p % 4) * runFloats + (p / 4) * kFloats.
  static void Radix4(float* x, uint32_t runFloats, uint32_t log2, FftTwiddleTables tables) {
    const uint32_t size = 1u << log2;
    const uint32_t run = size / 16;  // registers of one quarter in one run
    const float* stage = tables.stage[log2 - 1];
    const float* table = tables.table[log2 - 1];
    const float* third = table + 2 * (size / 4 + 4);
    for (uint32_t c = 0; c < 4; ++c) {
      float* a = x + c * runFloats;
      for (uint32_t i = 0; i < run; ++i) {
        const uint32_t j = 4 * i + c;
        T w1r, w1i, w2r, w2i, w3r, w3i;
        if (stage) {
          const float* w = stage + (j / 8) * kFftStageBlockFloats + 2 * (j % 8);
          w1r = V::Broadcast(w);
          w1i = V::Broadcast(w + 16);
          w2r = V::Broadcast(w + 32);
          w2i = V::Broadcast(w + 48);
          w3r = V::Broadcast(w + 64);
          w3i = V::Broadcast(w + 80);
        } else {
          const T w1 = V::BroadcastComplex(table + 2 * j);
          w1r = V::DupRe(w1);
          w1i = V::DupIm(w1);
          const T w2 = F::CMulSplit(w1, w1r, w1i);
          w2r = V::DupRe(w2);
          w2i = V::DupIm(w2);
          const T w3 = V::BroadcastComplex(third + 2 * j);
          w3r = V::DupRe(w3);
          w3i = V::DupIm(w3);
        }
        float* p = a + i * kFloats;
        T a0 = V::Load(p), a1 = V::Load(p + run * kFloats);
        T a2 = V::Load(p + 2 * run * kFloats), a3 = V::Load(p + 3 * run * kFloats);
        F::Butterfly4(a0, a1, a2, a3, w1r, w1i, w2r, w2i, w3r, w3i);
        V::Store(p, a0);
        V::Store(p + run * kFloats, a1);
        V::Store(p + 2 * run * kFloats, a2);
        V::Store(p + 3 * run * kFloats, a3);
      }
    }
  }

  // The radix-2 stages of the base block (R registers of one run, stage
  // sizes 8 R ... 8) for the points p % 4 = c.
  template <uint32_t R, uint32_t Span>
  static void BaseStages(T* r, uint32_t c, const FftStageTwiddles& tw) {
    if constexpr (Span >= 1) {
      constexpr uint32_t m = 8 * Span;  // stage size in points
      const float* wr = tw.re + 2 * FftStageTwiddleOffset(m) + 2 * c;
      const float* wi = tw.im + 2 * FftStageTwiddleOffset(m) + 2 * c;
#pragma GCC unroll 16
      for (uint32_t b = 0; b < R; b += 2 * Span) {
#pragma GCC unroll 16
        for (uint32_t i = 0; i < Span; ++i) {
          const T a = r[b + i], d = r[b + i + Span];
          r[b + i] = V::Add(a, d);
          r[b + i + Span] = F::CMulSplit(V::Sub(a, d), V::Broadcast(wr + 8 * i), V::Broadcast(wi + 8 * i));
        }
      }
      BaseStages<R, Span / 2>(r, c, tw);
    }
  }

  // The base block of 4 R points but for its last two stages, run by run.
  template <uint32_t R>
  static void Base(float* x, uint32_t runFloats, const FftStageTwiddles& tw) {
#pragma GCC unroll 4
    for (uint32_t c = 0; c < 4; ++c) {
      float* a = x + c * runFloats;
      T r[R];
#pragma GCC unroll 16
      for (uint32_t i = 0; i < R; ++i) r[i] = V::Load(a + i * kFloats);
      BaseStages<R, R / 2>(r, c, tw);
#pragma GCC unroll 16
      for (uint32_t i = 0; i < R; ++i) V::Store(a + i * kFloats, r[i]);
    }
  }

  // Depth first down to the base blocks.
  template <uint32_t R>
  static void Parts(float* x, uint32_t runFloats, uint32_t log2, FftTwiddleTables tables,
                    const FftStageTwiddles& tw) {
    if (log2 == Log2Of(4 * R)) {
      Base<R>(x, runFloats, tw);
      return;
    }
    Radix4(x, runFloats, log2, tables);
    const uint32_t quarterFloats = 1u << (log2 - 1);  // (size / 16) registers
    for (uint32_t q = 0; q < 4; ++q) Parts<R>(x + q * quarterFloats, runFloats, log2 - 2, tables, tw);
  }

  // The last two stages of every group, each group's four registers stored
  // in the slots of its reversed partner.
  static void LastStagesInOrder(float* x, uint32_t log2) {
    const uint32_t groups = 1u << (log2 - 4);
    const uint32_t runFloats = 1u << (log2 - 1);
    uint32_t reversed = 0;
    for (uint32_t g = 0; g < groups; ++g) {
      if (g <= reversed) {
        T a[4];
#pragma GCC unroll 4
        for (uint32_t c = 0; c < 4; ++c) a[c] = V::Load(x + c * runFloats + g * kFloats);
        F::Dft4(a);
        if (g != reversed) {
          T b[4];
#pragma GCC unroll 4
          for (uint32_t c = 0; c < 4; ++c) b[c] = V::Load(x + c * runFloats + reversed * kFloats);
          F::Dft4(b);
#pragma GCC unroll 4
          for (uint32_t k = 0; k < 4; ++k) V::Store(x + ReverseSmall(k, 4) * runFloats + g * kFloats, b[k]);
        }
#pragma GCC unroll 4
        for (uint32_t k = 0; k < 4; ++k) V::Store(x + ReverseSmall(k, 4) * runFloats + reversed * kFloats, a[k]);
      }
      AdvanceReversed(reversed, groups);
    }
  }

  // The whole transform of 2^log2 points in natural order, over base blocks
  // of R registers (as Fft<V>::Transform<R>).
  template <uint32_t R>
  static void Transform(float* x, uint32_t log2, FftTwiddleTables tables, const FftStageTwiddles& tw) {
    constexpr uint32_t kBaseLog2 = Log2Of(4 * R);
    const uint32_t n = 1u << log2;
    const uint32_t runFloats = n / 2;  // N/16 registers
    if ((log2 - kBaseLog2) & 1) {
      F::template Radix8<true>(x, n, tables, log2);
      Parts<R>(x, runFloats, log2 - 3, tables, tw);
      Parts<R>(x + n / 4, runFloats, log2 - 3, tables, tw);
    } else {
      const float* stage = tables.stage[log2 - 1];
      if (stage) {
        F::template Radix4Stage<true>(x, n, stage);
      } else {
        F::template Radix4<true>(x, n, tables.table[log2 - 1]);
      }
      Parts<R>(x, runFloats, log2 - 2, tables, tw);
    }
    LastStagesInOrder(x, log2);
  }
};

}  // namespace
}  // namespace tapsmith::TAPSMITH_FFT_NAMESPACE
