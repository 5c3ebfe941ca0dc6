// Complex FFT speed against FFTW (single precision, in place, forward,
// FFTW_MEASURE plans, one thread) for every size 2^3 ... 2^25. Ours is the
// size kernel plus the bit-reversal reordering of the best variant for this
// processor, which is what the analyser's complex transform runs besides its
// windowing and magnitudes. Prints, after the benchmark table:
//   fft N ours_ns fftw_ns ratio
// Times are processor time of the benchmark thread, so that other load on a
// shared machine does not count against either side.
// With --benchmark_repetitions=N the summary keeps the fastest repetition of
// each side (plans are made once per size). Set TAPSMITH_FFT_MAX_LOG2 to stop
// earlier (planning 2^25 takes minutes).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "design/fft_dispatch.h"
#include "design/fft_operations.h"
#include "design/fft_twiddles.h"
#include "runtime/memory_zone.h"

namespace {

using namespace tapsmith;

void FillSignal(float* data, std::size_t floats) {
  uint32_t state = 12345;
  for (std::size_t i = 0; i < floats; ++i) {
    state = state * 1664525u + 1013904223u;
    data[i] = static_cast<float>(state >> 8) / float(1u << 24) - 0.5f;
  }
}

// Every transform grows the values by about sqrt(N); the input is restored
// (outside the timing) before they could overflow.
uint32_t RefillInterval(uint32_t log2) { return 160 / log2; }

void BM_Ours(benchmark::State& state) {
  const uint32_t log2 = static_cast<uint32_t>(state.range(0));
  const uint32_t n = 1u << log2;
  FftTwiddleSet twiddles;
  float* data = static_cast<float*>(ZoneAllocate(std::size_t(8) * n));
  if (!data || !twiddles.Acquire(log2)) {
    state.SkipWithError("out of memory");
    return;
  }
  FillSignal(data, 2 * std::size_t(n));
  const uint32_t interval = RefillInterval(log2);
  uint32_t done = 0;
  for (auto _ : state) {
    FftKernel(data, log2, twiddles.Tables());
    FftBitReverse(data, n);
    benchmark::ClobberMemory();
    if (++done == interval) {
      state.PauseTiming();
      FillSignal(data, 2 * std::size_t(n));
      done = 0;
      state.ResumeTiming();
    }
  }
  state.SetLabel(ChosenFftOperations().name);
  ZoneFree(data);
}

struct FftwSetup {
  fftwf_complex* data = nullptr;
  fftwf_plan plan = nullptr;
};

// One measured plan per size, kept for the repetitions and freed at exit.
std::map<uint32_t, FftwSetup>& FftwSetups() {
  static std::map<uint32_t, FftwSetup> setups;
  return setups;
}

void BM_Fftw(benchmark::State& state) {
  const uint32_t log2 = static_cast<uint32_t>(state.range(0));
  const int n = 1 << log2;
  FftwSetup& setup = FftwSetups()[log2];
  if (!setup.plan) {
    setup.data = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * n));
    setup.plan = fftwf_plan_dft_1d(n, setup.data, setup.data, FFTW_FORWARD, FFTW_MEASURE);
  }
  fftwf_plan plan = setup.plan;
  float* floats = reinterpret_cast<float*>(setup.data);
  FillSignal(floats, 2 * std::size_t(n));
  const uint32_t interval = RefillInterval(log2);
  uint32_t done = 0;
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::ClobberMemory();
    if (++done == interval) {
      state.PauseTiming();
      FillSignal(floats, 2 * std::size_t(n));
      done = 0;
      state.ResumeTiming();
    }
  }
}

// Keeps the real time per iteration of every run for the summary lines.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const double time = run.GetAdjustedCPUTime();
      double& kept = times[run.run_name.function_name][std::stoul(run.run_name.args)];
      if (kept == 0.0 || time < kept) kept = time;
    }
  }
  // Keyed by log2 of the size, so that the summary runs from small to large.
  std::map<std::string, std::map<unsigned long, double>> times;
};

}  // namespace

int main(int argc, char** argv) {
  uint32_t maxLog2 = kFftMaxLog2;
  if (const char* limit = std::getenv("TAPSMITH_FFT_MAX_LOG2")) maxLog2 = static_cast<uint32_t>(std::atoi(limit));
  for (uint32_t log2 = kFftMinLog2; log2 <= maxLog2 && log2 <= kFftMaxLog2; ++log2) {
    benchmark::RegisterBenchmark("ours", BM_Ours)->Arg(log2)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("fftw", BM_Fftw)->Arg(log2)->Unit(benchmark::kNanosecond);
  }
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (const auto& [log2, ours] : reporter.times["ours"]) {
    const auto fftw = reporter.times["fftw"].find(log2);
    if (fftw == reporter.times["fftw"].end()) continue;
    const unsigned long n = 1ul << log2;
    std::printf("fft %lu %.0f %.0f %.2f\n", n, ours, fftw->second, ours / fftw->second);
  }
  for (auto& [log2, setup] : FftwSetups()) {
    fftwf_destroy_plan(setup.plan);
    fftwf_free(setup.data);
  }
  benchmark::Shutdown();
  return 0;
}
