// Buttons: the mouse behaviour of each kind, auto-repeat timing on a fake
// clock, radio groups and the faces.
#include <mutex>

#include "fake_repeat_clock.h"
#include "toolkit/zell_button.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

// Fixture whose buttons all report their actions into lists shared under a mutex, because with
// auto-repeat the actions can also come from the repeat worker that the tests start and join.
class ButtonTest : public ToolkitTest {
 protected:
  // Each test gets a 300 by 200 top window at the origin, so the coordinates passed to Move and
  // Press are the button positions plus offsets inside them.
  void SetUp() override {
    ToolkitTest::SetUp();
    top_ = MakeTopWindow(0, 0, 300, 200);
  }
  void TearDown() override {
    // The repeat is stopped before the fake clock is detached, so the worker is joined while the
    // clock it waits on still exists.
    StopRepeat();
    SetRepeatClock(nullptr);
    ToolkitTest::TearDown();
  }

  // Every button is 40 by 20: one made at (10, 10) covers x 10..49 and y 10..29, so (20, 20) is
  // inside it and (200, 150) is well outside. The extra arguments go to the button's constructor,
  // such as a label or a glyph number.
  template <typename ButtonType = Zell_TextButton, typename... Args>
  ButtonType* Make(int32_t x, int32_t y, ButtonKind kind, Args... args) {
    auto* button = new ButtonType(top_, x, y, 40, 20, args...);
    button->SetKind(kind);
    // The callback gets the fixture back through the context pointer given as the second argument
    // to Set. It records the sender and the fake clock's time, and the auto-repeat test compares
    // those times.
    button->onAction.Set(
        [](void* context, Zell_Window* sender) {
          auto* test = static_cast<ButtonTest*>(context);
          std::lock_guard<std::mutex> lock(test->mutex_);
          test->actions_.push_back(sender);
          test->actionTimes_.push_back(test->clock_.Now());
        },
        this);
    // Showing and flushing first means the button is visible and painted before any mouse message
    // reaches it.
    button->Show();
    FlushMessages();
    return button;
  }

  // Messages as the native window receives them, in its coordinates.
  void Move(int32_t x, int32_t y, bool leftDown) {
    // The mouse state carries kMouseLeft only while the button is held, which is how a drag is
    // told apart from a hover.
    top_->HandleMessage(kMessageMouseMove, leftDown ? uintptr_t{kMouseLeft} : uintptr_t{0}, PackPoint(x, y));
  }
  void Press(int32_t x, int32_t y) { top_->HandleMessage(kMessageLeftDown, kMouseLeft, PackPoint(x, y)); }
  void Release(int32_t x, int32_t y) { top_->HandleMessage(kMessageLeftUp, 0, PackPoint(x, y)); }
  // Click moves to the point first because a press is expected to follow a hover; in the push
  // test, hovering alone already gives the button the capture.
  void Click(int32_t x, int32_t y) {
    Move(x, y, false);
    Press(x, y);
    Release(x, y);
  }
  // Counting happens under the lock because a repeat worker may append at the same time.
  size_t Actions() {
    std::lock_guard<std::mutex> lock(mutex_);
    return actions_.size();
  }

  ProbeWindow* top_ = nullptr;
  std::mutex mutex_;
  std::vector<Zell_Window*> actions_;
  std::vector<uint64_t> actionTimes_;
  FakeRepeatClock clock_;
};

// A press sinks the button. Dragging out raises it while the mouse stays held, and a release
// outside acts not at all and lets the capture go. Coming back in before the release sinks it
// again, and that release acts once.
TEST_F(ButtonTest, PushButtonActsOnReleaseInsideOnly) {
  auto* button = Make(10, 10, ButtonKind::kPush, "Go");
  Move(20, 20, false);
  EXPECT_TRUE(button->HoldsCapture());
  Press(20, 20);
  EXPECT_EQ(button->Pressed(), true);
  EXPECT_EQ(button->FrameStyle(), BevelStyle::kSunken);
  Move(200, 150, true);  // out, the button still held down
  EXPECT_EQ(button->Pressed(), false);
  EXPECT_EQ(button->FrameStyle(), BevelStyle::kRaised);
  Release(200, 150);
  EXPECT_EQ(Actions(), 0u);
  EXPECT_FALSE(button->HoldsCapture());
  // Out and back in before the release: one action.
  Move(20, 20, false);
  Press(20, 20);
  Move(200, 150, true);
  Move(25, 25, true);
  EXPECT_EQ(button->FrameStyle(), BevelStyle::kSunken);
  Release(25, 25);
  EXPECT_EQ(Actions(), 1u);
  EXPECT_EQ(button->FrameStyle(), BevelStyle::kRaised);
}

