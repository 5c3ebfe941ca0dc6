// Vector types of the FFT engine's SIMD variants. Included by each
// per-instruction-set source, which is compiled with that set's flags; the
// best instruction of each width is chosen from the predefined macros
// (__SSE3__, __AVX__, __FMA__, __AVX512F__). Everything here lives in the
// including source's own namespace, so each variant is a separate copy.
//
// A register holds kComplex interleaved complex floats (re, im, re, im ...).
#pragma once

#include <immintrin.h>

#ifndef TAPSMITH_FFT_NAMESPACE
#error "define TAPSMITH_FFT_NAMESPACE before including this header"
#endif

namespace tapsmith::TAPSMITH_FFT_NAMESPACE {
namespace {

struct Vec128 {
  using T = __m128;
  static constexpr int kComplex = 2;
  static T Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, T v) { _mm_storeu_ps(p, v); }
  static T Zero() { return _mm_setzero_ps(); }
  static T Set1(float v) { return _mm_set1_ps(v); }
  static T Add(T a, T b) { return _mm_add_ps(a, b); }
  static T Sub(T a, T b) { return _mm_sub_ps(a, b); }
  static T Mul(T a, T b) { return _mm_mul_ps(a, b); }
  static T Xor(T a, T b) { return _mm_xor_ps(a, b); }
  static T Min(T a, T b) { return _mm_min_ps(a, b); }
  static T Max(T a, T b) { return _mm_max_ps(a, b); }
  static T Sqrt(T a) { return _mm_sqrt_ps(a); }
  static T SignOfEven() { return _mm_castsi128_ps(_mm_setr_epi32(int(0x80000000), 0, int(0x80000000), 0)); }
  static T SignOfOdd() { return _mm_castsi128_ps(_mm_setr_epi32(0, int(0x80000000), 0, int(0x80000000))); }
#ifdef __SSE3__
  static T DupRe(T a) { return _mm_moveldup_ps(a); }
  static T DupIm(T a) { return _mm_movehdup_ps(a); }
#else
  static T DupRe(T a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 0, 0)); }
  static T DupIm(T a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 1, 1)); }
#endif
  static T Swap(T a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)); }
  // a*b - c on the real lanes, a*b + c on the imaginary lanes.
  static T MulAddSub(T a, T b, T c) {
#if defined(__FMA__)
    return _mm_fmaddsub_ps(a, b, c);
#elif defined(__SSE3__)
    return _mm_addsub_ps(_mm_mul_ps(a, b), c);
#else
    return _mm_add_ps(_mm_mul_ps(a, b), _mm_xor_ps(c, SignOfEven()));
#endif
  }
  static T ReverseComplex(T a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 3, 2)); }
  static T ReverseFloats(T a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 1, 2, 3)); }
  // Magnitudes of the complex values of a and b: (|a0|, |a1|, |b0|, |b1|).
  static T Magnitudes(T a, T b) {
    const T squaresA = _mm_mul_ps(a, a), squaresB = _mm_mul_ps(b, b);
    const T re = _mm_shuffle_ps(squaresA, squaresB, _MM_SHUFFLE(2, 0, 2, 0));
    const T im = _mm_shuffle_ps(squaresA, squaresB, _MM_SHUFFLE(3, 1, 3, 1));
    return _mm_sqrt_ps(_mm_add_ps(re, im));
  }
  static float ReduceMin(T a) {
    a = _mm_min_ps(a, _mm_movehl_ps(a, a));
    a = _mm_min_ss(a, _mm_shuffle_ps(a, a, 1));
    return _mm_cvtss_f32(a);
  }
  static float ReduceMax(T a) {
    a = _mm_max_ps(a, _mm_movehl_ps(a, a));
    a = _mm_max_ss(a, _mm_shuffle_ps(a, a, 1));
    return _mm_cvtss_f32(a);
  }
  // Transposes a 2x2 matrix of complex values held in r[0], r[1].
  static void Transpose(T* r) {
    const T t0 = _mm_movelh_ps(r[0], r[1]);
    const T t1 = _mm_movehl_ps(r[1], r[0]);
    r[0] = t0;
    r[1] = t1;
  }
};

