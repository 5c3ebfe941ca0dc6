// The phasor routines' SSE2 variant (see phasor_simd_body.h).
#define TAPSMITH_PHASOR_NAMESPACE phasor_sse2
#define TAPSMITH_PHASOR_VARIANT_NAME "sse2"
#include "design/phasor_simd_body.h"

namespace tapsmith {

const PhasorKernels& PhasorKernelsSse2() { return phasor_sse2::kSimdKernels; }

}  // namespace tapsmith
