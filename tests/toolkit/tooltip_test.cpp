// The tooltip: sized to its text, growing upward, kept on the work area,
// never focused, and letting the pointer through to its owner.
#include "toolkit/zell_label.h"
#include "toolkit/zell_tooltip.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

class TooltipTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    owner_ = MakeTopWindow(100, 100, 600, 400, Zell_Window::Framed);
    tip_ = new Zell_Tooltip(owner_, 0, 0, 10, 10);
  }
  ProbeWindow* owner_ = nullptr;
  Zell_Tooltip* tip_ = nullptr;
};

TEST_F(TooltipTest, SizesToItsTextAndGrowsUpward) {
  tip_->ShowTip("-3.01 dB", 300, 250);
  FlushMessages();
  ASSERT_TRUE(tip_->IsVisible());
  int32_t oneLine = tip_->height;
  // The frame of 3 on each side around the text, with a little room.
  EXPECT_GE(tip_->width, WidestLine(*tip_, "-3.01 dB") + 6);
  EXPECT_LE(tip_->width, WidestLine(*tip_, "-3.01 dB") + 12);
  EXPECT_GE(oneLine, tip_->MeasureTextBlock("-3.01 dB") + 6);
  EXPECT_EQ(tip_->x, 300);
  EXPECT_EQ(tip_->y + tip_->height, 250);
  // A second line while shown: taller, the bottom edge where it was.
  tip_->SetText("-3.01 dB\nat 1.2 kHz");
  FlushMessages();
  EXPECT_EQ(tip_->y + tip_->height, 250);
  EXPECT_EQ(tip_->height, oneLine + tip_->fontSize);
  EXPECT_EQ(tip_->x, 300);
  // Its look: grey face, black text.
  EXPECT_EQ(ColourAt(tip_, 4, 4), ColourRef{0xC0C0C0});
  // The owner keeps the keyboard.
  EXPECT_EQ(GetFocusWindow(), owner_->NativeHandle());
}

TEST_F(TooltipTest, StaysOnTheWorkArea) {
  PlatformRect work = DesktopWorkArea();
  tip_->ShowTip("a rather long tooltip text", work.right - 5, work.bottom + 30);
  FlushMessages();
  EXPECT_EQ(tip_->x + tip_->width, work.right);
  EXPECT_EQ(tip_->y + tip_->height, work.bottom);
  tip_->ShowTip("top", 50, work.top + 2);
  FlushMessages();
  EXPECT_EQ(tip_->y, work.top);
  EXPECT_EQ(tip_->x, 50);
}

TEST_F(TooltipTest, PointerOverTheTipReachesTheOwner) {
  tip_->ShowTip("under the pointer", 300, 250);
  FlushMessages();
  owner_->mice.clear();
  HeadlessMovePointer(tip_->x + 5, tip_->y + 4);
  FlushMessages();
  ASSERT_EQ(owner_->mice.size(), 1u);
  EXPECT_EQ(owner_->mice[0].kind, MouseKind::kMove);
  EXPECT_EQ(owner_->mice[0].x, tip_->x + 5 - owner_->x);
  EXPECT_EQ(owner_->mice[0].y, tip_->y + 4 - owner_->y);
  HeadlessClick(tip_->x + 6, tip_->y + 4);
  FlushMessages();
  ASSERT_GE(owner_->mice.size(), 3u);
  EXPECT_EQ(owner_->mice[2].kind, MouseKind::kLeftDown);
}

TEST_F(TooltipTest, HidesWhenTheOwnerLosesTheFocus) {
  tip_->ShowTip("-3.01 dB", 300, 250);
  FlushMessages();
  ASSERT_TRUE(tip_->IsVisible());
  ProbeWindow* other = MakeTopWindow(800, 100, 100, 100, Zell_Window::Framed);
  FlushMessages();
  EXPECT_FALSE(tip_->IsVisible());
  delete other;
}

}  // namespace
}  // namespace tapsmith::testing
