/*
 * Tests ResponseCurve, which turns a FirFilter's taps into float module or phase values at
 * `points` frequencies spaced (maximum − minimum)/points apart, starting at minimum. Update
 * returns true only when it recomputes. That happens when the filter's taps-changed flag is set,
 * which Update clears, or when any request field differs from the last one. The curve works on a
 * copy of the taps quantised to dataFormat bits, with 0 meaning no quantisation, and leaves the
 * filter's taps exact. ResponseSums caches the complex sums for a set of inputs and can be passed
 * to several curves, so module and phase curves over the same inputs are evaluated once.
 */
#include "design/response_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design/fir_filter.h"
#include "design/quantisation.h"
#include "design/response_evaluation.h"

namespace tapsmith {
namespace {

// Phase of e^(-i 2 pi f c/fs) in degrees, wrapped to (-180, 180].
double WrappedDelayPhase(double frequency, double centre, double rate) {
  // std::fmod keeps the dividend's sign, giving a value in (−360, 360); the two shifts bring it
  // into (−180, 180]. Example: f = 10, centre 15, rate 8000 gives −6.75.
  double degrees = std::fmod(-360.0 * frequency * centre / rate, 360.0);
  if (degrees <= -180.0) degrees += 360.0;
  if (degrees > 180.0) degrees -= 360.0;
  return degrees;
}

double DegreesApart(double a, double b) {
  // The distance goes around the circle, so 179 and −179 are 2 degrees apart.
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

TEST(ResponseCurve, ImpulseDesignHasFlatModuleAndLinearPhase) {
  FirFilter filter;  // shape "None": centre tap 15 of 31 equals the gain
  filter.SetGain(0.75f);
  filter.SetSamplingRate(8000.0f);
  const ResponseRequest module{0, false, 400, 0.0, 4000.0};
  ResponseCurve moduleCurve, phaseCurve;
  // Four hundred points over 0 to 4000 Hz puts point i at i·10 Hz.
  ASSERT_TRUE(moduleCurve.Update(filter, module));
  // The first Update cleared the filter's shared flag, so it is set again before the second curve.
  filter.MarkTapsChanged();
  ResponseRequest phase = module;
  phase.phase = true;
  ASSERT_TRUE(phaseCurve.Update(filter, phase));
  for (uint32_t i = 0; i < 400; ++i) {
    EXPECT_NEAR(moduleCurve.Values()[i], 0.75f, 1e-6) << i;
    const double frequency = i * 10.0;
    // A single tap at index 15 is a pure 15-sample delay, so the phase is −360·f·15/rate.
    EXPECT_LT(DegreesApart(phaseCurve.Values()[i], WrappedDelayPhase(frequency, 15, 8000.0)), 1e-3) << i;
    EXPECT_GT(phaseCurve.Values()[i], -180.0f);
    EXPECT_LE(phaseCurve.Values()[i], 180.0f);
  }
}

TEST(ResponseCurve, KeepsTheCurveUntilTapsOrRequestChange) {
  FirFilter filter;
  filter.SetShape(kShapeLowPass);
  ResponseRequest request{0, false, 100, 0.0, 5000.0};
  ResponseCurve curve;
  EXPECT_TRUE(curve.Update(filter, request));
  // The first request draws from the taps-changed flag, leaving it clear for the next one.
  EXPECT_FALSE(filter.TapsChanged());  // taken by the update
  // Same taps, same request: nothing to recompute.
  EXPECT_FALSE(curve.Update(filter, request));
  filter.SetGain(0.5f);  // designs again and flags the taps
  EXPECT_TRUE(curve.Update(filter, request));
  EXPECT_NEAR(curve.Values()[0], 0.5f, 1e-6);  // low-pass DC gain is the gain
  request.points = 120;
  EXPECT_TRUE(curve.Update(filter, request));
  EXPECT_EQ(curve.Points(), 120u);
  request.maximum = 2500.0;  // a zoom changes the values as well
  EXPECT_TRUE(curve.Update(filter, request));
  request.dataFormat = 8;
  EXPECT_TRUE(curve.Update(filter, request));
  // A repeat of the request just handled returns false again.
  EXPECT_FALSE(curve.Update(filter, request));
}

TEST(ResponseCurve, UsesQuantisedWorkingCopyAndLeavesDesignExact) {
  FirFilter filter;
  filter.SetShape(kShapeLowPass);
  filter.SetTapCount(63);
  const std::vector<double> designed(filter.Taps(), filter.Taps() + filter.TapCount());
  for (uint32_t bits : {0u, 16u, 6u}) {
    ResponseCurve curve;
    // Each fresh curve still needs the flag set before it will evaluate.
    filter.MarkTapsChanged();
    ASSERT_TRUE(curve.Update(filter, ResponseRequest{bits, false, 64, 0.0, 5512.5}));
    double dc = 0.0;
    for (uint32_t n = 0; n < designed.size(); ++n) {
      const double expected = bits ? QuantiseTap(designed[n], bits) : designed[n];
      ASSERT_EQ(curve.WorkingTaps()[n], expected) << "bits " << bits << " tap " << n;
      ASSERT_EQ(filter.Taps()[n], designed[n]);
      dc += expected;
    }
    // Point 0 is 0 Hz, where the response is the plain sum of the taps.
    EXPECT_NEAR(curve.Values()[0], std::fabs(dc), 1e-6) << "bits " << bits;
  }
  // 6-bit taps visibly move the response away from the exact design.
  ResponseCurve exact, coarse;
  filter.MarkTapsChanged();
  exact.Update(filter, ResponseRequest{0, false, 64, 0.0, 5512.5});
  filter.MarkTapsChanged();
  coarse.Update(filter, ResponseRequest{6, false, 64, 0.0, 5512.5});
  // Point 63 lies at 63·5512.5/64 ≈ 5426 Hz.
  EXPECT_GT(std::fabs(exact.Values()[63] - coarse.Values()[63]), 1e-4);
}

TEST(ResponseCurve, PhaseMatchesExactAngleWhereModuleMatters) {
  FirFilter filter;
  filter.SetShape(kShapeBandPass);
  filter.SetTapCount(1001);
  filter.SetSamplingRate(48000.0f);
  filter.SetLowerCutoff(2000.0f);
  filter.SetUpperCutoff(9000.0f);
  ResponseCurve module, phase;
  ResponseSums shared;
  ASSERT_TRUE(module.Update(filter, ResponseRequest{0, false, 300, 0.0, 24000.0}, &shared));
  filter.MarkTapsChanged();
  // Same taps, format and range: the evaluation is shared, not repeated.
  ASSERT_FALSE(shared.Evaluate(module.WorkingTaps(), 1001, 48000.0, 0.0, 80.0, 300));
  ASSERT_TRUE(phase.Update(filter, ResponseRequest{0, true, 300, 0.0, 24000.0}, &shared));
  const double* taps = filter.Taps();
  for (uint32_t i = 0; i < 300; i += 7) {
    // The phase is only compared where the module is at least 1e-3, since the angle of a near-zero
    // sum is dominated by rounding.
    if (module.Values()[i] < 1e-3) continue;
    long double re = 0.0L, im = 0.0L;
    const long double w = 2.0L * 3.141592653589793238462643383279503L * (i * 80.0L) / 48000.0L;
    for (uint32_t n = 0; n < 1001; ++n) {
      re += taps[n] * std::cos(w * n);
      im -= taps[n] * std::sin(w * n);
    }
    const double exact = static_cast<double>(std::atan2(im, re) * 57.295779513082320876798L);
    EXPECT_LT(DegreesApart(phase.Values()[i], exact), 1e-3) << "point " << i;
    EXPECT_NEAR(module.Values()[i], static_cast<double>(std::sqrt(re * re + im * im)), 1e-6) << "point " << i;
  }
}

// Just below the negative real axis the angle is a hair above -180 degrees in
// double precision but rounds to -180 as a float; the stored phase must still
// lie in (-180, 180].
TEST(ResponseCurve, PhaseJustBelowNegativeRealAxisStaysWithinHalfOpenRange) {
  FirFilter filter;
  filter.SetSamplingRate(8000.0f);
  const double taps[] = {-1.0, 1e-9};  // at fs/4: H = -1 - 1e-9 i
  filter.LoadTaps(taps, 2);
  ResponseCurve phase;
  // A single point spans 2000 to 2001 Hz, so it sits at 2000 Hz, which is fs/4 at 8000 Hz.
  ASSERT_TRUE(phase.Update(filter, ResponseRequest{0, true, 1, 2000.0, 2001.0}));
  EXPECT_GT(phase.Values()[0], -180.0f);
  EXPECT_LE(phase.Values()[0], 180.0f);
  EXPECT_NEAR(std::fabs(phase.Values()[0]), 180.0f, 1e-4);
}

TEST(ResponseCurve, ZeroModuleShowsAsMinus600Decibels) {
  // A zero module maps to a finite floor of −600 dB instead of minus infinity.
  EXPECT_FLOAT_EQ(ModuleToDecibels(0.0f), -600.0f);
  EXPECT_NEAR(ModuleToDecibels(1.0f), 0.0f, 1e-6);
  // This is 20·log10(0.5), so the input is an amplitude, not a power.
  EXPECT_NEAR(ModuleToDecibels(0.5f), -6.0206, 1e-4);
}

TEST(ResponseSums, EvaluatesAgainOnlyWhenAnInputChanges) {
  std::vector<double> taps = {0.25, 0.5, 0.25};
  ResponseSums sums;
  EXPECT_TRUE(sums.Evaluate(taps.data(), 3, 8000.0, 0.0, 100.0, 40));
  EXPECT_FALSE(sums.Evaluate(taps.data(), 3, 8000.0, 0.0, 100.0, 40));
  EXPECT_DOUBLE_EQ(sums.Re()[0], 1.0);
  // The pointer stays the same, so a change of one part in ten million must be detected from the
  // tap values themselves.
  taps[1] = 0.5000001;
  EXPECT_TRUE(sums.Evaluate(taps.data(), 3, 8000.0, 0.0, 100.0, 40));
  // The step, rate, count and point count each force a new evaluation, one after another.
  EXPECT_TRUE(sums.Evaluate(taps.data(), 3, 8000.0, 0.0, 50.0, 40));
  EXPECT_TRUE(sums.Evaluate(taps.data(), 3, 16000.0, 0.0, 50.0, 40));
  EXPECT_TRUE(sums.Evaluate(taps.data(), 2, 16000.0, 0.0, 50.0, 40));
  EXPECT_TRUE(sums.Evaluate(taps.data(), 2, 16000.0, 0.0, 50.0, 41));
  // At fs/2 the three taps cancel: 0.25 - 0.5 + 0.25.
  EXPECT_TRUE(sums.Evaluate(taps.data(), 3, 8000.0, 4000.0, 1.0, 1));
  EXPECT_NEAR(sums.Re()[0], 0.25 - 0.5000001 + 0.25, 1e-12);
}

}  // namespace
}  // namespace tapsmith
