// Time to show a full 1920 x 1080 window image (and a small dirty rectangle)
// through the platform layer: X11 when a display is available (run it under
// Xvfb with a 1920x1080x24 screen), the headless back end otherwise.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace tapsmith {
namespace {

intptr_t Ignore(NativeWindow window, uint32_t code, uintptr_t wParam, intptr_t lParam) {
  return DefaultWindowProcedure(window, code, wParam, lParam);
}

class PresentFixture {
 public:
  PresentFixture(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {
    InitialisePlatform(PlatformKind::kAutomatic);
    static uint32_t windowClass = RegisterWindowClass("TapsmithBench", Ignore, 0);
    NativeWindowParams params;
    params.windowClass = windowClass;
    params.kind = kWindowPopup;
    params.width = width;
    params.height = height;
    window_ = CreateNativeWindow(params);
    ShowNativeWindow(window_, ShowCommand::kShowInactive);
    // Wait until the window is on screen.
    Message message;
    while (GetMessageTimeout(message, 2000)) {
      DispatchMessage(message);
      if (message.code == kMessagePaint) break;
    }
    for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  }
  ~PresentFixture() { DestroyNativeWindow(window_); }

  bool Present(const PlatformRect& dirty) { return PresentPixels(window_, pixels_.data(), width_, height_, width_, dirty); }
  void Touch() { ++pixels_[0]; }

 private:
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
  NativeWindow window_ = 0;
};

void BM_PresentFullHd(benchmark::State& state) {
  PresentFixture fixture(1920, 1080);
  for (auto _ : state) {
    fixture.Touch();
    if (!fixture.Present({0, 0, 1920, 1080})) {
      state.SkipWithError("present failed");
      break;
    }
  }
  state.SetLabel(CurrentPlatformKind() == PlatformKind::kX11 ? "x11" : "headless");
  state.SetBytesProcessed(state.iterations() * 1920 * 1080 * 4);
}
BENCHMARK(BM_PresentFullHd)->Unit(benchmark::kMillisecond);

void BM_PresentCaretSizedRect(benchmark::State& state) {
  PresentFixture fixture(1920, 1080);
  for (auto _ : state) {
    fixture.Touch();
    fixture.Present({400, 300, 600, 320});
  }
  state.SetLabel(CurrentPlatformKind() == PlatformKind::kX11 ? "x11" : "headless");
}
BENCHMARK(BM_PresentCaretSizedRect)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tapsmith

BENCHMARK_MAIN();
