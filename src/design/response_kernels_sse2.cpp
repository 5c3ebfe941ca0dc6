// The response evaluation's lanes, 2 doubles per register (see response_simd_body.h).
#define TAPSMITH_RESPONSE_NAMESPACE response_sse2
#define TAPSMITH_RESPONSE_WIDTH 2
#include "design/response_simd_body.h"

namespace tapsmith {

ResponseLaneKernel ResponseLanesSse2() {
  using namespace response_sse2;
  return {{&RunLanes<kBothSums>, &RunLanes<kCosineSum>, &RunLanes<kSineSum>}, kBlock};
}

}  // namespace tapsmith
