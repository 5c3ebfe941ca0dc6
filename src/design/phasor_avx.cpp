// Phasor routines with AVX: the pair routines use the VEX forms of the SSE3
// ones; the lane sums run eight lanes (two 256-bit registers) at a time.
#include <immintrin.h>

#include "design/phasor_kernels.h"

namespace tapsmith {
namespace {

inline __m128d Rotate(__m128d cs, __m128d a, __m128d b) {
  const __m128d sc = _mm_permute_pd(cs, 1);
  return _mm_add_pd(cs, _mm_addsub_pd(_mm_mul_pd(a, cs), _mm_mul_pd(b, sc)));
}

void Step(double* state) {
  const __m128d cs = _mm_loadu_pd(state);
  _mm_storeu_pd(state, Rotate(cs, _mm_loaddup_pd(state + 2), _mm_loaddup_pd(state + 3)));
}

void Correlate(double* state, const double* values, uint32_t count, double* re, double* im) {
  const __m128d a = _mm_loaddup_pd(state + 2), b = _mm_loaddup_pd(state + 3);
  const __m128d negateHigh = _mm_set_pd(-0.0, 0.0);
  __m128d cs = _mm_loadu_pd(state);
  __m128d sum = _mm_set_pd(*im, *re);
  for (uint32_t n = 0; n < count; ++n) {
    sum = _mm_add_pd(sum, _mm_xor_pd(_mm_mul_pd(_mm_loaddup_pd(values + n), cs), negateHigh));
    cs = Rotate(cs, a, b);
  }
  _mm_storeu_pd(state, cs);
  *re = _mm_cvtsd_f64(sum);
  *im = _mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum));
}

void CosineSums(const double* a, const double* b, uint32_t laneCount, const double* samples,
                uint32_t count, double* out) {
  uint32_t lane = 0;
  for (; lane + 8 <= laneCount; lane += 8) {
    const __m256d a0 = _mm256_loadu_pd(a + lane), a1 = _mm256_loadu_pd(a + lane + 4);
    const __m256d b0 = _mm256_loadu_pd(b + lane), b1 = _mm256_loadu_pd(b + lane + 4);
    __m256d c0 = _mm256_set1_pd(1.0), c1 = c0, s0 = _mm256_setzero_pd(), s1 = s0;
    __m256d sum0 = _mm256_setzero_pd(), sum1 = sum0;
    for (uint32_t k = 0; k < count; ++k) {
      const __m256d sample = _mm256_broadcast_sd(samples + k);
      sum0 = _mm256_add_pd(sum0, _mm256_mul_pd(sample, c0));
      sum1 = _mm256_add_pd(sum1, _mm256_mul_pd(sample, c1));
      const __m256d nc0 =
          _mm256_add_pd(c0, _mm256_sub_pd(_mm256_mul_pd(a0, c0), _mm256_mul_pd(b0, s0)));
      const __m256d nc1 =
          _mm256_add_pd(c1, _mm256_sub_pd(_mm256_mul_pd(a1, c1), _mm256_mul_pd(b1, s1)));
      s0 = _mm256_add_pd(s0, _mm256_add_pd(_mm256_mul_pd(b0, c0), _mm256_mul_pd(a0, s0)));
      s1 = _mm256_add_pd(s1, _mm256_add_pd(_mm256_mul_pd(b1, c1), _mm256_mul_pd(a1, s1)));
      c0 = nc0;
      c1 = nc1;
    }
    _mm256_storeu_pd(out + lane, sum0);
    _mm256_storeu_pd(out + lane + 4, sum1);
  }
  if (lane < laneCount)
    PhasorKernelsSse2().cosineSums(a + lane, b + lane, laneCount - lane, samples, count, out + lane);
}

}  // namespace

const PhasorKernels& PhasorKernelsAvx() {
  static constexpr PhasorKernels kKernels = {"avx", Step, Correlate, CosineSums};
  return kKernels;
}

}  // namespace tapsmith
