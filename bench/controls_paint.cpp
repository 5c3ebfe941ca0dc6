// Painting the entry fields on the headless back end: a focused number field
// with its unit, attached spin and a selection (the sampling-rate field of
// the main window), a wheel step on one of its digits with the repaint that
// follows, and a focused text field holding a long text with the caret in
// its middle (measuring and scrolling dominate there).
//
// The field's pass is measured into a parent image of the window's size:
// the field, its spin and arrows, and their copies into the parent.
#include <benchmark/benchmark.h>

#include "platform/platform.h"
#include "platform/surface.h"
#include "toolkit/message_pump.h"
#include "toolkit/repeat_timer.h"
#include "toolkit/window_registry.h"
#include "toolkit/zell_number_field.h"

namespace tapsmith {
namespace {

struct Scene {
  Zell_Window* top = nullptr;
  Surface parentImage;
};

void Build(Scene& scene) {
  InitialisePlatform(PlatformKind::kHeadless);
  scene.top = new Zell_Window(nullptr, 0, 0, 250, 60, Zell_Window::NoQuitOnDestroy | Zell_Window::Framed);
  scene.parentImage.Create(250, 60);
  scene.top->Show();
}

void Tear(Scene& scene) {
  delete scene.top;
  FlushMessages();
  StopRepeat();
  ShutdownToolkit();
  ShutdownPlatform();
}

Zell_NumberField* SamplingRateField(Scene& scene) {
  auto* field = new Zell_NumberField(scene.top, 4, 18, 115, 18);
  field->SetUnit("Hz");
  field->SetLimits(4, 1e9);
  field->SetValue(44100);
  field->SetFieldOptions(kFieldSpin);
  field->Show();
  field->Focus();
  field->Select(0, 2);
  FlushMessages();
  return field;
}

void BM_FocusedNumberFieldWithSpinPaint(benchmark::State& state) {
  Scene scene;
  Build(scene);
  Zell_NumberField* field = SamplingRateField(scene);
  for (auto _ : state) {
    field->Invalidate(true);
    PaintWindow(field, &scene.parentImage);
  }
  Tear(scene);
}

// One wheel notch on the hundreds digit of 44.100 kHz, up and down in turn,
// and the repaint: formatting, the digit's place, the new text's paint.
void BM_NumberFieldWheelStepAndPaint(benchmark::State& state) {
  Scene scene;
  Build(scene);
  Zell_NumberField* field = SamplingRateField(scene);
  scene.top->Focus();
  field->CaptureMouse();
  int32_t hundreds = 2 + field->MeasureText("44.") + field->MeasureText("1") / 2;
  int32_t delta = 120;
  for (auto _ : state) {
    field->OnMouse(MouseKind::kWheel, 0, hundreds, 9, delta);
    delta = -delta;
    PaintWindow(field, &scene.parentImage);
  }
  Tear(scene);
}

void BM_FocusedTextFieldWithLongTextPaint(benchmark::State& state) {
  Scene scene;
  Build(scene);
  auto* field = new Zell_TextField(scene.top, 4, 18, 240, 18);
  TextString text;
  for (int i = 0; i < 200; ++i) text.Append("/home/user/");
  field->SetText(text.View());
  field->Show();
  field->Focus();
  field->Select(1000, 1010);
  FlushMessages();
  for (auto _ : state) {
    field->Invalidate(true);
    PaintWindow(field, &scene.parentImage);
  }
  state.counters["characters"] = static_cast<double>(field->Length());
  Tear(scene);
}

BENCHMARK(BM_FocusedNumberFieldWithSpinPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NumberFieldWheelStepAndPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FocusedTextFieldWithLongTextPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tapsmith

BENCHMARK_MAIN();
