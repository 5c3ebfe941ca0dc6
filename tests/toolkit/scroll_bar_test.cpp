// Scroll bar: the value rules, the thumb geometry, paging on a fake clock,
// dragging, the arrows and the wheel.
#include <cmath>
#include <mutex>
#include <thread>

#include "fake_repeat_clock.h"
#include "toolkit/zell_scroll_bar.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

// Every test gets a 400 x 300 top window; bars built by Make record each onScroll position under
// mutex_ and set offGuiThread_ when a report arrives on a thread other than the one that built the
// fixture.
class ScrollBarTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    top_ = MakeTopWindow(0, 0, 400, 300);
  }
  void TearDown() override {
    // The repeat is stopped while the test's clock is still installed; only then is the clock
    // cleared, since clock_ is destroyed with the fixture.
    StopRepeat();
    SetRepeatClock(nullptr);
    ToolkitTest::TearDown();
  }

  // A bar at (barX, barY) of the top window that records its onScroll calls.
  Zell_ScrollBar* Make(int32_t w, int32_t h, uint32_t flags) {
    auto* bar = new Zell_ScrollBar(top_, barX, barY, w, h, flags);
    // The callback is a captureless lambda, so it converts to a plain function, and the fixture
    // arrives through the context pointer.
    bar->onScroll.Set(
        [](void* context, Zell_Window*, double position) {
          auto* test = static_cast<ScrollBarTest*>(context);
          // The lock guards scrolls_ against a report made on another thread while Scrolls()
          // copies it on the test thread.
          std::lock_guard<std::mutex> lock(test->mutex_);
          test->scrolls_.push_back(position);
          if (std::this_thread::get_id() != test->guiThread_) test->offGuiThread_ = true;
        },
        this);
    bar->Show();
    // Flushing lets the messages from Show run before the test starts sending input.
    FlushMessages();
    return bar;
  }
  std::vector<double> Scrolls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return scrolls_;
  }
  // Waits for the repeat worker's steps, which the GUI thread (this one) runs.
  template <typename Predicate>
  bool PumpUntil(Predicate predicate) {
    // Each poll flushes the queue, so steps that the repeat worker posts run here on the GUI
    // thread before the predicate is checked again.
    return EventuallyTrue([&] {
      FlushMessages();
      return predicate();
    });
  }

  // Mouse messages at a point of the bar.
  void Send(uint32_t message, int32_t x, int32_t y, uint32_t keys = 0) {
    // x and y are relative to the bar; adding barX and barY turns them into top-window
    // coordinates, and the top window routes the message to the child under that point.
    top_->HandleMessage(message, keys, PackPoint(barX + x, barY + y));
  }
  void Press(int32_t x, int32_t y) { Send(kMessageLeftDown, x, y, kMouseLeft); }
  void DragTo(int32_t x, int32_t y) { Send(kMessageMouseMove, x, y, kMouseLeft); }
  void Release(int32_t x, int32_t y) { Send(kMessageLeftUp, x, y); }
  // The wheel goes straight to the bar's OnMouse at the bar point (1, 1), with delta as the last
  // argument.
  void Wheel(Zell_ScrollBar* bar, int32_t delta) { bar->OnMouse(MouseKind::kWheel, 0, 1, 1, delta); }

  static constexpr int32_t barX = 20;
  static constexpr int32_t barY = 10;
  ProbeWindow* top_ = nullptr;
  FakeRepeatClock clock_;
  std::mutex mutex_;
  std::vector<double> scrolls_;
  // Set at fixture construction, which happens on the test thread, the thread that also flushes
  // and handles messages.
  std::thread::id guiThread_ = std::this_thread::get_id();
  bool offGuiThread_ = false;
};

