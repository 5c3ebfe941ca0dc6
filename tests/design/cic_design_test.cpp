// The CIC-like shape against the definition it replaces: one boxcar pass of R
// ones per order, h[i] = h[i] + h[i-1] + ... + h[i-min(i, R-1)] from the top
// down, starting from g / R^order (or from g, dividing every pass by R, when
// R^order leaves the double range).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "design/fir_filter.h"

namespace tapsmith {
namespace {

std::vector<double> PassByPassCic(uint32_t count, uint32_t decimation, double gain) {
  std::vector<double> h(count, 0.0);
  h[0] = gain;
  if (decimation <= 1) return h;
  const uint32_t order = (count - 1) / (decimation - 1);
  double power = 1.0;
  for (uint32_t pass = 0; pass < order; ++pass) power *= decimation;
  const bool perPass = !(power * 0x1p-970 < 1.0);
  if (!perPass) h[0] = gain / power;
  for (uint32_t last = decimation - 1; last < count; last += decimation - 1) {
    for (uint32_t i = last; i >= 1; --i) {
      double sum = h[i];
      for (uint32_t j = 1; j <= std::min(i, decimation - 1); ++j) sum += h[i - j];
      h[i] = sum;
    }
    if (perPass) {
      for (uint32_t i = 0; i <= last; ++i) h[i] *= 1.0 / decimation;
    }
  }
  return h;
}

std::vector<double> DesignedCic(uint32_t count, uint32_t decimation, float gain) {
  FirFilter filter;
  filter.SetShape(kShapeCic);
  filter.SetDecimation(decimation);
  filter.SetGain(gain);
  filter.SetTapCount(count);
  return std::vector<double>(filter.Taps(), filter.Taps() + count);
}

// Largest difference relative to the largest reference tap.
double RelativeDifference(const std::vector<double>& actual, const std::vector<double>& expected) {
  double largest = 0.0, difference = 0.0;
  for (size_t n = 0; n < expected.size(); ++n) {
    largest = std::max(largest, std::fabs(expected[n]));
    difference = std::max(difference, std::fabs(actual[n] - expected[n]));
  }
  return difference / largest;
}

// Every order and decimation, up to the longest filters (whose passes divide
// by R: 2^10000, 3^5000 ... leave the double range) and lengths that are not
// order + 1 (zeros after the last tap).
TEST(CicDesign, MatchesPassByPassWithinOneTrillionthOfTheLargestTap) {
  struct Case {
    uint32_t count;
    std::vector<uint32_t> decimations;
  };
  std::vector<uint32_t> every;
  for (uint32_t r = 2; r <= 256; ++r) every.push_back(r);
  const Case cases[] = {
      {10001, {2, 3, 4, 5, 7, 8, 16, 17, 31, 64, 100, 128, 200, 255, 256}},
      {9973, {2, 3, 6, 13, 256}},
      {1001, every},
      {257, every},
      {40, every},
      {3, {2, 3, 4}},
      {2, {2, 3}},
      {1, {2, 7}},
  };
  for (const Case& c : cases) {
    for (uint32_t decimation : c.decimations) {
      const std::vector<double> expected = PassByPassCic(c.count, decimation, 0.7f);
      const std::vector<double> actual = DesignedCic(c.count, decimation, 0.7f);
      ASSERT_LT(RelativeDifference(actual, expected), 1e-12) << "N " << c.count << " R " << decimation;
      const uint32_t used = decimation > c.count ? 1 : (c.count - 1) / (decimation - 1) * (decimation - 1) + 1;
      for (uint32_t n = used; n < c.count; ++n) ASSERT_EQ(actual[n], 0.0) << n;
    }
  }
}

}  // namespace
}  // namespace tapsmith