#ifdef __AVX__
struct Vec256 {
  using T = __m256;
  static constexpr int kComplex = 4;
  static T Load(const float* p) { return _mm256_loadu_ps(p); }
  static void Store(float* p, T v) { _mm256_storeu_ps(p, v); }
  static T Zero() { return _mm256_setzero_ps(); }
  static T Set1(float v) { return _mm256_set1_ps(v); }
  static T Add(T a, T b) { return _mm256_add_ps(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_ps(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_ps(a, b); }
  static T Xor(T a, T b) { return _mm256_xor_ps(a, b); }
  static T Min(T a, T b) { return _mm256_min_ps(a, b); }
  static T Max(T a, T b) { return _mm256_max_ps(a, b); }
  static T Sqrt(T a) { return _mm256_sqrt_ps(a); }
  static T SignOfOdd() { return _mm256_castsi256_ps(_mm256_set1_epi64x(int64_t(0x8000000000000000ull))); }
  static T DupRe(T a) { return _mm256_moveldup_ps(a); }
  static T DupIm(T a) { return _mm256_movehdup_ps(a); }
  // The float at p in every lane; the complex value at p in every complex slot.
  static T Broadcast(const float* p) { return _mm256_broadcast_ss(p); }
  static T BroadcastComplex(const float* p) {
    double pair;
    __builtin_memcpy(&pair, p, sizeof pair);
    return _mm256_castpd_ps(_mm256_set1_pd(pair));
  }
  static T Swap(T a) { return _mm256_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1)); }
  static T MulAddSub(T a, T b, T c) {
#ifdef __FMA__
    return _mm256_fmaddsub_ps(a, b, c);
#else
    return _mm256_addsub_ps(_mm256_mul_ps(a, b), c);
#endif
  }
  static T ReverseComplex(T a) {
    const T halves = _mm256_permute2f128_ps(a, a, 0x01);
    return _mm256_permute_ps(halves, _MM_SHUFFLE(1, 0, 3, 2));
  }
  static T ReverseFloats(T a) {
    const T halves = _mm256_permute2f128_ps(a, a, 0x01);
    return _mm256_permute_ps(halves, _MM_SHUFFLE(0, 1, 2, 3));
  }
  static T Magnitudes(T a, T b) {
#ifdef __AVX2__
    const T squaresA = _mm256_mul_ps(a, a), squaresB = _mm256_mul_ps(b, b);
    // Per 128-bit lane (a0 a1 b0 b1 | a2 a3 b2 b3); then restore the order of the pairs.
    const T re = _mm256_shuffle_ps(squaresA, squaresB, _MM_SHUFFLE(2, 0, 2, 0));
    const T im = _mm256_shuffle_ps(squaresA, squaresB, _MM_SHUFFLE(3, 1, 3, 1));
    const T sums = _mm256_sqrt_ps(_mm256_add_ps(re, im));
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(sums), _MM_SHUFFLE(3, 1, 2, 0)));
#else
    const __m128 low = Vec128::Magnitudes(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
    const __m128 high = Vec128::Magnitudes(_mm256_castps256_ps128(b), _mm256_extractf128_ps(b, 1));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
#endif
  }
  static float ReduceMin(T a) {
    return Vec128::ReduceMin(_mm_min_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1)));
  }
  static float ReduceMax(T a) {
    return Vec128::ReduceMax(_mm_max_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1)));
  }
  // Transposes a 4x4 matrix of complex values held in r[0 ... 3].
  static void Transpose(T* r) {
    const __m256d t0 = _mm256_unpacklo_pd(_mm256_castps_pd(r[0]), _mm256_castps_pd(r[1]));
    const __m256d t1 = _mm256_unpackhi_pd(_mm256_castps_pd(r[0]), _mm256_castps_pd(r[1]));
    const __m256d t2 = _mm256_unpacklo_pd(_mm256_castps_pd(r[2]), _mm256_castps_pd(r[3]));
    const __m256d t3 = _mm256_unpackhi_pd(_mm256_castps_pd(r[2]), _mm256_castps_pd(r[3]));
    r[0] = _mm256_castpd_ps(_mm256_permute2f128_pd(t0, t2, 0x20));
    r[1] = _mm256_castpd_ps(_mm256_permute2f128_pd(t1, t3, 0x20));
    r[2] = _mm256_castpd_ps(_mm256_permute2f128_pd(t0, t2, 0x31));
    r[3] = _mm256_castpd_ps(_mm256_permute2f128_pd(t1, t3, 0x31));
  }
};
#endif

