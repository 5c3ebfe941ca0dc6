// The platform layer over its headless back end: queue order, paint requests,
// cross-thread wake-ups, input synthesis, focus, capture, geometry, clipboard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"

namespace tapsmith {
namespace {

// One message exactly as the window procedure received it.
struct Seen {
  NativeWindow window;
  uint32_t code;
  uintptr_t wParam;
  intptr_t lParam;
};

// Points at the running fixture's seen_ only between SetUp and TearDown. While it is null, Record
// records nothing.
std::vector<Seen>* gSeen = nullptr;
// When false, Record answers 0 and skips default processing. Only the close-button test turns it
// on, so that a close command actually destroys the window.
bool gUseDefault = false;
// Makes Record destroy a window from inside its own size message, to test that the platform leaves
// the window alone afterwards.
bool gDestroyOnSize = false;

// Recording happens before the optional destroy, so the size message that triggers destruction is
// still captured.
intptr_t Record(NativeWindow window, uint32_t code, uintptr_t wParam, intptr_t lParam) {
  if (gSeen) gSeen->push_back({window, code, wParam, lParam});
  if (gDestroyOnSize && code == kMessageSize) DestroyNativeWindow(window);
  return gUseDefault ? DefaultWindowProcedure(window, code, wParam, lParam) : 0;
}

class HeadlessPlatform : public ::testing::Test {
 protected:
  // The globals belong to the file and survive between tests, so they are reset here. The two
  // classes differ only in kClassDoubleClicks, which the double-click table switches between.
  void SetUp() override {
    ASSERT_TRUE(InitialisePlatform(PlatformKind::kHeadless));
    ASSERT_EQ(CurrentPlatformKind(), PlatformKind::kHeadless);
    gSeen = &seen_;
    gUseDefault = false;
    gDestroyOnSize = false;
    doubles_ = RegisterWindowClass("test-doubles", Record, kClassDoubleClicks);
    plain_ = RegisterWindowClass("test-plain", Record, 0);
    ASSERT_NE(doubles_, 0u);
    ASSERT_NE(plain_, 0u);
  }
  // gSeen is cleared only after shutdown, before seen_ is destroyed with the fixture, so Record
  // never writes into a vector that no longer exists.
  void TearDown() override {
    ShutdownPlatform();
    gSeen = nullptr;
  }

  // A class of 0 selects doubles_, so windows receive double-clicks unless a test passes plain_.
  NativeWindow Make(WindowKind kind, int x, int y, int w, int h, uint32_t windowClass = 0) {
    NativeWindowParams params;
    params.windowClass = windowClass ? windowClass : doubles_;
    params.kind = kind;
    params.x = x;
    params.y = y;
    params.width = w;
    params.height = h;
    params.title = "window";
    NativeWindow window = CreateNativeWindow(params);
    EXPECT_NE(window, 0u);
    return window;
  }

  // Dispatches everything queued (paints included) and returns what arrived.
  std::vector<Seen> Drain() {
    // Cleared first so that messages sent directly during earlier calls are not mixed into this
    // Drain's result.
    seen_.clear();
    Message message;
    while (PeekMessage(message)) DispatchMessage(message);
    std::vector<Seen> result;
    result.swap(seen_);
    return result;
  }

  // A window of 0 means no filter, keeping the codes of every window in arrival order.
  std::vector<uint32_t> Codes(const std::vector<Seen>& messages, NativeWindow window = 0) {
    std::vector<uint32_t> codes;
    for (const Seen& seen : messages) {
      if (window == 0 || seen.window == window) codes.push_back(seen.code);
    }
    return codes;
  }