TEST_F(ScrollBarTest, LimitsMoveEachOtherAndBoundThePosition) {
  auto* bar = Make(16, 200, 0);
  bar->SetMin(0);
  bar->SetMax(0);  // the maximum reaches the minimum: the minimum moves below it
  EXPECT_EQ(bar->Max(), 0.0);
  // With the minimum at 0 and the maximum set to 0, the minimum moves one below the maximum, so
  // the range is never empty.
  EXPECT_EQ(bar->Min(), -1.0);
  EXPECT_EQ(bar->Position(), 0.0);

  bar->SetMin(200);  // above the maximum: the maximum moves above it
  EXPECT_EQ(bar->Min(), 200.0);
  EXPECT_EQ(bar->Max(), 201.0);
  // The position of 0 lies below the new range [200, 201], so it is pulled up to the minimum.
  EXPECT_EQ(bar->Position(), 200.0);

  bar->SetMax(300);
  bar->SetPosition(1000);
  EXPECT_EQ(bar->Position(), 300.0);
  bar->SetPosition(-5);
  EXPECT_EQ(bar->Position(), 200.0);
  bar->SetPosition(NAN);
  // A NaN position is ignored, and the earlier value of 200 stays.
  EXPECT_EQ(bar->Position(), 200.0);
  EXPECT_TRUE(Scrolls().empty()) << "a program's SetPosition is not reported";
}

TEST_F(ScrollBarTest, ThumbGeometryFollowsThePositionShareOfTheTrack) {
  struct Case {
    uint32_t flags;
    int32_t w, h;
    float fraction;
    double position;
  };
  const Case cases[] = {
      {kScrollArrows, 16, 216, 0.1f, 50},                      // vertical, arrows 16 x 16
      {kScrollArrows, 16, 216, 0.25f, 100},                    // at the maximum: the top
      {0, 16, 100, 0.1f, 0},                                   // at the minimum: the bottom
      {kScrollArrows | kScrollHorizontal, 216, 16, 0.1f, 30},  // horizontal
      {kScrollHorizontal, 100, 16, 0.5f, 100},
      {0, 16, 100, 0.0f, 50},  // the thumb never gets shorter than twice its edge
  };
  for (const Case& c : cases) {
    auto* bar = Make(c.w, c.h, c.flags);
    bar->SetThumbFraction(c.fraction);
    bar->SetPosition(c.position);
    // The expected rectangle is rebuilt here from the default range of 0 to 100; for example,
    // arrows with h = 216 give start 17, end 199, length 182, thumb int(182 * 0.1) = 18, offset
    // int(0.5 * 164) = 82, so the bottom is 117 and the top is 99.
    bool horizontal = c.flags & kScrollHorizontal;
    int32_t arrow = (c.flags & kScrollArrows) ? 16 : 0;
    // Content: inside the arrows and the one-pixel track bevel.
    int32_t start = arrow + 1;
    int32_t end = (horizontal ? c.w : c.h) - arrow - 1;
    int32_t length = end - start;
    // The thumb length truncates toward zero and is at least 2; the last case (fraction 0, length
    // 98) gives thumb 2 and offset 48.
    int32_t thumb = std::max(static_cast<int32_t>(length * c.fraction), 2);
    auto offset = static_cast<int32_t>(c.position / 100.0 * (length - thumb));
    PlatformRect r = bar->ThumbRect();
    if (horizontal) {
      EXPECT_EQ(r.left, start + offset) << c.position;
      EXPECT_EQ(r.right, start + offset + thumb);
      EXPECT_EQ(r.top, 1);
      EXPECT_EQ(r.bottom, c.h - 1);
    } else {
      // A vertical bar has its minimum at the bottom, so the offset is measured up from the
      // content's end.
      EXPECT_EQ(r.bottom, end - offset) << c.position;
      EXPECT_EQ(r.top, end - offset - thumb);
      EXPECT_EQ(r.left, 1);
      EXPECT_EQ(r.right, c.w - 1);
    }
    delete bar;
  }
}

