// The spin on its own: layout of the arrows and the strip, both
// orientations, the direction callbacks and the bounded value.
#include "field_test_support.h"
#include "toolkit/zell_spin.h"

namespace tapsmith::testing {
namespace {

class SpinTest : public FieldTest {
 protected:
  Zell_Spin* MakeSpin(int32_t w, int32_t h) {
    auto* spin = Make<Zell_Spin>(20, 20, w, h);
    spin->onValue.Set(
        [](void* context, Zell_Window*, double value) { static_cast<SpinTest*>(context)->values_.push_back(value); },
        this);
    spin->onIncrement.Set(Count, &ups_);
    spin->onDecrement.Set(Count, &downs_);
    return spin;
  }
  std::vector<double> values_;
  int ups_ = 0;
  int downs_ = 0;
};

TEST_F(SpinTest, ArrowsShareTheHeightAndGiveUpTheStrip) {
  auto* spin = MakeSpin(11, 19);
  Zell_GlyphButton* up = spin->IncrementButton();
  Zell_GlyphButton* down = spin->DecrementButton();
  EXPECT_EQ(up->glyph, 5u);
  EXPECT_EQ(down->glyph, 6u);
  EXPECT_EQ(up->y, 0);
  EXPECT_EQ(up->height, 9);
  EXPECT_EQ(down->y, 9);
  EXPECT_EQ(down->height, 10);
  spin->SetStripWidth(2);
  spin->SetSpinOptions(kSpinStrip);
  EXPECT_EQ(up->height, 7);
  EXPECT_EQ(down->y, 11);
  EXPECT_EQ(down->height, 8);
  PlatformRect strip = spin->StripRect();
  EXPECT_EQ(strip.top, 7);
  EXPECT_EQ(strip.bottom, 11);
  // Side by side: the increment arrow points left, on the left.
  spin->SetSpinOptions(kSpinHorizontal);
  EXPECT_EQ(up->glyph, 7u);
  EXPECT_EQ(down->glyph, 8u);
  EXPECT_EQ(up->x, 0);
  EXPECT_EQ(up->width, 5 - 2);
  EXPECT_EQ(down->x, 5 + 2);
  EXPECT_EQ(spin->StripRect().left, 3);
}

TEST_F(SpinTest, StepsCallTheirDirectionAndReportOnlyChanges) {
  auto* spin = MakeSpin(11, 18);
  spin->SetLimits(10, -10);  // either order
  spin->SetStep(4);
  spin->SetValue(7);
  Click(spin->IncrementButton(), 3, 3);
  Click(spin->IncrementButton(), 3, 3);  // at the limit: no new value
  Click(spin->DecrementButton(), 3, 3);
  EXPECT_EQ(values_, (std::vector<double>{10, 6}));
  EXPECT_EQ(ups_, 2);
  EXPECT_EQ(downs_, 1);
  spin->SetValue(-50);
  EXPECT_EQ(spin->Value(), -10);
}

TEST_F(SpinTest, HorizontalStripDragsLeftToIncrease) {
  auto* spin = MakeSpin(40, 12);
  spin->SetSpinOptions(kSpinStrip | kSpinHorizontal);
  spin->SetPixelsPerStep(4);
  PlatformRect strip = spin->StripRect();
  MoveTo(spin, strip.left, 6);
  HeadlessPressButton(PointerButton::kLeft);
  FlushMessages();
  MoveTo(spin, strip.left - 9, 6);  // two steps, a pixel left over
  MoveTo(spin, strip.left - 12, 6);
  HeadlessReleaseButton(PointerButton::kLeft);
  FlushMessages();
  EXPECT_EQ(values_, (std::vector<double>{2, 3}));
}

}  // namespace
}  // namespace tapsmith::testing