  // Tests also read this directly without draining, to check messages sent before a call returns.
  std::vector<Seen> seen_;
  uint32_t doubles_ = 0;
  uint32_t plain_ = 0;
};

// The test expects first-in, first-out order for posted messages, with paints only after every
// posted message. That includes one posted while peeking. Paints come in the order first
// requested, b then a, and the repeated request for b adds nothing.
TEST_F(HeadlessPlatform, PostedMessagesComeInOrderAndPaintsOnlyWhenNothingElseIsQueued) {
  NativeWindow a = Make(kWindowPopup, 0, 0, 10, 10);
  NativeWindow b = Make(kWindowPopup, 20, 0, 10, 10);
  ShowNativeWindow(a, ShowCommand::kShowInactive);
  ShowNativeWindow(b, ShowCommand::kShowInactive);
  Drain();

  InvalidateNativeWindow(b);
  InvalidateNativeWindow(a);
  InvalidateNativeWindow(b);  // already requested: no second paint
  PostMessage(a, kMessageFirstPrivate + 1);
  PostMessage(b, kMessageFirstPrivate + 2);
  PostMessage(a, kMessageFirstPrivate + 3);

  Message message;
  std::vector<std::pair<NativeWindow, uint32_t>> order;
  while (PeekMessage(message)) {
    order.push_back({message.window, message.code});
    if (message.code == kMessageFirstPrivate + 2) PostMessage(a, kMessageFirstPrivate + 4);  // still before paints
  }
  std::vector<std::pair<NativeWindow, uint32_t>> expected = {
      {a, kMessageFirstPrivate + 1}, {b, kMessageFirstPrivate + 2}, {a, kMessageFirstPrivate + 3},
      {a, kMessageFirstPrivate + 4}, {b, kMessagePaint},            {a, kMessagePaint}};
  EXPECT_EQ(order, expected);
}

// The hidden window was never shown, so its paint request is dropped. Destroying doomed drops both
// its pending paint and its posted message, and posting to it afterwards fails.
TEST_F(HeadlessPlatform, PaintRequestsOfHiddenOrDestroyedWindowsAreDropped) {
  NativeWindow shown = Make(kWindowPopup, 0, 0, 10, 10);
  NativeWindow hidden = Make(kWindowPopup, 0, 0, 10, 10);
  NativeWindow doomed = Make(kWindowPopup, 0, 0, 10, 10);
  ShowNativeWindow(shown, ShowCommand::kShowInactive);
  ShowNativeWindow(doomed, ShowCommand::kShowInactive);
  Drain();
  InvalidateNativeWindow(hidden);
  InvalidateNativeWindow(doomed);
  PostMessage(doomed, kMessageFirstPrivate);
  DestroyNativeWindow(doomed);
  EXPECT_FALSE(PostMessage(doomed, kMessageFirstPrivate));
  EXPECT_TRUE(Drain().empty());

  // Peeking without removing leaves the paint in place.
  InvalidateNativeWindow(shown);
  Message message;
  // Passing false peeks without removing, so the following removing peek returns the same paint.
  ASSERT_TRUE(PeekMessage(message, false));
  EXPECT_EQ(message.code, kMessagePaint);
  ASSERT_TRUE(PeekMessage(message, true));
  EXPECT_EQ(message.code, kMessagePaint);
  EXPECT_FALSE(PeekMessage(message));
}

// Creating a window queues nothing. The paint requested by showing and the explicit invalidation
// merge into a single paint.
TEST_F(HeadlessPlatform, ShowingAWindowAsksForOnePaint) {
  NativeWindow window = Make(kWindowPopup, 0, 0, 10, 10);
  EXPECT_TRUE(Drain().empty());
  ShowNativeWindow(window, ShowCommand::kShowInactive);
  InvalidateNativeWindow(window);
  EXPECT_EQ(Codes(Drain()), std::vector<uint32_t>{kMessagePaint});
}

// The poster sleeps 50 ms. The 4-second bound would fail if the wait only ended at its 5000 ms
// timeout, so it proves the post woke the waiting get.
TEST_F(HeadlessPlatform, PostingFromAnotherThreadWakesAWaitingGet) {
  NativeWindow window = Make(kWindowPopup, 0, 0, 10, 10);
  auto start = std::chrono::steady_clock::now();
  std::thread poster([window] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostMessage(window, kMessageFirstPrivate + 7, 42);
  });
  Message message;
  bool got = GetMessageTimeout(message, 5000);
  auto waited = std::chrono::steady_clock::now() - start;
  poster.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(message.code, kMessageFirstPrivate + 7);
  EXPECT_EQ(message.wParam, 42u);
  EXPECT_LT(waited, std::chrono::seconds(4));

  // An invalidation from another thread wakes the wait too.
  ShowNativeWindow(window, ShowCommand::kShowInactive);
  Drain();
  std::thread invalidator([window] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    InvalidateNativeWindow(window);
  });
  got = GetMessageTimeout(message, 5000);
  invalidator.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(message.code, kMessagePaint);

  // Nothing arrives: the timed wait gives up.
  EXPECT_FALSE(GetMessageTimeout(message, 30));
  // A timed-out wait leaves the message with code 0, not with the paint read before.
  EXPECT_EQ(message.code, 0u);
}

// The quit is queued after the private message and comes out after it. GetMessage returns false
// for the quit, with the exit code 3 in wParam and no window.
TEST_F(HeadlessPlatform, QuitEndsGetMessageWithItsCode) {
  NativeWindow window = Make(kWindowPopup, 0, 0, 10, 10);
  PostMessage(window, kMessageFirstPrivate);
  PostQuitMessage(3);
  Message message;
  EXPECT_TRUE(GetMessage(message));
  EXPECT_EQ(message.code, kMessageFirstPrivate);
  EXPECT_FALSE(GetMessage(message));
  EXPECT_EQ(message.code, kMessageQuit);
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_EQ(message.window, 0u);
}

