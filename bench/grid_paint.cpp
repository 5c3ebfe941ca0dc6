// Painting the list controls on the headless back end: a page of the taps
// grid (10001 taps and the header row, 40 rows shown, scrolled to the
// middle) with its cells drawn as the main window draws them, a one-row
// scroll step of it, and the pop-up list of an open drop-down.
//
// The grid's pass is measured into a parent image of its own size (its
// paint, its scroll bar's, and the copy into the parent), then as a whole
// frame of a window that holds just the grid (adding the presentation).
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/platform.h"
#include "platform/surface.h"
#include "runtime/text_string.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"
#include "toolkit/zell_drop_down.h"
#include "toolkit/zell_grid.h"

namespace tapsmith {
namespace {

constexpr int32_t kTaps = 10001;
constexpr int32_t kShownRows = 40;

// "Index", "Theoretical", "Actual": the tap number and two coefficients.
void PaintTapCell(void*, Zell_Window* sender, GridCell cell, const PlatformRect& box) {
  auto* grid = static_cast<Zell_Grid*>(sender);
  static const char* const kTitles[] = {"Index", "Theoretical", "Actual"};
  if (cell.row == 0) {
    grid->SelectTextColour(0xFFFFFF);
    grid->PaintTextBox(kTitles[cell.column], TextFlags::kCentred, box);
    return;
  }
  int32_t tap = cell.row - 1;
  TextString text;
  if (cell.column == 0) {
    AppendFormatted(text, "%d", tap);
  } else {
    double x = (tap - kTaps / 2) * 0.05;
    double value = x == 0.0 ? 1.0 : std::sin(x) / x;
    if (cell.column == 2) value = std::round(value * 32767.0) / 32767.0;
    AppendFormatted(text, "%.9lf", value);
  }
  grid->SelectTextColour(0x00C0FF);
  PlatformRect inside{box.left + 3, box.top, box.right - 3, box.bottom};
  grid->PaintTextBox(text.View(), TextFlags::kRight | TextFlags::kMiddle, inside);
}

struct TapsScene {
  Zell_Window* top = nullptr;
  Zell_Grid* grid = nullptr;
  Surface parentImage;
};

void BuildTaps(TapsScene& scene, bool cellText) {
  InitialisePlatform(PlatformKind::kHeadless);
  int32_t columns[] = {50, 110, 110};
  int32_t width = 2 + columns[0] + columns[1] + columns[2] + Zell_Grid::kScrollBarSize;
  int32_t height = 2 + (kShownRows + 1) * Zell_Grid::kDefaultRowHeight;
  scene.top = new Zell_Window(nullptr, 0, 0, width, height, Zell_Window::NoQuitOnDestroy);
  scene.parentImage.Create(width, height);
  scene.grid = new Zell_Grid(scene.top, 0, 0, width, height, 3, kTaps + 1);
  for (int32_t c = 0; c < 3; ++c) scene.grid->SetColumnWidth(c, columns[c]);
  scene.grid->SetFrozenRows(1);
  scene.grid->SetOptions(kGridRowSelect);
  if (cellText) scene.grid->onCellPaint.Set(PaintTapCell, nullptr);
  scene.grid->Show();
  scene.top->Show();
  scene.grid->ScrollToCell(0, kTaps / 2);
  scene.grid->SetSelection(0, kTaps / 2, 2, kTaps / 2);
  FlushMessages();
}

void Tear(Zell_Window* top) {
  delete top;
  FlushMessages();
  ShutdownToolkit();
  ShutdownPlatform();
}

void RunGridPage(benchmark::State& state, bool cellText, bool present) {
  TapsScene scene;
  BuildTaps(scene, cellText);
  for (auto _ : state) {
    scene.grid->Invalidate(true);
    if (present) {
      PaintWindow(scene.top, nullptr);
    } else {
      PaintWindow(scene.grid, &scene.parentImage);
    }
  }
  Tear(scene.top);
}

void BM_GridPageOf40RowsInTheMiddleOf10001(benchmark::State& state) { RunGridPage(state, true, false); }
void BM_GridPageLinesAndSelectionOnly(benchmark::State& state) { RunGridPage(state, false, false); }
void BM_GridPageAsAPresentedFrame(benchmark::State& state) { RunGridPage(state, true, true); }

// What one wheel step costs: scroll by a row, repaint the page.
void BM_GridScrollOneRowAndPaint(benchmark::State& state) {
  TapsScene scene;
  BuildTaps(scene, true);
  Zell_ScrollBar* bar = scene.grid->VerticalBar();
  double middle = bar->Position();
  bool down = true;
  for (auto _ : state) {
    bar->SetPosition(down ? middle - 1 : middle);
    down = !down;
    scene.grid->Invalidate(true);
    PaintWindow(scene.grid, &scene.parentImage);
  }
  Tear(scene.top);
}

struct DropDownScene {
  Zell_Window* top = nullptr;
  Zell_DropDown* dropDown = nullptr;
};

// The data format selector: floating point and 1 to 32 bits.
DropDownScene BuildDropDown() {
  InitialisePlatform(PlatformKind::kHeadless);
  DropDownScene scene;
  scene.top = new Zell_Window(nullptr, 100, 100, 400, 300, Zell_Window::NoQuitOnDestroy | Zell_Window::Framed);
  scene.dropDown = new Zell_DropDown(scene.top, 10, 10, 140, 19);
  scene.dropDown->AddItem("Floating point");
  for (int bits = 1; bits <= 32; ++bits) scene.dropDown->AddItem(Formatted("%d bits", bits).View());
  scene.dropDown->SelectItem(16);
  scene.dropDown->Show();
  scene.top->Show();
  FlushMessages();
  return scene;
}

void BM_OpenDropDownListPaint(benchmark::State& state) {
  DropDownScene scene = BuildDropDown();
  scene.dropDown->OpenList(true);
  FlushMessages();
  Zell_ListBox* list = scene.dropDown->List();
  for (auto _ : state) {
    list->Invalidate(true);
    PaintWindow(list, nullptr);
  }
  Tear(scene.top);
}

// Opening (a native pop-up made, filled, placed and painted) and closing.
void BM_OpenAndCloseDropDown(benchmark::State& state) {
  DropDownScene scene = BuildDropDown();
  for (auto _ : state) {
    scene.dropDown->OpenList(true);
    FlushMessages();
    scene.dropDown->OpenList(false);
    FlushMessages();
  }
  Tear(scene.top);
}

BENCHMARK(BM_GridPageOf40RowsInTheMiddleOf10001)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridPageLinesAndSelectionOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridPageAsAPresentedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridScrollOneRowAndPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenDropDownListPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndCloseDropDown)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tapsmith

BENCHMARK_MAIN();