TEST_F(ScrollBarTest, PagingStepsTowardThePointerEvery250Milliseconds) {
  struct Case {
    uint32_t flags;
    int32_t x, y;  // the press, off the thumb
    double expectedStep;
  };
  // Thumb in the middle of a 16 x 200 (vertical) or 200 x 16 (horizontal) bar.
  const Case cases[] = {
      {0, 8, 10, +10},                   // above the thumb: up, toward the maximum
      {0, 8, 190, -10},                  // below it
      {kScrollHorizontal, 190, 8, +10},  // right of it
      {kScrollHorizontal, 10, 8, -10},   // left of it
  };
  for (const Case& c : cases) {
    bool horizontal = c.flags & kScrollHorizontal;
    // Each case gets a fresh clock, so Waits() holds only this case's waits.
    FakeRepeatClock clock;
    SetRepeatClock(&clock);
    auto* bar = Make(horizontal ? 200 : 16, horizontal ? 16 : 200, c.flags);
    bar->SetPage(10);
    bar->SetArrowStep(1);
    bar->SetPosition(50);
    scrolls_.clear();
    Press(c.x, c.y);
    EXPECT_TRUE(bar->HasState(Zell_ScrollBar::kStatePaging));
    // The press moves one page at once; the fake clock then controls each further step.
    EXPECT_EQ(bar->Position(), 50 + c.expectedStep) << "one page at once";
    clock.Allow(2);
    // Three reports: the press step plus one for each of the two allowed waits.
    ASSERT_TRUE(PumpUntil([&] { return Scrolls().size() == 3; }));
    EXPECT_EQ(bar->Position(), 50 + 3 * c.expectedStep);
    Release(c.x, c.y);
    // The release ends the repeat, the paging state and the mouse capture together.
    EXPECT_FALSE(RepeatRunning());
    EXPECT_FALSE(bar->HasState(Zell_ScrollBar::kStatePaging));
    EXPECT_FALSE(offGuiThread_) << "every step and report on the GUI thread";
    EXPECT_FALSE(bar->HoldsCapture());
    std::vector<uint32_t> waits = clock.Waits();
    ASSERT_GE(waits.size(), 2u);
    EXPECT_EQ(waits[0], 250u);
    EXPECT_EQ(waits[1], 250u);
    delete bar;
    SetRepeatClock(nullptr);
  }
}

TEST_F(ScrollBarTest, PagingStopsWhenTheThumbReachesThePointer) {
  SetRepeatClock(&clock_);
  auto* bar = Make(16, 200, 0);
  bar->SetPage(25);
  bar->SetPosition(0);  // thumb at the bottom
  Press(8, 5);          // near the top
  // The clock allows more steps than needed; the check is that paging ends at the maximum with the
  // thumb under the pointer and not beyond it.
  clock_.Allow(10);
  // Four steps reach the maximum; the thumb then lies under the pointer.
  ASSERT_TRUE(PumpUntil([&] { return bar->Position() == 100.0; }));
  PlatformRect thumb = bar->ThumbRect();
  EXPECT_TRUE(thumb.top <= 5 && 5 < thumb.bottom);
  Release(8, 5);
}