TEST_F(HeadlessPlatform, DoubleClicksAreSynthesisedOnlyWhenTheClassAsks) {
  struct Case {
    const char* name;
    bool classWantsDoubles;
    uint32_t delay;
    int dx;
    int dy;
    PointerButton secondButton;
    uint32_t expected;
  };
  // The rows pin down the rules. The second press counts up to 500 ms but not at 501. An offset of
  // 4 and -4 pixels counts, but 5 does not. A different button, or a class without
  // kClassDoubleClicks, gives a plain press.
  const Case cases[] = {
      {"quick second press", true, 100, 0, 0, PointerButton::kLeft, kMessageLeftDoubleClick},
      {"at the time limit", true, 500, 0, 0, PointerButton::kLeft, kMessageLeftDoubleClick},
      {"too late", true, 501, 0, 0, PointerButton::kLeft, kMessageLeftDown},
      {"within the distance", true, 10, 4, -4, PointerButton::kLeft, kMessageLeftDoubleClick},
      {"too far", true, 10, 5, 0, PointerButton::kLeft, kMessageLeftDown},
      {"other button", true, 10, 0, 0, PointerButton::kRight, kMessageRightDown},
      {"class without doubles", false, 10, 0, 0, PointerButton::kLeft, kMessageLeftDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case makes a fresh 50x50 window at (100,100), so both clicks near (120,120) land inside
    // it, even with offsets.
    NativeWindow window = Make(kWindowPopup, 100, 100, 50, 50, c.classWantsDoubles ? doubles_ : plain_);
    ShowNativeWindow(window, ShowCommand::kShowInactive);
    Drain();
    HeadlessClick(120, 120);
    // Advances the back end's own clock, so the delays are exact and need no real waiting.
    HeadlessAdvanceClock(c.delay);
    HeadlessClick(120 + c.dx, 120 + c.dy, c.secondButton);
    std::vector<uint32_t> presses;
    // Only press codes are kept. Moves, paints and releases are filtered out.
    for (const Seen& seen : Drain()) {
      if (seen.code != kMessageMouseMove && seen.code != kMessagePaint && seen.code != kMessageLeftUp &&
          seen.code != kMessageRightUp) {
        presses.push_back(seen.code);
      }
    }
    EXPECT_EQ(presses, (std::vector<uint32_t>{kMessageLeftDown, c.expected}));
    // Destroying the window keeps it from lying over the next case's window at the same place.
    DestroyNativeWindow(window);
  }
}

// Window a spans x 0 to 50 and b starts at 50, so (48,10) lies in a and (51,10) in b.
TEST_F(HeadlessPlatform, ThirdPressStartsANewPairAndOtherWindowsBreakThePair) {
  NativeWindow a = Make(kWindowPopup, 0, 0, 50, 50);
  NativeWindow b = Make(kWindowPopup, 50, 0, 50, 50);
  ShowNativeWindow(a, ShowCommand::kShowInactive);
  ShowNativeWindow(b, ShowCommand::kShowInactive);
  Drain();
  HeadlessClick(48, 10);
  HeadlessClick(48, 10);
  HeadlessClick(48, 10);
  HeadlessClick(51, 10);  // within a few pixels, but another window
  std::vector<uint32_t> presses;
  for (const Seen& seen : Drain()) {
    if (seen.code == kMessageLeftDown || seen.code == kMessageLeftDoubleClick) presses.push_back(seen.code);
  }
  // The third press follows a double-click and starts a new pair as a plain press. The fourth is
  // only 3 pixels from the third but lands in another window, so it is also a plain press.
  EXPECT_EQ(presses, (std::vector<uint32_t>{kMessageLeftDown, kMessageLeftDoubleClick, kMessageLeftDown,
                                            kMessageLeftDown}));
}

// Each code point above 0xFFFF becomes two UTF-16 units. For example, 0x1F600 minus 0x10000 is
// 0xF600. Its top ten bits, 0x3D, give 0xD800+0x3D = 0xD83D, and its low ten bits, 0x200, give
// 0xDC00+0x200 = 0xDE00. The 0x10000 and 0x10FFFF rows check both ends of the range.
TEST_F(HeadlessPlatform, CharactersBeyondTheBasicPlaneArriveAsSurrogatePairs) {
  NativeWindow window = Make(kWindowFramed, 0, 0, 50, 50);
  ShowNativeWindow(window, ShowCommand::kShow);
  Drain();
  HeadlessType(0x1F600);
  HeadlessType(0xE9);
  HeadlessType(0x10000);
  HeadlessType(0x10FFFF);
  std::vector<uintptr_t> units;
  for (const Seen& seen : Drain()) {
    if (seen.code == kMessageCharacter) units.push_back(seen.wParam);
  }
  EXPECT_EQ(units, (std::vector<uintptr_t>{0xD83D, 0xDE00, 0xE9, 0xD800, 0xDC00, 0xDBFF, 0xDFFF}));
}

TEST_F(HeadlessPlatform, KeysGoToTheFocusWindowAndSetTheKeyState) {
  NativeWindow window = Make(kWindowFramed, 0, 0, 50, 50);
  ShowNativeWindow(window, ShowCommand::kShow);
  Drain();
  HeadlessKey(kKeyShift, true);
  HeadlessKey(kKeyDelete, true);
  HeadlessKey(kKeyDelete, true);  // auto-repeat
  Message message;
  // This removing peek takes the Shift key-down. After it, Shift already reads as held.
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.code, kMessageKeyDown);
  EXPECT_TRUE(IsKeyDown(kKeyShift));
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.wParam, kKeyDelete);
  // Bit 30 of lParam marks a key that was already down. It is clear on the first Delete press and
  // set on the repeat that follows.
  EXPECT_EQ(message.lParam & (1 << 30), 0);
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_NE(message.lParam & (1 << 30), 0);
  HeadlessKey(kKeyShift, false);
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.code, kMessageKeyUp);
  EXPECT_FALSE(IsKeyDown(kKeyShift));
}

