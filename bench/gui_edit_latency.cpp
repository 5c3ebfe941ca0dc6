// Latency of the main window, headless, in process:
//   - one edit: from the Enter key that commits a new upper cut-off typed
//     into its field to the presented frame (the handler, both designs, the
//     curves of the visible page, the taps grid, the paint and the present),
//     for N = 1001 and 10001 taps, in a 1280 x 800 window;
//   - start-up: from making the main window (the first in the process, so
//     fonts and glyphs are loaded too) to its first presented frame.
// After the table it prints
//   gui-edit N microseconds
//   startup microseconds
// The present here copies into memory; the X11 present of a whole window is
// measured by present_bench.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/parameter_column.h"
#include "platform/headless/headless_platform.h"
#include "runtime/locale_record.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"
#include "toolkit/zell_number_field.h"

namespace {

using namespace tapsmith;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 800;

double gStartupMicroseconds = 0.0;

void StartPlatform() {
  InitialisePlatform(PlatformKind::kHeadless);
  MonitorInfo screen;
  screen.area = {0, 0, 1920, 1200};
  screen.workArea = screen.area;
  screen.primary = true;
  HeadlessSetMonitors(&screen, 1);
}

// A main window's end queues the quit message, which would stop every later
// FlushMessages: it is taken here.
void CloseWindow(MainWindow* window) {
  delete window;
  FlushMessages();
  PumpMessage(false);
}

MainWindow* OpenWindow() {
  MainWindowOptions options;
  options.useStoredSettings = false;
  auto* window = new MainWindow(options);
  window->SetBounds(0, 0, kWidth, kHeight);
  FlushMessages();
  return window;
}

// The time from creating the first main window to its first present.
void MeasureStartup() {
  StartPlatform();
  const Clock::time_point start = Clock::now();
  MainWindowOptions options;
  options.useStoredSettings = false;
  auto* window = new MainWindow(options);
  while (HeadlessPresentCount(window->NativeHandle()) == 0 && PumpMessage(false) != 0) {
  }
  gStartupMicroseconds = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  CloseWindow(window);
}

void TypeText(const char* text) {
  for (const char* c = text; *c; ++c) HeadlessType(static_cast<unsigned char>(*c));
}

void BM_GuiEdit(benchmark::State& state) {
  const auto taps = static_cast<uint32_t>(state.range(0));
  MainWindow* window = OpenWindow();
  window->RunHandler([taps](FilterSession& session) { session.ChangeFirSize(taps); });
  FlushMessages();
  Zell_NumberField* field = window->Column().UpperCutoffField();
  bool toggle = false;
  for (auto _ : state) {
    // Typing is not timed: a click focuses the field (selecting its text)
    // and the new value replaces it.
    int32_t x = field->width / 2;
    int32_t y = field->height / 2;
    field->ToScreen(x, y);
    HeadlessClick(x, y);
    TypeText(toggle ? "3000" : "3100");
    toggle = !toggle;
    FlushMessages();
    const uint32_t presents = HeadlessPresentCount(window->NativeHandle());
    const Clock::time_point start = Clock::now();
    HeadlessKey(kKeyEnter, true);
    HeadlessKey(kKeyEnter, false);
    FlushMessages();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (HeadlessPresentCount(window->NativeHandle()) == presents) state.SkipWithError("no frame was presented");
  }
  CloseWindow(window);
}

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        double& kept = micros[std::stoul(run.run_name.args)];
        if (kept == 0.0 || run.GetAdjustedRealTime() < kept) kept = run.GetAdjustedRealTime();
      }
    }
  }
  std::map<unsigned long, double> micros;
};

}  // namespace

int main(int argc, char** argv) {
  InstallLocaleRecord(DefaultLocaleRecord());
  MeasureStartup();
  benchmark::RegisterBenchmark("gui-edit", BM_GuiEdit)
      ->Arg(1001)
      ->Arg(10001)
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime();
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (const auto& [taps, micros] : reporter.micros) std::printf("gui-edit %lu %.0f\n", taps, micros);
  std::printf("startup %.0f\n", gStartupMicroseconds);
  benchmark::Shutdown();
  ShutdownToolkit();
  ShutdownPlatform();
  return 0;
}
