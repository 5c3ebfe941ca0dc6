// The response evaluation's lane kernel, written once and compiled per
// instruction set (see response_evaluation.h). The including source defines
// TAPSMITH_RESPONSE_NAMESPACE and the vector type through
// TAPSMITH_RESPONSE_WIDTH (2, 4 or 8 doubles); everything is local to it.
//
// Each lane runs exactly the scalar phasor's operations, in the same order:
//   re += h*c;  im -= h*s;  c' = c + (a*c - b*s);  s' = s + (b*c + a*s).
// Several registers of lanes run interleaved so that the recurrence's latency is
// hidden behind independent work.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "design/response_evaluation.h"

namespace tapsmith::TAPSMITH_RESPONSE_NAMESPACE {
namespace {

#if TAPSMITH_RESPONSE_WIDTH == 8
struct Vec {
  using T = __m512d;
  static constexpr uint32_t kLanes = 8;
  static T Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, T v) { _mm512_storeu_pd(p, v); }
  static T Set1(double v) { return _mm512_set1_pd(v); }
  static T Add(T x, T y) { return _mm512_add_pd(x, y); }
  static T Sub(T x, T y) { return _mm512_sub_pd(x, y); }
  static T Mul(T x, T y) { return _mm512_mul_pd(x, y); }
};
#elif TAPSMITH_RESPONSE_WIDTH == 4
struct Vec {
  using T = __m256d;
  static constexpr uint32_t kLanes = 4;
  static T Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, T v) { _mm256_storeu_pd(p, v); }
  static T Set1(double v) { return _mm256_set1_pd(v); }
  static T Add(T x, T y) { return _mm256_add_pd(x, y); }
  static T Sub(T x, T y) { return _mm256_sub_pd(x, y); }
  static T Mul(T x, T y) { return _mm256_mul_pd(x, y); }
};
#else
struct Vec {
  using T = __m128d;
  static constexpr uint32_t kLanes = 2;
  static T Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, T v) { _mm_storeu_pd(p, v); }
  static T Set1(double v) { return _mm_set1_pd(v); }
  static T Add(T x, T y) { return _mm_add_pd(x, y); }
  static T Sub(T x, T y) { return _mm_sub_pd(x, y); }
  static T Mul(T x, T y) { return _mm_mul_pd(x, y); }
};
#endif

// Independent groups of lanes in flight: enough to cover the recurrence's
// latency, few enough to stay in registers (32 with AVX-512, 16 otherwise).
constexpr uint32_t kRegisters = Vec::kLanes == 8 ? 4 : 3;
constexpr uint32_t kBlock = kRegisters * Vec::kLanes;

// Which sums a run needs: both, the cosine sum only (symmetric taps) or the
// sine sum only (antisymmetric taps); the other one is left 0.
enum Sums : int { kBothSums, kCosineSum, kSineSum };

template <int Needed>
void RunLanes(const double* taps, uint32_t count, const double* a, const double* b, uint32_t lanes, double* re,
              double* im, double* cosine, double* sine) {
  using T = Vec::T;
  for (uint32_t first = 0; first < lanes; first += kBlock) {
    T c[kRegisters], s[kRegisters], sa[kRegisters], sb[kRegisters], sumRe[kRegisters], sumIm[kRegisters];
    for (uint32_t r = 0; r < kRegisters; ++r) {
      c[r] = Vec::Set1(1.0);
      s[r] = Vec::Set1(0.0);
      sa[r] = Vec::Load(a + first + r * Vec::kLanes);
      sb[r] = Vec::Load(b + first + r * Vec::kLanes);
      sumRe[r] = Vec::Set1(0.0);
      sumIm[r] = Vec::Set1(0.0);
    }
    // The phasor steps after every tap but the last, so that it ends at the
    // angle of the last tap (the folded evaluation rotates by it).
    for (uint32_t n = 0; n + 1 < count; ++n) {
      const T h = Vec::Set1(taps[n]);
#pragma GCC unroll 4
      for (uint32_t r = 0; r < kRegisters; ++r) {
        if constexpr (Needed != kSineSum) sumRe[r] = Vec::Add(sumRe[r], Vec::Mul(h, c[r]));
        if constexpr (Needed != kCosineSum) sumIm[r] = Vec::Sub(sumIm[r], Vec::Mul(h, s[r]));
        const T nextC = Vec::Add(c[r], Vec::Sub(Vec::Mul(sa[r], c[r]), Vec::Mul(sb[r], s[r])));
        s[r] = Vec::Add(s[r], Vec::Add(Vec::Mul(sb[r], c[r]), Vec::Mul(sa[r], s[r])));
        c[r] = nextC;
      }
    }
    if (count) {
      const T h = Vec::Set1(taps[count - 1]);
      for (uint32_t r = 0; r < kRegisters; ++r) {
        if constexpr (Needed != kSineSum) sumRe[r] = Vec::Add(sumRe[r], Vec::Mul(h, c[r]));
        if constexpr (Needed != kCosineSum) sumIm[r] = Vec::Sub(sumIm[r], Vec::Mul(h, s[r]));
      }
    }
    for (uint32_t r = 0; r < kRegisters; ++r) {
      Vec::Store(re + first + r * Vec::kLanes, sumRe[r]);
      Vec::Store(im + first + r * Vec::kLanes, sumIm[r]);
      Vec::Store(cosine + first + r * Vec::kLanes, c[r]);
      Vec::Store(sine + first + r * Vec::kLanes, s[r]);
    }
  }
}

}  // namespace
}  // namespace tapsmith::TAPSMITH_RESPONSE_NAMESPACE