// a and b share group 1, while loner stays in group 0. Checking b unchecks a, but no click
// unchecks loner.
TEST_F(ButtonTest, RadioButtonsOfAGroupExcludeEachOther) {
  auto* a = Make(10, 10, ButtonKind::kRadio, "A");
  auto* b = Make(60, 10, ButtonKind::kRadio, "B");
  auto* loner = Make(110, 10, ButtonKind::kRadio, "C");
  a->group = b->group = 1;
  loner->SetChecked(true);
  Click(20, 20);
  EXPECT_TRUE(a->Checked());
  EXPECT_EQ(Actions(), 1u);
  Click(20, 20);  // pressing a checked radio button does nothing
  EXPECT_EQ(Actions(), 1u);
  Click(70, 20);
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
  EXPECT_EQ(a->FrameStyle(), BevelStyle::kRaised);
  EXPECT_TRUE(loner->Checked()) << "group 0 is never unchecked by others";
  EXPECT_EQ(Actions(), 2u);
}

// Both toggle kinds are run, each against its own action count from before it was made. Each
// toggle is deleted at the end so that the next one, made at the same place, gets the clicks.
TEST_F(ButtonTest, ToggleFlipsOnEachClickWithOneAction) {
  for (ButtonKind kind : {ButtonKind::kToggle, ButtonKind::kToggle2}) {
    auto* toggle = Make(10, 10, kind, "T");
    size_t before = Actions();
    Click(20, 20);
    EXPECT_TRUE(toggle->Checked());
    EXPECT_EQ(Actions(), before + 1);
    Click(20, 20);
    EXPECT_FALSE(toggle->Checked());
    EXPECT_EQ(Actions(), before + 2);
    // Released outside: no change.
    Move(20, 20, false);
    Press(20, 20);
    Move(250, 150, true);
    Release(250, 150);
    EXPECT_FALSE(toggle->Checked());
    EXPECT_EQ(Actions(), before + 2);
    delete toggle;
  }
}

// Trace: the press at fake time 0 acts at once. Allow(4) then lets four waits finish: the first
// lasts firstDelay, 500, and the next three last repeatPeriod, 100 each, giving actions at 500,
// 600, 700 and 800, five in all.
TEST_F(ButtonTest, AutoRepeatActsAtPressThenAfterTheDelaysUntilRelease) {
  SetRepeatClock(&clock_);
  auto* button = Make(10, 10, ButtonKind::kRepeat, "+");
  button->firstDelay = 500;
  button->repeatPeriod = 100;
  Move(20, 20, false);
  Press(20, 20);
  EXPECT_EQ(Actions(), 1u);
  clock_.Allow(4);
  // The actions arrive from the worker, so the count is polled rather than read once.
  ASSERT_TRUE(EventuallyTrue([&] { return Actions() == 5; }));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(actionTimes_, (std::vector<uint64_t>{0, 500, 600, 700, 800}));
  }
  Release(20, 20);
  EXPECT_FALSE(RepeatRunning()) << "the worker is joined at the release";
  // If any worker were still waiting after the release, it would use up some of these three
  // allowances.
  clock_.Allow(3);
  EXPECT_EQ(clock_.Unused(), 3) << "a worker still waits";
  EXPECT_EQ(Actions(), 5u) << "releasing stops the repeats at once";
}

// Starting a second repeat joins the first before its 1000 wait is ever used. The only wait
// recorded is the second one's 250, and only the second callback ticks.
TEST_F(ButtonTest, RestartingTheTimerJoinsTheOldWorker) {
  SetRepeatClock(&clock_);
  // The counters are static because captureless lambdas, which convert to plain function pointers,
  // cannot capture locals. They are atomic because the worker thread updates them. They are reset
  // since statics keep their values between runs.
  static std::atomic<int> first{0}, second{0};
  first = second = 0;
  ASSERT_TRUE(StartRepeat([](void*) { ++first; }, nullptr, 1000));
  EXPECT_TRUE(RepeatRunning());
  ASSERT_TRUE(StartRepeat([](void*) { ++second; }, nullptr, 250));
  clock_.Allow(1);
  ASSERT_TRUE(EventuallyTrue([] { return second.load() == 1; }));
  EXPECT_EQ(first.load(), 0);
  EXPECT_EQ(clock_.Waits(), (std::vector<uint32_t>{250}));
  StopRepeat();
  EXPECT_FALSE(RepeatRunning());
}