TEST_F(HeadlessPlatform, CaptureGetsThePointerOutsideItsWindow) {
  NativeWindow a = Make(kWindowFramed, 0, 0, 100, 100);
  NativeWindow b = Make(kWindowFramed, 200, 0, 100, 100);
  ShowNativeWindow(a, ShowCommand::kShow);
  ShowNativeWindow(b, ShowCommand::kShow);
  Drain();
  // There was no earlier holder, so 0 is returned.
  EXPECT_EQ(SetCaptureWindow(a), 0u);
  EXPECT_EQ(GetCaptureWindow(), a);
  // The pointer at (250,30) is over b, but with the capture held both the move and the press go to
  // a. Exactly two messages arrive.
  HeadlessMovePointer(250, 30);
  HeadlessPressButton(PointerButton::kLeft);
  std::vector<Seen> messages = Drain();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].window, a);
  EXPECT_EQ(messages[0].code, kMessageMouseMove);
  // a's left edge is 0, so the client x equals the screen x of 250.
  EXPECT_EQ(SignedLowHalf(messages[0].lParam), 250);
  EXPECT_EQ(messages[1].code, kMessageLeftDown);
  EXPECT_EQ(messages[1].wParam & kMouseLeft, kMouseLeft);
  // b was shown last and therefore holds the focus.
  EXPECT_EQ(GetFocusWindow(), b) << "a press while captured does not move the focus";

  // Negative client coordinates survive the packing.
  HeadlessMovePointer(-5, -7);
  messages = Drain();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(SignedLowHalf(messages[0].lParam), -5);
  EXPECT_EQ(SignedHighHalf(messages[0].lParam), -7);

  // Taking the capture away tells the old holder at once, naming the new one.
  SetCaptureWindow(b);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].window, a);
  EXPECT_EQ(seen_[0].code, kMessageCaptureChanged);
  EXPECT_EQ(static_cast<NativeWindow>(seen_[0].lParam), b);
  seen_.clear();
  // Releasing also notifies the holder at once, here b.
  ReleaseCaptureWindow();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].window, b);
  EXPECT_EQ(seen_[0].code, kMessageCaptureChanged);
  EXPECT_EQ(GetCaptureWindow(), 0u);
  // With no capture, the release over b goes to b after the move.
  HeadlessMovePointer(250, 30);
  HeadlessReleaseButton(PointerButton::kLeft);
  EXPECT_EQ(Codes(Drain(), b), (std::vector<uint32_t>{kMessageMouseMove, kMessageLeftUp}))
      << "without capture the window under the pointer gets the input";

  // Hiding the holder breaks the capture.
  SetCaptureWindow(a);
  ShowNativeWindow(a, ShowCommand::kHide);
  EXPECT_EQ(GetCaptureWindow(), 0u);
  EXPECT_EQ(Codes(Drain(), a), std::vector<uint32_t>{kMessageCaptureChanged});
}

