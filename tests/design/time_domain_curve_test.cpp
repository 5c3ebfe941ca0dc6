/*
 * Checks FillTimeDomainRow, which fills a float row of fixed width from double taps or from one
 * channel of interleaved frames: values are clamped to the finite float range, NaN becomes zero,
 * short inputs are padded with zeros and long ones keep only their last values.
 */
#include "design/time_domain_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tapsmith {
namespace {

TEST(TimeDomainCurve, CopiesClampsAndPadsTaps) {
  const std::vector<double> taps = {0.5, -1e39, 1e39, NAN, 0.1};
  std::vector<float> row(8, 7.0f);
  // Five taps of one channel go into eight slots, so the three slots past the taps become zero.
  FillTimeDomainRow(taps.data(), 5, 1, 0, row.data(), 8);
  const std::vector<float> expected = {0.5f, -3.4028235e38f, 3.4028235e38f, 0.0f, 0.1f, 0.0f, 0.0f, 0.0f};
  EXPECT_EQ(row, expected);
}

TEST(TimeDomainCurve, ShowsOnlyTheLastPointsOfLongFilters) {
  std::vector<double> taps(10);
  for (int i = 0; i < 10; ++i) taps[i] = i;
  std::vector<float> row(4);
  // Ten taps in four slots keep taps 6 to 9.
  FillTimeDomainRow(taps.data(), 10, 1, 0, row.data(), 4);
  EXPECT_EQ(row, (std::vector<float>{6, 7, 8, 9}));
}

TEST(TimeDomainCurve, ReadsOneChannelOfInterleavedFrames) {
  const std::vector<double> frames = {1, 10, 100, 2, 20, 200, 3, 30, 300};  // 3 frames x 3 channels
  std::vector<float> row(4, 5.0f);
  FillTimeDomainRow(frames.data(), 3, 3, 1, row.data(), 4);
  EXPECT_EQ(row, (std::vector<float>{10, 20, 30, 0}));
  FillTimeDomainRow(frames.data(), 3, 3, 2, row.data(), 2);
  EXPECT_EQ(row[0], 200.0f);
  EXPECT_EQ(row[1], 300.0f);
  FillTimeDomainRow(frames.data(), 3, 3, 3, row.data(), 4);  // no such channel
  EXPECT_EQ(row, (std::vector<float>(4, 0.0f)));
}

}  // namespace
}  // namespace tapsmith
