// The plot widgets on the headless screen: layout and labels, curve data and
// its pixels, panes, marker lines and their dragging, the width indicator,
// and the spectrum, time-domain and aliasing views.
#include <cmath>
#include <string>
#include <vector>

#include "design/fir_filter.h"
#include "plot_test_support.h"
#include "plots/frequency_plot.h"
#include "plots/sampled_plot.h"
#include "plots/taps_views.h"
#include "toolkit/display_scale.h"

namespace tapsmith::testing {
namespace {

constexpr ColourRef kGreen = 0x00FF00;

// A bare 64 x 48 plot whose points 0 ... 63 fall on columns 0 ... 63.
class SampledPlotTest : public PlotTest {
 protected:
  SampledPlot* MakeGrid64(uint32_t channels = 1) {
    auto* plot = Make<SampledPlot>(10, 10, 64, 48, true);
    plot->SetPointCount(64);
    plot->SetHorizontalRange(0, 63);
    std::vector<double> zeros(64 * channels, 0.0);
    plot->SetCurveData(zeros.data(), 64, channels);
    return plot;
  }
  void Fill(SampledPlot* plot, double value) {
    std::vector<double> values(64, value);
    plot->SetCurveData(values.data(), 64, 1);
    FlushMessages();
  }
  int RowsWithCurve(const Plot* plot, int32_t column) {
    int rows = 0;
    for (int32_t y = 0; y < 48; ++y) rows += At(plot, column, y) == kGreen;
    return rows;
  }
};

TEST_F(SampledPlotTest, DefaultsOfTheLayers) {
  auto* plot = Make<SampledPlot>(0, 0, 100, 60, false);
  EXPECT_EQ(plot->Left(), 0);
  EXPECT_EQ(plot->Right(), 100);
  EXPECT_EQ(plot->Top(), 1);
  EXPECT_EQ(plot->Bottom(), -1);
  EXPECT_EQ(plot->PointCount(), 512u);
  EXPECT_STREQ(plot->FormatAxisLabel(MarkerAxis::kHorizontal, 50, 10).CStr(), "50");
  auto* frequency = Make<FrequencyPlot>(0, 100, 100, 60, false);
  EXPECT_EQ(frequency->Right(), 5512.5);
  EXPECT_EQ(frequency->Top(), 0);
  EXPECT_EQ(frequency->Bottom(), -100);
  EXPECT_TRUE(frequency->PlotFlags() & kPlotHorizontalSi);
  EXPECT_STREQ(frequency->FormatAxisLabel(MarkerAxis::kHorizontal, 2500, 2500).CStr(), "2.5kHz");
  EXPECT_STREQ(frequency->FormatAxisLabel(MarkerAxis::kVertical, -20, 20).CStr(), "-20dB");
  // The linear level flag drops the unit.
  frequency->AddPlotFlags(kPlotLinearLevel);
  EXPECT_STREQ(frequency->FormatAxisLabel(MarkerAxis::kVertical, 0.5, 0.1).CStr(), "0.5");
  frequency->RemovePlotFlags(kPlotLinearLevel);
  EXPECT_STREQ(frequency->FormatAxisLabel(MarkerAxis::kVertical, -20, 20).CStr(), "-20dB");
}

TEST_F(SampledPlotTest, LabelMarginsShapeThePlotArea) {
  auto* plot = Make<FrequencyPlot>(0, 0, 300, 120, false);
  const PlatformRect area = plot->PlotArea();
  EXPECT_EQ(area.bottom, 120 - (plot->fontSize + 2));  // one label line and its gap
  EXPECT_GT(area.left, 10);                            // the widest level label ("-100dB") and its gap
  EXPECT_EQ(area.right, 300);
  // No step: the dB axis is divided into 5 parts of 20.
  EXPECT_EQ(plot->VerticalTicks().size(), 6u);
  EXPECT_DOUBLE_EQ(plot->VerticalStepInUse(), 20.0);
  // Something was written in the label row and the label column.
  bool labelRow = false, labelColumn = false;
  for (int32_t x = 0; x < 300 && !labelRow; ++x) {
    for (int32_t y = area.bottom + 2; y < 120; ++y) labelRow |= At(plot, x, y) != plot->backColour;
  }
  for (int32_t y = 0; y < area.bottom && !labelColumn; ++y) {
    for (int32_t x = 0; x < area.left; ++x) labelColumn |= At(plot, x, y) != plot->backColour;
  }
  EXPECT_TRUE(labelRow);
  EXPECT_TRUE(labelColumn);
  // A fixed label width replaces the measured one.
  plot->SetVerticalLabelWidth(30);
  FlushMessages();
  EXPECT_EQ(plot->PlotArea().left, 30);
  // The automatic step follows the width: 0 ... 5512.5 Hz with labels such as
  // "-5.5kHz" on 270 pixels.
  plot->AddPlotFlags(kPlotHorizontalAutoStep);
  FlushMessages();
  EXPECT_GT(plot->HorizontalStepInUse(), 0.0);
  EXPECT_EQ(plot->HorizontalTicks().front(), 0.0);
}

TEST_F(SampledPlotTest, CurveAboveTheRangeIsDrawnAlongTheTopEdge) {
  auto* plot = MakeGrid64();
  Fill(plot, 5.0);  // far above the top value 1
  for (int32_t x = 0; x < 64; ++x) {
    EXPECT_EQ(At(plot, x, 0), kGreen) << x;
    EXPECT_NE(At(plot, x, 1), kGreen) << x;
  }
  Fill(plot, -5.0);  // below: along the bottom row
  for (int32_t x = 0; x < 64; ++x) EXPECT_EQ(At(plot, x, 47), kGreen) << x;
}

TEST_F(SampledPlotTest, PointSizeZeroDrawsSinglePixelsAndDotsAreWider) {
  auto* plot = MakeGrid64();
  Fill(plot, 0.0);  // row trunc((0 - 1) * 48 / -2) = 24
  EXPECT_EQ(RowsWithCurve(plot, 30), 1);
  EXPECT_EQ(At(plot, 30, 24), kGreen);
  plot->SetPointSize(2.0);
  FlushMessages();
  EXPECT_EQ(RowsWithCurve(plot, 30), 5);  // rows 22 ... 26 within the radius
}

// On a screen of twice the density the curve keeps one logical pixel of
// width: two device rows or more, soft-edged, not a one-device-pixel hairline.
class SampledPlotAtScaleTwo : public SampledPlotTest {
 protected:
  void SetUp() override {
    SetDisplayScaleQuarters(8);
    SampledPlotTest::SetUp();
  }
  void TearDown() override {
    SampledPlotTest::TearDown();
    SetDisplayScaleQuarters(kScaleQuartersMinimum);
  }
  // Device rows of a device column that the curve inks at all.
  int InkedDeviceRows(const Plot* plot, int32_t deviceColumn) {
    int rows = 0;
    for (int32_t y = 0; y < 2 * 48; ++y) {
      rows += ColourAt(top_, 2 * plot->x + deviceColumn, 2 * plot->y + y) != 0;
    }
    return rows;
  }
};

TEST_F(SampledPlotAtScaleTwo, CurveIsOneLogicalPixelWide) {
  auto* plot = MakeGrid64();
  Fill(plot, 0.0);
  for (int32_t column : {20, 61, 100}) {
    const int rows = InkedDeviceRows(plot, column);
    EXPECT_GE(rows, 2) << column;
    EXPECT_LE(rows, 4) << column;
  }
}

TEST_F(SampledPlotTest, CurveDataIsClampedAndPadded) {
  auto* plot = Make<SampledPlot>(0, 0, 64, 48, true);
  plot->SetPointCount(4);
  const double many[] = {1, 2, 3, 4, 5, 6};
  plot->SetCurveData(many, 6, 1);  // only the last four
  EXPECT_EQ(std::vector<float>(plot->CurveValues(), plot->CurveValues() + 4), (std::vector<float>{3, 4, 5, 6}));
  const double huge[] = {1e300, -1e300};
  plot->SetCurveData(huge, 2, 1);  // held at the float range, the rest 0
  EXPECT_EQ(plot->CurveValues()[0], 3.4028235e38f);
  EXPECT_EQ(plot->CurveValues()[1], -3.4028235e38f);
  EXPECT_EQ(plot->CurveValues()[2], 0.0f);
  EXPECT_EQ(plot->CurveValues()[3], 0.0f);
  const double interleaved[] = {1, 10, 2, 20, 3, 30};
  plot->SetCurveData(interleaved, 3, 2);
  EXPECT_EQ(plot->ChannelCount(), 2u);
  EXPECT_EQ(std::vector<float>(plot->CurveValues(), plot->CurveValues() + 8),
            (std::vector<float>{1, 2, 3, 0, 10, 20, 30, 0}));
}

TEST_F(SampledPlotTest, StackedPanesDrawEachChannelInItsPane) {
  auto* plot = MakeGrid64(2);
  plot->SetPaneCount(2);
  plot->AddPlotFlags(kPlotMultiPane);
  std::vector<double> values;
  for (int i = 0; i < 64; ++i) values.insert(values.end(), {5.0, -5.0});  // above pane 0, below pane 1
  plot->SetCurveData(values.data(), 64, 2);
  FlushMessages();
  EXPECT_EQ(plot->PanesInUse(), 2u);
  EXPECT_EQ(plot->PanePitch(), 24);
  EXPECT_EQ(At(plot, 20, 0), kGreen);   // top row of pane 0
  EXPECT_EQ(At(plot, 20, 47), kGreen);  // bottom row of pane 1
  EXPECT_EQ(RowsWithCurve(plot, 20), 2);
  // Without the flag both curves share one pane.
  plot->RemovePlotFlags(kPlotMultiPane);
  FlushMessages();
  EXPECT_EQ(plot->PanesInUse(), 1u);
  EXPECT_EQ(RowsWithCurve(plot, 20), 2);
}

TEST_F(SampledPlotTest, MarkersArePaintedAfterTheCurvesLevelsLast) {
  auto* plot = MakeGrid64();
  Fill(plot, 0.0);
  plot->SetMarkerCount(MarkerAxis::kHorizontal, 1);
  plot->SetMarker(MarkerAxis::kHorizontal, 0, 10, 0xFF0000, false, false);
  plot->SetMarkerCount(MarkerAxis::kVertical, 1);
  plot->SetMarker(MarkerAxis::kVertical, 0, 0.0, 0x0000FF, false, false);
  FlushMessages();
  EXPECT_EQ(At(plot, 10, 5), 0xFF0000u);   // the line on the horizontal axis
  EXPECT_EQ(At(plot, 10, 24), 0x0000FFu);  // crossed by the level line
  EXPECT_EQ(At(plot, 30, 24), 0x0000FFu);  // over the curve
  // A marker outside the range is not drawn.
  plot->SetMarkerValue(MarkerAxis::kHorizontal, 0, 70);
  FlushMessages();
  EXPECT_EQ(At(plot, 10, 5), 0u);
}

TEST_F(SampledPlotTest, PlotDrawingCallbackCanReplaceALevelMarker) {
  auto* plot = MakeGrid64();
  plot->SetMarkerCount(MarkerAxis::kVertical, 1);
  plot->SetMarker(MarkerAxis::kVertical, 0, 0.5, 0x0000FF, false, false);  // row 12
  struct Seen {
    int calls = 0;
    int32_t y = -1;
    uint32_t panes = 0;
  } seen;
  plot->SetMarkerListCallbacks(
      MarkerAxis::kVertical, nullptr, nullptr, nullptr, nullptr,
      [](void* context, Zell_Window*, uint32_t, int32_t, int32_t y, uint32_t panes, int32_t) {
        auto* s = static_cast<Seen*>(context);
        ++s->calls;
        s->y = y;
        s->panes = panes;
        return true;
      },
      &seen);
  FlushMessages();
  EXPECT_GE(seen.calls, 1);
  EXPECT_EQ(seen.y, 12);
  EXPECT_EQ(seen.panes, 1u);
  EXPECT_EQ(At(plot, 30, 12), 0u);  // skipped
}

TEST_F(SampledPlotTest, MarkerGrabbedWithinTwoPixels) {
  auto* plot = MakeGrid64();
  plot->SetVerticalRange(0, -48);  // one unit per row
  plot->SetMarkerCount(MarkerAxis::kHorizontal, 1);
  plot->SetMarker(MarkerAxis::kHorizontal, 0, 10.1, 0xFF0000, true, false);
  plot->SetMarkerCount(MarkerAxis::kVertical, 1);
  plot->SetMarker(MarkerAxis::kVertical, 0, -30.1, 0x0000FF, true, false);
  FlushMessages();
  Move(plot, 12, 5, false);  // 1.9 pixels from 10.1
  EXPECT_EQ(HeadlessCursor().shape, SystemCursor::kSizeWestEast);
  Move(plot, 40, 5, false);
  EXPECT_EQ(HeadlessCursor().shape, SystemCursor::kArrow);
  Move(plot, 8, 5, false);  // 2.1 pixels
  EXPECT_EQ(HeadlessCursor().shape, SystemCursor::kArrow);
  Move(plot, 40, 32, false);  // 1.9 pixels from row 30.1
  EXPECT_EQ(HeadlessCursor().shape, SystemCursor::kSizeNorthSouth);
  Move(plot, 40, 28, false);  // 2.1 pixels
  EXPECT_EQ(HeadlessCursor().shape, SystemCursor::kArrow);
}

TEST_F(SampledPlotTest, DraggingSetsTheValueAndCallsBack) {
  auto* plot = MakeGrid64();
  plot->SetMarkerCount(MarkerAxis::kHorizontal, 2);
  plot->SetMarker(MarkerAxis::kHorizontal, 0, 10, 0xFF0000, true, true);
  plot->SetMarker(MarkerAxis::kHorizontal, 1, 50, 0xFF0000, true, true);
  struct Record {
    std::vector<uint32_t> listChanges, ownChanges;
    std::vector<std::string> tips;
  } record;
  plot->SetMarkerListCallbacks(
      MarkerAxis::kHorizontal,
      [](void* c, Zell_Window*, uint32_t index) { static_cast<Record*>(c)->listChanges.push_back(index); }, &record,
      nullptr, nullptr, nullptr, nullptr);
  plot->SetMarkerCallbacks(
      MarkerAxis::kHorizontal, 1,
      [](void* c, Zell_Window*, uint32_t index) { static_cast<Record*>(c)->ownChanges.push_back(index); }, &record,
      nullptr, nullptr);
  plot->onDragTip.Set([](void* c, Zell_Window*, std::string_view text, int32_t,
                         int32_t) { static_cast<Record*>(c)->tips.emplace_back(text); },
                      &record);
  FlushMessages();
  Drag(plot, 10, 20, 30, 20);
  EXPECT_EQ(plot->MarkerValue(MarkerAxis::kHorizontal, 0), 30.0);
  EXPECT_EQ(record.listChanges, (std::vector<uint32_t>{0}));
  ASSERT_EQ(record.tips.size(), 2u);
  EXPECT_EQ(record.tips[0], "30");  // one unit per pixel: no decimals
  EXPECT_EQ(record.tips[1], "");    // the drag ended
  EXPECT_FALSE(plot->HoldsCapture());
  // Dragged beyond the plot: held at its end. The marker's own callback
  // replaces the list's.
  Drag(plot, 50, 20, 200, 20);
  EXPECT_EQ(plot->MarkerValue(MarkerAxis::kHorizontal, 1), 63.0);
  EXPECT_EQ(record.ownChanges, (std::vector<uint32_t>{1}));
  EXPECT_EQ(record.listChanges.size(), 1u);
  FlushMessages();
  EXPECT_EQ(At(plot, 63, 40), 0xFF0000u);
}

TEST_F(SampledPlotTest, UnchangedRepaintKeepsTheImageRefreshDrawsAgain) {
  auto* plot = MakeGrid64();
  plot->SetMarkerCount(MarkerAxis::kVertical, 1);
  plot->SetMarker(MarkerAxis::kVertical, 0, 0.5, 0x0000FF, false, true);
  int asked = 0;
  plot->SetMarkerListCallbacks(
      MarkerAxis::kVertical, nullptr, nullptr,
      [](void* context, Zell_Window*, uint32_t, TextString& text) {
        ++*static_cast<int*>(context);
        text.Append("L");
        return true;
      },
      &asked, nullptr, nullptr);
  FlushMessages();
  const int painted = asked;
  EXPECT_GE(painted, 1);
  plot->Invalidate(true);
  FlushMessages();
  EXPECT_EQ(asked, painted);  // the back buffer already holds the image
  EXPECT_EQ(At(plot, 30, 12), 0x0000FFu);
  plot->Refresh();  // what the callback says may have changed
  FlushMessages();
  EXPECT_EQ(asked, painted + 1);
  plot->SetEnabled(false);  // a change of look paints again
  FlushMessages();
  EXPECT_EQ(asked, painted + 2);
}

TEST_F(SampledPlotTest, LevelMarkersFollowANewVerticalRange) {
  auto* plot = MakeGrid64();
  plot->SetMarkerCount(MarkerAxis::kVertical, 2);
  plot->SetMarker(MarkerAxis::kVertical, 0, 0.8, 0x0000FF, true, false);
  plot->SetMarker(MarkerAxis::kVertical, 1, 0.8, 0x0000FF, false, false);
  plot->SetVerticalRange(0.5, -0.5);
  EXPECT_EQ(plot->MarkerValue(MarkerAxis::kVertical, 0), 0.5);  // moved to the nearer end
  EXPECT_EQ(plot->MarkerValue(MarkerAxis::kVertical, 1), 0.8);  // not draggable: left alone
}

TEST_F(SampledPlotTest, WidthIndicatorBetweenTwoMarkers) {
  auto* plot = Make<SampledPlot>(10, 10, 200, 60, true);
  plot->SetHorizontalRange(0, 199);
  plot->SetMarkerCount(MarkerAxis::kHorizontal, 2);
  plot->SetMarker(MarkerAxis::kHorizontal, 0, 50, 0xFF0000, false, false);
  plot->SetMarker(MarkerAxis::kHorizontal, 1, 150, 0xFF0000, false, false);
  FlushMessages();
  const int32_t row = 60 - 1 - 4;
  EXPECT_NE(At(plot, 100, row), 0xFFFFFFu);  // off without the flag
  plot->AddPlotFlags(kPlotWidthIndicator);
  FlushMessages();
  EXPECT_EQ(At(plot, 100, row), 0xFFFFFFu);
  EXPECT_EQ(At(plot, 53, row - 3), 0xFFFFFFu);  // arrow head at the left line, inside
  EXPECT_NE(At(plot, 45, row), 0xFFFFFFu);
  // Closer than 41 pixels: the arrows point in from outside.
  plot->SetMarkerValue(MarkerAxis::kHorizontal, 1, 70);
  FlushMessages();
  EXPECT_EQ(At(plot, 45, row), 0xFFFFFFu);
  EXPECT_EQ(At(plot, 47, row - 3), 0xFFFFFFu);
}

TEST_F(SampledPlotTest, SpectrumPlotShowsTheSpectrumOfItsSamples) {
  auto* plot = Make<SpectrumPlot>(0, 0, 128, 48, true);
  // 64 samples of a sine at 8 Hz sampled at 64 Hz: bin 8 of 32.
  std::vector<double> samples(64);
  for (int n = 0; n < 64; ++n) samples[n] = std::sin(2 * M_PI * 8 * n / 64.0);
  plot->SetSamples(samples.data(), 64, 64.0);
  FlushMessages();
  EXPECT_EQ(plot->Right(), 32.0);
  ASSERT_EQ(plot->PointCount(), 32u);
  EXPECT_DOUBLE_EQ(plot->PointStep(), 1.0);
  const float* db = plot->CurveValues();
  EXPECT_NEAR(db[8], 0.0, 0.5);
  for (int i = 0; i < 32; ++i) {
    if (i == 8) continue;
    EXPECT_LT(db[i], -60.0f) << i;
  }
}

TEST_F(SampledPlotTest, TimeDomainViewDrawsTapsAsStems) {
  auto* view = Make<TimeDomainView>(10, 10, 64, 48, true);
  view->LayOutTaps(5, false);
  EXPECT_EQ(view->Left(), -2.0);
  EXPECT_EQ(view->Right(), 2.0);
  EXPECT_EQ(view->FullRight(), 2.0);
  const double taps[] = {0, 0, 1, 0, 0};
  view->LoadTaps(taps, 5);
  FlushMessages();
  // Tap 0 at column 32 (31.5 rounded), value 1 on row 0, the stem down to the
  // row of 0 (24).
  for (int32_t y = 0; y <= 24; ++y) EXPECT_EQ(At(view, 32, y), kGreen) << y;
  EXPECT_NE(At(view, 32, 30), kGreen);
  EXPECT_STREQ(view->FormatAxisLabel(MarkerAxis::kHorizontal, 2, 1).CStr(), "2");
}

TEST_F(SampledPlotTest, AliasingViewShowsTheBandsAndTheirSum) {
  FirFilter design;
  design.SetSamplingRate(8000);
  design.SetShape(kShapeLowPass);
  design.SetUpperCutoff(1000);
  design.SetTapCount(31);
  auto* view = Make<AliasingView>(10, 10, 200, 60, true);
  view->Compute(AliasingRequest{design.Taps(), design.TapCount(), 0, 8000.0, 2, 0, false});
  FlushMessages();
  EXPECT_EQ(view->ChannelCount(), 3u);
  EXPECT_EQ(view->PointCount(), 200u);  // one point per column
  EXPECT_EQ(view->Right(), 2000.0);     // fs / (2 K)
  EXPECT_EQ(view->Curves().Curve(2)[0], view->CurveValues()[2 * 200]);
  // The summed band (red) and band 1 (white) coincide for K = 2: red on top.
  bool red = false;
  for (int32_t y = 0; y < 60; ++y) red |= At(view, 150, y) == 0x0000FFu;
  EXPECT_TRUE(red);
  EXPECT_FALSE(view->PlotFlags() & kPlotLinearLevel);
  view->Compute(AliasingRequest{design.Taps(), design.TapCount(), 0, 8000.0, 2, 0, true});
  EXPECT_TRUE(view->PlotFlags() & kPlotLinearLevel);
}

}  // namespace
}  // namespace tapsmith::testing
