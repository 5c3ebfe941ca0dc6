// The double-precision FFT's AVX2+FMA variant (see double_fft_body.h): four
// doubles per 256-bit register; the base block is two registers of each part.
#include <immintrin.h>

#include <cstdint>

namespace tapsmith::double_fft_avx2 {
namespace {

using T = __m256d;
// sqrt(2)/2, the magnitude of both parts of W_8^1 and W_8^3.
constexpr double kHalfRoot2 = 0.7071067811865476;

// Flipping only the sign bit makes negation exact, zeros included.
inline T Negate(T a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }

// The stage of span 2 (values 0-2, 1-3) and of span 1 (0-1, 2-3) in each
// register: (x, -x) + the partners, exact like an addition.
inline T SpanTwo(T x) { return _mm256_fmadd_pd(x, _mm256_setr_pd(1, 1, -1, -1), _mm256_permute2f128_pd(x, x, 0x01)); }
// Sums land in the first lane or half, differences in the second. Example: x = (1, 2, 3, 4) gives
// (3, -1, 7, -1) from SpanOne and (4, 6, -2, -2) from SpanTwo.
inline T SpanOne(T x) { return _mm256_fmadd_pd(x, _mm256_setr_pd(1, -1, 1, -1), _mm256_permute_pd(x, 0x5)); }
inline void SpanTwo(T& a, T& b, T& c, T& d) {
  a = SpanTwo(a);
  b = SpanTwo(b);
  c = SpanTwo(c);
  d = SpanTwo(d);
}
// Applied to both parts of both halves, since every stage acts on real and imaginary parts alike.
inline void SpanOne(T& a, T& b, T& c, T& d) {
  a = SpanOne(a);
  b = SpanOne(b);
  c = SpanOne(c);
  d = SpanOne(d);
}
// Value 3 of a register times -i, (re, im) -> (im, -re), or times +i,
// (re, im) -> (-im, re).
inline void LastTimesMinusI(T& re, T& im) {
  const T kept = re;
  // Only lane 3 changes; the other lanes pass through.
  re = _mm256_blend_pd(re, im, 0x8);
  im = _mm256_blend_pd(im, Negate(kept), 0x8);
}
inline void LastTimesI(T& re, T& im) {
  const T kept = re;
  re = _mm256_blend_pd(re, Negate(im), 0x8);
  im = _mm256_blend_pd(im, kept, 0x8);
}

struct Vec {
  using T = __m256d;
  // Every step's q, m or half is at least 8 and a multiple of four, so the body's four-lane loops
  // never run past a run.
  static constexpr uint32_t kLanes = 4;
  // Unaligned loads and stores, so the arrays need no particular alignment.
  static T Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, T v) { _mm256_storeu_pd(p, v); }
  static T Set(double v) { return _mm256_set1_pd(v); }
  static T Add(T a, T b) { return _mm256_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_pd(a, b); }
  static T MulAdd(T a, T b, T c) { return _mm256_fmadd_pd(a, b, c); }
  static T MulSub(T a, T b, T c) { return _mm256_fmsub_pd(a, b, c); }

