// The phasor routines' vector variant, written once and compiled once per
// instruction set: each per-instruction-set source defines
// TAPSMITH_PHASOR_NAMESPACE and TAPSMITH_PHASOR_VARIANT_NAME, includes this
// file and exports its kSimdKernels table. Everything here is local to that
// source (anonymous namespace), so no inline function compiled for one
// instruction set can be picked by the linker for another. The best
// instruction is chosen from the predefined macros (__SSE3__, __AVX__); every
// choice performs the same IEEE operations in the same order.
//
// The pair routines hold (c, s) in one 128-bit register; the lane sums run two
// registers of lanes at a time, which hides the latency of the recurrence.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "design/phasor_kernels.h"

#ifndef TAPSMITH_PHASOR_NAMESPACE
#error "define TAPSMITH_PHASOR_NAMESPACE before including this header"
#endif

namespace tapsmith::TAPSMITH_PHASOR_NAMESPACE {
namespace {

// (*p, *p)
inline __m128d Duplicate(const double* p) {
#ifdef __SSE3__
  return _mm_loaddup_pd(p);
#else
  return _mm_set1_pd(*p);
#endif
}

// [c, s] + [a*c - b*s, a*s + b*c]
inline __m128d Rotate(__m128d cs, __m128d a, __m128d b) {
  const __m128d sc = _mm_shuffle_pd(cs, cs, 1);
#ifdef __SSE3__
  return _mm_add_pd(cs, _mm_addsub_pd(_mm_mul_pd(a, cs), _mm_mul_pd(b, sc)));
#else
  // The sign flip of b*s makes the subtraction an addition without changing
  // the result.
  const __m128d negateLow = _mm_set_pd(0.0, -0.0);
  const __m128d delta = _mm_add_pd(_mm_mul_pd(a, cs), _mm_xor_pd(_mm_mul_pd(b, sc), negateLow));
  return _mm_add_pd(cs, delta);
#endif
}

void Step(double* state) {
  const __m128d cs = _mm_loadu_pd(state);
  _mm_storeu_pd(state, Rotate(cs, Duplicate(state + 2), Duplicate(state + 3)));
}

void Correlate(double* state, const double* values, uint32_t count, double* re, double* im) {
  const __m128d a = Duplicate(state + 2), b = Duplicate(state + 3);
  const __m128d negateHigh = _mm_set_pd(-0.0, 0.0);
  __m128d cs = _mm_loadu_pd(state);
  __m128d sum = _mm_set_pd(*im, *re);
  for (uint32_t n = 0; n < count; ++n) {
    // [re + h*c, im + -(h*s)]
    sum = _mm_add_pd(sum, _mm_xor_pd(_mm_mul_pd(Duplicate(values + n), cs), negateHigh));
    cs = Rotate(cs, a, b);
  }
  _mm_storeu_pd(state, cs);
  *re = _mm_cvtsd_f64(sum);
  *im = _mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum));
}

#ifdef __AVX__
// Four lanes per register; lanes left over go to the SSE2 variant.
struct LaneVector {
  using T = __m256d;
  static constexpr uint32_t kLanes = 4;
  static T Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, T v) { _mm256_storeu_pd(p, v); }
  static T Broadcast(const double* p) { return _mm256_broadcast_sd(p); }
  static T Set1(double v) { return _mm256_set1_pd(v); }
  static T Zero() { return _mm256_setzero_pd(); }
  static T Add(T a, T b) { return _mm256_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_pd(a, b); }
  static const PhasorKernels& Rest() { return PhasorKernelsSse2(); }
};
#else
// Two lanes per register; lanes left over go to the plain variant.
struct LaneVector {
  using T = __m128d;
  static constexpr uint32_t kLanes = 2;
  static T Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, T v) { _mm_storeu_pd(p, v); }
  static T Broadcast(const double* p) { return Duplicate(p); }
  static T Set1(double v) { return _mm_set1_pd(v); }
  static T Zero() { return _mm_setzero_pd(); }
  static T Add(T a, T b) { return _mm_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm_mul_pd(a, b); }
  static const PhasorKernels& Rest() { return PhasorKernelsPlain(); }
};
#endif

void CosineSums(const double* a, const double* b, uint32_t laneCount, const double* samples,
                uint32_t count, double* out) {
  using V = LaneVector;
  constexpr uint32_t kStride = 2 * V::kLanes;
  uint32_t lane = 0;
  for (; lane + kStride <= laneCount; lane += kStride) {
    const V::T a0 = V::Load(a + lane), a1 = V::Load(a + lane + V::kLanes);
    const V::T b0 = V::Load(b + lane), b1 = V::Load(b + lane + V::kLanes);
    V::T c0 = V::Set1(1.0), c1 = c0, s0 = V::Zero(), s1 = s0;
    V::T sum0 = V::Zero(), sum1 = sum0;
    for (uint32_t k = 0; k < count; ++k) {
      const V::T sample = V::Broadcast(samples + k);
      sum0 = V::Add(sum0, V::Mul(sample, c0));
      sum1 = V::Add(sum1, V::Mul(sample, c1));
      const V::T nc0 = V::Add(c0, V::Sub(V::Mul(a0, c0), V::Mul(b0, s0)));
      const V::T nc1 = V::Add(c1, V::Sub(V::Mul(a1, c1), V::Mul(b1, s1)));
      s0 = V::Add(s0, V::Add(V::Mul(b0, c0), V::Mul(a0, s0)));
      s1 = V::Add(s1, V::Add(V::Mul(b1, c1), V::Mul(a1, s1)));
      c0 = nc0;
      c1 = nc1;
    }
    V::Store(out + lane, sum0);
    V::Store(out + lane + V::kLanes, sum1);
  }
  if (lane < laneCount)
    V::Rest().cosineSums(a + lane, b + lane, laneCount - lane, samples, count, out + lane);
}

constexpr PhasorKernels kSimdKernels = {TAPSMITH_PHASOR_VARIANT_NAME, Step, Correlate, CosineSums};

}  // namespace
}  // namespace tapsmith::TAPSMITH_PHASOR_NAMESPACE
