/*
 * Checks the window generators against textbook vectors read from a reference file with one window
 * per line. The full normalised window must match the reference scaled to sum to the gain times
 * NormalisedSumFactor. The half window must equal the full one on its first (N+1)/2 entries.
 * ApplyWindow must multiply in place by the textbook window times the gain, and the float half
 * window must be the double one rounded. Further tests pin lengths 1 and 2, unknown codes,
 * clamping to the float range and exact symmetry at 10001 points.
 */
#include "design/window_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace tapsmith {
namespace {

// One reference line: the window code, its length and that many textbook values.
struct ReferenceWindow {
  uint32_t code;
  uint32_t length;
  std::vector<double> values;
};

// Textbook windows written by tests/reference/make_window_vectors.py.
std::vector<ReferenceWindow> LoadReferenceWindows() {
  std::vector<ReferenceWindow> windows;
  std::ifstream file(std::string(TAPSMITH_REFERENCE_DIR) + "/window_vectors.txt");
  std::string line;
  // Each line reads as the code, the length, then every value up to the end of the line;
  // ReferenceVectorsAreComplete checks that the count matches the length.
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    ReferenceWindow window;
    fields >> window.code >> window.length;
    double value;
    while (fields >> value) window.values.push_back(value);
    windows.push_back(window);
  }
  return windows;
}

double Sum(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0);
}

// How far the normalised window's sum departs from the gain: Hann keeps the
// divisor N (sum g(N+1)/N) and Triangular its historic divisor.
double NormalisedSumFactor(uint32_t code, uint32_t length) {
  if (code == kWindowHann) return (length + 1.0) / length;
  if (code == kWindowTriangular) {
    // length / 2 divides as integers before the conversion, so for 5 taps m is 2 and the odd
    // branch gives (8 + 4 + 1) / 18 = 13/18; for 4 taps the even branch gives 2/3.
    const double m = length / 2;
    return length % 2 ? (2 * m * m + 2 * m + 1) / (2 * (m + 1) * (m + 1)) : m / (m + 1);
  }
  return 1.0;
}

constexpr double kGain = 1.7;

TEST(WindowFunctions, ReferenceVectorsAreComplete) {
  const auto windows = LoadReferenceWindows();
  // At least 80 windows must load, and a missing or short file fails here before the shape tests
  // read nothing.
  ASSERT_GE(windows.size(), 80u);
  for (const auto& window : windows) ASSERT_EQ(window.values.size(), window.length);
}

// The full normalised window has the textbook shape and sums to the gain
// (times the historic factor), including the fixed factors of N = 2, 3, 4.
TEST(WindowFunctions, FullWindowMatchesTextbookShapeAndSum) {
  for (const auto& reference : LoadReferenceWindows()) {
    // A single point of the N+1 grid lies at the window's peak, where the
    // closed-form sums of Blackman and Nuttall 4b do not hold (see below).
    if (reference.length == 1 && (reference.code == kWindowBlackman || reference.code == kWindowNuttall4b))
      continue;
    SCOPED_TRACE(testing::Message() << "code " << reference.code << " N " << reference.length);
    // One extra element filled with -99 catches any write past the N values.
    std::vector<double> values(reference.length + 1, -99.0);
    MakeFullWindow(values.data(), reference.length, reference.code, kGain);
    EXPECT_EQ(values.back(), -99.0);  // nothing written past N
    // Rescales the textbook values to the sum the generator should reach: for Hann at N = 4 that
    // is 1.7 × 5/4 over the reference sum.
    const double scale =
        kGain * NormalisedSumFactor(reference.code, reference.length) / Sum(reference.values);
    for (uint32_t n = 0; n < reference.length; ++n) {
      const double expected = reference.values[n] * scale;
      EXPECT_NEAR(values[n], expected, 1e-12 * std::fabs(kGain)) << "n " << n;
    }
  }
}