// RequestRepeatStop makes RepeatRunning false at once, but the worker is still asleep. The next
// allowance wakes it, it records its second wait and leaves without ticking, and StopRepeat then
// joins it, so the count stays at one.
TEST_F(ButtonTest, ARaisedStopFlagEndsTheWorkerAtItsNextWakeUp) {
  SetRepeatClock(&clock_);
  static std::atomic<int> ticks{0};
  ticks = 0;
  ASSERT_TRUE(StartRepeat([](void*) { ++ticks; }, nullptr, 100));
  clock_.Allow(1);
  ASSERT_TRUE(EventuallyTrue([] { return ticks.load() == 1; }));
  RequestRepeatStop();
  EXPECT_FALSE(RepeatRunning());
  clock_.Allow(1);  // the wake-up: it leaves without a tick
  ASSERT_TRUE(EventuallyTrue([&] { return clock_.Waits().size() == 2; }));
  StopRepeat();  // joins it: no tick can follow
  EXPECT_EQ(ticks.load(), 1);
}

// With the real clock, three ticks 20 ms apart cannot arrive in under 60 ms. Only that lower bound
// is checked, so a slow machine cannot make it fail.
TEST_F(ButtonTest, RealClockRepeatsWithinGenerousBounds) {
  static std::atomic<int> ticks{0};
  ticks = 0;
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(StartRepeat([](void*) { ++ticks; }, nullptr, 20));
  ASSERT_TRUE(EventuallyTrue([] { return ticks.load() >= 3; }));
  StopRepeat();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
  EXPECT_FALSE(RepeatRunning());
}

// The first action runs inside the press and deletes the button. The window must then have no
// child, nothing may hold the capture, and no worker may have been started for the deleted button.
TEST_F(ButtonTest, AutoRepeatButtonDestroyedByItsFirstActionStartsNoWorker) {
  SetRepeatClock(&clock_);
  auto* button = new Zell_TextButton(top_, 10, 10, 40, 20, "x");
  button->SetKind(ButtonKind::kRepeat);
  button->firstDelay = 500;
  button->repeatPeriod = 100;
  button->onAction.Set([](void*, Zell_Window* sender) { delete sender; }, nullptr);
  button->Show();
  FlushMessages();
  Move(20, 20, false);
  Press(20, 20);
  EXPECT_EQ(top_->FirstChild(), nullptr);
  EXPECT_EQ(top_->CaptureChild(), nullptr);
  EXPECT_FALSE(RepeatRunning()) << "no ticks may reach a button that is gone";
}

// The release makes the button lose the capture. The handler deletes the button there, so no
// action may follow from that same release.
TEST_F(ButtonTest, ButtonDestroyedWhenItLosesTheCaptureActsNoMore) {
  auto* button = Make(10, 10, ButtonKind::kPush, "x");
  button->onCaptureLost.Set([](void*, Zell_Window* sender) { delete sender; }, nullptr);
  Move(20, 20, false);
  Press(20, 20);
  Release(20, 20);
  EXPECT_EQ(top_->FirstChild(), nullptr);
  EXPECT_EQ(Actions(), 0u) << "a destroyed button acted";
}

// The disabling takes effect when messages are flushed: the button is no longer pressed and its
// repeat worker is stopped.
TEST_F(ButtonTest, DisablingAPressedButtonReleasesItAtTheNextPaint) {
  SetRepeatClock(&clock_);
  auto* button = Make(10, 10, ButtonKind::kRepeat, "+");
  button->firstDelay = 500;
  Move(20, 20, false);
  Press(20, 20);
  ASSERT_TRUE(RepeatRunning());
  button->SetEnabled(false);
  FlushMessages();
  EXPECT_EQ(button->Pressed(), false);
  EXPECT_FALSE(RepeatRunning());
}

// The area is half-open, counting left..right-1 and top..bottom-1. For example, {11, 11, 49, 29}
// covers 38 by 18, which is 684 pixels.
uint32_t CountColour(const Zell_Window* native, const PlatformRect& area, uint32_t colour) {
  uint32_t count = 0;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    for (int32_t x = area.left; x < area.right; ++x) count += ColourAt(native, x, y) == colour;
  }
  return count;
}

TEST_F(ButtonTest, GlyphFaces) {
  struct Case {
    uint32_t glyph;
    bool drawsGlyph;
  };
  // Glyph numbers 0 and 15 are expected to leave the face plain, and every other listed number to
  // draw with glyphColour.
  const Case cases[] = {{0, false}, {15, false}, {5, true}, {6, true}, {1, true}, {11, true}, {14, true}};
  for (const Case& c : cases) {
    auto* button = Make<Zell_GlyphButton>(10, 10, ButtonKind::kRepeat, c.glyph);
    button->glyphColour = 0x00FF00;
    button->Invalidate(true);
    FlushMessages();
    // This is the button without its one-pixel border: the button spans 10..49 by 10..29, so the
    // inside spans 11..48 by 11..28.
    PlatformRect inside{11, 11, 49, 29};
    uint32_t glyphPixels = CountColour(top_, inside, 0x00FF00);
    uint32_t facePixels = CountColour(top_, inside, button->backColour);
    if (c.drawsGlyph) {
      EXPECT_GT(glyphPixels, 4u) << c.glyph;
    } else {
      // A plain face means all 38 times 18 inside pixels keep backColour.
      EXPECT_EQ(facePixels, 38u * 18u) << c.glyph;
    }
    delete button;
  }
}

