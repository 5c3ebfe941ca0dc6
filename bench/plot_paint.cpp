// Repaint cost of the plots on the headless back end, from the handler's call
// to the finished back buffers of the views:
//   plot-edit/N   an upper cut-off edit of a Blackman low-pass with N taps:
//                 both designs take it, the views are told, the cut-off
//                 markers placed again and the aliasing curves (decimation
//                 2) computed; then the frequency page (module and phase
//                 views, 1600 columns each) and the aliasing page (1600
//                 columns) paint;
//   plot-drag/N   the same edit made by dragging the module view's marker
//                 with the pointer (one pointer event);
//   plot-idle     the three views repainted with nothing changed.
// Only one page is on screen at a time: "-frequency" and "-aliasing" paint
// the back buffers of that page's views only (the handler is the same). The
// "-shown" variants run the toolkit's whole paint pass instead: the views'
// images are also copied into their pages and both pages presented.
// Prints, after the table:
//   plot-edit N microseconds   (N = 1001 and 10001)
//   plot-idle microseconds
// Medians of wall-clock time over --benchmark_repetitions=N (the direct
// response sums of long filters use both cores).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench_summary.h"
#include "design/fir_filter.h"
#include "design/response_curve.h"
#include "design/window_functions.h"
#include "platform/platform.h"
#include "plots/response_view.h"
#include "plots/taps_views.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"
#include "toolkit/zell_window.h"

namespace {

using namespace tapsmith;

constexpr double kRate = 48000.0;
constexpr int32_t kColumns = 1600;
constexpr int32_t kLabelWidth = 48;  // fixed, so that the plot areas are kColumns wide
constexpr uint32_t kDecimation = 2;

enum class Scope { kBoth, kFrequency, kAliasing, kShown };

// The two pages of the main window that an edit repaints, each in a window of
// its own, and what the main window's handlers do.
class Pages {
 public:
  explicit Pages(uint32_t taps) {
    for (FirFilter* design : {&moduleDesign_, &phaseDesign_}) {
      design->SetSamplingRate(float(kRate));
      design->SetShape(kShapeLowPass);
      design->SetWindow(kWindowBlackman);
      design->SetTapCount(taps);
      design->SetUpperCutoff(3000.0f);
    }
    const int32_t width = kColumns + kLabelWidth;
    frequencyPage_ = new Zell_Window(nullptr, 0, 0, width, 620, Zell_Window::NoQuitOnDestroy);
    module_ = MakeView(new ResponseView(frequencyPage_, 0, 0, width, 310, ResponseKind::kModule));
    phase_ = MakeView(new ResponseView(frequencyPage_, 0, 310, width, 310, ResponseKind::kPhase));
    module_->SetSharedSums(&sums_);
    phase_->SetSharedSums(&sums_);
    module_->SetFilter(&moduleDesign_);
    phase_->SetFilter(&phaseDesign_);
    aliasingPage_ = new Zell_Window(nullptr, 0, 640, width, 310, Zell_Window::NoQuitOnDestroy);
    aliasing_ = MakeView(new AliasingView(aliasingPage_, 0, 0, width, 310));
    frequencyPage_->Show();
    aliasingPage_->Show();
    FlushMessages();
    ComputeAliasing();
    FlushMessages();
    module_->onFirstChange.Set(&Pages::Dragged, this);
  }
  ~Pages() {
    delete frequencyPage_;
    delete aliasingPage_;
  }

  // The back buffers of the views of `scope` (those marked for it), or the
  // toolkit's whole pass of both pages.
  void Repaint(Scope scope) {
    if (scope == Scope::kShown) {
      FlushMessages();
      return;
    }
    Zell_Window* views[] = {module_, phase_, aliasing_};
    for (Zell_Window* view : views) {
      const bool inScope = scope == Scope::kBoth || (scope == Scope::kAliasing) == (view == aliasing_);
      if (inScope && view->HasState(kStateRepaintWhole)) PaintWindow(view, nullptr);
    }
  }
  // The upper cut-off handler and the repaint it causes.
  void Edit(float cutoff, Scope scope) {
    moduleDesign_.SetUpperCutoff(cutoff);
    phaseDesign_.SetUpperCutoff(cutoff);
    Publish();
    Repaint(scope);
  }
  // The module view's marker dragged from one column to the next.
  void Drag(bool right, Scope scope) {
    const int32_t x = ColumnOfCutoff();
    const int32_t to = x + (right ? 1 : -1);
    frequencyPage_->HandleMessage(kMessageMouseMove, 0, PackPoint(x, 100));
    frequencyPage_->HandleMessage(kMessageLeftDown, kMouseLeft, PackPoint(x, 100));
    frequencyPage_->HandleMessage(kMessageMouseMove, kMouseLeft, PackPoint(to, 100));
    frequencyPage_->HandleMessage(kMessageLeftUp, 0, PackPoint(to, 100));
    Repaint(scope);
  }
  void Idle(Scope scope) {
    module_->Invalidate(true);
    phase_->Invalidate(true);
    aliasing_->Invalidate(true);
    Repaint(scope);
  }
  uint64_t Evaluations() const { return module_->Evaluations(); }