TEST(WindowFunctions, HalfWindowWritesOnlyTheLeftHalf) {
  for (const auto& reference : LoadReferenceWindows()) {
    SCOPED_TRACE(testing::Message() << "code " << reference.code << " N " << reference.length);
    std::vector<double> full(reference.length), half(reference.length, -99.0);
    MakeFullWindow(full.data(), reference.length, reference.code, kGain);
    MakeHalfWindow(half.data(), reference.length, reference.code, kGain);
    // For N = 7, h is 4, so the middle tap belongs to the half; for N = 8 it is 4 as well.
    const uint32_t h = (reference.length + 1) / 2;
    for (uint32_t n = 0; n < reference.length; ++n) {
      if (n < h) EXPECT_EQ(half[n], full[n]);
      else EXPECT_EQ(half[n], -99.0);
    }
  }
}

// The in-place form multiplies by the textbook window times the gain
// (Triangular: (2n+1)/L, which is the textbook triangle times N/L).
TEST(WindowFunctions, ApplyMultipliesByTextbookWindow) {
  for (const auto& reference : LoadReferenceWindows()) {
    const uint32_t length = reference.length;
    SCOPED_TRACE(testing::Message() << "code " << reference.code << " N " << length);
    std::vector<double> taps(length);
    for (uint32_t n = 0; n < length; ++n) taps[n] = 1.0 + 0.25 * n;
    std::vector<double> original = taps;
    ApplyWindow(taps.data(), length, reference.code, kGain);
    double factor = kGain;
    // ApplyWindow's triangle is (2n+1)/L with L = N rounded up to even, so for N = 5 the textbook
    // values are scaled by 5/6 and for even N by 1.
    if (reference.code == kWindowTriangular) factor *= double(length) / (length + length % 2);
    for (uint32_t n = 0; n < length; ++n)
      EXPECT_NEAR(taps[n], original[n] * reference.values[n] * factor, 1e-12) << "n " << n;
  }
}

TEST(WindowFunctions, SingleFormIsTheDoubleHalfRounded) {
  for (uint32_t code = 0; code < kWindowTypeCount; ++code) {
    for (uint32_t length : {2u, 7u, 32u, 10001u}) {
      std::vector<double> values(length);
      std::vector<float> single(length, -99.0f);
      MakeHalfWindow(values.data(), length, code, 3.0);
      MakeHalfWindowSingle(single.data(), length, code, 3.0);
      for (uint32_t n = 0; n < length; ++n) {
        // Only the left half is written; the rest must keep the -99 fill.
        if (n < (length + 1) / 2) EXPECT_EQ(single[n], static_cast<float>(values[n]));
        else EXPECT_EQ(single[n], -99.0f);
      }
    }
  }
}

TEST(WindowFunctions, SingleFormClampsToFiniteRange) {
  float values[2] = {0, 0};
  // 1e300 times any window value overflows float, so the first value must clamp to the largest
  // finite float, and its negative for a negative gain.
  MakeHalfWindowSingle(values, 2, kWindowBlackmanHarris, 1e300);
  EXPECT_EQ(values[0], std::numeric_limits<float>::max());
  MakeHalfWindowSingle(values, 2, kWindowBlackmanHarris, -1e300);
  EXPECT_EQ(values[0], -std::numeric_limits<float>::max());
}

TEST(WindowFunctions, ShortWindowFixedFactors) {
  double values[2];
  // With N = 2 and gain 2 each point takes half the gain.
  MakeFullWindow(values, 2, kWindowHamming, 2.0);
  EXPECT_DOUBLE_EQ(values[0], 1.0);
  EXPECT_DOUBLE_EQ(values[1], 1.0);
  MakeFullWindow(values, 2, kWindowBlackmanHarris, 2.0);
  EXPECT_NEAR(values[0], 1.0, 1e-12);
  EXPECT_EQ(values[0], values[1]);
}

