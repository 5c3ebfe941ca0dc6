// The response evaluation's lanes, 8 doubles per register (see response_simd_body.h).
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 reports the self-initialised "undefined" vectors of its AVX-512
// headers wherever the intrinsics are inlined; they are never read.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define TAPSMITH_RESPONSE_NAMESPACE response_avx512
#define TAPSMITH_RESPONSE_WIDTH 8
#include "design/response_simd_body.h"

namespace tapsmith {

ResponseLaneKernel ResponseLanesAvx512() {
  using namespace response_avx512;
  return {{&RunLanes<kBothSums>, &RunLanes<kCosineSum>, &RunLanes<kSineSum>}, kBlock};
}

}  // namespace tapsmith