 private:
  template <typename View>
  static View* MakeView(View* view) {
    view->SetVerticalLabelWidth(kLabelWidth);
    view->AddPlotFlags(kPlotHorizontalAutoStep);
    view->SetHorizontalRange(0.0, kRate / 2);
    view->Show();
    return view;
  }
  int32_t ColumnOfCutoff() const {
    const PlatformRect area = module_->PlotArea();
    return area.left + static_cast<int32_t>((moduleDesign_.UpperCutoff() / (kRate / 2)) * (kColumns - 1) + 0.5);
  }
  void ComputeAliasing() {
    aliasing_->Compute(
        AliasingRequest{moduleDesign_.Taps(), moduleDesign_.TapCount(), 0, kRate, kDecimation, 0, false});
  }
  // The views are told, the markers follow the designs, the aliasing view
  // is computed again.
  void Publish() {
    module_->DesignChanged();
    phase_->DesignChanged();
    module_->PlaceCutoffMarkers();
    phase_->PlaceCutoffMarkers();
    ComputeAliasing();
  }
  static void Dragged(void* context, Zell_Window*, uint32_t, double hertz) {
    auto* pages = static_cast<Pages*>(context);
    pages->moduleDesign_.SetUpperCutoff(static_cast<float>(hertz));
    pages->phaseDesign_.SetUpperCutoff(static_cast<float>(hertz));
    pages->Publish();
  }

  FirFilter moduleDesign_, phaseDesign_;
  ResponseSums sums_;
  Zell_Window* frequencyPage_ = nullptr;
  Zell_Window* aliasingPage_ = nullptr;
  ResponseView* module_ = nullptr;
  ResponseView* phase_ = nullptr;
  AliasingView* aliasing_ = nullptr;
};

void BM_Edit(benchmark::State& state, Scope scope) {
  Pages pages(static_cast<uint32_t>(state.range(0)));
  bool toggle = false;
  for (auto _ : state) {
    pages.Edit(toggle ? 3000.0f : 3100.0f, scope);
    toggle = !toggle;
  }
  state.counters["evaluations"] = static_cast<double>(pages.Evaluations());
}

void BM_Drag(benchmark::State& state, Scope scope) {
  Pages pages(static_cast<uint32_t>(state.range(0)));
  bool toggle = false;
  for (auto _ : state) {
    pages.Drag(toggle, scope);
    toggle = !toggle;
  }
}

void BM_Idle(benchmark::State& state, Scope scope) {
  Pages pages(10001);
  const uint64_t before = pages.Evaluations();
  for (auto _ : state) pages.Idle(scope);
  if (pages.Evaluations() != before) state.SkipWithError("an idle repaint evaluated the response");
}

}  // namespace

int main(int argc, char** argv) {
  if (!InitialisePlatform(PlatformKind::kHeadless)) return 1;
  const std::pair<const char*, Scope> scopes[] = {{"", Scope::kBoth},
                                                  {"-frequency", Scope::kFrequency},
                                                  {"-aliasing", Scope::kAliasing},
                                                  {"-shown", Scope::kShown}};
  for (const auto& [suffix, scope] : scopes) {
    benchmark::RegisterBenchmark((std::string("plot-edit") + suffix).c_str(), BM_Edit, scope)
        ->Arg(1001)
        ->Arg(10001)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  for (const auto& [suffix, scope] : {scopes[0], scopes[3]}) {
    benchmark::RegisterBenchmark((std::string("plot-drag") + suffix).c_str(), BM_Drag, scope)
        ->Arg(1001)
        ->Arg(10001)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("plot-idle") + suffix).c_str(), BM_Idle, scope)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  tapsmith::bench::MedianReporter reporter(tapsmith::bench::MedianReporter::Clock::kReal);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (const char* taps : {"1001", "10001"}) {
    const double micros = reporter.Median(std::string("plot-edit ") + taps);
    if (micros > 0.0) std::printf("plot-edit %s %.0f\n", taps, micros);
  }
  const double idle = reporter.Median("plot-idle");
  if (idle > 0.0) std::printf("plot-idle %.0f\n", idle);
  benchmark::Shutdown();
  ShutdownToolkit();
  ShutdownPlatform();
  return 0;
}
