// The phasor routines' SSE3 variant (see phasor_simd_body.h).
#define TAPSMITH_PHASOR_NAMESPACE phasor_sse3
#define TAPSMITH_PHASOR_VARIANT_NAME "sse3"
#include "design/phasor_simd_body.h"

namespace tapsmith {

const PhasorKernels& PhasorKernelsSse3() { return phasor_sse3::kSimdKernels; }

}  // namespace tapsmith
