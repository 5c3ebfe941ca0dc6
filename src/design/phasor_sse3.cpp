// Phasor routines with SSE3: ADDSUBPD forms [a*c - b*s, a*s + b*c] directly.
#include <pmmintrin.h>

#include "design/phasor_kernels.h"

namespace tapsmith {
namespace {

inline __m128d Rotate(__m128d cs, __m128d a, __m128d b) {
  const __m128d sc = _mm_shuffle_pd(cs, cs, 1);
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

}  // namespace

// Lane sums gain nothing from SSE3 over SSE2.
const PhasorKernels& PhasorKernelsSse3() {
  static const PhasorKernels kKernels = {"sse3", Step, Correlate, PhasorKernelsSse2().cosineSums};
  return kKernels;
}

}  // namespace tapsmith
