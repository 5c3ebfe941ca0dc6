// Design time of every filter shape at 31, 1001 and 10001 taps (fs 8000 Hz,
// cut-offs 300 and 3000 Hz, Blackman window), including the ramp designs and
// the CIC-like shape at decimations 2, 3, 16 and 256. Prints, after the table:
//   cic R N microseconds
// the median processor time of one design (a design runs on one thread, so
// other load on a shared machine does not count against it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_summary.h"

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
TAPSMITH_DESIGN_BENCHMARK(CicDecimation3, kShapeCic, 0.0f, 3);
TAPSMITH_DESIGN_BENCHMARK(CicDecimation16, kShapeCic, 0.0f, 16);
TAPSMITH_DESIGN_BENCHMARK(CicDecimation256, kShapeCic, 0.0f, 256);

}  // namespace
}  // namespace tapsmith

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tapsmith::bench::MedianReporter reporter(tapsmith::bench::MedianReporter::Clock::kProcessor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (unsigned decimation : {2u, 3u, 16u, 256u}) {
    for (unsigned taps : {31u, 1001u, 10001u}) {
      const std::string key =
          "DesignShape/CicDecimation" + std::to_string(decimation) + " " + std::to_string(taps);
      const double micros = reporter.Median(key);
      if (micros > 0.0) std::printf("cic %u %u %.1f\n", decimation, taps, micros);
    }
  }
  benchmark::Shutdown();
  return 0;
}