// Only framed windows take the focus. Showing the pop-up or the tool window, or asking focus for
// the pop-up, leaves main focused, and the request returns the current focus window.
TEST_F(HeadlessPlatform, FocusFollowsFramedWindowsButNeverPopups) {
  NativeWindow main = Make(kWindowFramed, 0, 0, 100, 100);
  NativeWindow dialog = Make(kWindowFramed, 20, 20, 50, 50);
  NativeWindow popup = Make(kWindowPopup, 10, 10, 30, 30);
  NativeWindow tip = Make(kWindowToolTopmost, 60, 60, 30, 30);

  ShowNativeWindow(main, ShowCommand::kShow);
  EXPECT_EQ(GetFocusWindow(), main);
  ShowNativeWindow(popup, ShowCommand::kShow);
  ShowNativeWindow(tip, ShowCommand::kShow);
  EXPECT_EQ(GetFocusWindow(), main);
  EXPECT_EQ(SetFocusWindow(popup), main);
  EXPECT_EQ(GetFocusWindow(), main);
  // Filtering on main shows that it got the focus and then its paint, and nothing from the pop-up
  // requests.
  EXPECT_EQ(Codes(Drain(), main), (std::vector<uint32_t>{kMessageSetFocus, kMessagePaint}));

  // The old focus hears kill-focus before the dialog gets set-focus. These are the first two
  // messages.
  ShowNativeWindow(dialog, ShowCommand::kShow);
  std::vector<Seen> messages = Drain();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[0].window, main);
  EXPECT_EQ(messages[0].code, kMessageKillFocus);
  EXPECT_EQ(messages[1].window, dialog);
  EXPECT_EQ(messages[1].code, kMessageSetFocus);

  // A click on the pop-up leaves the focus where it is; one on the main window takes it.
  HeadlessClick(15, 15);
  // (15,15) lies in the pop-up, which covers 10 to 40, and outside the dialog.
  EXPECT_EQ(GetFocusWindow(), dialog);
  HeadlessClick(90, 10);
  EXPECT_EQ(GetFocusWindow(), main);

  // A disabled window gets no input and cannot take the focus.
  Drain();
  // The enable change reaches the window during the call, without a Drain.
  EXPECT_TRUE(EnableNativeWindow(dialog, false));
  EXPECT_EQ(Codes(seen_), std::vector<uint32_t>{kMessageEnable});
  // The request is refused and returns the unchanged focus window, main.
  EXPECT_EQ(SetFocusWindow(dialog), main);
  EXPECT_EQ(GetFocusWindow(), main);
  HeadlessClick(30, 30);
  EXPECT_TRUE(Codes(Drain(), dialog).empty());

  // The tool window stays above a window raised later.
  EXPECT_EQ(HeadlessWindowAt(65, 65), tip);
  BringNativeWindowToTop(main);
  EXPECT_EQ(HeadlessWindowAt(65, 65), tip);
  EXPECT_EQ(HeadlessWindowAt(30, 30), main);
}

TEST_F(HeadlessPlatform, MovesAndResizesAreReportedBeforeTheCallReturns) {
  NativeWindow window = Make(kWindowFramed, 10, 20, 300, 200);
  MoveNativeWindow(window, 15, 25, 320, 200);
  // Both messages arrive during the call. The move comes first with the new position, then the
  // size with kSizeRestored and the new size.
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].code, kMessageMove);
  EXPECT_EQ(SignedLowHalf(seen_[0].lParam), 15);
  EXPECT_EQ(SignedHighHalf(seen_[0].lParam), 25);
  EXPECT_EQ(seen_[1].code, kMessageSize);
  EXPECT_EQ(seen_[1].wParam, kSizeRestored);
  EXPECT_EQ(LowHalf(seen_[1].lParam), 320u);
  EXPECT_EQ(HighHalf(seen_[1].lParam), 200u);
  seen_.clear();
  // Repeating the same geometry sends nothing.
  MoveNativeWindow(window, 15, 25, 320, 200);
  EXPECT_TRUE(seen_.empty());
  MoveNativeWindow(window, 15, 25, 0, -3);  // sizes below 1 become 1
  PlatformRect rect = GetNativeWindowRect(window);
  EXPECT_EQ(rect.Width(), 1);
  EXPECT_EQ(rect.Height(), 1);
}

// The window starts at 4x2 with its image. Shrinking the width, or moving with the size unchanged,
// exposes nothing. Growing the height to 3 asks for a paint. Shrinking to 2x1 exposes nothing
// again.
TEST_F(HeadlessPlatform, OnlyAGrownWindowIsExposedAndTheImageKeepsItsTopLeft) {
  NativeWindow window = Make(kWindowPopup, 0, 0, 4, 2);
  ShowNativeWindow(window, ShowCommand::kShowInactive);
  Drain();
  const uint32_t image[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(PresentPixels(window, image, 4, 2, 4, {0, 0, 4, 2}));
  struct Step {
    int32_t x, width, height;
    bool exposed;
  };
  const Step steps[] = {{0, 3, 2, false}, {5, 3, 2, false}, {5, 3, 3, true}, {5, 2, 1, false}};
  for (const Step& step : steps) {
    MoveNativeWindow(window, step.x, 0, step.width, step.height);
    std::vector<uint32_t> codes = Codes(Drain());
    bool painted = std::find(codes.begin(), codes.end(), uint32_t{kMessagePaint}) != codes.end();
    EXPECT_EQ(painted, step.exposed) << step.x << " " << step.width << "x" << step.height;
  }
  uint32_t pixel = 0;
  ASSERT_TRUE(HeadlessPixel(window, 1, 0, pixel));
  // The pixel at column 1 of row 0 is still the image's second value, so the image stayed anchored
  // at the top left through every move and resize.
  EXPECT_EQ(pixel, 2u) << "the image stays at the top left";
}

// Posting, invalidating and waking the wait from another thread are not counted as off-thread
// calls. Setting a title from another thread is counted.
TEST_F(HeadlessPlatform, BackEndCallsFromAnotherThreadAreCaughtButPostingIsNot) {
  NativeWindow window = Make(kWindowPopup, 0, 0, 10, 10);
  uint32_t before = PlatformCallsOffGuiThread();
  std::thread poster([window] {
    EXPECT_TRUE(PostMessage(window, kMessageFirstPrivate));
    InvalidateNativeWindow(window);
    WakeMessageWait();
  });
  poster.join();
  EXPECT_EQ(PlatformCallsOffGuiThread(), before);
#if !defined(NDEBUG) || defined(TAPSMITH_SANITIZE)
  // In debug or sanitizer builds the stray call aborts with a message naming ApplyTitle. The
  // threadsafe style runs the death check in a fresh process, where spawning a thread works.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::thread caller([window] { SetWindowTitle(window, "elsewhere"); });
        caller.join();
      },
      "ApplyTitle was called from thread");
