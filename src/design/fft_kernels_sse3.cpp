// The FFT engine's SSE3 variant (see fft_simd_body.h).
#define TAPSMITH_FFT_NAMESPACE fft_sse3
#define TAPSMITH_FFT_VARIANT_NAME "SSE3"
#include "design/fft_simd_body.h"

namespace tapsmith {

const FftOperations& FftSse3Operations() { return fft_sse3::kSimdOperations; }

}  // namespace tapsmith
