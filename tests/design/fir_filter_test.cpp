/*
 * Tests the FIR design in FirFilter and SynthesiseTaps: each test sets parameters through the
 * setters, copies the taps out as doubles and checks them against closed forms, direct
 * frequency-response sums, or independent re-derivations (direct products for the differentiator,
 * DirectRampDesign for the ramp). Setters return an update whose changed and redesigned fields say
 * whether a value was stored and whether new taps were computed, and TakeTapsChanged reports a
 * pending change once and then clears it. Cut-offs are clamped against the current sampling rate
 * and against each other, so the order of setter calls decides the stored values.
 */
#include "design/fir_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <vector>

#include "design/fir_filter_synthesis.h"
#include "design/window_functions.h"

namespace tapsmith {
namespace {

constexpr double kPi = 3.141592653589793;

// Copies exactly TapCount taps from the raw pointer, excluding the zero padding that PaddedTaps
// adds, so tests can index them and compare whole vectors with EXPECT_EQ.
std::vector<double> TapsOf(const FirFilter& filter) {
  return std::vector<double>(filter.Taps(), filter.Taps() + filter.TapCount());
}

double Sum(const std::vector<double>& taps) { return std::accumulate(taps.begin(), taps.end(), 0.0); }

// Returns 0 for an empty vector; used to scale tolerances to the largest tap.
double MaxAbs(const std::vector<double>& taps) {
  double largest = 0.0;
  for (double tap : taps) largest = std::max(largest, std::fabs(tap));
  return largest;
}

// |H(f)| by direct evaluation, f in Hz.
double Magnitude(const std::vector<double>& taps, double f, double fs) {
  // Sums taps[n] * e^(-i 2 pi f n / fs); the linear phase of a symmetric filter drops out in the
  // absolute value, and at f = 0 the result is the plain sum of the taps, the DC gain.
  std::complex<double> sum = 0.0;
  for (size_t n = 0; n < taps.size(); ++n) sum += taps[n] * std::polar(1.0, -2.0 * kPi * f * n / fs);
  return std::abs(sum);
}

// A filter at fs = 8000 Hz, cut-offs 300 and 3000 Hz, with the given shape and size.
void Configure(FirFilter& filter, uint32_t shape, uint32_t count, uint32_t window = kWindowBlackman,
               float gain = 1.0f) {
  // The rate is set first because the cut-offs are clamped to fs/2 of the current rate, and the
  // upper cut-off before the lower, because a lower cut-off at or above the upper one pushes the
  // upper one up.
  filter.SetSamplingRate(8000.0f);
  filter.SetUpperCutoff(3000.0f);
  filter.SetLowerCutoff(300.0f);
  filter.SetShape(shape);
  filter.SetWindow(window);
  filter.SetGain(gain);
  filter.SetTapCount(count);
}

// Compares taps[n] with sign * taps[length-1-n] over the first length taps only; with sign -1 and
// an odd length the centre tap must be 0, since it is compared with its own negative.
void ExpectSymmetric(const std::vector<double>& taps, size_t length, double sign) {
  for (size_t n = 0; n < length; ++n)
    ASSERT_NEAR(taps[n], sign * taps[length - 1 - n], 1e-15 * (1.0 + MaxAbs(taps))) << n;
}

// The centre tap of 31 is index 15; the first TakeTapsChanged reports the initial design and
// clears the flag, so the second call returns false.
TEST(FirFilter, ConstructedAsImpulseOf31Taps) {
  FirFilter filter;
  EXPECT_EQ(filter.TapCount(), 31u);
  EXPECT_EQ(filter.Shape(), static_cast<uint32_t>(kShapeNone));
  EXPECT_EQ(filter.Window(), static_cast<uint32_t>(kWindowBlackman));
  EXPECT_EQ(filter.SamplingRate(), 11025.0f);
  EXPECT_EQ(filter.UpperCutoff(), 3000.0f);
  EXPECT_EQ(filter.LowerCutoff(), 1000.0f);
  EXPECT_EQ(filter.RollOff(), 0.25f);
  const auto taps = TapsOf(filter);
  for (uint32_t n = 0; n < 31; ++n) EXPECT_EQ(taps[n], n == 15 ? 1.0 : 0.0);
  EXPECT_TRUE(filter.TakeTapsChanged());
  EXPECT_FALSE(filter.TakeTapsChanged());
}

// Low-pass family: DC gain g, symmetric, odd working length; an even count
// leaves the last tap 0.
TEST(FirFilter, LowPassFamilySumsToGain) {
  // Every shape here except the Gaussian designs over an odd length: an even count of 32 gives 31
  // designed taps and a zero tap 31, while the Gaussian fills all 32.
  for (uint32_t shape : {kShapeLowPass, kShapeGaussian, kShapeRootRaisedCosine}) {
    const bool oddOnly = shape != kShapeGaussian;
    // Two taps of an odd-only shape are the first two of a three-tap design.
    for (uint32_t count : {2u, 3u, 4u, 31u, 32u, 10001u}) {
      if (oddOnly && count == 2) continue;
      SCOPED_TRACE(testing::Message() << "shape " << shape << " N " << count);
      FirFilter filter;
      Configure(filter, shape, count, kWindowBlackman, 2.5f);
      const auto taps = TapsOf(filter);
      EXPECT_NEAR(Sum(taps), 2.5, 1e-12);
      // For example count 32 gives length 31 for the low-pass and root raised cosine, but 32 for
      // the Gaussian; count 10001 stays 10001 for all three.
      const size_t length = oddOnly && count % 2 == 0 ? count - 1 : count;
      if (length < count) {
        EXPECT_EQ(taps[count - 1], 0.0);
      }
      ExpectSymmetric(taps, length, 1.0);
    }
  }
}

TEST(FirFilter, LowPassResponse) {
  FirFilter filter;
  Configure(filter, kShapeLowPass, 201);
  const auto taps = TapsOf(filter);
  // The checks expect unit gain at DC and mid band, half amplitude at the 3000 Hz cut-off and
  // under 1e-3 from 3500 Hz, with 201 Blackman-windowed taps.
  EXPECT_NEAR(Magnitude(taps, 0.0, 8000.0), 1.0, 1e-12);
  EXPECT_NEAR(Magnitude(taps, 1500.0, 8000.0), 1.0, 1e-3);
  EXPECT_NEAR(Magnitude(taps, 3000.0, 8000.0), 0.5, 1e-2);  // -6 dB at the cut-off
  EXPECT_LT(Magnitude(taps, 3500.0, 8000.0), 1e-3);
}

TEST(FirFilter, HighPassIsLowPassMinusImpulse) {
  for (uint32_t count : {3u, 31u, 32u, 10001u}) {
    FirFilter highPass, lowPass;
    Configure(highPass, kShapeHighPass, count, kWindowHamming, 3.0f);
    Configure(lowPass, kShapeLowPass, count, kWindowHamming, 3.0f);
    // The lower cut-off goes to 100 first: setting the upper cut-off to 300 while the lower one is
    // still 300 would push the lower one to 299.
    lowPass.SetLowerCutoff(100.0f);
    lowPass.SetUpperCutoff(300.0f);  // the high-pass uses the lower cut-off
    const auto high = TapsOf(highPass), low = TapsOf(lowPass);
    // The impulse sits at the centre of the odd working length: 31 and 32 both give index 15.
    const size_t centre = (count % 2 ? count : count - 1) / 2;
    // The taps are the low-pass at 300 Hz minus 3 at the centre, so the DC response is 3 - 3 = 0.
    EXPECT_NEAR(Sum(high), 0.0, 1e-12) << count;
    for (size_t n = 0; n < count; ++n)
      EXPECT_NEAR(high[n], low[n] - (n == centre ? 3.0 : 0.0), 1e-13) << n;
    // The pass band has gain -g.
    if (count > 100) {
      // At 3000 Hz the 300 Hz low-pass is near zero, so the response is |0 - 3| = 3; the short
      // filters have too wide a transition band for this check.
      EXPECT_NEAR(Magnitude(high, 3000.0, 8000.0), 3.0, 1e-3);
    }
  }
}

TEST(FirFilter, BandPassAndBandStopResponses) {
  FirFilter bandPass, bandStop;
  Configure(bandPass, kShapeBandPass, 401, kWindowHann, 2.0f);
  Configure(bandStop, kShapeBandStop, 401, kWindowHann, 2.0f);
  const auto pass = TapsOf(bandPass), stop = TapsOf(bandStop);
  ExpectSymmetric(pass, 401, 1.0);
  ExpectSymmetric(stop, 401, 1.0);
  // 1650 Hz is midway between the 300 and 3000 Hz cut-offs; the band-stop is checked at DC and
  // 3900 Hz, both outside that band, where it passes gain 2.
  EXPECT_NEAR(Magnitude(pass, 1650.0, 8000.0), 2.0, 1e-3);
  EXPECT_LT(Magnitude(pass, 0.0, 8000.0), 1e-3);
  EXPECT_LT(Magnitude(pass, 3800.0, 8000.0), 1e-3);
  EXPECT_NEAR(Magnitude(stop, 0.0, 8000.0), 2.0, 1e-3);
  EXPECT_NEAR(Magnitude(stop, 3900.0, 8000.0), 2.0, 1e-3);
  EXPECT_LT(Magnitude(stop, 1650.0, 8000.0), 1e-3);
}

TEST(FirFilter, HilbertIsAntisymmetricWithZeroEvenTaps) {
  for (uint32_t count : {3u, 4u, 31u, 10001u}) {
    FirFilter filter;
    Configure(filter, kShapeHilbert, count, kWindowRectangular, 0.5f);
    const auto taps = TapsOf(filter);
    // An even count designs over count - 1 taps, as for the other odd-only shapes.
    const size_t length = count % 2 ? count : count - 1;
    const size_t centre = length / 2;
    ExpectSymmetric(taps, length, -1.0);
    // Steps k = 0, 2, 4, ... from the centre, so the centre tap itself must be exactly zero as
    // well as every even offset.
    for (size_t k = 0; k <= centre; k += 2) EXPECT_EQ(taps[centre + k], 0.0) << k;
    // Rectangular window: the ideal taps g*2/(pi k) for odd k.
    EXPECT_NEAR(taps[centre + 1], 0.5 * 2.0 / kPi, 1e-15);
    // Counts 3 and 4 give centre 1, which has no tap three places to its left.
    if (centre >= 3) {
      EXPECT_NEAR(taps[centre - 3], -0.5 * 2.0 / (3 * kPi), 1e-15);
    }
  }
  FirFilter filter;
  Configure(filter, kShapeHilbert, 401, kWindowBlackman, 1.0f);
  // 2000 Hz is fs/4, the middle of the Hilbert pass band, where the gain is expected to be 1.
  EXPECT_NEAR(Magnitude(TapsOf(filter), 2000.0, 8000.0), 1.0, 1e-3);
}

// The maximally flat central differences: c = 2 gives 8, -1 (times 1/12),
// c = 3 gives 45, -9, 1 (times 1/60); scaled so the absolute taps sum to g.
TEST(FirFilter, DifferentiatorCoefficients) {
  struct Case {
    uint32_t count;
    std::vector<double> right;  // taps c+1, c+2, ... up to scale
  } cases[] = {{3, {1}}, {5, {8, -1}}, {7, {45, -9, 1}}, {9, {672, -168, 32, -3}}};
  for (const auto& c : cases) {
    FirFilter filter;
    Configure(filter, kShapeDifferentiator, c.count, kWindowRectangular, 4.0f);
    const auto taps = TapsOf(filter);
    const size_t centre = c.count / 2;
    // The factor 2 accounts for both sides: the left taps mirror the right ones with opposite
    // sign, so the absolute taps total g.
    const double scale = 4.0 / (2.0 * std::accumulate(c.right.begin(), c.right.end(), 0.0,
                                                     [](double s, double v) { return s + std::fabs(v); }));
    EXPECT_EQ(taps[centre], 0.0);
    for (size_t k = 1; k <= centre; ++k) {
      EXPECT_NEAR(taps[centre + k], c.right[k - 1] * scale, 1e-14) << c.count << " k " << k;
      EXPECT_NEAR(taps[centre - k], -c.right[k - 1] * scale, 1e-14);
    }
  }
}

// The differentiator computes its products by a recurrence; it must stay
// within 1e-12 (relative to the largest tap) of the product as written,
// including lengths where that product overflows.
TEST(FirFilter, DifferentiatorMatchesDirectProducts) {
  for (uint32_t count : {3u, 4u, 31u, 1001u, 4001u, 10000u, 10001u}) {
    for (uint32_t window : {kWindowRectangular, kWindowBlackmanHarris}) {
      FirFilter filter;
      Configure(filter, kShapeDifferentiator, count, window, 1.0f);
      auto taps = TapsOf(filter);
      // An even count leaves its last tap 0 and designs over count - 1, so the tail is dropped and
      // the rest compared at odd length.
      if (count % 2 == 0) {
        EXPECT_EQ(taps.back(), 0.0);
        taps.pop_back();
        --count;
      }
      ExpectSymmetric(taps, count, -1.0);
      std::vector<double> h(count);
      // The loop reads the window only at indices c - k, and reads each one before overwriting it
      // with the tap for that k.
      MakeHalfWindow(h.data(), count, window, 1.0);
      const uint32_t c = count / 2;
      double sum = 0.0;
      // Tap k is w(k) / (k * product over j != k of (1 - (k/j)^2)); for c = 2 this gives 1 / 0.75
      // = 4/3 for k = 1 and 1 / (-3 * 2) = -1/6 for k = 2, the ratio 8 : -1 of the case above.
      for (uint32_t k = 1; k <= c; ++k) {
        double product = 1.0;
        for (uint32_t j = 1; j <= c; ++j) {
          if (j == k) continue;
          const double q = static_cast<double>(k) / j;
          product *= 1.0 - q * q;
        }
        // Where the product overflows to infinity, v becomes zero, which the relative tolerance
        // accepts because such a tap is far below 1e-12 of the largest one.
        const double v = h[c - k] / (product * k);
        h[c + k] = v;
        h[c - k] = -v;
        sum += std::fabs(v);
      }
      h[c] = 0.0;
      const double largest = MaxAbs(taps);
      for (uint32_t n = 0; n < count; ++n) {
        ASSERT_TRUE(std::isfinite(taps[n]));
        // Dividing by 2 * sum normalises the absolute taps to 1, matching the gain set above.
        ASSERT_NEAR(taps[n], h[n] / (2.0 * sum), 1e-12 * largest) << count << " n " << n;
      }
      EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0,
                                  [](double s, double v) { return s + std::fabs(v); }),
                  1.0, 1e-12);
    }
  }
}