#else
  // In other builds the stray call goes through and raises the off-thread count by exactly one.
  std::thread caller([window] { SetWindowTitle(window, "elsewhere"); });
  caller.join();
  EXPECT_EQ(PlatformCallsOffGuiThread(), before + 1);
#endif
}

// Maximising, minimising and resizing each send a size message, and Record destroys the window
// inside it. The test expects the window to be gone and nothing left queued for it.
TEST_F(HeadlessPlatform, AWindowDestroyedByItsOwnSizeMessageIsLeftAlone) {
  gDestroyOnSize = true;
  const ShowCommand commands[] = {ShowCommand::kMaximise, ShowCommand::kMinimise};
  for (ShowCommand command : commands) {
    NativeWindow window = Make(kWindowFramed, 0, 0, 10, 10);
    ShowNativeWindow(window, command);
    EXPECT_FALSE(IsNativeWindow(window));
  }
  NativeWindow window = Make(kWindowFramed, 0, 0, 10, 10);
  MoveNativeWindow(window, 0, 0, 20, 20);
  EXPECT_FALSE(IsNativeWindow(window));
  EXPECT_TRUE(Drain().empty());
}

// Monitor 1 is primary. Its work area runs from x 1000 to 2280 and y 30 to 1024, so a maximised
// window there is 1280 by 994.
TEST_F(HeadlessPlatform, MaximiseFillsTheWorkAreaOfItsMonitorWithinTheMaximumSize) {
  MonitorInfo monitors[2];
  monitors[0].area = {0, 0, 1000, 800};
  monitors[0].workArea = {0, 0, 1000, 760};
  monitors[1].area = {1000, 0, 2280, 1024};
  monitors[1].workArea = {1000, 30, 2280, 1024};
  monitors[1].primary = true;
  ASSERT_TRUE(HeadlessSetMonitors(monitors, 2));
  EXPECT_EQ(MonitorFromPoint(1500, 10), 1);
  // A point on no monitor gives -1.
  EXPECT_EQ(MonitorFromPoint(-1, 10), -1);
  // The desktop work area is taken from the primary monitor, so its top is 30.
  EXPECT_EQ(DesktopWorkArea().top, 30);

  NativeWindow window = Make(kWindowFramed, 1100, 100, 300, 200);
  EXPECT_EQ(MonitorFromNativeWindow(window), 1);
  ShowNativeWindow(window, ShowCommand::kShow);
  Drain();
  ShowNativeWindow(window, ShowCommand::kMaximise);
  EXPECT_TRUE(IsNativeWindowMaximised(window));
  std::vector<Seen> sizes;
  for (const Seen& seen : seen_) {
    if (seen.code == kMessageSize) sizes.push_back(seen);
  }
  // Exactly one size message, marked kSizeMaximised. seen_ was emptied by the Drain before the
  // call.
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].wParam, kSizeMaximised);
  EXPECT_EQ(LowHalf(sizes[0].lParam), 1280u);
  EXPECT_EQ(HighHalf(sizes[0].lParam), 994u);

  // Restoring brings back the earlier position and size of (1100, width 300).
  ShowNativeWindow(window, ShowCommand::kRestore);
  PlatformRect rect = GetNativeWindowRect(window);
  EXPECT_EQ(rect.left, 1100);
  EXPECT_EQ(rect.Width(), 300);
  EXPECT_FALSE(IsNativeWindowMaximised(window));

  // With a 640x480 maximum, maximising places the window at the work area's top-left corner
  // (1000,30) at the capped size, instead of filling the area.
  SetWindowSizeLimits(window, 100, 100, 640, 480);
  ShowNativeWindow(window, ShowCommand::kMaximise);
  rect = GetNativeWindowRect(window);
  EXPECT_EQ(rect.left, 1000);
  EXPECT_EQ(rect.top, 30);
  EXPECT_EQ(rect.Width(), 640);
  EXPECT_EQ(rect.Height(), 480);

  seen_.clear();
  ShowNativeWindow(window, ShowCommand::kMinimise);
  ASSERT_FALSE(seen_.empty());
  // The last message from minimising is a size message marked kSizeMinimised.
  EXPECT_EQ(seen_.back().code, kMessageSize);
  EXPECT_EQ(seen_.back().wParam, kSizeMinimised);
  EXPECT_TRUE(IsNativeWindowMinimised(window));
  ShowNativeWindow(window, ShowCommand::kRestore);
  EXPECT_FALSE(IsNativeWindowMinimised(window));
  EXPECT_TRUE(IsNativeWindowMaximised(window)) << "restoring a minimised window brings back its maximised state";
}

