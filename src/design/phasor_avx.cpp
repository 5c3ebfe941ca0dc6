// The phasor routines' AVX variant (see phasor_simd_body.h).
#define TAPSMITH_PHASOR_NAMESPACE phasor_avx
#define TAPSMITH_PHASOR_VARIANT_NAME "avx"
#include "design/phasor_simd_body.h"

namespace tapsmith {

const PhasorKernels& PhasorKernelsAvx() { return phasor_avx::kSimdKernels; }

}  // namespace tapsmith
