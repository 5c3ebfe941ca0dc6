// Labels (text colour, the rule, width and height that follow the text) and
// group frames (the bevel, the rounded etched line, the title).
#include <cstdlib>

#include "toolkit/zell_group_frame.h"
#include "toolkit/zell_label.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

class LabelFrameTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    top_ = MakeTopWindow(0, 0, 300, 200);
  }
  // Counts the pixels of a window closer to `ink` than to its background:
  // anti-aliased text reaches its colour only nearly.
  int CountInk(const Zell_Window* w, ColourRef ink) {
    auto distance = [](ColourRef a, ColourRef b) {
      int total = 0;
      for (int shift = 0; shift < 24; shift += 8) total += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
      return total;
    };
    int count = 0;
    for (int32_t y = 0; y < w->height; ++y) {
      for (int32_t x = 0; x < w->width; ++x) {
        int32_t sx = x, sy = y;
        w->ToScreen(sx, sy);
        ColourRef c = ColourAt(top_, sx, sy);
        count += distance(c, ink) < distance(c, w->backColour);
      }
    }
    return count;
  }
  ProbeWindow* top_ = nullptr;
};

TEST_F(LabelFrameTest, SizeFollowsTheTextWhenAsked) {
  struct Case {
    uint32_t options;
    const char* text;
    bool widthFollows;
    bool heightFollows;
  };
  const Case cases[] = {
      {0, "Sampling rate", false, false},
      {Zell_Label::kFitWidth, "Sampling rate", true, false},
      {Zell_Label::kFitHeight, "two\nlines", false, true},
      {Zell_Label::kFitWidth | Zell_Label::kFitHeight, "a wider first line\nshort", true, true},
  };
  for (const Case& c : cases) {
    auto* label = new Zell_Label(top_, 10, 10, 50, 30, c.text);
    label->SetOptions(c.options);
    label->Show();
    FlushMessages();
    int32_t textWidth = WidestLine(*label, c.text);
    int32_t blockHeight = label->MeasureTextBlock(c.text);
    EXPECT_EQ(label->width, c.widthFollows ? textWidth : 50) << c.text;
    EXPECT_EQ(label->height, c.heightFollows ? blockHeight : 30) << c.text;
    // A new text sizes it again, smaller as well as larger.
    label->SetText("HI");
    FlushMessages();
    EXPECT_EQ(label->width, c.widthFollows ? WidestLine(*label, "HI") : 50) << c.text;
    EXPECT_EQ(label->height, c.heightFollows ? label->MeasureTextBlock("HI") : 30) << c.text;
    EXPECT_GT(CountInk(label, label->labelTextColour), 0) << c.text;  // drawn once sized
    delete label;
  }
}

TEST_F(LabelFrameTest, RuleRunsAcrossTheLabelAndLeavesTheTextClear) {
  auto* label = new Zell_Label(top_, 10, 20, 200, 20, "Title", TextFlags::kCentred);
  label->SetOptions(Zell_Label::kRule);
  label->Show();
  FlushMessages();
  int32_t middle = 20 + (20 - label->MeasureTextBlock("Title")) / 2 + label->MeasureTextBlock("Title") / 2;
  int32_t textLeft = 10 + (200 - WidestLine(*label, "Title")) / 2;
  for (int32_t line : {middle - 2, middle, middle + 2}) {
    EXPECT_EQ(ColourAt(top_, 11, line), label->labelTextColour) << line;
    EXPECT_EQ(ColourAt(top_, 208, line), label->labelTextColour) << line;
    EXPECT_EQ(ColourAt(top_, textLeft - 2, line), label->backColour) << line;
  }
  EXPECT_EQ(ColourAt(top_, 11, middle - 1), label->backColour);
  // Disabled, the rule dims with the text.
  label->SetEnabled(false);
  FlushMessages();
  EXPECT_EQ(ColourAt(top_, 11, middle), Blend(label->backColour, label->labelTextColour, 2, 1));
}

TEST_F(LabelFrameTest, BevelledAndRoundedFramesAndTheTitle) {
  auto* bevelled = new Zell_GroupFrame(top_, 10, 10, 120, 60, "Group");
  bevelled->Show();
  auto* rounded = new Zell_GroupFrame(top_, 150, 10, 120, 60, "");
  rounded->frameKind = GroupFrameKind::kRounded;
  rounded->Show();
  auto* child = new ProbeWindow(rounded, 0, 0, 120, 60);  // shows where the content starts
  child->backColour = 0x00FF00;
  FlushMessages();
  ColourRef light = Scale(bevelled->frameColour, 3, 2);
  ColourRef dark = Scale(bevelled->frameColour, 1, 2);
  EXPECT_EQ(ColourAt(top_, 10, 40), light);
  EXPECT_EQ(ColourAt(top_, 129, 40), dark);
  EXPECT_GT(CountInk(bevelled, bevelled->titleColour), 0);
  // Rounded: a light line with the dark one a pixel right and down, corners cut.
  EXPECT_EQ(ColourAt(top_, 210, 10), light);
  EXPECT_EQ(ColourAt(top_, 210, 11), dark);
  EXPECT_EQ(ColourAt(top_, 150, 40), light);
  EXPECT_EQ(ColourAt(top_, 269, 40), dark);
  EXPECT_EQ(ColourAt(top_, 150, 10), rounded->backColour);
  EXPECT_EQ(ColourAt(top_, 269, 69), rounded->backColour);
  delete child;
}

}  // namespace
}  // namespace tapsmith::testing