  // Values 0-3 in lo, 4-7 in hi.
  static void Forward(T& loRe, T& loIm, T& hiRe, T& hiIm) {
    // Lane j holds W_8^j: (1, 0), (r, -r), (0, -1), (-r, -r), with r = sqrt(2)/2.
    const T wr = _mm256_setr_pd(1.0, kHalfRoot2, 0.0, -kHalfRoot2);
    const T wi = _mm256_setr_pd(0.0, -kHalfRoot2, -1.0, -kHalfRoot2);
    // The differences are taken before lo is overwritten with the sums.
    const T dr = _mm256_sub_pd(loRe, hiRe), di = _mm256_sub_pd(loIm, hiIm);
    loRe = _mm256_add_pd(loRe, hiRe);
    loIm = _mm256_add_pd(loIm, hiIm);
    hiRe = _mm256_fmsub_pd(dr, wr, _mm256_mul_pd(di, wi));
    hiIm = _mm256_fmadd_pd(dr, wi, _mm256_mul_pd(di, wr));
    SpanTwo(loRe, loIm, hiRe, hiIm);
    // After SpanTwo, lane 3 holds the odd difference of its half. Its twiddle -i is the stage's
    // only one that is not 1.
    LastTimesMinusI(loRe, loIm);
    LastTimesMinusI(hiRe, hiIm);
    SpanOne(loRe, loIm, hiRe, hiIm);
  }
  // Runs Forward's stages in reverse order with conjugate twiddles: +i instead of -i, and
  // conj(W_8^j) applied to hi before the first butterfly.
  static void Adjoint(T& loRe, T& loIm, T& hiRe, T& hiIm) {
    SpanOne(loRe, loIm, hiRe, hiIm);
    LastTimesI(loRe, loIm);
    LastTimesI(hiRe, hiIm);
    SpanTwo(loRe, loIm, hiRe, hiIm);
    const T wr = _mm256_setr_pd(1.0, kHalfRoot2, 0.0, -kHalfRoot2);
    const T wi = _mm256_setr_pd(0.0, -kHalfRoot2, -1.0, -kHalfRoot2);
    const T ur = _mm256_fmadd_pd(hiRe, wr, _mm256_mul_pd(hiIm, wi));
    const T ui = _mm256_fmsub_pd(hiIm, wr, _mm256_mul_pd(hiRe, wi));
    // hi is computed from lo before lo is overwritten.
    hiRe = _mm256_sub_pd(loRe, ur);
    hiIm = _mm256_sub_pd(loIm, ui);
    loRe = _mm256_add_pd(loRe, ur);
    loIm = _mm256_add_pd(loIm, ui);
  }

  static void BaseForward(double* re, double* im) {
    T loRe = Load(re), hiRe = Load(re + 4), loIm = Load(im), hiIm = Load(im + 4);
    Forward(loRe, loIm, hiRe, hiIm);
    Store(re, loRe);
    Store(re + 4, hiRe);
    Store(im, loIm);
    Store(im + 4, hiIm);
  }

  static void BaseConvolve(double* re, double* im, const double* spectrumRe, const double* spectrumIm) {
    T loRe = Load(re), hiRe = Load(re + 4), loIm = Load(im), hiIm = Load(im + 4);
    Forward(loRe, loIm, hiRe, hiIm);
    const T sLoRe = Load(spectrumRe), sHiRe = Load(spectrumRe + 4);
    const T sLoIm = Load(spectrumIm), sHiIm = Load(spectrumIm + 4);
    // Pointwise complex product with the spectrum. Forward leaves the values in the spectrum's
    // digit-reversed order, so no reordering is needed.
    const T lr = MulSub(loRe, sLoRe, Mul(loIm, sLoIm)), li = MulAdd(loRe, sLoIm, Mul(loIm, sLoRe));
    const T hr = MulSub(hiRe, sHiRe, Mul(hiIm, sHiIm)), hi = MulAdd(hiRe, sHiIm, Mul(hiIm, sHiRe));
    loRe = lr;
    loIm = li;
    hiRe = hr;
    hiIm = hi;
    Adjoint(loRe, loIm, hiRe, hiIm);
    Store(re, loRe);
    Store(re + 4, hiRe);
    Store(im, loIm);
    Store(im + 4, hiIm);
  }
};

}  // namespace
}  // namespace tapsmith::double_fft_avx2

// Must come before the include, which stops with an error when the namespace is undefined.
#define TAPSMITH_DOUBLE_FFT_NAMESPACE double_fft_avx2
#define TAPSMITH_DOUBLE_FFT_NAME "AVX2+FMA"
#include "design/double_fft_body.h"

namespace tapsmith {

// Exposes the kKernels that the body header built inside this namespace.
const DoubleFftKernels& DoubleFftKernelsAvx2() { return double_fft_avx2::kKernels; }

}  // namespace tapsmith
