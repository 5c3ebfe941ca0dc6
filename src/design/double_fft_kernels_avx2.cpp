// The double-precision FFT's AVX2+FMA variant (see double_fft_body.h): two
// complex values per 256-bit register.
#include <immintrin.h>

#include <cstdint>

namespace tapsmith::double_fft_avx2 {
namespace {

struct Vec {
  using T = __m256d;
  static constexpr uint32_t kComplex = 2;
  static T Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, T v) { _mm256_storeu_pd(p, v); }
  static T Add(T a, T b) { return _mm256_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_pd(a, b); }
  static T Swap(T a) { return _mm256_permute_pd(a, 0x5); }
  // (re a re w - im a im w, re a im w + im a re w)
  static T Mul(T a, T w) {
    return _mm256_fmaddsub_pd(a, _mm256_movedup_pd(w), _mm256_mul_pd(Swap(a), _mm256_permute_pd(w, 0xF)));
  }
  // (re a re w + im a im w, im a re w - re a im w)
  static T MulConj(T a, T w) {
    return _mm256_fmsubadd_pd(a, _mm256_movedup_pd(w), _mm256_mul_pd(Swap(a), _mm256_permute_pd(w, 0xF)));
  }
  static T MulI(T a) { return _mm256_xor_pd(Swap(a), _mm256_setr_pd(-0.0, 0.0, -0.0, 0.0)); }
  static T MulNegI(T a) { return _mm256_xor_pd(Swap(a), _mm256_setr_pd(0.0, -0.0, 0.0, -0.0)); }
  // Two groups of four: r0 = (g0 x0, g0 x1), r1 = (g0 x2, g0 x3), r2, r3 the
  // same of g1; x[k] = (g0 xk, g1 xk).
  static void LoadGroups(const double* p, T* x) {
    const T r0 = Load(p), r1 = Load(p + 4), r2 = Load(p + 8), r3 = Load(p + 12);
    x[0] = _mm256_permute2f128_pd(r0, r2, 0x20);
    x[1] = _mm256_permute2f128_pd(r0, r2, 0x31);
    x[2] = _mm256_permute2f128_pd(r1, r3, 0x20);
    x[3] = _mm256_permute2f128_pd(r1, r3, 0x31);
  }
  static void StoreGroups(double* p, const T* x) {
    Store(p, _mm256_permute2f128_pd(x[0], x[1], 0x20));
    Store(p + 8, _mm256_permute2f128_pd(x[0], x[1], 0x31));
    Store(p + 4, _mm256_permute2f128_pd(x[2], x[3], 0x20));
    Store(p + 12, _mm256_permute2f128_pd(x[2], x[3], 0x31));
  }
};

}  // namespace
}  // namespace tapsmith::double_fft_avx2

#define TAPSMITH_DOUBLE_FFT_NAMESPACE double_fft_avx2
#define TAPSMITH_DOUBLE_FFT_NAME "AVX2+FMA"
#include "design/double_fft_body.h"

namespace tapsmith {

const DoubleFftKernels& DoubleFftKernelsAvx2() { return double_fft_avx2::kKernels; }

}  // namespace tapsmith