TEST(FirFilter, GaussianEvenMiddlePairIsLargest) {
  FirFilter filter;
  Configure(filter, kShapeGaussian, 32, kWindowBlackman, 1.0f);
  filter.SetUpperCutoff(500.0f);
  const auto taps = TapsOf(filter);
  // An even Gaussian has no centre tap: taps 15 and 16 sit half a tap either side of the middle,
  // so they are equal and largest.
  EXPECT_EQ(taps[15], taps[16]);
  EXPECT_EQ(MaxAbs(taps), taps[15]);
  ExpectSymmetric(taps, 32, 1.0);
  // Gaussian with fu as its -3 dB frequency: exp(-a t^2) shape.
  const double fu = 500.0 / 8000.0;
  // Taps 16 and 17 lie 0.5 and 1.5 taps from the middle, so their ratio is exp(-a (1.5^2 - 0.5^2))
  // with a = 2 pi^2 fu^2 / ln 2 and fu = 500/8000 = 0.0625.
  EXPECT_NEAR(taps[17] / taps[16], std::exp(-2.0 * kPi * kPi / std::log(2.0) * fu * fu * (1.5 * 1.5 - 0.25)),
              1e-14);
  // The -3 dB point is an amplitude of sqrt(0.5) at the upper cut-off.
  EXPECT_NEAR(Magnitude(taps, 500.0, 8000.0), std::sqrt(0.5), 2e-3);
}

