// The module and phase views: the response drawn per column, when it is
// evaluated again, the cut-off markers and their drags.
#include "plots/response_view.h"

#include <vector>

#include "design/fir_filter.h"
#include "plot_test_support.h"

namespace tapsmith::testing {
namespace {

constexpr ColourRef kGreen = 0x00FF00;
constexpr ColourRef kMarker = 0x00007F;
constexpr ColourRef kCentreMarker = 0x0000FE;

class ResponseViewTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    design_.SetSamplingRate(8000);
    design_.SetShape(kShapeLowPass);
    design_.SetTapCount(31);
    design_.SetUpperCutoff(3000);
    design_.SetLowerCutoff(1000);
  }
  // A bare view over 0 ... 4000 Hz: column x shows x * 4000 / (width - 1) Hz.
  ResponseView* MakeView(int32_t width, int32_t height, ResponseKind kind = ResponseKind::kModule) {
    auto* view = Make<ResponseView>(10, 10, width, height, true, kind);
    view->SetHorizontalRange(0, 4000);
    view->SetFilter(&design_);
    FlushMessages();
    return view;
  }
  // Loaded taps have no cut-off markers to cover the curve.
  void Load(ResponseView* view, std::vector<double> taps) {
    design_.SetShape(kShapeLoadedTaps);
    design_.LoadTaps(taps.data(), static_cast<uint32_t>(taps.size()));
    view->DesignChanged();
    view->PlaceCutoffMarkers();
    FlushMessages();
  }
  FirFilter design_;
};

TEST_F(ResponseViewTest, ZeroModuleLiesOnTheBottomRowAndTooHighOnTheTop) {
  auto* view = MakeView(64, 48);
  Load(view, {0.0, 0.0, 0.0});  // module 0: -600 dB
  for (int32_t x = 0; x < 64; ++x) {
    EXPECT_EQ(At(view, x, 47), kGreen) << x;
    EXPECT_NE(At(view, x, 46), kGreen) << x;
  }
  Load(view, {10.0});  // +20 dB, above the range's top of 0 dB
  for (int32_t x = 0; x < 64; ++x) EXPECT_EQ(At(view, x, 0), kGreen) << x;
  // Linear: module 10 is still above; 0 dB becomes the value 1.
  view->AddPlotFlags(kPlotLinearLevel);
  view->SetVerticalRange(20, 0);
  FlushMessages();
  EXPECT_EQ(At(view, 30, 24), kGreen);  // 10 of 0 ... 20 on 48 rows
}

TEST_F(ResponseViewTest, PhaseViewShowsDegrees) {
  auto* view = MakeView(64, 36, ResponseKind::kPhase);
  EXPECT_EQ(view->Top(), 180);
  EXPECT_EQ(view->Bottom(), -180);
  EXPECT_STREQ(view->FormatAxisLabel(MarkerAxis::kVertical, 90, 45).CStr(), "90\xC2\xB0");
  Load(view, {1.0});  // a single tap: phase 0 everywhere
  for (int32_t x = 0; x < 64; ++x) EXPECT_EQ(At(view, x, 18), kGreen) << x;
  const float* values = view->Curve().Values();
  EXPECT_EQ(view->Curve().Points(), 64u);
  EXPECT_EQ(values[10], 0.0f);
}

TEST_F(ResponseViewTest, EvaluatesOnlyWhenDesignRangeOrWidthChange) {
  auto* view = MakeView(200, 60);
  EXPECT_EQ(view->Evaluations(), 1u);
  EXPECT_EQ(view->Curve().Points(), 200u);  // P = W
  view->Invalidate(true);
  FlushMessages();
  top_->InvalidateTree(true);
  FlushMessages();
  EXPECT_EQ(view->Evaluations(), 1u);  // repaints alone do not evaluate
  design_.SetUpperCutoff(2000);
  view->DesignChanged();
  FlushMessages();
  EXPECT_EQ(view->Evaluations(), 2u);
  view->SetHorizontalRange(0, 2000);
  FlushMessages();
  EXPECT_EQ(view->Evaluations(), 3u);
  view->SetBounds(view->x, view->y, 150, 60);
  FlushMessages();
  EXPECT_EQ(view->Evaluations(), 4u);
  EXPECT_EQ(view->Curve().Points(), 150u);
  // A new vertical range only maps the same values again.
  view->SetVerticalRange(10, -90);
  FlushMessages();
  EXPECT_EQ(view->Evaluations(), 4u);
}

TEST_F(ResponseViewTest, DisabledCurveIsHalfwayToTheBackground) {
  auto* view = MakeView(64, 48);
  Load(view, {0.0});
  view->SetEnabled(false);
  FlushMessages();
  EXPECT_EQ(At(view, 30, 47), Blend(0x000000, kGreen, 2, 1));
}

TEST_F(ResponseViewTest, LowPassHasOneMarkerBandPassThreeWithALighterCentre) {
  auto* view = MakeView(400, 100);
  ASSERT_EQ(view->MarkerCount(MarkerAxis::kHorizontal), 1u);
  EXPECT_EQ(view->MarkerValue(MarkerAxis::kHorizontal, 0), 3000.0);
  EXPECT_TRUE(view->Marker(MarkerAxis::kHorizontal, 0).draggable);
  // 3000 Hz: column 3000 * 399 / 4000 = 299.25.
  EXPECT_EQ(At(view, 299, 80), kMarker);
  design_.SetShape(kShapeBandPass);
  view->PlaceCutoffMarkers();
  FlushMessages();
  ASSERT_EQ(view->MarkerCount(MarkerAxis::kHorizontal), 3u);
  EXPECT_EQ(view->MarkerValue(MarkerAxis::kHorizontal, 0), 1000.0);
  EXPECT_EQ(view->MarkerValue(MarkerAxis::kHorizontal, 1), 2000.0);
  EXPECT_EQ(view->MarkerValue(MarkerAxis::kHorizontal, 2), 3000.0);
  EXPECT_EQ(At(view, 100, 80), kMarker);        // 99.75
  EXPECT_EQ(At(view, 200, 80), kCentreMarker);  // 199.5
  EXPECT_EQ(At(view, 299, 80), kMarker);
  design_.SetShape(kShapeHilbert);
  view->PlaceCutoffMarkers();
  EXPECT_EQ(view->MarkerCount(MarkerAxis::kHorizontal), 0u);
}

