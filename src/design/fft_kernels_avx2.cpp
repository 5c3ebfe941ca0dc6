// The FFT engine's AVX2+FMA variant (see fft_simd_body.h).
#define TAPSMITH_FFT_NAMESPACE fft_avx2
#define TAPSMITH_FFT_VARIANT_NAME "AVX2+FMA"
#include "design/fft_simd_body.h"

namespace tapsmith {

const FftOperations& FftAvx2Operations() { return fft_avx2::kSimdOperations; }

}  // namespace tapsmith