// A close request arrives as a system command. Default processing turns it into a close message
// and then destroys the window.
TEST_F(HeadlessPlatform, CloseButtonBecomesACloseCommandThatDefaultProcessingCarriesOut) {
  gUseDefault = true;
  NativeWindow window = Make(kWindowFramed, 0, 0, 10, 10);
  HeadlessRequestClose(window);
  std::vector<uint32_t> codes = Codes(Drain());
  EXPECT_EQ(codes, (std::vector<uint32_t>{kMessageSystemCommand, kMessageClose}));
  EXPECT_FALSE(IsNativeWindow(window));
}

TEST_F(HeadlessPlatform, PresentedPixelsCanBeReadBack) {
  NativeWindow window = Make(kWindowPopup, 0, 0, 4, 3);
  // Each source pixel has a distinct nonzero value, so a 0 can only come from a pixel that was
  // never presented.
  std::vector<uint32_t> image(5 * 3);  // stride 5, one pixel wider than the window
  for (size_t i = 0; i < image.size(); ++i) image[i] = 0x100000u * static_cast<uint32_t>(i + 1);
  // Presenting fails while the window is hidden, and also when the stride of 4 is below the image
  // width of 5.
  EXPECT_FALSE(PresentPixels(window, image.data(), 5, 3, 5, {0, 0, 5, 3})) << "hidden";
  ShowNativeWindow(window, ShowCommand::kShowInactive);
  EXPECT_FALSE(PresentPixels(window, image.data(), 5, 3, 4, {0, 0, 5, 3})) << "stride below width";
  // The dirty rectangle reaches past the window and is clipped to it. Pixels with x or y of 0 are
  // never written.
  ASSERT_TRUE(PresentPixels(window, image.data(), 5, 3, 5, {1, 1, 9, 9}));
  ZoneVector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(HeadlessReadPixels(window, pixels, width, height));
  ASSERT_EQ(width, 4);
  ASSERT_EQ(height, 3);
  EXPECT_EQ(pixels[0], 0u) << "outside the dirty rectangle";
  // The read-back rows are 4 wide while the source rows are 5, so pixel (x,y) sits at y*4+x in one
  // and y*5+x in the other.
  EXPECT_EQ(pixels[1 * 4 + 1], image[1 * 5 + 1]);
  EXPECT_EQ(pixels[2 * 4 + 3], image[2 * 5 + 3]);
  EXPECT_EQ(pixels[1 * 4 + 0], 0u);
  uint32_t pixel = 1;
  EXPECT_TRUE(HeadlessPixel(window, 3, 2, pixel));
  EXPECT_EQ(pixel, image[2 * 5 + 3]);
  // x 4 is past the window's width of 4, so the read fails.
  EXPECT_FALSE(HeadlessPixel(window, 4, 0, pixel));
  // Only the third presentation succeeded, so the count is 1.
  EXPECT_EQ(HeadlessPresentCount(window), 1u);

  std::string path = ::testing::TempDir() + "headless_present.png";
  ASSERT_TRUE(HeadlessWritePng(window, path.c_str()));
  std::ifstream file(path, std::ios::binary);
  char signature[8] = {};
  file.read(signature, 8);
  // By the PNG standard, bytes 1 to 3 of a PNG file's signature spell PNG.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  std::remove(path.c_str());
}

// An empty clipboard reports kNoText. Text set here, including a character beyond the basic plane,
// round-trips intact.
TEST_F(HeadlessPlatform, ClipboardRoundTripAndForeignStates) {
  ZoneVector<char16_t> text;
  EXPECT_EQ(GetClipboardText(text), ClipboardResult::kNoText);
  std::u16string sample = u"taps 1,2\n\U0001F600";
  ASSERT_TRUE(SetClipboardText(sample));
  ASSERT_EQ(GetClipboardText(text), ClipboardResult::kOk);
  EXPECT_EQ(std::u16string(text.begin(), text.end()), sample);
  // Foreign data also reads as kNoText and leaves the output empty. An unavailable clipboard makes
  // both reading and writing fail.
  HeadlessSetClipboardForeign();
  EXPECT_EQ(GetClipboardText(text), ClipboardResult::kNoText);
  EXPECT_TRUE(text.empty());
  HeadlessSetClipboardUnavailable(true);
  EXPECT_EQ(GetClipboardText(text), ClipboardResult::kUnavailable);
  EXPECT_FALSE(SetClipboardText(u"x"));
}

