// The frequency views wired to the filter session as the main window wires
// them: a drag of a cut-off marker reaches FilterSession::DragMarker, which
// changes the dragged view's design; both views then show what the designs
// accepted.
#include <gtest/gtest.h>

#include "model/filter_session.h"
#include "model/filter_specification.h"
#include "plots/plot_test_support.h"
#include "plots/response_view.h"

namespace tapsmith::testing {
namespace {

class CutoffMarkerDragTest : public PlotTest, public FilterSessionObserver {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    session_.ApplySpecification(DefaultFilterSpecification);  // low-pass, 300 ... 3000 Hz at 8000 Hz
    // Bare 400-column views over 0 ... 4000 Hz: column x shows x * 4000 / 399 Hz.
    views_[kModuleView] = Make<ResponseView>(10, 10, 400, 100, true, ResponseKind::kModule);
    views_[kPhaseView] = Make<ResponseView>(10, 120, 400, 100, true, ResponseKind::kPhase);
    for (SessionView view : {kModuleView, kPhaseView}) {
      ResponseView* plot = views_[view];
      plot->SetHorizontalRange(0, 4000);
      plot->SetFilter(&session_.Design(view));
      links_[view] = Link{&session_, view};
      plot->onFirstChange.Set(Dragged, &links_[view]);
      plot->onSecondChange.Set(Dragged, &links_[view]);
    }
    session_.SetObserver(this);
    FlushMessages();
  }
  void TearDown() override {
    session_.SetObserver(nullptr);
    PlotTest::TearDown();
  }

  // The main window's side of the session.
  void FrequencyViewChanged(SessionView view) override { views_[view]->DesignChanged(); }
  void MarkersChanged() override {
    for (ResponseView* view : views_) view->PlaceCutoffMarkers();
  }

  struct Link {
    FilterSession* session;
    SessionView view;
  };
  static void Dragged(void* context, Zell_Window*, uint32_t marker, double hertz) {
    auto* link = static_cast<Link*>(context);
    link->session->DragMarker(link->view, marker, hertz);
  }

  double Marker(SessionView view, uint32_t index) const {
    return views_[view]->MarkerValue(MarkerAxis::kHorizontal, index);
  }
  static int32_t ColumnOf(double hertz) { return static_cast<int32_t>(hertz * 399 / 4000 + 0.5); }

  FilterSession session_;
  ResponseView* views_[2] = {nullptr, nullptr};
  Link links_[2];
};

TEST_F(CutoffMarkerDragTest, LowPassMarkerGoesBelowTheHiddenLowerCutoff) {
  ASSERT_EQ(views_[kModuleView]->MarkerCount(MarkerAxis::kHorizontal), 1u);
  // From 3000 Hz to column 20 (200.5 Hz), below the lower cut-off of 300 Hz
  // that a low-pass design keeps but does not use.
  Drag(views_[kModuleView], ColumnOf(3000), 50, 20, 50);
  const float wanted = static_cast<float>(20 * 4000.0 / 399);
  for (SessionView view : {kModuleView, kPhaseView}) {
    EXPECT_EQ(session_.Design(view).UpperCutoff(), wanted);
    EXPECT_EQ(session_.Design(view).LowerCutoff(), wanted - 1.0f);
    EXPECT_EQ(Marker(view, 0), wanted);
  }
  EXPECT_EQ(session_.Fields().upperCutoff, wanted);
}

TEST_F(CutoffMarkerDragTest, BandCentreDragKeepsTheWidthInBothViews) {
  ASSERT_TRUE(session_.SelectShape(ResolveShapeLabel("Band-pass")));
  FlushMessages();
  ASSERT_EQ(views_[kPhaseView]->MarkerCount(MarkerAxis::kHorizontal), 3u);
  // The phase view reports itself: its centre (1650 Hz) 30 columns right.
  const int32_t centre = ColumnOf(1650);
  Drag(views_[kPhaseView], centre, 50, centre + 30, 50);
  for (SessionView view : {kModuleView, kPhaseView}) {
    const FirFilter& design = session_.Design(view);
    EXPECT_NEAR(design.UpperCutoff() - design.LowerCutoff(), 2700.0, 1e-3);
    EXPECT_GT(design.LowerCutoff(), 300.0f);
    EXPECT_EQ(Marker(view, 0), design.LowerCutoff());
    EXPECT_EQ(Marker(view, 2), design.UpperCutoff());
  }
  // Far to the left: the band stops where the design's lowest cut-off is,
  // still as wide.
  Drag(views_[kModuleView], ColumnOf(Marker(kModuleView, 1)), 50, 0, 50);
  const FirFilter& design = session_.Design(kModuleView);
  EXPECT_EQ(design.LowerCutoff(), 1.0f);
  EXPECT_NEAR(design.UpperCutoff() - design.LowerCutoff(), 2700.0, 1e-3);
  EXPECT_EQ(session_.Design(kPhaseView).LowerCutoff(), 1.0f);
}

}  // namespace
}  // namespace tapsmith::testing