TEST_F(ScrollBarTest, DraggingMapsThePointerOntoTheTrack) {
  for (uint32_t flags : {0u, static_cast<uint32_t>(kScrollHorizontal)}) {
    bool horizontal = flags & kScrollHorizontal;
    auto* bar = Make(horizontal ? 116 : 16, horizontal ? 16 : 116, flags);
    // A bar 116 long without arrows has content from 1 to 115 (114), a thumb of int(11.4) = 11 and
    // a track of 114 - 11 = 103.
    bar->SetThumbFraction(0.1f);  // content 114 long, thumb 11, track 103
    bar->SetPosition(50);
    scrolls_.clear();
    PlatformRect thumb = bar->ThumbRect();
    int32_t grabX = thumb.left + 2, grabY = thumb.top + 3;
    Press(grabX, grabY);
    ASSERT_TRUE(bar->HasState(Zell_ScrollBar::kStateDragging));
    // The grab offset inside the thumb, kept during the drag, so dragEdgeTo places the thumb's
    // leading edge (left or top) at the given coordinate.
    int32_t grab = horizontal ? 2 : 3;
    auto dragEdgeTo = [&](int32_t edge) {
      if (horizontal) {
        DragTo(edge + grab, grabY);
      } else {
        DragTo(grabX, edge + grab);
      }
    };
    dragEdgeTo(-20);  // before the start of the track
    // Vertical bars put the maximum at the top, so a top edge before the track gives 100, not 0.
    EXPECT_EQ(bar->Position(), horizontal ? 0.0 : 100.0);
    dragEdgeTo(1 + 103);  // past its end
    EXPECT_EQ(bar->Position(), horizontal ? 100.0 : 0.0);
    dragEdgeTo(1 + 40);
    // 40 pixels into a 103-pixel track gives 40 * 100 / 103, about 38.83, or 100 minus that when
    // vertical.
    double share = 40.0 * 100.0 / 103.0;
    EXPECT_DOUBLE_EQ(bar->Position(), horizontal ? share : 100.0 - share);
    EXPECT_EQ(Scrolls().size(), 3u) << "every change while dragging is reported";
    Release(grabX, grabY);
    EXPECT_FALSE(bar->HasState(Zell_ScrollBar::kStateDragging));
    bar->SetPosition(10);
    // SetPosition from the program is not reported, so the count stays at the three drag reports.
    EXPECT_EQ(Scrolls().size(), 3u) << "not after the release";
    delete bar;
  }
}

TEST_F(ScrollBarTest, ArrowsStepTowardTheirOwnSide) {
  struct Case {
    uint32_t flags;
    bool first;  // up or left arrow
    double expected;
  };
  const Case cases[] = {
      {kScrollArrows, true, 52},                       // up: toward the maximum at the top
      {kScrollArrows, false, 48},                      // down
      {kScrollArrows | kScrollHorizontal, true, 48},   // left: toward the minimum at the left
      {kScrollArrows | kScrollHorizontal, false, 52},  // right
  };
  for (const Case& c : cases) {
    bool horizontal = c.flags & kScrollHorizontal;
    auto* bar = Make(horizontal ? 200 : 16, horizontal ? 16 : 200, c.flags);
    bar->SetArrowStep(2);
    scrolls_.clear();
    Zell_GlyphButton* arrow = c.first ? bar->UpOrLeftArrow() : bar->DownOrRightArrow();
    ASSERT_NE(arrow, nullptr);
    // The arrow buttons' glyph codes depend on the orientation and the side.
    EXPECT_EQ(arrow->glyph, horizontal ? (c.first ? 7u : 8u) : (c.first ? 5u : 6u));
    int32_t ax = arrow->x + 4, ay = arrow->y + 4;
    Send(kMessageMouseMove, ax, ay);
    Press(ax, ay);
    Release(ax, ay);
    // The default position is 50; one press-and-release moves it by the arrow step of 2, toward
    // the maximum for up and right.
    EXPECT_EQ(bar->Position(), c.expected);
    EXPECT_EQ(Scrolls(), std::vector<double>{c.expected});
    delete bar;
  }
}

