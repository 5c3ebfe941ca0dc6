// The AVX2+FMA variant built with the register-block layout at every size
// (kernels in bit-reversed order, then the bit reversal), the reference the
// lane layout must match bit for bit.
#define TAPSMITH_FFT_NAMESPACE fft_avx2_blocks
#define TAPSMITH_FFT_VARIANT_NAME "AVX2+FMA in register blocks"
#define TAPSMITH_FFT_LANE_LAYOUT 0
#include "design/fft_simd_body.h"

namespace tapsmith {

const FftOperations& FftAvx2BlockOperations() { return fft_avx2_blocks::kSimdOperations; }

}  // namespace tapsmith
