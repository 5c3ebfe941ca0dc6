/*
 * Checks that the dispatch layer chooses the operations of the highest ISA level the processor
 * reports, with no operations for any level above it. Each dispatch slot is called once through
 * its wrapper. The slots must then hold the chosen variant's functions, while the per-size kernel
 * pointer switches as one table and the resolvers stay distinct. The same steps, run directly on
 * the chosen operations, must reproduce the dispatched results bit for bit.
 */
#include "design/fft_dispatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "design/fft_test_support.h"
#include "design/fft_twiddles.h"

namespace tapsmith {
namespace {

TEST(FftDispatch, ChoosesTheHighestSupportedLevel) {
  const IsaLevel highest = GetSystemInformation().HighestIsaLevel();
  ASSERT_NE(GetFftOperations(highest), nullptr);
  EXPECT_EQ(&ChosenFftOperations(), GetFftOperations(highest));
  for (uint32_t level = 0; level < kIsaLevelCount; ++level) {
    // Every level up to and including the highest has operations, and no level above it does.
    const bool supported = level <= static_cast<uint32_t>(highest);
    EXPECT_EQ(GetFftOperations(static_cast<IsaLevel>(level)) != nullptr, supported) << level;
  }
}

// Every slot, once called, holds the chosen variant's operation; the size
// kernels switch as one table, whichever size was called first.
TEST(FftDispatch, SlotsHoldTheChosenOperationsAfterTheirFirstCall) {
  const FftOperations& chosen = ChosenFftOperations();
  const uint32_t log2 = 5, n = 1u << log2;
  FftTwiddleSet twiddles;
  ASSERT_TRUE(twiddles.Acquire(log2));
  const std::vector<float> input = fft_test::RandomSignal(2 * n, 3);
  // Every step runs in place on `data`, starting from the input with a constant window of 0.5. The
  // direct run below repeats this exactly.
  std::vector<float> data = input, window(n, 0.5f), output(n);
  float low = 0.0f, high = 0.0f;

  FftWindowCopyComplex(data.data(), input.data(), window.data(), n);
  FftWindowCopyReal(data.data(), input.data(), window.data(), n);
  FftWindowComplex(data.data(), window.data(), n);
  FftWindowReal(data.data(), window.data(), n);
  // The dispatched kernel takes log2 and selects the size kernel itself. The direct run indexes
  // the kernel table with log2 − kFftMinLog2.
  FftKernel(data.data(), log2, twiddles.Tables());
  FftReorder(data.data(), n);
  FftRealPost(data.data(), n, twiddles.Table(log2));
  FftMagnitude(data.data(), output.data(), n);
  FftExchange(output.data(), output.data() + n / 2, n / 2);
  FftMinMax(output.data(), n, &low, &high);

  FftDispatchTable& dispatch = GetFftDispatch();
  EXPECT_EQ(dispatch.minMax.load(), chosen.minMax);
  EXPECT_EQ(dispatch.reorder.load(), chosen.reorder);
  EXPECT_EQ(dispatch.windowCopyComplex.load(), chosen.windowCopyComplex);
  EXPECT_EQ(dispatch.windowCopyReal.load(), chosen.windowCopyReal);
  EXPECT_EQ(dispatch.windowComplex.load(), chosen.windowComplex);
  EXPECT_EQ(dispatch.windowReal.load(), chosen.windowReal);
  EXPECT_EQ(dispatch.activeKernels.load(), chosen.kernels);
  // The resolvers stay in place and differ from the chosen kernels, so only the active table
  // pointer was switched.
  for (uint32_t k = 0; k < kFftKernelCount; ++k) EXPECT_NE(dispatch.kernelResolvers[k], chosen.kernels[k]) << k;

  // The calls went through the chosen operations: the same steps run directly
  // give the same bits.
  std::vector<float> direct = input, directOutput(n);
  chosen.windowCopyComplex(direct.data(), input.data(), window.data(), n);
  chosen.windowCopyReal(direct.data(), input.data(), window.data(), n);
  chosen.windowComplex(direct.data(), window.data(), n);
  chosen.windowReal(direct.data(), window.data(), n);
  chosen.kernels[log2 - kFftMinLog2](direct.data(), twiddles.Tables());
  chosen.reorder(direct.data(), n);
  chosen.realPost(direct.data(), n, twiddles.Table(log2));
  chosen.magnitude(direct.data(), directOutput.data(), n);
  chosen.exchange(directOutput.data(), directOutput.data() + n / 2, n / 2);
  // Vector equality compares every float exactly, so any difference in the path taken shows up.
  EXPECT_EQ(output, directOutput);
  float directLow = 0.0f, directHigh = 0.0f;
  chosen.minMax(directOutput.data(), n, &directLow, &directHigh);
  EXPECT_EQ(low, directLow);
  EXPECT_EQ(high, directHigh);
}

}  // namespace
}  // namespace tapsmith
