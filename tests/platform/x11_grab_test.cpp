// Pointer captures against a private Xvfb server: a capture without a held
// button leaves other programs their pointer, a held button grabs until its
// release, a pop-up's capture sees presses outside the program and takes the
// keys, and pop-ups close when their owner loses the focus.
#if TAPSMITH_HAVE_X11 && TAPSMITH_HAVE_XTEST

// GoogleTest first: Xlib defines macros (None, Bool, Status) that clash with it.
#include <gtest/gtest.h>

#include "x11_fixture.h"

#include <X11/keysym.h>

namespace tapsmith {
namespace {

class X11GrabTest : public X11Fixture {
 protected:
  static void SetUpTestSuite() { StartServer(server_, false); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { Begin(server_, "Xvfb"); }
  void TearDown() override {
    XUngrabPointer(probe_, CurrentTime);
    XFlush(probe_);
    X11Fixture::TearDown();
  }

  // Whether another client can grab the pointer now. The probe's request and
  // ours travel on different connections: give ours time to arrive when a
  // grab is expected to succeed (`expected`), and none is needed otherwise.
  bool OtherClientCanGrab(bool expected) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(expected ? 3 : 0);
    for (;;) {
      XSync(probe_, False);
      int result = XGrabPointer(probe_, DefaultRootWindow(probe_), False, ButtonPressMask, GrabModeAsync,
                                GrabModeAsync, None, None, CurrentTime);
      if (result == GrabSuccess) {
        XUngrabPointer(probe_, CurrentTime);
        XSync(probe_, False);
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      PumpFor(10);
    }
  }

  void Press(unsigned button, bool down) {
    XTestFakeButtonEvent(probe_, button, down ? True : False, CurrentTime);
    XFlush(probe_);
  }

  static std::unique_ptr<testing::X11TestServer> server_;
};
std::unique_ptr<testing::X11TestServer> X11GrabTest::server_;

bool IsMoveTo(const Seen& seen, NativeWindow window, int x, int y) {
  return Is(seen, window, kMessageMouseMove) && SignedLowHalf(seen.lParam) == x && SignedHighHalf(seen.lParam) == y;
}

TEST_F(X11GrabTest, AHoverCaptureLeavesOtherProgramsThePointer) {
  NativeWindow window = Make(kWindowFramed, 100, 100, 200, 100, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(window)) << SeenCodes();
  MovePointer(150, 150);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return IsMoveTo(seen, window, 50, 50); }));
  SetCaptureWindow(window);  // as a button does when the pointer comes over it
  EXPECT_EQ(GetCaptureWindow(), window);
  EXPECT_TRUE(OtherClientCanGrab(true)) << "a capture without a button held grabbed the pointer";

  // Leaving the window tells the holder where the pointer went, once.
  gSeen.clear();
  MovePointer(500, 400);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return IsMoveTo(seen, window, 400, 300); })) << SeenCodes();
  // Outside, input belongs to the other programs.
  MovePointer(520, 420);
  ClickButton(Button1);
  PumpFor(150);
  for (const Seen& seen : gSeen) {
    EXPECT_FALSE(IsMoveTo(seen, window, 420, 320));
    EXPECT_NE(seen.code, kMessageLeftDown) << "a press on another program reached us";
  }
  EXPECT_EQ(GetCaptureWindow(), window) << "the capture stays until the program releases it";
  ReleaseCaptureWindow();
  EXPECT_EQ(GetCaptureWindow(), 0u);
}

TEST_F(X11GrabTest, AHeldButtonGrabsUntilItsRelease) {
  NativeWindow window = Make(kWindowFramed, 100, 100, 200, 100, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(window)) << SeenCodes();
  MovePointer(150, 150);
  Press(Button1, true);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageLeftDown); }));
  SetCaptureWindow(window);
  ASSERT_EQ(GetCaptureWindow(), window);
  // Dragged outside, the holder still follows the pointer and sees the release.
  gSeen.clear();
  MovePointer(600, 500);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return IsMoveTo(seen, window, 500, 400); })) << SeenCodes();
  EXPECT_FALSE(OtherClientCanGrab(false)) << "the pointer is ours while the button is held";
  Press(Button1, false);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageLeftUp); })) << SeenCodes();
  // The grab ended with the release; the capture goes on inside the program.
  EXPECT_TRUE(OtherClientCanGrab(true)) << "the grab outlived the button";
  EXPECT_EQ(GetCaptureWindow(), window);
  ReleaseCaptureWindow();
}

