/*
 * Checks the aliasing curves against a separate long-double sum of the filter's frequency
 * response. A fixture designs a 101-tap low-pass at 8000 Hz with a 1500 Hz cutoff and copies its
 * taps; each test builds a request with a decimation factor and compares the band curves, their
 * mirroring, the sum curve, the colours and the span. The expected spans fit rate divided by twice
 * the band count: 2000 for factor 2, 8000/6 for factor 5, which is counted as three bands, and
 * 4000 for factor 1.
 */
#include "design/aliasing_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design/fir_filter.h"
#include "design/quantisation.h"

namespace tapsmith {
namespace {

// The reference module |sum h[n] e^(-j 2 pi f n / fs)|, summed directly in
// long double, apart from the response routines the curves are built on.
std::vector<double> Modules(const std::vector<double>& taps, double rate, double first, double step, uint32_t points) {
  const long double pi = 3.141592653589793238462643383279502884L;
  std::vector<double> out(points);
  for (uint32_t i = 0; i < points; ++i) {
    // The angle for point i at frequency first + step * i. With step 40 and 50 points, this covers
    // 0 to 1960 Hz of a 2000 Hz band.
    const long double omega = 2 * pi * (first + step * i) / rate;
    long double re = 0, im = 0;
    for (std::size_t n = 0; n < taps.size(); ++n) {
      re += taps[n] * std::cos(omega * n);
      im -= taps[n] * std::sin(omega * n);
    }
    // The magnitude of the complex sum.
    out[i] = static_cast<double>(std::hypot(re, im));
  }
  return out;
}

// The 1e-30 keeps log10 finite at zero: 20 * log10(1e-30) is -600, the value an empty sum shows.
double Decibels(double v) { return 20.0 * std::log10(v + 1e-30); }

class AliasingCurvesTest : public testing::Test {
 protected:
  void SetUp() override {
    filter_.SetShape(kShapeLowPass);
    filter_.SetTapCount(101);
    filter_.SetSamplingRate(8000.0f);
    filter_.SetUpperCutoff(1500.0f);
    // The taps are copied so the reference sums use exactly the taps the curves were computed
    // from.
    taps_.assign(filter_.Taps(), filter_.Taps() + filter_.TapCount());
  }
  AliasingRequest Request(uint32_t decimation, bool linear, uint32_t bits = 0) const {
    // 50 is the number of points each test compares per curve, and bits defaults to 0.
    return AliasingRequest{taps_.data(), uint32_t(taps_.size()), bits, 8000.0, decimation, 50, linear};
  }
  FirFilter filter_;
  std::vector<double> taps_;
};

TEST_F(AliasingCurvesTest, DecimationByTwoGivesBandMirroredBandAndSum) {
  AliasingCurves curves;
  curves.Compute(Request(2, false));
  ASSERT_EQ(curves.BandCount(), 2u);
  ASSERT_EQ(curves.CurveCount(), 3u);
  EXPECT_DOUBLE_EQ(curves.Span(), 2000.0);
  EXPECT_EQ(curves.Colour(0), kAliasingPlotColour);
  EXPECT_EQ(curves.Colour(1), 0x00FFFFFFu);
  EXPECT_EQ(curves.Colour(2), 0x000000FFu);
  const std::vector<double> band0 = Modules(taps_, 8000.0, 0.0, 40.0, 50);
  const std::vector<double> band1 = Modules(taps_, 8000.0, 2000.0, 40.0, 50);
  for (uint32_t i = 0; i < 50; ++i) {
    // The reference is rounded to float before conversion, within a 1e-3 dB tolerance.
    EXPECT_NEAR(curves.Curve(0)[i], Decibels(float(band0[i])), 1e-3) << i;
    // Odd bands are reversed: reference point i is compared with curve point 49 - i.
    EXPECT_NEAR(curves.Curve(1)[49 - i], Decibels(float(band1[i])), 1e-3) << i;  // mirrored
    EXPECT_EQ(curves.Curve(2)[i], curves.Curve(1)[i]) << i;                         // the sum is band 1 alone
  }
}

TEST_F(AliasingCurvesTest, DecimationAboveThreeIsTreatedAsThreeAndSumsAliasedBands) {
  AliasingCurves curves;
  curves.Compute(Request(5, true));
  ASSERT_EQ(curves.BandCount(), 3u);
  // Factor 5 gives 3 bands, so the span is 8000 / 6, about 1333.3 Hz.
  EXPECT_NEAR(curves.Span(), 8000.0 / 6, 1e-9);
  EXPECT_EQ(curves.Colour(1), kAliasingBandColour);
  EXPECT_EQ(curves.Colour(2), kAliasingBandColour);
  EXPECT_EQ(curves.Colour(3), kAliasingSumColour);
  // 50 points per band gives a step of about 26.67 Hz.
  const double w = 8000.0 / 6, step = w / 50;
  const std::vector<double> band1 = Modules(taps_, 8000.0, w, step, 50);
  const std::vector<double> band2 = Modules(taps_, 8000.0, 2 * w, step, 50);
  for (uint32_t i = 0; i < 50; ++i) {
    EXPECT_NEAR(curves.Curve(1)[49 - i], band1[i], 1e-6);
    EXPECT_NEAR(curves.Curve(2)[i], band2[i], 1e-6);  // even band: not mirrored
    EXPECT_NEAR(curves.Curve(3)[i], curves.Curve(1)[i] + curves.Curve(2)[i], 1e-6);
  }
}

TEST_F(AliasingCurvesTest, DecibelsAreTheLinearValuesConverted) {
  AliasingCurves linear, decibels;
  linear.Compute(Request(3, true));
  decibels.Compute(Request(3, false));
  // For factor 3 there are four curves: three bands and their sum.
  for (uint32_t c = 0; c < 4; ++c) {
    for (uint32_t i = 0; i < 50; ++i) {
      EXPECT_NEAR(decibels.Curve(c)[i], Decibels(linear.Curve(c)[i]), 1e-4) << c << " " << i;
    }
  }
}

TEST_F(AliasingCurvesTest, NoDecimationLeavesAnEmptySumAtMinus600Decibels) {
  AliasingCurves curves;
  curves.Compute(Request(1, false));
  ASSERT_EQ(curves.CurveCount(), 2u);
  EXPECT_DOUBLE_EQ(curves.Span(), 4000.0);
  EXPECT_EQ(curves.Colour(1), kAliasingSumColour);
  for (uint32_t i = 0; i < 50; ++i) EXPECT_FLOAT_EQ(curves.Curve(1)[i], -600.0f);
  curves.Compute(Request(0, false));  // a zero field value counts as 1
  EXPECT_EQ(curves.BandCount(), 1u);
}

TEST_F(AliasingCurvesTest, UsesTapsQuantisedToTheDataFormat) {
  AliasingCurves curves;
  curves.Compute(Request(2, true, 5));
  std::vector<double> quantised = taps_;
  QuantiseTaps(quantised.data(), uint32_t(quantised.size()), 5);
  double dc = 0.0;
  for (double tap : quantised) dc += tap;
  // At point 0, the DC point, every cosine is 1, so the module is the absolute sum of the
  // quantised taps.
  EXPECT_NEAR(curves.Curve(0)[0], std::fabs(dc), 1e-6);
  EXPECT_GT(std::fabs(curves.Curve(0)[0] - 1.0), 1e-3);  // 5 bits visibly change the DC gain
  // The fixture's copy, passed to Compute, still equals the filter's centre tap afterwards.
  EXPECT_EQ(taps_[50], filter_.Taps()[50]);
}

}  // namespace
}  // namespace tapsmith
