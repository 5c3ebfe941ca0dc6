// Where the main window opens from a stored placement.
#include <gtest/gtest.h>

#include "app/window_placement.h"

namespace tapsmith {
namespace {

// Two monitors side by side: a primary 1920 x 1080 with a 40-pixel panel at
// the bottom, and a 1280 x 1024 one at its right.
const MonitorInfo kTwoMonitors[] = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
    {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, false},
};

TEST(WindowPlacement, SmallSizesBecomeTheMinimum) {
  const WindowPlacement placement = BoundPlacement(100, 120, 500, 300, 600, 400, kTwoMonitors, 2);
  EXPECT_EQ(placement, (WindowPlacement{100, 120, 600, 400}));
}

TEST(WindowPlacement, AWindowOnTheSecondMonitorStaysThere) {
  const WindowPlacement placement = BoundPlacement(2000, 50, 900, 700, 600, 400, kTwoMonitors, 2);
  EXPECT_EQ(placement, (WindowPlacement{2000, 50, 900, 700}));
}

TEST(WindowPlacement, AWindowOnAMonitorThatIsGoneOpensOnThePrimary) {
  // Stored on the right-hand monitor, which is now unplugged.
  const WindowPlacement placement = BoundPlacement(2000, 50, 900, 700, 600, 400, kTwoMonitors, 1);
  EXPECT_EQ(placement, (WindowPlacement{(1920 - 900) / 2, (1040 - 700) / 2, 900, 700}));
}

TEST(WindowPlacement, TheTopEdgeMustBeReachable) {
  // Its top edge in the primary's panel: not in any work area.
  WindowPlacement placement = BoundPlacement(100, 1050, 800, 600, 600, 400, kTwoMonitors, 2);
  EXPECT_EQ(placement.top, (1040 - 600) / 2);
  // Only 20 pixels of the top edge show at the right of the second monitor.
  placement = BoundPlacement(3180, 10, 800, 600, 600, 400, kTwoMonitors, 2);
  EXPECT_EQ(placement.left, (1920 - 800) / 2);
  // 64 pixels are enough.
  placement = BoundPlacement(3136, 10, 800, 600, 600, 400, kTwoMonitors, 2);
  EXPECT_EQ(placement, (WindowPlacement{3136, 10, 800, 600}));
  // A window partly left of the primary monitor keeps its place.
  placement = BoundPlacement(-500, 10, 800, 600, 600, 400, kTwoMonitors, 2);
  EXPECT_EQ(placement, (WindowPlacement{-500, 10, 800, 600}));
}

TEST(WindowPlacement, SizesBeyondTheWorkAreaAreCut) {
  WindowPlacement placement = BoundPlacement(0, 0, 5000, 4000, 600, 400, kTwoMonitors, 2);
  EXPECT_EQ(placement, (WindowPlacement{0, 0, 1920, 1040}));
  placement = BoundPlacement(0, 0, 0xFFFFFFFFu, 0x80000000u, 600, 400, kTwoMonitors, 2);
  EXPECT_EQ(placement, (WindowPlacement{0, 0, 1920, 1040}));
  // A work area lower than the minimum height still gives the minimum.
  const MonitorInfo small[] = {{{0, 0, 640, 360}, {0, 0, 640, 360}, true}};
  placement = BoundPlacement(0, 0, 800, 600, 600, 400, small, 1);
  EXPECT_EQ(placement.width, 640);
  EXPECT_EQ(placement.height, 400);
}

}  // namespace
}  // namespace tapsmith
