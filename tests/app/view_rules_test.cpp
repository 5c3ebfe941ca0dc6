// The rules of the main window's limit fields, zoom, time-domain grid and
// frequency page, without any window.
#include <gtest/gtest.h>

#include <cmath>

#include "app/frequency_page_layout.h"
#include "app/page_zoom.h"
#include "app/time_domain_grid.h"
#include "app/view_limits.h"

namespace tapsmith {
namespace {

TEST(ModuleScale, DecibelEditsKeepTenDecibelsApart) {
  ModuleScale scale;
  EXPECT_FALSE(scale.Linear());
  EXPECT_EQ(scale.Limits().lower, -100);
  EXPECT_EQ(scale.Limits().upper, 5);
  scale.EditUpper(-95);  // 5 dB above the lower limit: the lower one moves down
  EXPECT_EQ(scale.Limits().upper, -95);
  EXPECT_EQ(scale.Limits().lower, -105);
  scale.EditLower(-90);  // above the upper one: the upper one moves up
  EXPECT_EQ(scale.Limits().lower, -90);
  EXPECT_EQ(scale.Limits().upper, -80);
  scale.EditUpper(1000);  // bounded by the field first
  EXPECT_EQ(scale.Limits().upper, 300);
  scale.EditLower(295);
  EXPECT_EQ(scale.Limits().lower, 290);
  EXPECT_EQ(scale.Limits().upper, 300);
  scale.EditUpper(-1000);
  EXPECT_EQ(scale.Limits().upper, -290);
  EXPECT_EQ(scale.Limits().lower, -300);
}

TEST(ModuleScale, EachScaleRemembersItsLastLimits) {
  ModuleScale scale;
  scale.EditUpper(20);
  scale.SetLinear(true);
  EXPECT_STREQ(scale.Rules().unit, "");
  EXPECT_EQ(scale.Rules().resolution, -3);
  EXPECT_EQ(scale.Limits().lower, 0);
  EXPECT_EQ(scale.Limits().upper, 1.5);
  scale.EditLower(1.495);  // closer than 0.01: the upper limit follows
  EXPECT_DOUBLE_EQ(scale.Limits().upper, 1.505);
  scale.SetLinear(false);
  EXPECT_STREQ(scale.Rules().unit, "dB");
  EXPECT_EQ(scale.Limits().lower, -100);
  EXPECT_EQ(scale.Limits().upper, 20);
  scale.SetLinear(true);
  EXPECT_DOUBLE_EQ(scale.Limits().lower, 1.495);
  EXPECT_DOUBLE_EQ(scale.Limits().upper, 1.505);
}

TEST(LimitPairs, PhaseAndTimeDomainGaps) {
  LimitPair phase = kInitialPhaseLimits;
  phase = EditUpperLimit(kPhaseLimits, phase, -175);  // bounded to -170 first
  EXPECT_EQ(phase.upper, -170);
  EXPECT_EQ(phase.lower, -180);
  phase = EditLowerLimit(kPhaseLimits, {-180, 0}, -5);
  EXPECT_EQ(phase.upper, 5);
  phase = EditLowerLimit(kPhaseLimits, phase, -50);  // far enough apart: the upper stays
  EXPECT_EQ(phase.upper, 5);

  LimitPair time = kInitialTimeDomainLimits;
  time = EditUpperLimit(kTimeDomainLimits, time, -2);
  EXPECT_DOUBLE_EQ(time.lower, -2.01);
  time = EditLowerLimit(kTimeDomainLimits, time, 100);
  EXPECT_DOUBLE_EQ(time.lower, 99.9);
  EXPECT_DOUBLE_EQ(time.upper, 99.91);
  time = EditLowerLimit(kTimeDomainLimits, time, std::nan(""));
  EXPECT_EQ(time.lower, -100);
}

TEST(PageZoom, LevelsStopAtThirtyAndZero) {
  PageZoom zoom;
  zoom.SetFullRange(0, 4000);
  EXPECT_FALSE(zoom.ZoomOut());
  for (int i = 0; i < 31; ++i) zoom.ZoomIn();
  EXPECT_EQ(zoom.Level(), 30u);
  EXPECT_FALSE(zoom.ZoomIn());
  EXPECT_DOUBLE_EQ(zoom.VisibleWidth(), 4000.0 / (1u << 30));
  EXPECT_TRUE(zoom.ZoomOut());
  EXPECT_EQ(zoom.Level(), 29u);
  EXPECT_TRUE(zoom.WholeRange());
  EXPECT_EQ(zoom.Level(), 0u);
  EXPECT_FALSE(zoom.Zoomed());
  EXPECT_EQ(zoom.MaxScrollPosition(), 0.0);
}

TEST(PageZoom, ScrollPositionIsKeptAndBoundedAcrossZoomSteps) {
  PageZoom zoom;
  zoom.SetFullRange(-15, 15);
  zoom.ZoomIn();
  zoom.ZoomIn();  // a quarter visible: 7.5 wide, scroll range 0 ... 22.5
  EXPECT_DOUBLE_EQ(zoom.VisibleShare(), 0.25);
  EXPECT_DOUBLE_EQ(zoom.MaxScrollPosition(), 22.5);
  zoom.ScrollTo(20);
  EXPECT_DOUBLE_EQ(zoom.VisibleLeft(), 5);
  EXPECT_DOUBLE_EQ(zoom.VisibleRight(), 12.5);
  zoom.ZoomIn();  // same start, narrower
  EXPECT_DOUBLE_EQ(zoom.ScrollPosition(), 20);
  EXPECT_DOUBLE_EQ(zoom.VisibleRight(), 8.75);
  zoom.ZoomOut();
  zoom.ZoomOut();  // half visible: the position is bounded to 15
  EXPECT_DOUBLE_EQ(zoom.ScrollPosition(), 15);
  EXPECT_DOUBLE_EQ(zoom.VisibleRight(), 15);
  zoom.ScrollTo(-3);
  EXPECT_EQ(zoom.ScrollPosition(), 0);
}

TEST(PageZoom, TimeDomainKeepsTenTapsInView) {
  PageZoom zoom;
  zoom.SetMinimumVisible(10);
  zoom.SetFullRange(0, 30);  // 31 taps
  EXPECT_TRUE(zoom.CanZoomIn());
  zoom.ZoomIn();
  EXPECT_FALSE(zoom.KeepMinimumVisible());  // 15 taps in view
  EXPECT_FALSE(zoom.CanZoomIn());
  zoom.ZoomIn();
  EXPECT_TRUE(zoom.KeepMinimumVisible());  // 7.5 would be too few
  EXPECT_EQ(zoom.Level(), 1u);

  zoom.SetFullRange(0, 10000);
  for (int i = 0; i < 30; ++i) zoom.ZoomIn();
  zoom.KeepMinimumVisible();
  EXPECT_EQ(zoom.Level(), 9u);  // 10000 / 512 >= 10 > 10000 / 1024
  zoom.SetFullRange(0, 8);      // fewer taps than ten: no zoom at all
  zoom.KeepMinimumVisible();
  EXPECT_EQ(zoom.Level(), 0u);
  EXPECT_FALSE(zoom.CanZoomIn());

  PageZoom frequency;  // no floor
  frequency.SetFullRange(0, 1);
  for (int i = 0; i < 29; ++i) frequency.ZoomIn();
  EXPECT_TRUE(frequency.CanZoomIn());
  frequency.ZoomIn();
  EXPECT_FALSE(frequency.CanZoomIn());
}

struct GridCase {
  double left, right, fullWidth;
  int32_t windowWidth;
  double step;
  uint32_t divisions;
};

TEST(TimeDomainGrid, StepsAndDivisionsFallOnWholeTaps) {
  const GridCase cases[] = {
      {0, 30, 30, 1200, 5, 5},        // r = 3: step 5
      {0, 30, 30, 800, 10, 4},        // narrow: 30 / 5 > 5 doubles it
      {-15, 15, 30, 1200, 5, 5},      // centred numbering, same width
      {0, 10000, 10000, 1200, 1000, 5},
      {0, 10000, 10000, 800, 2000, 4},
      {0, 12, 12, 1200, 2, 2},        // r = 1.2: step 2, fewer divisions than 5
      {0, 5, 5, 1200, 1, 1},          // r = 0.5 gives 0.5, raised to one tap
      {0, 1500, 3000, 1200, 200, 5},  // r = 150: mantissa 1.5 gives 2
      {0, 1500, 3000, 800, 400, 4},
      {0, 0, 0, 1200, 1, 1},          // a single tap
  };
  for (const GridCase& c : cases) {
    const TimeDomainGrid grid = ChooseTimeDomainGrid(c.left, c.right, c.fullWidth, c.windowWidth);
    EXPECT_DOUBLE_EQ(grid.step, c.step) << c.left << " ... " << c.right << " in " << c.windowWidth;
    EXPECT_EQ(grid.minorDivisions, c.divisions) << c.left << " ... " << c.right << " in " << c.windowWidth;
  }
}

TEST(FrequencyPage, ViewsShareThePageBelowItsControls) {
  FrequencyViewsPlacement both = PlaceFrequencyViews(400, 301, true, true, 0);
  EXPECT_EQ(both.module.top, 48);
  EXPECT_EQ(both.module.bottom, 48 + 126);  // 253 rows halved, rounded down
  EXPECT_EQ(both.phase.top, 48 + 126);
  EXPECT_EQ(both.phase.bottom, 301);
  EXPECT_EQ(both.phase.right, 400);

  const FrequencyViewsPlacement phaseOnly = PlaceFrequencyViews(400, 301, false, true, 16);
  EXPECT_FALSE(phaseOnly.moduleShown);
  EXPECT_TRUE(phaseOnly.module.Empty());
  EXPECT_EQ(phaseOnly.phase.top, 48);
  EXPECT_EQ(phaseOnly.phase.bottom, 285);  // above the scroll bar

  const FrequencyViewsPlacement none = PlaceFrequencyViews(400, 301, false, false, 0);
  EXPECT_TRUE(none.moduleShown);
  EXPECT_EQ(none.module.bottom, 301);

  EXPECT_TRUE(KeepOneViewShown(false, false));   // unchecking the only one checks it again
  EXPECT_FALSE(KeepOneViewShown(false, true));
  EXPECT_TRUE(KeepOneViewShown(true, false));
}

}  // namespace
}  // namespace tapsmith
