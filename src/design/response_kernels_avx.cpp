// The response evaluation's lanes, 4 doubles per register (see response_simd_body.h).
#define TAPSMITH_RESPONSE_NAMESPACE response_avx
#define TAPSMITH_RESPONSE_WIDTH 4
#include "design/response_simd_body.h"

namespace tapsmith {

ResponseLaneKernel ResponseLanesAvx() {
  using namespace response_avx;
  return {{&RunLanes<kBothSums>, &RunLanes<kCosineSum>, &RunLanes<kSineSum>}, kBlock};
}

}  // namespace tapsmith
