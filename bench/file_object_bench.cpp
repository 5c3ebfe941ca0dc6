// Writing a 10001-tap text export through the file object: one formatted
// write per line straight to the file, the same through the cache mode's
// worker, and the whole text formatted first and written at once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/file_object.h"
#include "runtime/text_string.h"

namespace {

constexpr int kTapCount = 10001;

std::string TempPath() {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/tapsmith-bench-" + std::to_string(getpid()) + ".txt";
}

double Tap(int i) { return std::sin(0.001 * i) / (1.0 + i); }

void LinePerWrite(benchmark::State& state) {
  const std::string path = TempPath();
  const std::size_t cacheSize = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    tapsmith::FileObject file;
    if (!file.Open(path.c_str(), tapsmith::FileObject::kCreateIfMissing, cacheSize)) {
      state.SkipWithError("cannot open the temporary file");
      break;
    }
    file.Truncate();
    for (int i = 0; i < kTapCount; ++i) file.WriteFormatted("%.16lf\n", Tap(i));
    file.Close();
  }
  unlink(path.c_str());
}

void WholeTextAtOnce(benchmark::State& state) {
  const std::string path = TempPath();
  for (auto _ : state) {
    tapsmith::FileObject file;
    if (!file.Open(path.c_str(), tapsmith::FileObject::kCreateIfMissing)) {
      state.SkipWithError("cannot open the temporary file");
      break;
    }
    file.Truncate();
    tapsmith::TextString text;
    for (int i = 0; i < kTapCount; ++i) tapsmith::AppendFormatted(text, "%.16lf\n", Tap(i));
    file.Write(text.CStr(), text.Length());
    file.Close();
  }
  unlink(path.c_str());
}

BENCHMARK(LinePerWrite)->Arg(0)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeTextAtOnce)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
