// Speed of the taps exchange: parsing a 10 MB taps text (in the Text and
// C/C++ formats and in Auto), and designing 10001 taps and writing them as
// text (the work of `tapsmith design --taps 10001 --save-taps F 7` without
// process start-up).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "exchange/export_formats.h"
#include "exchange/taps_auto_reading.h"
#include "exchange/taps_export.h"
#include "exchange/taps_parser.h"
#include "model/filter_session.h"

namespace tapsmith {
namespace {

// About 10 MB of signed decimal taps, one per line.
std::string TenMegabytesOfTaps() {
  std::string text;
  // Reserving the target size plus room for one more line keeps the appends below from
  // reallocating, since the loop stops as soon as the size reaches 10 MB and a line is at most 13
  // characters.
  text.reserve(10 * 1024 * 1024 + 64);
  unsigned seed = 12345;
  while (text.size() < 10 * 1024 * 1024) {
    // A linear congruential step in unsigned arithmetic, wrapping modulo 2^32; the fixed seed
    // makes every run parse the same text.
    seed = seed * 1103515245u + 12345u;
    char line[32];
    // Each line is "0." plus nine zero-padded digits and a newline, with a minus when the seed is
    // odd: 42 gives "0.000000042".
    std::snprintf(line, sizeof line, "%s0.%09u\n", (seed & 1) ? "-" : "", seed % 1000000000u);
    text += line;
  }
  return text;
}

void ParseTenMegabytes(benchmark::State& state) {
  const std::string text = TenMegabytesOfTaps();
  const TapsParseSettings settings{kTapsSourceText, kTapsSeparatorLine, kTapsDecimalDot, kTapsAvailableAll};
  TapsParseResult result;
  for (auto _ : state) {
    // The result is reused across iterations, and DoNotOptimize on its values keeps the parse from
    // being dropped as unused.
    ParseTaps(text, settings, result);
    benchmark::DoNotOptimize(result.sourceValues.data());
  }
  // Bytes processed, iterations times text size, make the table show a throughput alongside the
  // time.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  // Read from the last iteration's result, which every iteration fills from the same text.
  state.counters["values"] = static_cast<double>(result.sourceValues.size());
}
BENCHMARK(ParseTenMegabytes)->Unit(benchmark::kMillisecond);

void ParseCDeclarationTenMegabytes(benchmark::State& state) {
  // The 13-character chunk is appended until the text reaches 10 MB; the closing "0};" ends the
  // list left open by the last ", ".
  std::string text = "static const short taps[] = {";
  while (text.size() < 10 * 1024 * 1024) text += "-12345, 678, ";
  text += "0};";
  const TapsParseSettings settings{kTapsSourceCpp, 0, 0, kTapsAvailableAll};
  TapsParseResult result;
  for (auto _ : state) {
    ParseTaps(text, settings, result);
    benchmark::DoNotOptimize(result.sourceValues.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ParseCDeclarationTenMegabytes)->Unit(benchmark::kMillisecond);

// The same texts in the Auto format: a text of one value per line, and a C
// declaration, which goes through the tokenizer and the expression evaluator.
void AutoReadTenMegabytes(benchmark::State& state) {
  const std::string text = TenMegabytesOfTaps();
  TapsAutoReading reading;
  for (auto _ : state) {
    // Default settings, so the auto reading chooses among its candidates by itself.
    ReadTapsAuto(text, {}, reading);
    benchmark::DoNotOptimize(reading.candidates.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  // Chosen() can be null when no candidate was picked, and the counter is then 0.
  state.counters["values"] = reading.Chosen() ? static_cast<double>(reading.Chosen()->values.size()) : 0.0;
}
BENCHMARK(AutoReadTenMegabytes)->Unit(benchmark::kMillisecond);

void AutoReadCDeclarationTenMegabytes(benchmark::State& state) {
  // The leading comment, the cast and the hex literal make the text go through the tokenizer and
  // the expression evaluator rather than a plain list of numbers.
  std::string text = "/* generated */\nstatic const short taps[] = {";
  while (text.size() < 10 * 1024 * 1024) text += "-12345, (short)0x2A6, ";
  text += "0};";
  TapsAutoReading reading;
  for (auto _ : state) {
    ReadTapsAuto(text, {}, reading);
    benchmark::DoNotOptimize(reading.candidates.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(AutoReadCDeclarationTenMegabytes)->Unit(benchmark::kMillisecond);

void DesignAndSave10001TapsAsText(benchmark::State& state) {
  char path[] = "/tmp/tapsmith-bench-XXXXXX";
  // mkstemp creates the file and writes its unique name into path; only the name is needed, so the
  // descriptor is closed straight away.
  const int descriptor = mkstemp(path);
  if (descriptor >= 0) close(descriptor);
  for (auto _ : state) {
    // A new session each iteration, so the timing covers the design of 10001 taps as well as the
    // save.
    FilterSession session;
    session.ChangeFirSize(10001);
    TextString reason;
    const bool saved = SaveTapsFile(path, 7, session.Module().Taps(), session.Module().TapCount(),
                                    {session.Exponential(), session.Module().DataFormat()}, reason);
    benchmark::DoNotOptimize(saved);
  }
  // The file is removed once, after all iterations have overwritten it.
  unlink(path);
}
BENCHMARK(DesignAndSave10001TapsAsText)->Unit(benchmark::kMillisecond);

void WriteEveryFormat10001Taps(benchmark::State& state) {
  FilterSession session;
  session.ChangeFirSize(10001);
  for (auto _ : state) {
    // Each iteration writes every export format into a fresh string.
    for (std::uint32_t index = 0; index < kTapsExportFormatCount; ++index) {
      TextString out;
      WriteTapsExport(index, out, session.Module().Taps(), session.Module().TapCount(), {false, 16});
      benchmark::DoNotOptimize(out.CStr());
    }
  }
}
BENCHMARK(WriteEveryFormat10001Taps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tapsmith

BENCHMARK_MAIN();
