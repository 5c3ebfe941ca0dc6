// Complex FFT speed against FFTW (single precision, in place, forward,
// FFTW_MEASURE plans, one thread) for every size 2^3 ... 2^25. Ours is the
// size kernel plus the reordering that completes it (the bit reversal, or
// nothing where the kernel ends in natural order), which is what the
// analyser's complex transform runs besides its windowing and magnitudes, for
// every instruction-set variant this processor runs. Prints, after the table:
//   fft N ours_ns fftw_ns ratio                  (the variant the dispatch picks)
//   fft-variant NAME N ours_ns fftw_ns ratio     (every variant)
// Times are medians of processor time of the benchmark thread, so that other
// load on a shared machine counts as little as possible against either side;
// run with --benchmark_repetitions=N, and with
// --benchmark_enable_random_interleaving=true so that a change of load hits
// both sides alike. Plans are made once per size. Set TAPSMITH_FFT_MAX_LOG2
// to stop earlier (planning 2^25 takes minutes).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_summary.h"
#include "design/fft_operations.h"
#include "design/fft_twiddles.h"
#include "runtime/memory_zone.h"
#include "runtime/system_information.h"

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

void BM_Ours(benchmark::State& state, const FftOperations* ops) {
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
  const FftKernelFunction kernel = ops->kernels[log2 - kFftMinLog2];
  uint32_t done = 0;
  for (auto _ : state) {
    kernel(data, twiddles.Tables());
    ops->reorder(data, n);
    benchmark::ClobberMemory();
    if (++done == interval) {
      state.PauseTiming();
      FillSignal(data, 2 * std::size_t(n));
      done = 0;
      state.ResumeTiming();
    }
  }
  state.SetLabel(ops->name);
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

// "ours-<level>" for each variant.
std::string OursName(uint32_t level) { return std::string("ours-").append(std::to_string(level)); }

std::string Key(const std::string& name, uint32_t log2) { return std::string(name).append(" ").append(std::to_string(log2)); }

}  // namespace

int main(int argc, char** argv) {
  uint32_t maxLog2 = kFftMaxLog2;
  if (const char* limit = std::getenv("TAPSMITH_FFT_MAX_LOG2")) maxLog2 = static_cast<uint32_t>(std::atoi(limit));
  std::vector<uint32_t> levels;
  for (uint32_t level = 0; level < kIsaLevelCount; ++level) {
    if (GetFftOperations(static_cast<IsaLevel>(level))) levels.push_back(level);
  }
  for (uint32_t log2 = kFftMinLog2; log2 <= maxLog2 && log2 <= kFftMaxLog2; ++log2) {
    for (uint32_t level : levels) {
      benchmark::RegisterBenchmark(OursName(level).c_str(), BM_Ours, GetFftOperations(static_cast<IsaLevel>(level)))
          ->Arg(log2)
          ->Unit(benchmark::kNanosecond);
    }
    benchmark::RegisterBenchmark("fftw", BM_Fftw)->Arg(log2)->Unit(benchmark::kNanosecond);
  }
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter(bench::MedianReporter::Clock::kProcessor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  const uint32_t chosen = static_cast<uint32_t>(GetSystemInformation().HighestIsaLevel());
  for (uint32_t level : levels) {
    for (uint32_t log2 = kFftMinLog2; log2 <= maxLog2 && log2 <= kFftMaxLog2; ++log2) {
      const double ours = reporter.Median(Key(OursName(level), log2)), fftw = reporter.Median(Key("fftw", log2));
      if (ours == 0.0 || fftw == 0.0) continue;
      const unsigned long n = 1ul << log2;
      if (level == chosen) std::printf("fft %lu %.0f %.0f %.2f\n", n, ours, fftw, ours / fftw);
      std::printf("fft-variant %s %lu %.0f %.0f %.2f\n", IsaLevelName(static_cast<IsaLevel>(level)), n, ours, fftw,
                  ours / fftw);
    }
  }
  for (auto& [log2, setup] : FftwSetups()) {
    fftwf_destroy_plan(setup.plan);
    fftwf_free(setup.data);
  }
  benchmark::Shutdown();
  return 0;
}
