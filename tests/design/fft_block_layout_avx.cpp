// The AVX variant built with the register-block layout at every size
// (kernels in bit-reversed order, then the bit reversal), the reference the
// lane layout must match bit for bit.
#define TAPSMITH_FFT_NAMESPACE fft_avx_blocks
#define TAPSMITH_FFT_VARIANT_NAME "AVX in register blocks"
#define TAPSMITH_FFT_LANE_LAYOUT 0
#include "design/fft_simd_body.h"

namespace tapsmith {

const FftOperations& FftAvxBlockOperations() { return fft_avx_blocks::kSimdOperations; }

}  // namespace tapsmith
