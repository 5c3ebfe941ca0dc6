// Shared fixture of the plot widget tests: a headless screen with one top
// window, plots placed on it, their pixels read back and pointer messages
// delivered in plot coordinates.
#pragma once

#include "plots/plot.h"
#include "toolkit/toolkit_test_support.h"

namespace tapsmith::testing {

// Colours that keep pixel checks unambiguous: the grid is invisible.
inline PlotColours TestColours() {
  PlotColours colours;
  colours.area = 0x000000;
  colours.grid = 0x000000;
  colours.label = 0xFFFFFF;
  colours.curve = 0x00FF00;
  colours.marker = 0x00007F;  // dark red; the band centre 0x0000FE
  return colours;
}

class PlotTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    top_ = MakeTopWindow(0, 0, 640, 400);
  }

  // A plot at (x, y) with the test colours; `bare` hides the labels, so that
  // the plot area is the whole window.
  template <typename PlotType, typename... Args>
  PlotType* Make(int32_t x, int32_t y, int32_t width, int32_t height, bool bare, Args... args) {
    auto* plot = new PlotType(top_, x, y, width, height, args...);
    plot->SetColours(TestColours());
    if (bare) plot->RemovePlotFlags(kPlotHorizontalLabels | kPlotVerticalLabels);
    plot->Show();
    FlushMessages();
    return plot;
  }

  // The colour at a point of a plot as last presented.
  ColourRef At(const Plot* plot, int32_t px, int32_t py) const { return ColourAt(top_, plot->x + px, plot->y + py); }

  void Move(const Plot* plot, int32_t px, int32_t py, bool leftDown) {
    top_->HandleMessage(kMessageMouseMove, leftDown ? uintptr_t{kMouseLeft} : uintptr_t{0},
                        PackPoint(plot->x + px, plot->y + py));
  }
  void Press(const Plot* plot, int32_t px, int32_t py) {
    top_->HandleMessage(kMessageLeftDown, kMouseLeft, PackPoint(plot->x + px, plot->y + py));
  }
  void Release(const Plot* plot, int32_t px, int32_t py) {
    top_->HandleMessage(kMessageLeftUp, 0, PackPoint(plot->x + px, plot->y + py));
  }
  void Drag(const Plot* plot, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    Move(plot, fromX, fromY, false);
    Press(plot, fromX, fromY);
    Move(plot, toX, toY, true);
    Release(plot, toX, toY);
    FlushMessages();
  }

  ProbeWindow* top_ = nullptr;
};

}  // namespace tapsmith::testing