// beta = 0.25 and fu = 1/8 put tap 4 on the pulse's removable singularity
// (4 beta u = 1); its special value must be the limit of the general formula.
TEST(FirFilter, RootRaisedCosineSingularPoint) {
  FirFilter filter;
  Configure(filter, kShapeRootRaisedCosine, 31, kWindowRectangular, 1.0f);
  filter.SetUpperCutoff(1000.0f);
  const auto taps = TapsOf(filter);
  for (double tap : taps) ASSERT_TRUE(std::isfinite(tap));
  EXPECT_NEAR(Sum(taps), 1.0, 1e-12);
  // d is the numerator's limit at u = 0, pi (1 - beta) + 4 beta, so pulse(0) = 1 and each tap
  // divided by the centre tap equals pulse(u).
  const double beta = 0.25, d = kPi + beta * (4.0 - kPi);
  // u is the tap offset times 2 fu = 0.25, so offset 3 gives u = 0.75 and offset 4 gives u = 1,
  // where 1 - 16 beta^2 u^2 is zero.
  auto pulse = [&](double u) {
    return (std::sin(kPi * (1 - beta) * u) / u + 4 * beta * std::cos(kPi * (1 + beta) * u)) /
           ((1 - 16 * beta * beta * u * u) * d);
  };
  // Averaging the pulse just below and above u = 1 approximates the finite limit at the singular
  // point.
  const double limit = 0.5 * (pulse(1.0 - 1e-6) + pulse(1.0 + 1e-6));
  EXPECT_NEAR(taps[15 + 4] / taps[15], limit, 1e-8);   // rectangular window: pulse / centre
  EXPECT_NEAR(taps[15 + 3] / taps[15], pulse(0.75), 1e-12);
}

