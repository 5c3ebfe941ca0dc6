// Focus and keys against a private Xvfb server: the window manager's
// WM_TAKE_FOCUS on a disabled owner focuses its dialog, and a release and a
// press of one key at one time read as a repeat where the server does not
// suppress them (no detectable auto-repeat).
#if TAPSMITH_HAVE_X11 && TAPSMITH_HAVE_XTEST

// GoogleTest first: Xlib defines macros (None, Bool, Status) that clash with it.
#include <gtest/gtest.h>

#include "platform/platform_state.h"
#include "platform/x11/x11_back_end.h"
#include "x11_fixture.h"

#include <X11/keysym.h>

namespace tapsmith {
namespace {

class X11InputTest : public X11Fixture {
 protected:
  static void SetUpTestSuite() { StartServer(server_, false); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { Begin(server_, "Xvfb"); }

  // What a window manager sends to offer the focus (ICCCM WM_TAKE_FOCUS).
  void OfferFocus(Window handle, Time time) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = handle;
    event.xclient.message_type = XInternAtom(probe_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(probe_, "WM_TAKE_FOCUS", False));
    event.xclient.data.l[1] = static_cast<long>(time);
    XSendEvent(probe_, handle, False, NoEventMask, &event);
    XFlush(probe_);
  }

  void SendKey(Window handle, int type, KeyCode code, Time time) {
    XEvent event{};
    event.xkey.type = type;
    event.xkey.display = probe_;
    event.xkey.window = handle;
    event.xkey.root = DefaultRootWindow(probe_);
    event.xkey.time = time;
    event.xkey.keycode = code;
    event.xkey.same_screen = True;
    XSendEvent(probe_, handle, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  }

  static std::unique_ptr<testing::X11TestServer> server_;
};
std::unique_ptr<testing::X11TestServer> X11InputTest::server_;

TEST_F(X11InputTest, TheFocusOfferedToADisabledOwnerGoesToItsDialog) {
  NativeWindow main = Make(kWindowFramed, 100, 100, 300, 200, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  Window mainHandle = FindServerWindow(100, 100, 300, 200);
  ASSERT_NE(mainHandle, 0u);
  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_TRUE(XGetWMProtocols(probe_, mainHandle, &protocols, &count));
  bool takesFocus = false;
  for (int i = 0; i < count; ++i) takesFocus = takesFocus || protocols[i] == XInternAtom(probe_, "WM_TAKE_FOCUS", False);
  XFree(protocols);
  EXPECT_TRUE(takesFocus) << "a framed window is Locally Active";

  NativeWindow dialog = Make(kWindowFramed, 150, 150, 120, 80, 0, main);
  EnableNativeWindow(main, false);
  ASSERT_TRUE(ShowAndWait(dialog)) << SeenCodes();
  // Another program has the focus; the window manager offers it to the owner
  // (the user clicked the owner).
  Window other = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 700, 700, 50, 50, 0, 0, 0);
  XMapWindow(probe_, other);
  XSync(probe_, False);
  XSetInputFocus(probe_, other, RevertToParent, CurrentTime);
  XSync(probe_, False);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (GetFocusWindow() != 0 && std::chrono::steady_clock::now() < deadline) PumpFor(10);
  ASSERT_EQ(GetFocusWindow(), 0u);
  gSeen.clear();
  OfferFocus(mainHandle, ProbeServerTime());
  ASSERT_TRUE(PumpUntil([dialog](const Seen& seen) { return Is(seen, dialog, kMessageSetFocus); })) << SeenCodes();
  EXPECT_EQ(GetFocusWindow(), dialog);
  for (const Seen& seen : gSeen) EXPECT_FALSE(Is(seen, main, kMessageSetFocus)) << "the disabled owner took the focus";
  XDestroyWindow(probe_, other);
  XSync(probe_, False);
}

TEST_F(X11InputTest, AReleaseAndPressAtOneTimeAreARepeatWithoutDetectableAutoRepeat) {
  NativeWindow main = Make(kWindowFramed, 100, 100, 300, 200, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  ASSERT_TRUE(PumpUntil([main](const Seen& seen) { return Is(seen, main, kMessageSetFocus); }));
  Window handle = FindServerWindow(100, 100, 300, 200);
  ASSERT_NE(handle, 0u);
  KeyCode a = XKeysymToKeycode(probe_, XK_a);
  struct Case {
    bool serverDetects;
    std::vector<std::pair<uint32_t, bool>> expected;  // key messages and their "was down" bit
  } const cases[] = {
      // The held key's fake release is dropped: a repeated press, one release.
      {false, {{kMessageKeyDown, false}, {kMessageKeyDown, true}, {kMessageKeyUp, true}}},
      // A server that suppresses fake releases never sends such a pair: a
      // release and a press at one time are then two strokes.
      {true, {{kMessageKeyDown, false}, {kMessageKeyUp, true}, {kMessageKeyDown, false}, {kMessageKeyUp, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serverDetects);
    static_cast<X11BackEnd*>(RunningBackEnd())->SetServerDetectsRepeat(c.serverDetects);
    Time start = ProbeServerTime();
    gSeen.clear();
    SendKey(handle, KeyPress, a, start);
    SendKey(handle, KeyRelease, a, start + 500);
    SendKey(handle, KeyPress, a, start + 500);
    SendKey(handle, KeyRelease, a, start + 540);
    XFlush(probe_);
    size_t expectedReleases = 0, releases = 0;
    for (const auto& key : c.expected) expectedReleases += key.first == kMessageKeyUp;
    ASSERT_TRUE(PumpUntil([&](const Seen& seen) {
      releases += Is(seen, main, kMessageKeyUp);
      return releases == expectedReleases;
    })) << SeenCodes();
    PumpFor(50);
    std::vector<std::pair<uint32_t, bool>> keys;
    size_t characters = 0;
    for (const Seen& seen : gSeen) {
      if (seen.window != main) continue;
      if (seen.code == kMessageKeyDown || seen.code == kMessageKeyUp) {
        keys.push_back({seen.code, ((static_cast<uintptr_t>(seen.lParam) >> 30) & 1) != 0});
      }
      characters += seen.code == kMessageCharacter;
    }
    EXPECT_EQ(keys, c.expected);
    EXPECT_EQ(characters, 2u) << "each press types";
  }
}

}  // namespace
}  // namespace tapsmith

#endif
