// Latency of one complete edit of a Blackman low-pass: a new upper cut-off
// given to both designs (module view and phase view), the module and phase
// curves at P = 1600 points (sharing one evaluation, as the two views do when
// their taps, formats and ranges agree) and the aliasing curves of a
// decimation by 3, for N = 31, 1001 and 10001 taps. Prints, after the table:
//   edit N microseconds
// Medians of wall-clock time over --benchmark_repetitions=N (the direct
// response sums of long filters use both cores).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_summary.h"
#include "design/aliasing_curves.h"
#include "design/fir_filter.h"
#include "design/response_curve.h"
#include "design/window_functions.h"

namespace {

using namespace tapsmith;

constexpr uint32_t kPoints = 1600;
constexpr double kRate = 48000.0;

void Configure(FirFilter& filter, uint32_t taps) {
  filter.SetSamplingRate(float(kRate));
  filter.SetShape(kShapeLowPass);
  filter.SetWindow(kWindowBlackman);
  filter.SetTapCount(taps);
}

void BM_Edit(benchmark::State& state) {
  const uint32_t taps = static_cast<uint32_t>(state.range(0));
  FirFilter moduleFilter, phaseFilter;
  Configure(moduleFilter, taps);
  Configure(phaseFilter, taps);
  ResponseCurve module, phase;
  ResponseSums shared;
  AliasingCurves aliasing;
  const ResponseRequest moduleRequest{0, false, kPoints, 0.0, kRate / 2};
  const ResponseRequest phaseRequest{0, true, kPoints, 0.0, kRate / 2};
  bool toggle = false;
  for (auto _ : state) {
    // The edit: both designs take the new cut-off and design again.
    const float cutoff = toggle ? 3000.0f : 3100.0f;
    toggle = !toggle;
    moduleFilter.SetUpperCutoff(cutoff);
    phaseFilter.SetUpperCutoff(cutoff);
    // The views redraw: each sees its taps-changed flag.
    module.Update(moduleFilter, moduleRequest, &shared);
    phase.Update(phaseFilter, phaseRequest, &shared);
    aliasing.Compute(AliasingRequest{moduleFilter.Taps(), moduleFilter.TapCount(), 0, kRate, 3, kPoints, false});
    benchmark::DoNotOptimize(module.Values());
    benchmark::DoNotOptimize(phase.Values());
    benchmark::DoNotOptimize(aliasing.Curve(3));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("edit", BM_Edit)->Arg(31)->Arg(1001)->Arg(10001)->Unit(benchmark::kMicrosecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  tapsmith::bench::MedianReporter reporter(tapsmith::bench::MedianReporter::Clock::kReal);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (unsigned taps : {31u, 1001u, 10001u}) {
    const double micros = reporter.Median("edit " + std::to_string(taps));
    if (micros > 0.0) std::printf("edit %u %.0f\n", taps, micros);
  }
  benchmark::Shutdown();
  return 0;
}