#ifdef __AVX512F__
struct Vec512 {
  using T = __m512;
  static constexpr int kComplex = 8;
  static T Load(const float* p) { return _mm512_loadu_ps(p); }
  static void Store(float* p, T v) { _mm512_storeu_ps(p, v); }
  static T Zero() { return _mm512_setzero_ps(); }
  static T Set1(float v) { return _mm512_set1_ps(v); }
  static T Add(T a, T b) { return _mm512_add_ps(a, b); }
  static T Sub(T a, T b) { return _mm512_sub_ps(a, b); }
  static T Mul(T a, T b) { return _mm512_mul_ps(a, b); }
  static T Xor(T a, T b) { return _mm512_xor_ps(a, b); }
  static T Min(T a, T b) { return _mm512_min_ps(a, b); }
  static T Max(T a, T b) { return _mm512_max_ps(a, b); }
  static T Sqrt(T a) { return _mm512_sqrt_ps(a); }
  static T SignOfOdd() { return _mm512_castsi512_ps(_mm512_set1_epi64(int64_t(0x8000000000000000ull))); }
  static T DupRe(T a) { return _mm512_moveldup_ps(a); }
  static T DupIm(T a) { return _mm512_movehdup_ps(a); }
  static T Swap(T a) { return _mm512_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1)); }
  static T MulAddSub(T a, T b, T c) { return _mm512_fmaddsub_ps(a, b, c); }
  static T ReverseComplex(T a) {
    return _mm512_castpd_ps(_mm512_permutexvar_pd(_mm512_setr_epi64(7, 6, 5, 4, 3, 2, 1, 0), _mm512_castps_pd(a)));
  }
  static T ReverseFloats(T a) {
    return _mm512_permutexvar_ps(_mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), a);
  }
  static T Magnitudes(T a, T b) {
    const T squaresA = _mm512_mul_ps(a, a), squaresB = _mm512_mul_ps(b, b);
    const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    const T re = _mm512_permutex2var_ps(squaresA, evens, squaresB);
    const T im = _mm512_permutex2var_ps(squaresA, odds, squaresB);
    return _mm512_sqrt_ps(_mm512_add_ps(re, im));
  }
  static float ReduceMin(T a) { return _mm512_reduce_min_ps(a); }
  static float ReduceMax(T a) { return _mm512_reduce_max_ps(a); }
  // Transposes an 8x8 matrix of complex values held in r[0 ... 7].
  static void Transpose(T* r) {
    __m512d t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
      t[i] = _mm512_unpacklo_pd(_mm512_castps_pd(r[i]), _mm512_castps_pd(r[i + 1]));
      t[i + 1] = _mm512_unpackhi_pd(_mm512_castps_pd(r[i]), _mm512_castps_pd(r[i + 1]));
    }
    // u[0] = (r0[0] r1[0] r0[4] r1[4] r2[0] r3[0] r2[4] r3[4]) and so on.
    for (int i = 0; i < 2; ++i) {
      u[i] = _mm512_shuffle_f64x2(t[i], t[i + 2], 0x88);
      u[i + 2] = _mm512_shuffle_f64x2(t[i], t[i + 2], 0xDD);
      u[i + 4] = _mm512_shuffle_f64x2(t[i + 4], t[i + 6], 0x88);
      u[i + 6] = _mm512_shuffle_f64x2(t[i + 4], t[i + 6], 0xDD);
    }
    // Rows: column c of the result takes u of parity c%2, half (c/2)%2, lanes c/4.
    r[0] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[0], u[4], 0x88));
    r[4] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[0], u[4], 0xDD));
    r[1] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[1], u[5], 0x88));
    r[5] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[1], u[5], 0xDD));
    r[2] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[2], u[6], 0x88));
    r[6] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[2], u[6], 0xDD));
    r[3] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[3], u[7], 0x88));
    r[7] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[3], u[7], 0xDD));
  }
};
#endif

}  // namespace
}  // namespace tapsmith::TAPSMITH_FFT_NAMESPACE