TEST_F(ButtonTest, DisabledGlyphIsDrawnAtHalfTheFaceColour) {
  auto* button = Make<Zell_GlyphButton>(10, 10, ButtonKind::kRepeat, 9u);
  button->SetEnabled(false);
  FlushMessages();
  // A disabled face is expected at six sevenths of backColour, and the glyph at half of that
  // disabled face.
  uint32_t face = Scale(button->backColour, 6, 7);
  EXPECT_EQ(ColourAt(top_, 12, 12), face);
  EXPECT_EQ(ColourAt(top_, 30, 20), Scale(face, 1, 2));  // the middle of the filled square
}

TEST_F(ButtonTest, PressedTextButtonShowsTheSunkenLook) {
  auto* button = Make(10, 10, ButtonKind::kPush, "");
  Move(20, 20, false);
  Press(20, 20);
  FlushMessages();
  // Sunken: dark top-left edge, light bottom-right edge.
  EXPECT_EQ(ColourAt(top_, 10, 15), Scale(button->frameColour, 1, 2));
  EXPECT_EQ(ColourAt(top_, 49, 15), Scale(button->frameColour, 3, 2));
  Release(20, 20);
  FlushMessages();
  EXPECT_EQ(ColourAt(top_, 10, 15), Scale(button->frameColour, 3, 2));
}

TEST_F(ButtonTest, TheFocusedButtonShowsADottedRing) {
  // A framed window, which takes the keyboard focus.
  delete top_;
  // The top window is replaced by a framed one, since the focus ring needs a window that takes the
  // keyboard focus.
  top_ = new ProbeWindow(nullptr, 0, 0, 300, 200, Zell_Window::NoQuitOnDestroy | Zell_Window::Framed);
  top_->backColour = 0x202020;
  top_->Show();
  FlushMessages();
  auto* a = Make(10, 10, ButtonKind::kPush, "A");
  auto* b = Make(60, 10, ButtonKind::kToggle, "B");
  auto* c = Make<Zell_GlyphButton>(110, 10, ButtonKind::kRepeat, 5u);
  Zell_Button* buttons[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    buttons[i]->tabIndex = i + 1;
    // Only focusable windows with a non-zero tabIndex take part in TAB, so focus moves a, then b,
    // then c.
    buttons[i]->SetOptions(Zell_Window::Focusable);
  }
  c->glyphColour = 0x00FF00;
  // Ring pixels on the row two pixels inside the top edge, and in the column
  // two pixels inside the left edge.
  auto ringPixels = [&](Zell_Button* button, ColourRef colour) {
    int count = 0;
    for (int32_t x = 2; x < 38; ++x) count += ColourAt(top_, button->x + x, button->y + 2) == colour;
    for (int32_t y = 3; y < 17; ++y) count += ColourAt(top_, button->x + 2, button->y + y) == colour;
    return count;
  };
  a->Focus();
  FlushMessages();
  for (int step = 0; step < 3; ++step) {
    HeadlessWritePng(top_->NativeHandle(), (::testing::TempDir() + "focus_ring_" + std::to_string(step) + ".png").c_str());
    for (int i = 0; i < 3; ++i) {
      // The ring is expected in the glyph colour on the glyph button and in the label colour on
      // the other two. The cast holds for i of 0 and 1 because both of those were made as text
      // buttons.
      ColourRef colour = i == 2 ? c->glyphColour : static_cast<Zell_TextButton*>(buttons[i])->labelColour;
      if (i == step) {
        EXPECT_GT(ringPixels(buttons[i], colour), 15) << "step " << step << " button " << i;
      } else {
        EXPECT_EQ(ringPixels(buttons[i], colour), 0) << "step " << step << " button " << i;
      }
    }
    PressKey(kKeyTab);
  }
}

TEST_F(ButtonTest, RoundButtonsDrawTheirSymbol) {
  auto* plus = Make<Zell_RoundButton>(10, 10, ButtonKind::kPush, 16u);
  auto* minus = Make<Zell_RoundButton>(60, 10, ButtonKind::kPush, 17u);
  FlushMessages();
  // The centre column above the middle is black for plus only.
  EXPECT_EQ(ColourAt(top_, 10 + 19, 10 + 6), 0u);
  EXPECT_NE(ColourAt(top_, 60 + 19, 10 + 6), 0u);
  EXPECT_EQ(ColourAt(top_, 60 + 15, 10 + 9), 0u);  // the bar
  (void)plus;
  (void)minus;
}

}  // namespace
}  // namespace tapsmith::testing
