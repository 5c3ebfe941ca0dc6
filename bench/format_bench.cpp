// Formatting a whole filter's taps as the text export formats do: 10001
// doubles, one per line, fixed and exponential, into one growing string.
// The C library's formatter into a std::string is measured alongside as a
// point of comparison (its rounding differs, so it cannot replace ours).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/text_string.h"

namespace {

constexpr int kTapCount = 10001;

// A windowed-sinc low-pass: values of every magnitude from 0.3 down to 1e-8.
std::vector<double> MakeTaps() {
  std::vector<double> taps(kTapCount);
  const int middle = kTapCount / 2;
  for (int i = 0; i < kTapCount; ++i) {
    const double x = i - middle;
    const double sinc = x == 0 ? 0.3 : std::sin(0.3 * M_PI * x) / (M_PI * x);
    const double window = 0.42 - 0.5 * std::cos(2 * M_PI * i / (kTapCount - 1)) + 0.08 * std::cos(4 * M_PI * i / (kTapCount - 1));
    taps[i] = sinc * window;
  }
  return taps;
}

void FormatTaps(benchmark::State& state, const char* format) {
  const std::vector<double> taps = MakeTaps();
  std::size_t bytes = 0;
  for (auto _ : state) {
    tapsmith::TextString text;
    for (double tap : taps) tapsmith::AppendFormatted(text, format, tap);
    bytes = text.Length();
    benchmark::DoNotOptimize(text.Data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kTapCount);
}

void CLibraryTaps(benchmark::State& state, const char* format) {
  const std::vector<double> taps = MakeTaps();
  for (auto _ : state) {
    std::string text;
    char line[64];
    for (double tap : taps) text.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof line, format, tap)));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kTapCount);
}

BENCHMARK_CAPTURE(FormatTaps, fixed16, "%.16lf\n")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FormatTaps, exponential16, "% .16le\n")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FormatTaps, fixedG6, "%lg\n")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CLibraryTaps, fixed16, "%.16f\n")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CLibraryTaps, exponential16, "% .16e\n")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