TEST_F(ScrollBarTest, HeldArrowsRepeatOnTheGuiThreadUntilReleased) {
  SetRepeatClock(&clock_);
  auto* bar = Make(16, 200, kScrollArrows);
  Zell_GlyphButton* down = bar->DownOrRightArrow();
  int32_t ax = down->x + 4, ay = down->y + 4;
  Send(kMessageMouseMove, ax, ay);
  Press(ax, ay);
  // The press itself steps once, from 50 to 49.
  EXPECT_EQ(bar->Position(), 49.0) << "one step at the press";
  clock_.Allow(3);  // after 500 ms, then every 100 ms
  ASSERT_TRUE(PumpUntil([&] { return bar->Position() == 46.0; }));
  // The first repeat waits 500 ms, and later ones 100 ms; each wait the clock allows gives one
  // step, 49 to 46.
  EXPECT_EQ(clock_.Waits(), (std::vector<uint32_t>{500, 100, 100}));
  Release(ax, ay);
  // Allowances given after the release must not lead to more steps.
  clock_.Allow(2);
  FlushMessages();
  EXPECT_EQ(bar->Position(), 46.0) << "no step after the release";
  EXPECT_EQ(Scrolls(), (std::vector<double>{49, 48, 47, 46}));
  EXPECT_FALSE(offGuiThread_);
}

TEST_F(ScrollBarTest, WheelCountsWholeNotchesAndReportsOnce) {
  auto* bar = Make(16, 200, 0);
  bar->SetArrowStep(2);
  Wheel(bar, 60);
  // A delta of 60 is half of a 120 notch; it is kept, and the next 60 completes one notch of one
  // arrow step (+2).
  EXPECT_EQ(bar->Position(), 50.0) << "half a notch does nothing yet";
  Wheel(bar, 60);
  EXPECT_EQ(bar->Position(), 52.0);
  Wheel(bar, -360);
  // -360 is three notches, so 52 - 3 * 2 = 46, reported once, not once per notch.
  EXPECT_EQ(bar->Position(), 46.0);
  EXPECT_EQ(Scrolls(), (std::vector<double>{52, 46}));
  bar->SetWheelStep(5);
  Wheel(bar, 120);
  // With a wheel step set, one notch uses it instead of the arrow step: 46 + 5 = 51.
  EXPECT_EQ(bar->Position(), 51.0);

  auto* horizontal = Make(200, 16, kScrollHorizontal);
  Wheel(horizontal, 120);  // away from the user: toward the left
  // A positive delta lowers a horizontal bar's position, so 50 becomes 49.
  EXPECT_EQ(horizontal->Position(), 49.0);

  bar->SetPosition(100);
  scrolls_.clear();
  Wheel(bar, 120);
  EXPECT_TRUE(Scrolls().empty()) << "no change at the maximum, no report";
}

TEST_F(ScrollBarTest, DisabledBarsNeitherPageNorTakeTheWheel) {
  auto* bar = Make(16, 200, 0);
  bar->SetEnabled(false);
  FlushMessages();
  // A press at (8, 5) on an enabled bar would page toward the top; disabled, it starts nothing.
  bar->OnMouse(MouseKind::kLeftDown, kMouseLeft, 8, 5, 0);
  EXPECT_FALSE(bar->HasState(Zell_ScrollBar::kStatePaging));
  Wheel(bar, 120);
  EXPECT_EQ(bar->Position(), 50.0);
  EXPECT_FALSE(RepeatRunning());
}

TEST_F(ScrollBarTest, FacePaintsTheThumbOverTheTrack) {
  auto* bar = Make(16, 200, kScrollArrows);
  bar->SetThumbFraction(0.2f);
  FlushMessages();
  // A thumb of fraction 0.2 at position 50 sits mid-track, so the track is visible 3 pixels above
  // and below it at the thumb's middle column.
  PlatformRect thumb = bar->ThumbRect();
  int32_t midX = barX + (thumb.left + thumb.right) / 2;
  EXPECT_EQ(ColourAt(top_, barX + thumb.left + 2, barY + thumb.top + 2), bar->faceColour);
  EXPECT_EQ(ColourAt(top_, midX, barY + thumb.top - 3), bar->trackColour);
  EXPECT_EQ(ColourAt(top_, midX, barY + thumb.bottom + 3), bar->trackColour);
}

}  // namespace
}  // namespace tapsmith::testing
