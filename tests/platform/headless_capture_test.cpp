// Captures, pop-ups and window-manager requests over the headless back end,
// which behaves here as the X11 one does: a capture without a held button
// grabs nothing, pop-ups see outside presses and take the keys, close with
// their owner's focus, and a disabled window refuses the close button.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"

namespace tapsmith {
namespace {

// One message exactly as the window procedure received it, kept so that tests can count deliveries
// by window and message code.
struct Seen {
  NativeWindow window;
  uint32_t code;
  uintptr_t wParam;
  intptr_t lParam;
};

// Record fills this during dispatch. Drain clears it first and swaps it out at the end, so each
// Drain returns only what its own pumping delivered. Messages sent during earlier calls are thrown
// away by that first clear.
std::vector<Seen> gSeen;

// Every test window uses this procedure. It records the message and then hands it to default
// processing, which the close-request test needs so that an allowed close really destroys the
// window.
intptr_t Record(NativeWindow window, uint32_t code, uintptr_t wParam, intptr_t lParam) {
  gSeen.push_back({window, code, wParam, lParam});
  return DefaultWindowProcedure(window, code, wParam, lParam);
}

class HeadlessCapture : public ::testing::Test {
 protected:
  // The main window covers x 100 to 400 and y 100 to 300 on the screen, so the tests treat
  // (150,150) as inside it and (600,500) as outside every window of the program. The final Drain
  // drops the messages from showing it, so each test starts with an empty record.
  void SetUp() override {
    ASSERT_TRUE(InitialisePlatform(PlatformKind::kHeadless));
    windowClass_ = RegisterWindowClass("capture-test", Record, 0);
    ASSERT_NE(windowClass_, 0u);
    main_ = Make(kWindowFramed, 100, 100, 300, 200, 0);
    ShowNativeWindow(main_, ShowCommand::kShow);
    Drain();
  }
  void TearDown() override { ShutdownPlatform(); }

  // A zero owner makes a top-level window. A nonzero owner ties the new window to that owner, and
  // the pop-up cancelling test relies on that tie. EXPECT is used instead of ASSERT because this
  // helper returns a value.
  NativeWindow Make(WindowKind kind, int x, int y, int width, int height, NativeWindow owner) {
    NativeWindowParams params;
    params.windowClass = windowClass_;
    params.kind = kind;
    params.owner = owner;
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    NativeWindow window = CreateNativeWindow(params);
    EXPECT_NE(window, 0u);
    return window;
  }

  // Pop-ups are 80x60 and shown without activation, so the focus stays on main_. Their show
  // messages are drained away.
  NativeWindow ShownPopup(int x, int y, NativeWindow owner, WindowKind kind = kWindowPopup) {
    NativeWindow popup = Make(kind, x, y, 80, 60, owner);
    ShowNativeWindow(popup, ShowCommand::kShowInactive);
    Drain();
    return popup;
  }

  // Pumps until the queue is empty, so messages posted while dispatching are returned as well.
  std::vector<Seen> Drain() {
    gSeen.clear();
    Message message;
    while (PeekMessage(message)) DispatchMessage(message);
    std::vector<Seen> result;
    result.swap(gSeen);
    return result;
  }

  // Each message adds one when both window and code match, and zero otherwise.
  static size_t Count(const std::vector<Seen>& messages, NativeWindow window, uint32_t code) {
    size_t count = 0;
    for (const Seen& seen : messages) count += seen.window == window && seen.code == code;
    return count;
  }