TEST_F(X11GrabTest, APopupCaptureSeesOutsidePressesAndTakesTheKeys) {
  NativeWindow main = Make(kWindowFramed, 100, 100, 300, 200, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  ASSERT_TRUE(PumpUntil([main](const Seen& seen) { return Is(seen, main, kMessageSetFocus); }));
  NativeWindow popup = Make(kWindowPopup, 150, 150, 80, 60, 0, main);
  ASSERT_TRUE(ShowAndWait(popup, ShowCommand::kShowInactive));
  ASSERT_TRUE(SetPopupCaptureWindow(popup));
  EXPECT_EQ(GetCaptureWindow(), popup);
  EXPECT_FALSE(OtherClientCanGrab(false)) << "a pop-up holds the pointer";

  gSeen.clear();
  MovePointer(700, 600);  // over no window of ours
  ClickButton(Button1);
  ASSERT_TRUE(PumpUntil([popup](const Seen& seen) { return Is(seen, popup, kMessageLeftDown); })) << SeenCodes();
  const Seen& press = gSeen.back();
  EXPECT_EQ(SignedLowHalf(press.lParam), 700 - 150) << "the press comes in the pop-up's coordinates";
  EXPECT_EQ(SignedHighHalf(press.lParam), 600 - 150);

  KeyCode escape = XKeysymToKeycode(probe_, XK_Escape);
  XTestFakeKeyEvent(probe_, escape, True, CurrentTime);
  XTestFakeKeyEvent(probe_, escape, False, CurrentTime);
  XFlush(probe_);
  ASSERT_TRUE(PumpUntil([popup](const Seen& seen) { return Is(seen, popup, kMessageKeyDown) && seen.wParam == kKeyEscape; }))
      << SeenCodes();
  EXPECT_EQ(GetFocusWindow(), main) << "the focus stays with the main window";
  for (const Seen& seen : gSeen) EXPECT_FALSE(Is(seen, main, kMessageKeyDown)) << "the key went to the main window";

  ReleaseCaptureWindow();
  EXPECT_TRUE(OtherClientCanGrab(true));
}

TEST_F(X11GrabTest, ARefusedGrabRecordsNoCapture) {
  NativeWindow popup = Make(kWindowPopup, 150, 150, 80, 60);
  ASSERT_TRUE(ShowAndWait(popup, ShowCommand::kShowInactive));
  ASSERT_EQ(XGrabPointer(probe_, DefaultRootWindow(probe_), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                         None, CurrentTime),
            GrabSuccess);
  XSync(probe_, False);
  EXPECT_FALSE(SetPopupCaptureWindow(popup)) << "another program holds the pointer";
  EXPECT_EQ(GetCaptureWindow(), 0u);
}

TEST_F(X11GrabTest, PopupsCloseWhenTheirOwnerLosesTheFocusOrIsHidden) {
  NativeWindow main = Make(kWindowFramed, 100, 100, 300, 200, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  ASSERT_TRUE(PumpUntil([main](const Seen& seen) { return Is(seen, main, kMessageSetFocus); }));
  NativeWindow menu = Make(kWindowPopup, 150, 150, 80, 60, 0, main);
  NativeWindow submenu = Make(kWindowPopup, 230, 150, 80, 60, 0, menu);
  NativeWindow unrelated = Make(kWindowPopup, 600, 150, 80, 60);
  for (NativeWindow popup : {menu, submenu, unrelated}) ASSERT_TRUE(ShowAndWait(popup, ShowCommand::kShowInactive));
  ASSERT_TRUE(SetPopupCaptureWindow(submenu));

  // Another program takes the focus (Alt+Tab).
  Window other = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 700, 700, 50, 50, 0, 0, 0);
  XMapWindow(probe_, other);
  XSync(probe_, False);
  gSeen.clear();
  XSetInputFocus(probe_, other, RevertToParent, CurrentTime);
  XFlush(probe_);
  ASSERT_TRUE(PumpUntil([main](const Seen& seen) { return Is(seen, main, kMessageKillFocus); })) << SeenCodes();
  ASSERT_TRUE(PumpUntil([submenu](const Seen& seen) { return Is(seen, submenu, kMessageCancelMode); })) << SeenCodes();
  ASSERT_TRUE(PumpUntil([menu](const Seen& seen) { return Is(seen, menu, kMessageCancelMode); })) << SeenCodes();
  EXPECT_EQ(GetCaptureWindow(), 0u);
  EXPECT_TRUE(OtherClientCanGrab(true)) << "the pop-up's grab outlived the focus";
  PumpFor(50);
  for (const Seen& seen : gSeen) EXPECT_FALSE(Is(seen, unrelated, kMessageCancelMode));

  // Hiding the owner closes them too.
  gSeen.clear();
  ShowNativeWindow(main, ShowCommand::kHide);
  EXPECT_TRUE(PumpUntil([menu](const Seen& seen) { return Is(seen, menu, kMessageCancelMode); })) << SeenCodes();
  XDestroyWindow(probe_, other);
  XSync(probe_, False);
}

}  // namespace
}  // namespace tapsmith

#endif
