// Design time of every filter shape at 31, 1001 and 10001 taps (fs 8000 Hz,
// cut-offs 300 and 3000 Hz, Blackman window), including the ramp designs.
#include <benchmark/benchmark.h>

#include "design/fir_filter.h"
#include "design/window_functions.h"

namespace tapsmith {
namespace {

struct ShapeCase {
  uint32_t shape;
  float ramp;
  uint32_t decimation;
};

void DesignShape(benchmark::State& state, ShapeCase shapeCase) {
  FirFilter filter;
  filter.SetSamplingRate(8000.0f);
  filter.SetUpperCutoff(3000.0f);
  filter.SetLowerCutoff(300.0f);
  filter.SetWindow(kWindowBlackman);
  filter.SetShape(shapeCase.shape);
  filter.SetDecimation(shapeCase.decimation);
  filter.SetRamp(shapeCase.ramp);
  filter.SetTapCount(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    filter.Design();
    benchmark::DoNotOptimize(filter.Taps());
  }
}

#define TAPSMITH_DESIGN_BENCHMARK(name, ...)                                          \
  BENCHMARK_CAPTURE(DesignShape, name, ShapeCase{__VA_ARGS__})                        \
      ->Arg(31)                                                                       \
      ->Arg(1001)                                                                     \
      ->Arg(10001)                                                                    \
      ->Unit(benchmark::kMicrosecond)

TAPSMITH_DESIGN_BENCHMARK(None, kShapeNone, 0.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(LowPass, kShapeLowPass, 0.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(LowPassRamp, kShapeLowPass, 3.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(Gaussian, kShapeGaussian, 0.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(RootRaisedCosine, kShapeRootRaisedCosine, 0.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(HighPass, kShapeHighPass, 0.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(BandPass, kShapeBandPass, 0.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(BandPassRamp, kShapeBandPass, -3.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(BandStop, kShapeBandStop, 0.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(Hilbert, kShapeHilbert, 0.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(Averaging, kShapeAveraging, 0.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(Differentiator, kShapeDifferentiator, 0.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(CicDecimation2, kShapeCic, 0.0f, 2);
TAPSMITH_DESIGN_BENCHMARK(CicDecimation16, kShapeCic, 0.0f, 16);

}  // namespace
}  // namespace tapsmith
BENCHMARK_MAIN();