TEST(FirFilter, CicTaps) {
  FirFilter filter;
  filter.SetShape(kShapeCic);
  // Decimation 4 with 10 taps gives three boxcars of 4 ones convolved: 1, 3, 6, 10, 12, 12, 10, 6,
  // 3, 1, summing to 4^3 = 64, then scaled to total the gain 2.
  filter.SetDecimation(4);
  filter.SetGain(2.0f);
  filter.SetTapCount(10);
  const double expected[10] = {1, 3, 6, 10, 12, 12, 10, 6, 3, 1};
  const auto taps = TapsOf(filter);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(taps[n], 2.0 * expected[n] / 64.0) << n;
  filter.SetDecimation(2);
  // Decimation 2: two taps are one boxcar (1, 1) and three taps are (1, 2, 1) / 4, both scaled to
  // sum 2.
  filter.SetTapCount(2);
  EXPECT_EQ(TapsOf(filter), (std::vector<double>{1.0, 1.0}));
  filter.SetTapCount(3);
  EXPECT_EQ(TapsOf(filter), (std::vector<double>{0.5, 1.0, 0.5}));
  filter.SetDecimation(1);
  // With decimation 1 the whole gain lands in tap 0, not in the centre.
  EXPECT_EQ(TapsOf(filter), (std::vector<double>{2.0, 0.0, 0.0}));
}

// R = 2 over 10001 taps: 2^10000 leaves the double range; the taps are still
// the binomial distribution, as on short filters.
TEST(FirFilter, LongCicKeepsBinomialTaps) {
  for (uint32_t decimation : {2u, 3u, 256u}) {
    FirFilter filter;
    filter.SetShape(kShapeCic);
    filter.SetDecimation(decimation);
    filter.SetTapCount(10001);
    const auto taps = TapsOf(filter);
    for (double tap : taps) ASSERT_TRUE(std::isfinite(tap) && tap >= 0.0);
    // Order is (count - 1) / (R - 1) boxcars; for R = 256 that is 39, using 255 * 39 + 1 = 9946
    // taps, and since all taps are non-negative and sum to 1, the unused tail must be zero.
    const uint32_t order = 10000 / (decimation - 1);
    const uint32_t used = (decimation - 1) * order + 1;
    EXPECT_NEAR(Sum(taps), 1.0, 1e-12) << decimation;
    ExpectSymmetric(taps, used, 1.0);
    if (decimation == 2) {
      for (uint32_t n : {5000u, 4900u, 4500u}) {
        // The exact binomial C(10000, n) / 2^10000, evaluated through lgamma so that neither
        // factor overflows.
        const double binomial =
            std::exp(std::lgamma(10001.0) - std::lgamma(n + 1.0) - std::lgamma(10001.0 - n) -
                     10000.0 * std::log(2.0));
        EXPECT_NEAR(taps[n] / binomial, 1.0, 1e-9) << n;
      }
    }
  }
}

