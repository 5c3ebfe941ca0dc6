// The response of every filter shape, by each evaluation method, against a
// long-double reference: within 0.001 dB wherever the module lies above
// 1e-9 of its peak (-180 dB), within 0.001 degree of phase wherever it lies
// above 1e-6 of its peak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "design/fir_filter.h"
#include "design/response_evaluator.h"
#include "design/window_functions.h"

namespace tapsmith {
namespace {

using LongComplex = std::complex<long double>;
constexpr long double kTwoPiL = 6.283185307179586476925286766559006L;

// sum h[n] e^(-2 pi i f n / rate) in long double: a rotation recurrence that
// restarts from the exactly reduced angle every 32 taps.
LongComplex Reference(const double* taps, uint32_t count, long double cyclesPerTap) {
  LongComplex sum = 0.0L;
  const LongComplex rotation = std::polar(1.0L, -kTwoPiL * (cyclesPerTap - std::nearbyint(cyclesPerTap)));
  LongComplex phasor = 1.0L;
  for (uint32_t n = 0; n < count; ++n) {
    if (n % 32 == 0) {
      long double cycles = cyclesPerTap * static_cast<long double>(n);
      cycles -= std::nearbyint(cycles);
      phasor = std::polar(1.0L, -kTwoPiL * cycles);
    }
    sum += static_cast<long double>(taps[n]) * phasor;
    phasor *= rotation;
  }
  return sum;
}

struct Shape {
  const char* name;
  uint32_t code;
  float ramp;
  uint32_t decimation;
};

constexpr Shape kShapes[] = {
    {"None", kShapeNone, 0, 2},
    {"LowPass", kShapeLowPass, 0, 2},
    {"LowPassRamp", kShapeLowPass, -3, 2},
    {"Gaussian", kShapeGaussian, 0, 2},
    {"RootRaisedCosine", kShapeRootRaisedCosine, 0, 2},
    {"HighPass", kShapeHighPass, 0, 2},
    {"BandPass", kShapeBandPass, 0, 2},
    {"BandStop", kShapeBandStop, 0, 2},
    {"Hilbert", kShapeHilbert, 0, 2},
    {"Averaging", kShapeAveraging, 0, 2},
    {"Differentiator", kShapeDifferentiator, 0, 2},
    {"Cic", kShapeCic, 0, 16},
};

struct Range {
  double minimum, maximum;
};

// Both methods at `points` frequencies over `range`, against the reference;
// the peak is that of the whole band (a zoom into a stop band is not
// measured against its own tiny maximum).
void CheckShape(const Shape& shape, uint32_t count, Range range, uint32_t points) {
  constexpr double kRate = 48000.0;
  FirFilter filter;
  filter.SetSamplingRate(float(kRate));
  filter.SetUpperCutoff(6000.0f);
  filter.SetLowerCutoff(2000.0f);
  filter.SetShape(shape.code);
  filter.SetWindow(kWindowBlackmanHarris);
  filter.SetDecimation(shape.decimation);
  filter.SetRamp(shape.ramp);
  filter.SetTapCount(count);
  const double* taps = filter.Taps();

  const double step = (range.maximum - range.minimum) / points;
  std::vector<LongComplex> expected(points);
  long double peak = 0.0L;
  for (uint32_t i = 0; i < points; ++i) {
    const long double frequency = range.minimum + static_cast<long double>(i) * step;
    expected[i] = Reference(taps, count, frequency / kRate);
    peak = std::max(peak, std::abs(expected[i]));
  }
  for (uint32_t i = 0; i <= 256; ++i) peak = std::max(peak, std::abs(Reference(taps, count, i / 512.0L)));
  ASSERT_GT(peak, 0.0L);

  for (ResponseMethod method : {ResponseMethod::kDirect, ResponseMethod::kChirpZ}) {
    ResponseEvaluator evaluator;
    evaluator.SetMethod(method);
    std::vector<double> re(points), im(points);
    evaluator.Evaluate(taps, count, kRate, range.minimum, step, points, re.data(), im.data());
    ASSERT_EQ(evaluator.LastMethod(), method);
    uint32_t moduleChecked = 0, phaseChecked = 0;
    double worstDecibels = 0.0, worstDegrees = 0.0;
    for (uint32_t i = 0; i < points; ++i) {
      const long double module = std::abs(expected[i]);
      if (module >= 1e-9L * peak) {
        ++moduleChecked;
        const double ratio = std::hypot(re[i], im[i]) / static_cast<double>(module);
        worstDecibels = std::max(worstDecibels, std::fabs(20.0 * std::log10(ratio)));
      }
      if (module >= 1e-6L * peak) {
        ++phaseChecked;
        double degrees = (std::atan2(im[i], re[i]) - static_cast<double>(std::arg(expected[i]))) * 57.29577951308232;
        degrees -= 360.0 * std::nearbyint(degrees / 360.0);
        worstDegrees = std::max(worstDegrees, std::fabs(degrees));
      }
    }
    SCOPED_TRACE(testing::Message() << shape.name << (method == ResponseMethod::kDirect ? " direct" : " chirp-z")
                                    << " N " << count << " range " << range.minimum << " ... " << range.maximum
                                    << " checked " << moduleChecked << "/" << phaseChecked);
    if (range.minimum == 0.0) {  // a zoom may lie in a deep stop band
      EXPECT_GT(moduleChecked, 0u);
    }
    EXPECT_LT(worstDecibels, 1e-3);
    EXPECT_LT(worstDegrees, 1e-3);
  }
}

TEST(ResponseAccuracy, EveryShapeAtOneThousandTapsOverTheBandAndAZoom) {
  for (const Shape& shape : kShapes) {
    CheckShape(shape, 1001, {0.0, 24000.0}, 1600);
    CheckShape(shape, 1001, {5500.0, 8300.0}, 777);
  }
}

TEST(ResponseAccuracy, EveryShapeAtTenThousandTaps) {
  for (const Shape& shape : kShapes) CheckShape(shape, 10001, {0.0, 24000.0}, 400);
}

}  // namespace
}  // namespace tapsmith
