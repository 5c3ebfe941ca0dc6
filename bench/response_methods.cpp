// The two ways of evaluating a response on a uniform grid, side by side: the
// direct sums and the chirp-z transform (tables kept from the previous call,
// as in an edit), for symmetric taps of M folded values at P points, and the
// chirp-z transform's first call at a new range or tap count (tables built).
// Prints, after the table:
//   response-method M P direct_us chirp_us chirp_first_us automatic
// medians of wall-clock time (the direct sums of large sizes use two threads).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_summary.h"
#include "design/response_evaluator.h"

namespace {

using namespace tapsmith;

constexpr double kRate = 48000.0;

std::vector<double> SymmetricTaps(uint32_t folded) {
  const uint32_t count = 2 * folded - 1;
  std::vector<double> taps(count);
  for (uint32_t k = 0; k < folded; ++k) {
    const double v = 1.0 / (1.0 + k) * (k % 3 == 0 ? 1.0 : -0.5);
    taps[folded - 1 + k] = taps[folded - 1 - k] = v;
  }
  return taps;
}

void Run(benchmark::State& state, ResponseMethod method, bool fresh) {
  const uint32_t folded = static_cast<uint32_t>(state.range(0));
  const uint32_t points = static_cast<uint32_t>(state.range(1));
  const std::vector<double> taps = SymmetricTaps(folded);
  std::vector<double> re(points), im(points);
  ResponseEvaluator evaluator;
  evaluator.SetMethod(method);
  const double step = kRate / 2 / points;
  double first = 0.0;
  for (auto _ : state) {
    if (fresh) first = first == 0.0 ? 1.0 : 0.0;  // a new range every time
    evaluator.Evaluate(taps.data(), uint32_t(taps.size()), kRate, first, step, points, re.data(), im.data());
    benchmark::DoNotOptimize(re.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int64_t> foldedCounts = {16, 51, 101, 251, 501, 1001, 2501, 5001};
  const std::vector<int64_t> pointCounts = {200, 800, 1600, 4800};
  const std::pair<const char*, std::pair<ResponseMethod, bool>> kinds[] = {
      {"direct", {ResponseMethod::kDirect, false}},
      {"chirp", {ResponseMethod::kChirpZ, false}},
      {"chirp-first", {ResponseMethod::kChirpZ, true}}};
  for (const auto& [name, kind] : kinds) {
    benchmark::RegisterBenchmark(name, Run, kind.first, kind.second)
        ->ArgsProduct({foldedCounts, pointCounts})
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  tapsmith::bench::MedianReporter reporter(tapsmith::bench::MedianReporter::Clock::kReal);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (int64_t folded : foldedCounts) {
    for (int64_t points : pointCounts) {
      std::string args = " ";
      args.append(std::to_string(folded)).append("/").append(std::to_string(points));
      const bool chirp = ResponseEvaluator::Choose(uint32_t(folded), uint32_t(points)) == ResponseMethod::kChirpZ;
      std::printf("response-method %lld %lld %.1f %.1f %.1f %s\n", static_cast<long long>(folded),
                  static_cast<long long>(points), reporter.Median("direct" + args), reporter.Median("chirp" + args),
                  reporter.Median("chirp-first" + args), chirp ? "chirp" : "direct");
    }
  }
  benchmark::Shutdown();
  return 0;
}
