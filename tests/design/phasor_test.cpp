/*
 * Tests a Phasor that holds the cosine and sine of an angle and advances it by a fixed step w =
 * 2π·frequency/rate on each Step, keeping cos(w) − 1 and sin(w) as step constants. The tests check
 * the step against direct trigonometry over many steps, and check that rate and frequency changes
 * alter only the step and never the current angle. Correlate and PhasorCosineSums are checked
 * against hand-written sums and per-lane phasors. The instruction-set kernels must reproduce the
 * plain kernels bit for bit.
 */
#include "design/phasor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design/phasor_kernels.h"

namespace tapsmith {
namespace {

constexpr double kTwoPi = 6.283185307179586;

TEST(Phasor, DefaultsAndStepConstants) {
  Phasor phasor;
  EXPECT_EQ(phasor.Cosine(), 1.0);
  EXPECT_EQ(phasor.Sine(), 0.0);
  EXPECT_EQ(phasor.Frequency(), 1000.0);
  EXPECT_EQ(phasor.Rate(), 48000.0);
  const double w = kTwoPi * 1000.0 / 48000.0;
  // With the defaults w = 2π/48 ≈ 0.1309, so cos(w) − 1 ≈ −0.00857; the 1e-16 tolerance requires
  // that constant to come out nearly as exact as the directly computed difference.
  EXPECT_NEAR(phasor.StepCosineMinusOne(), std::cos(w) - 1.0, 1e-16);
  EXPECT_NEAR(phasor.StepSine(), std::sin(w), 1e-16);
}

TEST(Phasor, FollowsCosineAndSineOverManySteps) {
  Phasor phasor;
  phasor.SetRate(10001.0);
  phasor.SetFrequency(1234.5);
  const double w = kTwoPi * 1234.5 / 10001.0;
  // Twenty thousand steps with a 1e-11 bound show that the recurrence's rounding error does not
  // build up; the step index is printed on failure.
  for (int n = 1; n <= 20000; ++n) {
    phasor.Step();
    ASSERT_NEAR(phasor.Cosine(), std::cos(w * n), 1e-11) << n;
    ASSERT_NEAR(phasor.Sine(), std::sin(w * n), 1e-11) << n;
  }
  // Reset puts the angle back to zero whatever the step count.
  phasor.Reset();
  EXPECT_EQ(phasor.Cosine(), 1.0);
  EXPECT_EQ(phasor.Sine(), 0.0);
}

TEST(Phasor, ZeroRateKeepsTheStepAndNewValuesKeepTheAngle) {
  Phasor phasor;
  phasor.Step();
  const double c = phasor.Cosine(), s = phasor.Sine();
  const double a = phasor.StepCosineMinusOne(), b = phasor.StepSine();
  // A zero rate leaves the step constants as they were, and so does a frequency set while the rate
  // stays zero.
  phasor.SetRate(0.0);
  phasor.SetFrequency(5.0);
  EXPECT_EQ(phasor.StepCosineMinusOne(), a);
  EXPECT_EQ(phasor.StepSine(), b);
  // The new rate recomputes the step from the frequency stored earlier: 5/8 turn, so sin(225°) ≈
  // −0.7071.
  phasor.SetRate(8.0);  // now 5/8 of a turn per step
  EXPECT_NEAR(phasor.StepSine(), std::sin(kTwoPi * 5.0 / 8.0), 1e-15);
  // The angle reached by the one earlier Step is kept across all the setter calls.
  EXPECT_EQ(phasor.Cosine(), c);
  EXPECT_EQ(phasor.Sine(), s);
}

TEST(Phasor, CorrelateEvaluatesTheTransform) {
  const std::vector<double> taps = {0.5, -0.25, 1.0, 0.125, -2.0};
  Phasor phasor;
  phasor.SetRate(8000.0);
  // Here w = 2π·1000/8000 = π/4, an eighth of a turn per tap.
  phasor.SetFrequency(1000.0);
  double re = 0.0, im = 0.0;
  phasor.Correlate(taps.data(), taps.size(), &re, &im);
  double expectedRe = 0.0, expectedIm = 0.0;
  for (size_t n = 0; n < taps.size(); ++n) {
    expectedRe += taps[n] * std::cos(kTwoPi * n / 8.0);
    // The imaginary part is subtracted, so Correlate sums taps[n]·e^(−iwn).
    expectedIm -= taps[n] * std::sin(kTwoPi * n / 8.0);
  }
  EXPECT_NEAR(re, expectedRe, 1e-14);
  EXPECT_NEAR(im, expectedIm, 1e-14);
  EXPECT_NEAR(phasor.Cosine(), std::cos(kTwoPi * 5 / 8.0), 1e-15);  // stepped once per tap
}

// Every instruction-set variant the processor has gives the plain variant's bits.
TEST(Phasor, VariantsAgreeBitForBit) {
  // The plain variant is the reference that every other level must match exactly.
  const PhasorKernels& plain = *PhasorKernelsFor(IsaLevel::kPlain);
  std::vector<double> values(37), samples(301);
  for (size_t n = 0; n < values.size(); ++n) values[n] = std::sin(0.7 * n) - 0.1 * n;
  for (size_t n = 0; n < samples.size(); ++n) samples[n] = 1.0 / (n + 1);
  std::vector<double> a(19), b(19);
  // Lane m advances m/600 of a turn per sample; the arguments are frequency then rate, as in the
  // per-lane test below.
  for (size_t m = 0; m < a.size(); ++m) Phasor::StepConstants(m, 600.0, &a[m], &b[m]);
  std::vector<double> expectedSums(a.size());
  plain.cosineSums(a.data(), b.data(), a.size(), samples.data(), samples.size(), expectedSums.data());

  for (uint32_t level = 1; level < kIsaLevelCount; ++level) {
    const PhasorKernels* kernels = PhasorKernelsFor(static_cast<IsaLevel>(level));
    // A null result means the processor lacks that level, so it is skipped.
    if (!kernels) continue;
    SCOPED_TRACE(kernels->name);
    // The state array holds cosine, sine, cos(w) − 1 and sin(w), in that order.
    double expected[4] = {1.0, 0.0, a[7], b[7]}, actual[4] = {1.0, 0.0, a[7], b[7]};
    for (int n = 0; n < 1000; ++n) {
      plain.step(expected);
      kernels->step(actual);
      ASSERT_EQ(expected[0], actual[0]);
      ASSERT_EQ(expected[1], actual[1]);
    }
    double re1 = 0.5, im1 = -0.5, re2 = 0.5, im2 = -0.5;
    // Correlate continues from the angle left by the 1000 steps, so the phasor state is compared
    // as well as the sums.
    plain.correlate(expected, values.data(), values.size(), &re1, &im1);
    kernels->correlate(actual, values.data(), values.size(), &re2, &im2);
    EXPECT_EQ(re1, re2);
    EXPECT_EQ(im1, im2);
    EXPECT_EQ(expected[0], actual[0]);
    EXPECT_EQ(expected[1], actual[1]);
    std::vector<double> sums(a.size());
    kernels->cosineSums(a.data(), b.data(), a.size(), samples.data(), samples.size(), sums.data());
    for (size_t m = 0; m < a.size(); ++m) EXPECT_EQ(sums[m], expectedSums[m]) << m;
  }
}

TEST(Phasor, CosineSumsMatchAPhasorPerLane) {
  std::vector<double> samples = {0.5, 1.0, 0.25, -0.75, 2.0, 0.0, 1.5};
  const uint32_t lanes = 11;
  std::vector<double> a(lanes), b(lanes), sums(lanes);
  // At rate 6, lane m turns m/6 per sample, so lane 6 makes a whole turn and lanes 4 to 10 lie
  // above half the rate.
  for (uint32_t m = 0; m < lanes; ++m) Phasor::StepConstants(m, 6.0, &a[m], &b[m]);
  PhasorCosineSums(a.data(), b.data(), lanes, samples.data(), samples.size(), sums.data());
  for (uint32_t m = 0; m < lanes; ++m) {
    Phasor phasor;
    phasor.SetRate(6.0);
    phasor.SetFrequency(m);
    double expected = 0.0;
    for (double sample : samples) {
      // The cosine is read before stepping, so the first sample is weighted by cos 0 = 1; exact
      // equality requires the same arithmetic as Phasor.
      expected += sample * phasor.Cosine();
      phasor.Step();
    }
    EXPECT_EQ(sums[m], expected) << m;
  }
}

}  // namespace
}  // namespace tapsmith
