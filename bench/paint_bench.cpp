// A paint pass of a window with 200 windowless children of which one is
// dirty: the dirty child repaints, the others keep their images. Measured on
// the headless back end (presenting copies the window's image once).
#include <benchmark/benchmark.h>

#include "platform/platform.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"
#include "toolkit/zell_button.h"

namespace tapsmith {
namespace {

struct Scene {
  Zell_Window* top = nullptr;
  Zell_Window* dirty = nullptr;
};

Scene Build(bool buttons) {
  InitialisePlatform(PlatformKind::kHeadless);
  Scene scene;
  scene.top = new Zell_Window(nullptr, 0, 0, 800, 600, Zell_Window::NoQuitOnDestroy);
  for (int i = 0; i < 200; ++i) {
    int32_t x = (i % 20) * 40, y = (i / 20) * 30;
    Zell_Window* child = buttons ? new Zell_TextButton(scene.top, x, y, 38, 28, "99")
                                 : new Zell_Window(scene.top, x, y, 38, 28, 0);
    child->Show();
    if (i == 123) scene.dirty = child;
  }
  scene.top->Show();
  FlushMessages();
  return scene;
}

void Tear(Scene& scene) {
  delete scene.top;
  FlushMessages();
  ShutdownToolkit();
  ShutdownPlatform();
}

void RunPasses(benchmark::State& state, bool buttons) {
  Scene scene = Build(buttons);
  for (auto _ : state) {
    scene.dirty->Invalidate(true);
    PaintWindow(scene.top, nullptr);
  }
  Tear(scene);
}

void BM_OneDirtyPlainChildOf200(benchmark::State& state) { RunPasses(state, false); }
void BM_OneDirtyTextButtonOf200(benchmark::State& state) { RunPasses(state, true); }

void BM_WholeWindowOf200TextButtons(benchmark::State& state) {
  Scene scene = Build(true);
  for (auto _ : state) {
    scene.top->InvalidateTree(true);
    PaintWindow(scene.top, nullptr);
  }
  Tear(scene);
}

BENCHMARK(BM_OneDirtyPlainChildOf200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneDirtyTextButtonOf200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeWindowOf200TextButtons)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tapsmith

BENCHMARK_MAIN();
