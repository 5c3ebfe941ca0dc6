// The double-precision FFT's AVX-512 variant (see double_fft_body.h): four
// complex values per 512-bit register.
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

struct Vec {
  using T = __m512d;
  static constexpr uint32_t kComplex = 4;
  static T Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, T v) { _mm512_storeu_pd(p, v); }
  static T Add(T a, T b) { return _mm512_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm512_sub_pd(a, b); }
  static T Swap(T a) { return _mm512_permute_pd(a, 0x55); }
  static T Mul(T a, T w) {
    return _mm512_fmaddsub_pd(a, _mm512_movedup_pd(w), _mm512_mul_pd(Swap(a), _mm512_permute_pd(w, 0xFF)));
  }
  static T MulConj(T a, T w) {
    return _mm512_fmsubadd_pd(a, _mm512_movedup_pd(w), _mm512_mul_pd(Swap(a), _mm512_permute_pd(w, 0xFF)));
  }
  static T MulI(T a) { return _mm512_xor_pd(Swap(a), _mm512_setr_pd(-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0)); }
  static T MulNegI(T a) {
    return _mm512_xor_pd(Swap(a), _mm512_setr_pd(0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0));
  }
  // Four groups of four, one per register: a 4 x 4 transposition of complex
  // values, its own inverse.
  static void Transpose(T* r) {
    const T t0 = _mm512_shuffle_f64x2(r[0], r[1], 0x44), t1 = _mm512_shuffle_f64x2(r[0], r[1], 0xEE);
    const T t2 = _mm512_shuffle_f64x2(r[2], r[3], 0x44), t3 = _mm512_shuffle_f64x2(r[2], r[3], 0xEE);
    r[0] = _mm512_shuffle_f64x2(t0, t2, 0x88);
    r[1] = _mm512_shuffle_f64x2(t0, t2, 0xDD);
    r[2] = _mm512_shuffle_f64x2(t1, t3, 0x88);
    r[3] = _mm512_shuffle_f64x2(t1, t3, 0xDD);
  }
  static void LoadGroups(const double* p, T* x) {
    for (int k = 0; k < 4; ++k) x[k] = Load(p + 8 * k);
    Transpose(x);
  }
  static void StoreGroups(double* p, const T* x) {
    T r[4] = {x[0], x[1], x[2], x[3]};
    Transpose(r);
    for (int k = 0; k < 4; ++k) Store(p + 8 * k, r[k]);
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