TEST_F(HeadlessPlatform, CursorsAndWindowPropertiesAreReported) {
  CursorHandle beam = CreateSystemCursor(SystemCursor::kTextBeam);
  uint8_t white[kCursorImageBytes] = {0x80};
  uint8_t black[kCursorImageBytes] = {0xC0};
  // A hot spot of (16,27) is accepted, while an x of 32 is refused.
  CursorHandle custom = CreateImageCursor(white, black, 16, 27);
  EXPECT_EQ(CreateImageCursor(white, black, 32, 0), 0u) << "hot spot outside the image";
  ASSERT_NE(beam, 0u);
  ASSERT_NE(custom, 0u);
  // No cursor is shown before one is set.
  EXPECT_FALSE(HeadlessCursor().shown);
  SetCurrentCursor(beam);
  EXPECT_TRUE(HeadlessCursor().system);
  EXPECT_EQ(HeadlessCursor().shape, SystemCursor::kTextBeam);
  EXPECT_EQ(SetCurrentCursor(custom), beam);
  EXPECT_FALSE(HeadlessCursor().system);
  EXPECT_EQ(HeadlessCursor().hotY, 27);
  // Destroying the current cursor leaves no cursor current.
  DestroyCursor(custom);
  EXPECT_EQ(GetCurrentCursor(), 0u);

  NativeWindow window = Make(kWindowFramed, 0, 0, 10, 10);
  SetWindowTitle(window, "Tapsmith \xCE\xB1");
  EXPECT_EQ(HeadlessWindowTitle(window), "Tapsmith \xCE\xB1");
  uint32_t small[16 * 16] = {}, large[32 * 32] = {};
  // Of the four icons, the 32x32 and 16x16 ones are kept and the zero-width and 2000x2000 ones are
  // dropped. The reported size is 32 wide. Setting only the last two leaves no icons.
  const IconImage icon[] = {{large, 32, 32}, {small, 16, 16}, {small, 0, 16}, {small, 2000, 2000}};
  SetWindowIcon(window, icon, 4);
  int w = 0;
  int h = 0;
  HeadlessWindowIconSize(window, w, h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(HeadlessWindowIconCount(window), 2) << "pictures of no size or too large are left out";
  SetWindowIcon(window, icon + 2, 2);
  EXPECT_EQ(HeadlessWindowIconCount(window), 0);
  SetWindowTopmost(window, true);
  EXPECT_TRUE(HeadlessWindowTopmost(window));
  int marker = 0;
  SetWindowUserData(window, &marker);
  EXPECT_EQ(GetWindowUserData(window), &marker);
  // A class cannot be unregistered while one of its windows exists. Once the window is destroyed
  // it can, and the window's user data reads as null.
  EXPECT_FALSE(UnregisterWindowClass(doubles_)) << "a window of the class exists";
  DestroyNativeWindow(window);
  EXPECT_TRUE(UnregisterWindowClass(doubles_));
  EXPECT_EQ(GetWindowUserData(window), nullptr);
}

// ShellOpen runs the command named in TAPSMITH_OPEN with the target as its first argument. The
// target contains a space, so matching output shows it arrived as one argument.
TEST(ShellOpen, StartsTheConfiguredCommandDetachedWithTheTarget) {
  std::string dir = ::testing::TempDir();
  std::string script = dir + "tapsmith_open_test.sh";
  std::string output = dir + "tapsmith_open_test.out";
  std::remove(output.c_str());
  {
    std::ofstream file(script);
    // The script writes to a temporary file and then renames it, so the polling loop never reads a
    // half-written line.
    file << "#!/bin/sh\nprintf '%s' \"$1\" > '" << output << ".tmp' && mv '" << output << ".tmp' '" << output
         << "'\n";
  }
  chmod(script.c_str(), 0755);
  setenv("TAPSMITH_OPEN", script.c_str(), 1);
  ShellOpen("mailto:someone@example.com?subject=a b");
  unsetenv("TAPSMITH_OPEN");
  std::string content;
  // The command runs detached, so the loop polls up to 200 times with 10 ms gaps, about two
  // seconds in all.
  for (int attempt = 0; attempt < 200 && content.empty(); ++attempt) {
    std::ifstream file(output);
    std::getline(file, content);
    if (content.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(content, "mailto:someone@example.com?subject=a b");
  std::remove(output.c_str());
  std::remove(script.c_str());
}

}  // namespace
}  // namespace tapsmith

namespace tapsmith {
namespace {

// This test runs outside the fixture and shuts the platform down itself. With no back end, every
// call must return a failure or zero, or simply return, without crashing.
TEST(PlatformWithoutBackEnd, EveryCallFailsQuietly) {
  ShutdownPlatform();
  Message message;
  EXPECT_FALSE(GetMessage(message)) << "a pump would otherwise spin";
  EXPECT_FALSE(PeekMessage(message));
  EXPECT_FALSE(PostMessage(0, kMessageFirstPrivate));
  NativeWindowParams params;
  EXPECT_EQ(CreateNativeWindow(params), 0u);
  EXPECT_EQ(MonitorCount(), 0);
  ZoneVector<char16_t> text;
  EXPECT_EQ(GetClipboardText(text), ClipboardResult::kUnavailable);
  InvalidateNativeWindow(1);
  WakeMessageWait();
}

}  // namespace
}  // namespace tapsmith
