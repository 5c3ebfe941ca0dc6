// The FFT engine's SSE2 variant (see fft_simd_body.h).
#define TAPSMITH_FFT_NAMESPACE fft_sse2
#define TAPSMITH_FFT_VARIANT_NAME "SSE2"
#include "design/fft_simd_body.h"

namespace tapsmith {

const FftOperations& FftSse2Operations() { return fft_sse2::kSimdOperations; }

}  // namespace tapsmith