TEST(FirFilter, AveragingIsTheNormalisedWindow) {
  FirFilter filter;
  Configure(filter, kShapeAveraging, 32, kWindowHamming, 3.0f);
  auto taps = TapsOf(filter);
  std::vector<double> window(32);
  MakeFullWindow(window.data(), 32, kWindowHamming, 3.0);
  // EXPECT_EQ demands bit-for-bit equality with MakeFullWindow at gain 3, not just equal shape.
  EXPECT_EQ(taps, window);
  EXPECT_NEAR(Sum(taps), 3.0, 1e-12);
}

TEST(FirFilter, NoneAndUnknownShapesGiveAnImpulse) {
  // Shapes 0, 2, 13 and 99 all fall back to an impulse; for 8 taps the impulse is at index 4,
  // count / 2.
  for (uint32_t shape : {0u, 2u, 13u, 99u}) {
    FirFilter filter;
    Configure(filter, shape, 8, kWindowBlackman, 0.75f);
    const auto taps = TapsOf(filter);
    for (uint32_t n = 0; n < 8; ++n) EXPECT_EQ(taps[n], n == 4 ? 0.75 : 0.0) << shape;
  }
}

TEST(FirFilter, LoadedTapsAreNeverDesigned) {
  FirFilter filter;
  filter.SetShape(kShapeLoadedTaps);
  const std::vector<double> loaded = {0.1, 0.2, -0.3, 0.4, 0.5};
  filter.LoadTaps(loaded.data(), 5);
  // Clears the change flag from loading so the final check sees only what Design reports.
  filter.TakeTapsChanged();
  filter.SetUpperCutoff(1234.0f);
  filter.SetGain(5.0f);
  filter.Design();
  EXPECT_EQ(TapsOf(filter), loaded);
  EXPECT_FALSE(filter.TakeTapsChanged());
  // Five loaded taps are padded with zeros up to 16, the next multiple of 16.
  EXPECT_EQ(filter.PaddedTapCount(), 16u);
  for (uint32_t n = 0; n < 16; ++n) EXPECT_EQ(filter.PaddedTaps()[n], n < 5 ? loaded[n] : 0.0);
  // A count of 0 leaves the previously loaded taps and count in place.
  filter.LoadTaps(loaded.data(), 0);  // nothing to load
  EXPECT_EQ(filter.TapCount(), 5u);
  // A new data format must reach the views even though nothing is designed.
  EXPECT_FALSE(filter.SetDataFormat(8).redesigned);
  EXPECT_TRUE(filter.TakeTapsChanged());
  EXPECT_EQ(TapsOf(filter), loaded);
}

TEST(FirFilter, PaddedTapsFollowEveryDesign) {
  FirFilter filter;
  for (uint32_t count : {1u, 16u, 17u, 31u, 10001u}) {
    Configure(filter, kShapeLowPass, count);
    // Bumping the gain forces a redesign that is not a count change, so the padded copy is checked
    // after every kind of update.
    filter.SetGain(filter.Gain() + 1.0f);
    // The padded count rounds up to a multiple of 16: 1 gives 16, 17 gives 32, 10001 gives 10016.
    ASSERT_EQ(filter.PaddedTapCount(), (count + 15) / 16 * 16);
    for (uint32_t n = 0; n < filter.PaddedTapCount(); ++n)
      ASSERT_EQ(filter.PaddedTaps()[n], n < count ? filter.Taps()[n] : 0.0);
  }
}

TEST(FirFilter, CutoffAndRateClamping) {
  struct Step {
    char which;  // 'r' rate, 'u' upper, 'l' lower
    float value;
    float rate, upper, lower;  // after the step
  };
  // The rules the steps trace: the rate is at least 4 Hz; the upper cut-off is between 2 Hz and
  // fs/2; the lower cut-off is at least 1 Hz and below the upper one. A lower cut-off at or above
  // the upper one pushes the upper one to lower + 1 (within fs/2), an upper cut-off at or below
  // the lower one pushes the lower one to upper - 1, and lowering the rate clamps the upper
  // cut-off to the new fs/2, while raising it does not restore earlier values.
  const Step steps[] = {
      {'u', 5000, 8000, 4000, 300},   // at most fs/2
      {'l', 4000, 8000, 4000, 3999},  // below fs/2
      {'u', 3500, 8000, 3500, 3499},  // lower was 3999: pushed 1 Hz below the upper
      {'l', 3999, 8000, 4000, 3999},  // the upper follows 1 Hz above the lower
      {'u', 1, 8000, 2, 1},           // at least 2 Hz, lower 1 Hz below
      {'l', 0, 8000, 2, 1},           // at least 1 Hz
      {'u', 3000, 8000, 3000, 1},
      {'l', 300, 8000, 3000, 300},
      {'u', 200, 8000, 200, 199},
      {'u', 3000, 8000, 3000, 199},
      {'r', 4000, 4000, 2000, 199},
      {'r', 1, 4, 2, 1},              // at least 4 Hz
      {'r', 1000000000, 1e9f, 2, 1},
      {'l', 5e8f, 1e9f, 5e8f, 0},     // checked below: strictly ordered
  };
  FirFilter filter;
  filter.SetSamplingRate(8000.0f);
  filter.SetUpperCutoff(3000.0f);
  filter.SetLowerCutoff(300.0f);
  for (const Step& s : steps) {
    if (s.which == 'r') filter.SetSamplingRate(s.value);
    if (s.which == 'u') filter.SetUpperCutoff(s.value);
    if (s.which == 'l') filter.SetLowerCutoff(s.value);
    SCOPED_TRACE(testing::Message() << s.which << " " << s.value);
    EXPECT_EQ(filter.SamplingRate(), s.rate);
    // A zero lower cut-off in the table marks the last step, where only the ordering is checked.
    if (s.lower == 0) {
      // 1 Hz does not show at 5e8 in single precision: the next float down.
      EXPECT_LT(filter.LowerCutoff(), filter.UpperCutoff());
      EXPECT_LE(filter.UpperCutoff(), 5e8f);
      continue;
    }
    EXPECT_EQ(filter.UpperCutoff(), s.upper);
    EXPECT_EQ(filter.LowerCutoff(), s.lower);
  }
}

