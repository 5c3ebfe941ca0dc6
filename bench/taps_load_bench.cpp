// Speed of the taps load dialog's reading: a 10 MB taps file read, checked as
// UTF-8 and parsed (the job that runs off the GUI thread), and the result put
// into the filter (what the GUI thread does when the job ends).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/taps_load_reader.h"
#include "model/filter_session.h"

namespace tapsmith {
namespace {

// About 10 MB of signed 16-bit taps, one per line, in a temporary file.
class TenMegabyteFile {
 public:
  TenMegabyteFile() {
    std::FILE* file = fdopen(mkstemp(path_), "w");
    std::size_t written = 0;
    for (unsigned i = 0; written < 10 * 1024 * 1024; ++i) {
      written += static_cast<std::size_t>(std::fprintf(file, "%d\n", static_cast<int>((i * 7919u) % 65536u) - 32768));
    }
    std::fclose(file);
  }
  ~TenMegabyteFile() { unlink(path_); }
  const char* Path() const { return path_; }

 private:
  char path_[32] = "/tmp/tapsmith-load-XXXXXX";
};

void ReadAndParseTenMegabyteFile(benchmark::State& state) {
  TenMegabyteFile file;
  const TapsParseSettings settings{kTapsSourceText, kTapsSeparatorLine, kTapsDecimalDot, kTapsAvailableAll};
  std::uint64_t count = 0;
  for (auto _ : state) {
    TapsReadJob job(file.Path(), settings);
    job.Run();
    count = job.Result().Count();
  }
  state.counters["values"] = static_cast<double>(count);
}
BENCHMARK(ReadAndParseTenMegabyteFile)->Unit(benchmark::kMillisecond);

void PutTenMegabytesOfValuesIntoTheFilter(benchmark::State& state) {
  TenMegabyteFile file;
  const TapsParseSettings settings{kTapsSourceText, kTapsSeparatorLine, kTapsDecimalDot, kTapsAvailableAll};
  TapsReadJob job(file.Path(), settings);
  job.Run();
  const ZoneVector<double>& values = job.Result().SourceValues();
  for (auto _ : state) {
    FilterSession session;
    session.LoadTaps(values.data(), static_cast<std::uint32_t>(values.size()), job.Result().DataFormat());
    benchmark::DoNotOptimize(session.Module().Taps());
  }
}
BENCHMARK(PutTenMegabytesOfValuesIntoTheFilter)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tapsmith

BENCHMARK_MAIN();