  uint32_t windowClass_ = 0;
  NativeWindow main_ = 0;
};

TEST_F(HeadlessCapture, AHoverCaptureGrabsNothingAndHearsTheLeaveOnce) {
  HeadlessMovePointer(150, 150);
  // No button is held here, so the test expects a capture that only tracks hovering and holds no
  // pointer grab.
  SetCaptureWindow(main_);
  Drain();
  EXPECT_EQ(GetCaptureWindow(), main_);
  EXPECT_FALSE(HeadlessPointerGrabbed());

  HeadlessMovePointer(600, 500);  // leaves the program's windows
  std::vector<Seen> leave = Drain();
  // Leaving sends exactly one mouse move to the holder. Its x of 500 is 600 minus the window's
  // left edge of 100, which shows the position is given in the holder's client coordinates.
  ASSERT_EQ(leave.size(), 1u);
  EXPECT_EQ(leave[0].code, kMessageMouseMove);
  EXPECT_EQ(SignedLowHalf(leave[0].lParam), 500) << "the outside position, in the holder's coordinates";
  // Without a grab, a move, press and release outside the program are expected to reach no window
  // at all.
  HeadlessMovePointer(620, 520);
  HeadlessPressButton(PointerButton::kLeft);
  HeadlessReleaseButton(PointerButton::kLeft);
  EXPECT_TRUE(Drain().empty()) << "outside, input belongs to other programs";
  HeadlessMovePointer(160, 160);
  EXPECT_EQ(Count(Drain(), main_, kMessageMouseMove), 1u) << "back over the window";
}

TEST_F(HeadlessCapture, AHeldButtonGrabsUntilTheLastRelease) {
  HeadlessMovePointer(150, 150);
  HeadlessPressButton(PointerButton::kLeft);
  Drain();
  // The left button was pressed over main_ before this call, so this capture takes a real grab.
  SetCaptureWindow(main_);
  EXPECT_TRUE(HeadlessPointerGrabbed());
  // Once grabbed, a move to (700,600), well outside main_, still reaches main_ as a single mouse
  // move.
  HeadlessMovePointer(700, 600);
  HeadlessPressButton(PointerButton::kRight);
  // The grab lasts until no button is held. Releasing left while right is still down keeps it.
  HeadlessReleaseButton(PointerButton::kLeft);
  EXPECT_TRUE(HeadlessPointerGrabbed()) << "a button is still held";
  HeadlessReleaseButton(PointerButton::kRight);
  std::vector<Seen> dragged = Drain();
  EXPECT_EQ(Count(dragged, main_, kMessageMouseMove), 1u);
  EXPECT_EQ(Count(dragged, main_, kMessageLeftUp), 1u);
  EXPECT_EQ(Count(dragged, main_, kMessageRightUp), 1u);
  EXPECT_FALSE(HeadlessPointerGrabbed());
  EXPECT_EQ(GetCaptureWindow(), main_) << "the capture goes on inside the program";
}

TEST_F(HeadlessCapture, APopupCaptureSeesOutsidePressesAndTakesTheKeys) {
  NativeWindow popup = ShownPopup(150, 150, main_);
  // A pop-up capture grabs at once, without needing a held button, so that a press outside it can
  // close it.
  ASSERT_TRUE(SetPopupCaptureWindow(popup));
  EXPECT_TRUE(HeadlessPointerGrabbed());
  // The click at (900,700) lies outside every window, yet the pop-up receives it as a left press.
  HeadlessClick(900, 700);
  std::vector<Seen> outside = Drain();
  ASSERT_EQ(Count(outside, popup, kMessageLeftDown), 1u);
  // While the pop-up holds the capture, the key-down and the typed character both go to it and
  // none to main_, even though main_ keeps the focus.
  HeadlessKey(kKeyEscape, true);
  HeadlessType('x');
  std::vector<Seen> keys = Drain();
  EXPECT_EQ(Count(keys, popup, kMessageKeyDown), 1u);
  EXPECT_EQ(Count(keys, popup, kMessageCharacter), 1u);
  EXPECT_EQ(Count(keys, main_, kMessageKeyDown), 0u);
  EXPECT_EQ(GetFocusWindow(), main_);
  // After release, the pending Escape key-up goes to main_, the focus window.
  ReleaseCaptureWindow();
  EXPECT_FALSE(HeadlessPointerGrabbed());
  HeadlessKey(kKeyEscape, false);
  EXPECT_EQ(Count(Drain(), main_, kMessageKeyUp), 1u) << "keys go back to the focus window";
}

TEST_F(HeadlessCapture, ARefusedGrabRecordsNoCapture) {
  NativeWindow popup = ShownPopup(150, 150, main_);
  // With grabs refused, a pop-up capture reports failure and leaves no capture holder recorded.
  HeadlessRefuseGrabs(true);
  EXPECT_FALSE(SetPopupCaptureWindow(popup));
  EXPECT_EQ(GetCaptureWindow(), 0u);
  HeadlessMovePointer(150, 150);
  HeadlessPressButton(PointerButton::kLeft);
  Drain();
  SetCaptureWindow(main_);
  // A capture taken with a button held depends on the grab, so the refusal leaves no holder.
  EXPECT_EQ(GetCaptureWindow(), 0u) << "a held button needs the grab that was refused";
  HeadlessReleaseButton(PointerButton::kLeft);
  // The button is up now, so this hover capture succeeds even though grabs are still refused.
  SetCaptureWindow(main_);
  EXPECT_EQ(GetCaptureWindow(), main_) << "a hover capture needs no grab";
  HeadlessRefuseGrabs(false);
}

TEST_F(HeadlessCapture, PopupsCloseWhenTheirOwnerLosesTheFocusOrGoesAway) {
  NativeWindow menu = ShownPopup(150, 150, main_);
  NativeWindow submenu = ShownPopup(230, 150, menu);
  NativeWindow tip = ShownPopup(300, 300, main_, kWindowToolTopmost);
  // This second top-level window and the pop-up it owns check that cancelling reaches only pop-ups
  // tied to the window losing the focus.
  NativeWindow other = Make(kWindowFramed, 800, 100, 100, 100, 0);
  ShowNativeWindow(other, ShowCommand::kShowInactive);
  NativeWindow othersMenu = ShownPopup(850, 150, other);
  // The capture sits on the nested submenu, whose owner is the menu and not main_ itself.
  ASSERT_TRUE(SetPopupCaptureWindow(submenu));

  // Focus moves to another program. The test expects the capture and grab to end, the submenu to
  // hear a capture change, and every pop-up in main_'s chain to get one cancel message. That chain
  // is the menu, its submenu and the tool window.
  HeadlessFocusOtherProgram();
  std::vector<Seen> lost = Drain();
  EXPECT_EQ(GetCaptureWindow(), 0u);
  EXPECT_FALSE(HeadlessPointerGrabbed());
  EXPECT_EQ(Count(lost, submenu, kMessageCaptureChanged), 1u);
  for (NativeWindow popup : {menu, submenu, tip}) EXPECT_EQ(Count(lost, popup, kMessageCancelMode), 1u) << popup;
  EXPECT_EQ(Count(lost, othersMenu, kMessageCancelMode), 0u) << "another window's pop-up stays";

  // main_ is shown again before each pass because the previous pass minimised or hid it. Both
  // minimising and hiding the owner are expected to cancel its menu.
  for (ShowCommand away : {ShowCommand::kMinimise, ShowCommand::kHide}) {
    ShowNativeWindow(main_, ShowCommand::kShow);
    Drain();
    ShowNativeWindow(main_, away);
    EXPECT_EQ(Count(Drain(), menu, kMessageCancelMode), 1u) << static_cast<int>(away);
  }
}

TEST_F(HeadlessCapture, TooltipsLetThePointerThrough) {
  // The tool window covers (150,150) to (230,210), so the click at (160,160) lands on it. The
  // press is expected to pass through to main_ below.
  NativeWindow tip = ShownPopup(150, 150, main_, kWindowToolTopmost);
  HeadlessClick(160, 160);
  std::vector<Seen> click = Drain();
  EXPECT_EQ(Count(click, main_, kMessageLeftDown), 1u);
  EXPECT_EQ(Count(click, tip, kMessageLeftDown), 0u);
}

TEST_F(HeadlessCapture, ADisabledWindowRefusesTheWindowManagersCommands) {
  NativeWindow dialog = Make(kWindowFramed, 150, 150, 100, 80, main_);
  ShowNativeWindow(dialog, ShowCommand::kShow);
  // main_ is disabled while its owned dialog is open, as a modal dialog would leave it.
  EnableNativeWindow(main_, false);
  Drain();
  // A close request for a disabled window produces no system command, so default processing never
  // reaches the close.
  HeadlessRequestClose(main_);
  std::vector<Seen> refused = Drain();
  EXPECT_EQ(Count(refused, main_, kMessageSystemCommand), 0u);
  EXPECT_TRUE(IsNativeWindow(main_)) << "the owner under a running dialog survives its close button";
  EnableNativeWindow(main_, true);
  HeadlessRequestClose(main_);
  Drain();
  EXPECT_FALSE(IsNativeWindow(main_)) << "enabled again, it closes";
}

}  // namespace
}  // namespace tapsmith