// Pushing the upper cut-off 1 Hz above the lower one never takes it past
// fs/2: with an odd rate (or a fractional lower cut-off) the lower one can sit
// less than 1 Hz below fs/2.
TEST(FirFilter, PushedUpperCutoffStaysWithinNyquist) {
  struct Case {
    float rate, lower, upper;  // lower as given, upper expected
  } cases[] = {{8001, 4000, 4000.5f}, {8000, 3999.5f, 4000}, {8000, 3998.5f, 3999.5f}, {5, 2.25f, 2.5f}};
  for (const auto& c : cases) {
    FirFilter filter;
    filter.SetSamplingRate(c.rate);
    // A 2 Hz upper cut-off is below every lower value in the cases, so each SetLowerCutoff has to
    // push it.
    filter.SetUpperCutoff(2.0f);
    filter.SetLowerCutoff(c.lower);
    EXPECT_EQ(filter.LowerCutoff(), c.lower) << c.rate << " " << c.lower;
    EXPECT_EQ(filter.UpperCutoff(), c.upper) << c.rate << " " << c.lower;
  }
}

TEST(FirFilter, SamplingRateStoredAsNearestFloat) {
  FirFilter filter;
  filter.SetSamplingRate(static_cast<float>(44100.123456789));
  EXPECT_EQ(filter.SamplingRate(), 44100.125f);
}

TEST(FirFilter, UnchangedValuesDoNothing) {
  FirFilter filter;
  Configure(filter, kShapeLowPass, 31);
  filter.TakeTapsChanged();
  EXPECT_FALSE(filter.SetUpperCutoff(3000.0f).changed);
  // 9000 Hz is clamped to fs/2 = 4000 and still counts as a change that redesigns.
  EXPECT_TRUE(filter.SetUpperCutoff(9000.0f).redesigned);
  EXPECT_EQ(filter.UpperCutoff(), 4000.0f);
  filter.TakeTapsChanged();
  EXPECT_FALSE(filter.SetUpperCutoff(5000.0f).changed);  // clamps to the current 4000
  EXPECT_FALSE(filter.SetLowerCutoff(300.0f).changed);
  EXPECT_FALSE(filter.SetSamplingRate(8000.0f).changed);
  EXPECT_FALSE(filter.SetTapCount(31).changed);
  EXPECT_FALSE(filter.SetShape(kShapeLowPass).changed);
  EXPECT_FALSE(filter.SetWindow(kWindowBlackman).changed);
  EXPECT_FALSE(filter.SetGain(1.0f).changed);
  EXPECT_FALSE(filter.SetRamp(0.0f).changed);
  EXPECT_FALSE(filter.SetDataFormat(0).changed);
  // NaN and infinite values are ignored entirely: a -HUGE_VALF lower cut-off would otherwise clamp
  // to 1 Hz and change the filter.
  EXPECT_FALSE(filter.SetUpperCutoff(std::nanf("")).changed);
  EXPECT_FALSE(filter.SetSamplingRate(HUGE_VALF).changed);
  EXPECT_FALSE(filter.SetLowerCutoff(-HUGE_VALF).changed);
  EXPECT_FALSE(filter.SetRamp(HUGE_VALF).changed);
  EXPECT_FALSE(filter.SetGain(std::nanf("")).changed);
  EXPECT_FALSE(filter.TakeTapsChanged());
  EXPECT_EQ(filter.UpperCutoff(), 4000.0f);
}

TEST(FirFilter, WhichChangesDesignAgain) {
  FirFilter filter;
  Configure(filter, kShapeHighPass, 31);
  const auto before = TapsOf(filter);
  // A ramp has no effect on the high-pass, a decimation none outside the CIC shape.
  auto update = filter.SetRamp(3.0f);
  EXPECT_TRUE(update.changed);
  EXPECT_FALSE(update.redesigned);
  update = filter.SetDecimation(5);
  EXPECT_TRUE(update.changed);
  EXPECT_FALSE(update.redesigned);
  EXPECT_EQ(TapsOf(filter), before);
  filter.TakeTapsChanged();
  update = filter.SetDataFormat(16);
  // A new data format raises the tap-change flag and reports a redesign, yet the double taps are
  // identical.
  EXPECT_TRUE(update.redesigned);
  EXPECT_TRUE(filter.TakeTapsChanged());
  EXPECT_EQ(filter.DataFormat(), 16u);
  EXPECT_EQ(TapsOf(filter), before);  // quantisation happens in the views
  filter.SetWindow(42);
  // A window index out of range is stored as the rectangular window.
  EXPECT_EQ(filter.Window(), static_cast<uint32_t>(kWindowRectangular));
  // With the low-pass shape the ramp designs again.
  filter.SetShape(kShapeLowPass);
  const auto rampLowPass = TapsOf(filter);
  filter.SetRamp(0.0f);
  // The low-pass was designed with ramp 3 when its shape was set, so removing the ramp must give
  // different taps.
  EXPECT_NE(TapsOf(filter), rampLowPass);
}