// A handler that gives the dragged edge to the design, as the session does
// (the band centre, which moves both edges, is the session's and tested with
// it), after which the view places its markers again.
struct DragRecord {
  std::vector<uint32_t> firstMarkers, secondMarkers;
  std::vector<double> values;
};

void ApplyDrag(DragRecord& record, Zell_Window* sender, uint32_t marker, double hertz) {
  FirFilter& design = *static_cast<ResponseView*>(sender)->Filter();
  const bool upper = marker == 2 || (marker == 0 && design.Shape() != kShapeHighPass &&
                                     design.Shape() != kShapeBandPass && design.Shape() != kShapeBandStop);
  if (upper) {
    design.SetUpperCutoff(static_cast<float>(hertz));
  } else if (marker == 0) {
    design.SetLowerCutoff(static_cast<float>(hertz));
  }
  record.values.push_back(hertz);
}

class ResponseDragTest : public ResponseViewTest {
 protected:
  ResponseView* MakeDraggable() {
    auto* view = MakeView(400, 100);
    view->onFirstChange.Set(
        [](void* c, Zell_Window* sender, uint32_t marker, double hertz) {
          static_cast<DragRecord*>(c)->firstMarkers.push_back(marker);
          ApplyDrag(*static_cast<DragRecord*>(c), sender, marker, hertz);
        },
        &record_);
    view->onSecondChange.Set(
        [](void* c, Zell_Window* sender, uint32_t marker, double hertz) {
          static_cast<DragRecord*>(c)->secondMarkers.push_back(marker);
          ApplyDrag(*static_cast<DragRecord*>(c), sender, marker, hertz);
        },
        &record_);
    return view;
  }
  DragRecord record_;
};

TEST_F(ResponseDragTest, LowPassMarkerRaisesTheFirstCallback) {
  auto* view = MakeDraggable();
  const uint64_t before = view->Evaluations();
  Drag(view, 299, 50, 199, 50);  // to 199 * 4000 / 399 Hz
  EXPECT_EQ(record_.firstMarkers, (std::vector<uint32_t>{0}));
  EXPECT_TRUE(record_.secondMarkers.empty());
  EXPECT_FLOAT_EQ(design_.UpperCutoff(), static_cast<float>(199 * 4000.0 / 399));
  EXPECT_EQ(view->MarkerValue(MarkerAxis::kHorizontal, 0), design_.UpperCutoff());
  EXPECT_GT(view->Evaluations(), before);  // the new design was drawn
  // Dragging a low-pass marker below the design's lower cut-off is not held
  // by it: the design moves its lower cut-off out of the way.
  Drag(view, 199, 50, 20, 50);
  EXPECT_FLOAT_EQ(design_.UpperCutoff(), static_cast<float>(20 * 4000.0 / 399));
}

TEST_F(ResponseDragTest, BandEdgesRaiseTheSecondCallback) {
  design_.SetShape(kShapeBandPass);
  auto* view = MakeDraggable();
  Drag(view, 100, 50, 60, 50);  // lower edge
  EXPECT_EQ(record_.secondMarkers, (std::vector<uint32_t>{0}));
  EXPECT_FLOAT_EQ(design_.LowerCutoff(), static_cast<float>(60 * 4000.0 / 399));
  // The centre marker followed the new lower edge.
  EXPECT_DOUBLE_EQ(view->MarkerValue(MarkerAxis::kHorizontal, 1),
                   (double(design_.LowerCutoff()) + design_.UpperCutoff()) * 0.5);
  Drag(view, 299, 50, 350, 50);  // upper edge
  EXPECT_EQ(record_.secondMarkers, (std::vector<uint32_t>{0, 2}));
  EXPECT_FLOAT_EQ(design_.UpperCutoff(), static_cast<float>(350 * 4000.0 / 399));
  EXPECT_TRUE(record_.firstMarkers.empty());
}

TEST_F(ResponseDragTest, CentreMarkerReportsTheNewCentre) {
  design_.SetShape(kShapeBandPass);
  auto* view = MakeDraggable();
  // The centre (2000 Hz) at column 199.5, moved 50 columns right.
  Drag(view, 200, 50, 250, 50);
  EXPECT_EQ(record_.secondMarkers, (std::vector<uint32_t>{1}));
  EXPECT_DOUBLE_EQ(record_.values.back(), 250 * 4000.0 / 399);
  // This handler left the design alone: the centre shows the design's again.
  EXPECT_EQ(view->MarkerValue(MarkerAxis::kHorizontal, 1), 2000.0);
}

TEST_F(ResponseDragTest, MarkersFollowTheDesignWithoutAHandler) {
  design_.SetShape(kShapeBandPass);
  auto* view = MakeView(400, 100);
  Drag(view, 100, 50, 60, 50);
  // Nobody changed the design: the marker shows what the design holds.
  EXPECT_EQ(view->MarkerValue(MarkerAxis::kHorizontal, 0), 1000.0);
  EXPECT_EQ(design_.LowerCutoff(), 1000.0f);
}

}  // namespace
}  // namespace tapsmith::testing
