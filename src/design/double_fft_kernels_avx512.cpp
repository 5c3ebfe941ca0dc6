// The double-precision FFT's AVX-512 variant (see double_fft_body.h): eight
// doubles per 512-bit register; the base block is one register of each part.
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 reports the self-initialised "undefined" vectors of its AVX-512
// headers wherever the intrinsics are inlined; they are never read.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

namespace tapsmith::double_fft_avx512 {
namespace {

using T = __m512d;
constexpr double kHalfRoot2 = 0.7071067811865476;

inline T Negate(T a) { return _mm512_xor_pd(a, _mm512_set1_pd(-0.0)); }
// The stage of span s within each block of 2s lanes: (x, -x) + the other
// half, exact like an addition.
inline T SpanFour(T x) {
  return _mm512_fmadd_pd(x, _mm512_setr_pd(1, 1, 1, 1, -1, -1, -1, -1), _mm512_shuffle_f64x2(x, x, 0x4E));
}
inline T SpanTwo(T x) {
  return _mm512_fmadd_pd(x, _mm512_setr_pd(1, 1, -1, -1, 1, 1, -1, -1), _mm512_permutex_pd(x, 0x4E));
}
inline T SpanOne(T x) {
  return _mm512_fmadd_pd(x, _mm512_setr_pd(1, -1, 1, -1, 1, -1, 1, -1), _mm512_permute_pd(x, 0x55));
}
// W_8^j on values 4 + j; values 0-3 keep a factor of exactly 1.
inline T EighthRe() { return _mm512_setr_pd(1, 1, 1, 1, 1.0, kHalfRoot2, 0.0, -kHalfRoot2); }
inline T EighthIm() { return _mm512_setr_pd(0, 0, 0, 0, 0.0, -kHalfRoot2, -1.0, -kHalfRoot2); }

struct Vec {
  using T = __m512d;
  static constexpr uint32_t kLanes = 8;
  static T Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, T v) { _mm512_storeu_pd(p, v); }
  static T Set(double v) { return _mm512_set1_pd(v); }
  static T Add(T a, T b) { return _mm512_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm512_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm512_mul_pd(a, b); }
  static T MulAdd(T a, T b, T c) { return _mm512_fmadd_pd(a, b, c); }
  static T MulSub(T a, T b, T c) { return _mm512_fmsub_pd(a, b, c); }

  static void Forward(T& re, T& im) {
    re = SpanFour(re);
    im = SpanFour(im);
    const T wr = EighthRe(), wi = EighthIm();
    const T r = _mm512_fmsub_pd(re, wr, _mm512_mul_pd(im, wi));
    im = _mm512_fmadd_pd(re, wi, _mm512_mul_pd(im, wr));
    re = SpanTwo(r);
    im = SpanTwo(im);
    // Values 3 and 7 times -i: (re, im) -> (im, -re).
    const T kept = re;
    re = _mm512_mask_blend_pd(0x88, re, im);
    im = _mm512_mask_blend_pd(0x88, im, Negate(kept));
    re = SpanOne(re);
    im = SpanOne(im);
  }
  static void Adjoint(T& re, T& im) {
    re = SpanOne(re);
    im = SpanOne(im);
    // Values 3 and 7 times +i: (re, im) -> (-im, re).
    const T kept = re;
    re = _mm512_mask_blend_pd(0x88, re, Negate(im));
    im = _mm512_mask_blend_pd(0x88, im, kept);
    re = SpanTwo(re);
    im = SpanTwo(im);
    const T wr = EighthRe(), wi = EighthIm();
    const T r = _mm512_fmadd_pd(re, wr, _mm512_mul_pd(im, wi));
    im = _mm512_fmsub_pd(im, wr, _mm512_mul_pd(re, wi));
    re = SpanFour(r);
    im = SpanFour(im);
  }

  static void BaseForward(double* re, double* im) {
    T r = Load(re), i = Load(im);
    Forward(r, i);
    Store(re, r);
    Store(im, i);
  }

  static void BaseConvolve(double* re, double* im, const double* spectrumRe, const double* spectrumIm) {
    T r = Load(re), i = Load(im);
    Forward(r, i);
    const T sr = Load(spectrumRe), si = Load(spectrumIm);
    const T pr = MulSub(r, sr, Mul(i, si));
    i = MulAdd(r, si, Mul(i, sr));
    r = pr;
    Adjoint(r, i);
    Store(re, r);
    Store(im, i);
  }
};

}  // namespace
}  // namespace tapsmith::double_fft_avx512

#define TAPSMITH_DOUBLE_FFT_NAMESPACE double_fft_avx512
#define TAPSMITH_DOUBLE_FFT_NAME "AVX-512"
#include "design/double_fft_body.h"

namespace tapsmith {

const DoubleFftKernels& DoubleFftKernelsAvx512() { return double_fft_avx512::kKernels; }

}  // namespace tapsmith