TEST(FirFilter, ZeroRampIsTheOrdinaryDesign) {
  FirFilter withRamp, plain;
  Configure(withRamp, kShapeBandPass, 63);
  Configure(plain, kShapeBandPass, 63);
  withRamp.SetRamp(2.0f);
  EXPECT_NE(TapsOf(withRamp), TapsOf(plain));
  withRamp.SetRamp(0.0f);
  // Back at ramp 0 the taps must equal the unramped design exactly, not approximately.
  EXPECT_EQ(TapsOf(withRamp), TapsOf(plain));
}

// The ramp tilts the pass band by about `ramp` dB per octave (with a window
// whose side lobes do not mask the slope).
TEST(FirFilter, RampSlopesThePassBand) {
  for (float ramp : {-6.0f, 3.0f}) {
    FirFilter filter;
    Configure(filter, kShapeLowPass, 401, kWindowBlackman);
    filter.SetRamp(ramp);
    const auto taps = TapsOf(filter);
    // The ratio between 1000 and 2000 Hz, one octave, in dB should be about the ramp; 250 to 500
    // Hz checks the same slope lower in the band.
    const double octave = 20.0 * std::log10(Magnitude(taps, 2000.0, 8000.0) / Magnitude(taps, 1000.0, 8000.0));
    EXPECT_NEAR(octave, ramp, 0.3) << ramp;
    ExpectSymmetric(taps, 401, 1.0);
    EXPECT_NEAR(20.0 * std::log10(Magnitude(taps, 500.0, 8000.0) / Magnitude(taps, 250.0, 8000.0)), ramp, 0.3);
    // The stop band stays 60 dB below the pass band even with the tilt.
    EXPECT_LT(Magnitude(taps, 3500.0, 8000.0), 1e-3 * Magnitude(taps, 2000.0, 8000.0));
  }
}

// Direct frequency sampling with std::cos, written from the ramp's formulas.
std::vector<double> DirectRampDesign(uint32_t length, uint32_t shape, double fs, double lower,
                                     double upper, float ramp, uint32_t window, double gain) {
  // Frequency samples are spaced delta = fs / (2 * half) apart; half = (length + 1) / 2, so 31
  // taps give half 16 and delta 250 Hz at 8000 Hz.
  const uint32_t half = (length + 1) / 2;
  std::vector<double> samples((length + 3) / 2, 0.0);
  const double delta = fs / (2.0 * half);
  // r is the amplitude factor per octave; ramp * 0.05f is computed in float, as the ramp is a
  // float.
  const double r = std::pow(10.0, static_cast<double>(ramp * 0.05f));
  // A low-pass ramp starts from 1 Hz, other shapes from their lower cut-off, but never below 1 Hz.
  const double f0 = shape == kShapeLowPass ? 1.0 : std::max(lower, 1.0);
  int k = 1;
  while (std::ldexp(f0 / upper, k) < 1.0) ++k;
  // Octaves from f0 to upper, as k - 2 + 2/x, exact at whole octaves: for the example above 10 +
  // 1.465 = 11.465.
  const double octaves = k - 2 + 2.0 / std::ldexp(f0 / upper, k);
  const double v = -octaves * ramp;
  // The start level is chosen so that the highest point of the ramp, at f0 for a falling ramp or
  // at the upper cut-off for a rising one, lies near 1/half.
  double amplitude = (v > 0 ? 1.0 : std::pow(10.0, v / 20.0)) / half;
  double edge = f0 / delta;
  const double top = upper / delta;
  uint32_t bin = static_cast<uint32_t>(edge);
  while (edge <= top) {
    const uint32_t last = std::min(static_cast<uint32_t>(std::min(2 * edge, top)), half);
    // Within an octave the sample runs linearly from amplitude at bin = edge to r * amplitude at
    // bin = 2 * edge, the next octave's start level; bins below f0 stay zero.
    for (; bin <= last; ++bin) samples[bin] = ((1.0 - bin / edge) * (1.0 - r) + 1.0) * amplitude;
    edge *= 2;
    amplitude *= r;
  }
  // Halving DC because the cosine sum counts bin 0 once while every other bin stands for a pair of
  // frequencies.
  samples[0] *= 0.5;
  std::vector<double> h(length);
  const uint32_t c = (length - 1) / 2;
  for (uint32_t m = 0; m <= c; ++m) {
    double t = 0.0;
    for (uint32_t i = 0; i <= c; ++i) t += samples[i] * std::cos(2.0 * kPi * m * i / (length - 1));
    // The cosine sum makes the taps symmetric about c by construction.
    h[c + m] = h[c - m] = t;
  }
  ApplyWindow(h.data(), length, window, gain);
  return h;
}