TEST(WindowFunctions, EndPointsAndInnerGrids) {
  std::vector<double> values(31);
  MakeHalfWindow(values.data(), 31, kWindowBlackmanHarris, 1.0);
  // With gain 1 the normalised window sums to 1, so the first value is the window's end value over
  // the window's sum; the tolerance of 1e-18 is fine enough for a value this small.
  EXPECT_NEAR(values[0], 0.00006 / (0.35875 * 31 - 0.35869), 1e-18);
  // On the N+1 grid the first point is not the window's zero end, so each of these windows starts
  // above zero.
  for (uint32_t code : {kWindowBlackman, kWindowNuttall4b, kWindowHann, kWindowCosine}) {
    MakeHalfWindow(values.data(), 31, code, 1.0);
    EXPECT_GT(values[0], 0.0) << "code " << code;
  }
}

TEST(WindowFunctions, TriangularValues) {
  double values[5];
  MakeFullWindow(values, 5, kWindowTriangular, 1.0);
  const double expected[5] = {1, 3, 5, 3, 1};
  // The values 1, 3, 5, 3, 1 over 18 sum to 13/18, the factor NormalisedSumFactor gives for N = 5
  // with gain 1.
  for (int n = 0; n < 5; ++n) EXPECT_DOUBLE_EQ(values[n], expected[n] / 18.0);
  double taps[4] = {1, 1, 1, 1};
  // For even N = 4, L is 4, so the left half is 1/4 and 3/4 and the right half mirrors it.
  ApplyWindow(taps, 4, kWindowTriangular, 1.0);
  EXPECT_DOUBLE_EQ(taps[0], 0.25);
  EXPECT_DOUBLE_EQ(taps[1], 0.75);
  EXPECT_DOUBLE_EQ(taps[2], 0.75);
  EXPECT_DOUBLE_EQ(taps[3], 0.25);
}

TEST(WindowFunctions, SingleValueWindows) {
  const double g = 2.5;
  struct Case {
    uint32_t code;
    double expected;
  } cases[] = {{kWindowRectangular, g},        {kWindowCosine, g},
               {kWindowHamming, g},            {kWindowBlackmanHarris, g},
               {kWindowBlackmanNuttall, g},    {kWindowTriangular, g / 2},
               {kWindowHann, 2 * g},           {kWindowBlackman, g / (1 - 0.16)}};
  // Hann and Triangular follow NormalisedSumFactor at N = 1 (2 and 1/2); Blackman is the window
  // the full-window test skips at length 1.
  for (const auto& c : cases) {
    double value[2] = {0, -99.0};
    MakeHalfWindow(value, 1, c.code, g);
    EXPECT_NEAR(value[0], c.expected, 1e-9) << "code " << c.code;
    EXPECT_EQ(value[1], -99.0);
  }
}

TEST(WindowFunctions, UnknownCodeWritesNothing) {
  double values[4] = {7, 7, 7, 7};
  float single[4] = {7, 7, 7, 7};
  // Code 9 is outside the known window codes, so every form must leave the 7s untouched.
  MakeHalfWindow(values, 4, 9, 1.0);
  MakeFullWindow(values, 4, 9, 1.0);
  ApplyWindow(values, 4, 9, 1.0);
  MakeHalfWindowSingle(single, 4, 9, 1.0);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(values[n], 7.0);
    EXPECT_EQ(single[n], 7.0f);
  }
}

TEST(WindowFunctions, LongWindowsStayFiniteAndSymmetric) {
  std::vector<double> values(10001);
  for (uint32_t code = 0; code < kWindowTypeCount; ++code) {
    // A gain of 9999 at 10001 points must stay finite, and n and 10000 - n must be exactly equal,
    // not just close.
    MakeFullWindow(values.data(), 10001, code, 9999.0);
    for (uint32_t n = 0; n < 10001; ++n) {
      ASSERT_TRUE(std::isfinite(values[n])) << "code " << code;
      ASSERT_EQ(values[n], values[10000 - n]);
    }
  }
}

}  // namespace
}  // namespace tapsmith
