// The FFT engine's AVX variant (see fft_simd_body.h).
#define TAPSMITH_FFT_NAMESPACE fft_avx
#define TAPSMITH_FFT_VARIANT_NAME "AVX"
#include "design/fft_simd_body.h"

namespace tapsmith {

const FftOperations& FftAvxOperations() { return fft_avx::kSimdOperations; }

}  // namespace tapsmith