TEST(FirFilter, RampMatchesDirectFrequencySampling) {
  struct Case {
    uint32_t shape, count;
    float ramp, lower, upper;
  } cases[] = {{kShapeLowPass, 31, 6.0f, 300, 3000},
               {kShapeBandPass, 32, -4.5f, 300, 3000},
               {kShapeLowPass, 1001, -10.0f, 300, 3999},
               {kShapeBandPass, 10001, 10.0f, 1, 4000}};
  for (const auto& c : cases) {
    FirFilter filter;
    Configure(filter, c.shape, c.count, kWindowNuttall4b, 2.0f);
    filter.SetUpperCutoff(c.upper);
    filter.SetLowerCutoff(c.lower);
    filter.SetRamp(c.ramp);
    const auto taps = TapsOf(filter);
    // The even count 32 designs over 31 taps, so the comparison uses the odd working length.
    const uint32_t length = c.count % 2 ? c.count : c.count - 1;
    const auto expected = DirectRampDesign(length, c.shape, 8000.0, c.lower, c.upper, c.ramp,
                                           kWindowNuttall4b, 2.0);
    const double largest = MaxAbs(expected);
    for (uint32_t n = 0; n < length; ++n)
      ASSERT_NEAR(taps[n], expected[n], 1e-12 * largest) << c.count << " n " << n;
  }
}

TEST(FirFilter, RampStartingAboveUpperCutoffGivesZeroTaps) {
  const SynthesisParameters p = {kShapeBandPass, kWindowHamming, 31, 1, 2000.0f, 3000.0f,
                                 8000.0f,        3.0f,           1.0f, 0.25f};
  // Filling the taps with 7 shows any tap the synthesis leaves unwritten: every tap must come out
  // as exactly zero.
  std::vector<double> taps(31, 7.0);
  ZoneVector<double> samples, scratch;
  SynthesiseTaps(p, taps.data(), samples, scratch);
  for (double tap : taps) EXPECT_EQ(tap, 0.0);
}

// Every shape, window and extreme parameter inside the field limits gives
// finite taps.
TEST(FirFilter, ExtremeParametersStayFinite) {
  struct Extreme {
    float rate, upper, lower, ramp, gain;
  } extremes[] = {{4, 2, 1, 10, 9999},
                  {4, 2, 1, -10, 0.01f},
                  {1e9f, 5e8f, 5e8f, 10, 9999},
                  {1e9f, 2, 1, -10, 9999},
                  {8000, 4000, 1, 10, 9999},
                  {8000, 4000, 3999, -10, 0.01f}};
  const uint32_t shapes[] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (uint32_t shape : shapes) {
    for (uint32_t count : {2u, 3u, 4u, 10000u, 10001u}) {
      for (const auto& e : extremes) {
        // The CIC-like shape uses no frequency: one set (the largest gain) is enough.
        if (shape == kShapeCic && &e != &extremes[0]) continue;
        for (uint32_t window = 0; window < kWindowTypeCount; ++window) {
          // Long filters: the windows with their own factors are enough.
          if (count > 4 && window != kWindowRectangular && window != kWindowTriangular &&
              window != kWindowHann && window != kWindowBlackmanHarris)
            continue;
          FirFilter filter;
          filter.SetShape(shape);
          // Tying the decimation to the window index makes the window loop also try a range of CIC
          // decimations.
          filter.SetDecimation(shape == kShapeCic ? 2 + window * 30 : 2);
          filter.SetSamplingRate(e.rate);
          filter.SetUpperCutoff(e.upper);
          filter.SetLowerCutoff(e.lower);
          filter.SetRamp(e.ramp);
          filter.SetGain(e.gain);
          filter.SetWindow(window);
          filter.SetTapCount(count);
          for (uint32_t n = 0; n < count; ++n)
            ASSERT_TRUE(std::isfinite(filter.Taps()[n]))
                << "shape " << shape << " N " << count << " window " << window << " rate " << e.rate
                << " n " << n;
          // For long filters these shapes are checked only with the first window that runs; the
          // loop then moves on to the next extreme.
          if (count > 4 && (shape == kShapeCic || shape == 0 || shape == kShapeGaussian)) break;
        }
      }
    }
  }
}

// Fewer than three taps of an odd-only shape: the first taps of the
// three-tap design (the design never writes past the filter's storage).
TEST(FirFilter, ShortOddOnlyDesigns) {
  // The odd-only shapes from the list above; the two-tap design must match the first two taps of
  // the three-tap one exactly.
  for (uint32_t shape : {3u, 5u, 6u, 7u, 8u, 9u, 11u}) {
    FirFilter three, two;
    Configure(three, shape, 3);
    Configure(two, shape, 2);
    EXPECT_EQ(two.Taps()[0], three.Taps()[0]) << shape;
    EXPECT_EQ(two.Taps()[1], three.Taps()[1]) << shape;
  }
}

TEST(FirFilter, TapCountLimits) {
  FirFilter filter;
  // A count of 0 is stored as 1, which still differs from the default 31 and so reports a change.
  EXPECT_EQ(filter.SetTapCount(0).changed, true);
  EXPECT_EQ(filter.TapCount(), 1u);
  filter.SetTapCount(70000);
  // A count above the limit is clamped to kMaxDesignTapCount instead of being rejected.
  EXPECT_EQ(filter.TapCount(), kMaxDesignTapCount);
  // One tap of a low-pass: designed over three without writing past the buffer.
  Configure(filter, kShapeLowPass, 1);
  EXPECT_TRUE(std::isfinite(filter.Taps()[0]));
}

}  // namespace
}  // namespace tapsmith
