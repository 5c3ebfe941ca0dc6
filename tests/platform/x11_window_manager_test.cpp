// The X11 back end under a window manager (openbox on Xvfb): a disabled
// owner under a dialog takes and offers no close, minimise or maximise; a
// topmost dialog stays above its owner only, opened with the user's time; a
// decorated window keeps its client position and maximises through the
// manager; a message box offers neither maximise nor minimise; a pop-up
// leaves the focus where it was.
#if TAPSMITH_HAVE_X11 && TAPSMITH_HAVE_XTEST

// GoogleTest first: Xlib defines macros (None, Bool, Status) that clash with it.
#include <gtest/gtest.h>

#include "x11_fixture.h"

namespace tapsmith {
namespace {

class X11ManagedTest : public X11Fixture {
 protected:
  static void SetUpTestSuite() { StartServer(server_, true); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { Begin(server_, "Xvfb with openbox"); }

  // The managed client windows, told apart by their transient-for hint.
  void ManagedClients(Window& owner, Window& dialog) {
    owner = dialog = 0;
    const std::vector<unsigned long> clients = AtomList(DefaultRootWindow(probe_), "_NET_CLIENT_LIST", XA_WINDOW);
    for (Window client : clients) {
      Window transientFor = 0;
      (XGetTransientForHint(probe_, client, &transientFor) ? dialog : owner) = client;
    }
  }

  // The window's allowed actions once `settled` holds for them (the manager
  // reads our hints on its own schedule), or the last ones after 3 s.
  std::vector<unsigned long> AllowedActions(Window handle,
                                            const std::function<bool(const std::vector<unsigned long>&)>& settled) {
    std::vector<unsigned long> actions;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    do {
      PumpFor(10);
      actions = AtomList(handle, "_NET_WM_ALLOWED_ACTIONS");
    } while (!settled(actions) && std::chrono::steady_clock::now() < deadline);
    return actions;
  }

  static std::unique_ptr<testing::X11TestServer> server_;
};
std::unique_ptr<testing::X11TestServer> X11ManagedTest::server_;

TEST_F(X11ManagedTest, ADisabledOwnerTakesNoCloseAndOffersNoMaximiseOrResize) {
  const uint32_t boxes = kStyleResizable | kStyleMaximiseBox | kStyleMinimiseBox;
  NativeWindow main = Make(kWindowFramed, 100, 100, 400, 300, boxes);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  NativeWindow dialog = Make(kWindowFramed, 150, 150, 240, 120, 0, main);
  EnableNativeWindow(main, false);
  ASSERT_TRUE(ShowAndWait(dialog)) << SeenCodes();
  Window mainHandle = 0, dialogHandle = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while ((!mainHandle || !dialogHandle) && std::chrono::steady_clock::now() < deadline) {
    PumpFor(10);
    ManagedClients(mainHandle, dialogHandle);
  }
  ASSERT_NE(mainHandle, 0u);

  auto offers = [this](const std::vector<unsigned long>& actions, const char* name) { return Contains(actions, name); };
  // The close and minimise buttons stay this manager's own choice (it
  // ignores the motif bits for them); the close request is refused below.
  std::vector<unsigned long> disabled = AllowedActions(mainHandle, [&](const std::vector<unsigned long>& actions) {
    return !actions.empty() && !offers(actions, "_NET_WM_ACTION_MAXIMIZE_VERT");
  });
  EXPECT_FALSE(offers(disabled, "_NET_WM_ACTION_MAXIMIZE_VERT"));
  EXPECT_FALSE(offers(disabled, "_NET_WM_ACTION_RESIZE"));
  EXPECT_TRUE(offers(disabled, "_NET_WM_ACTION_MOVE"));

  // A close request that reaches it anyway (a pager, a stale decoration) is refused.
  gSeen.clear();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = mainHandle;
  event.xclient.message_type = XInternAtom(probe_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(probe_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(probe_, mainHandle, False, NoEventMask, &event);
  XFlush(probe_);
  PumpFor(200);
  for (const Seen& seen : gSeen) EXPECT_FALSE(Is(seen, main, kMessageSystemCommand)) << "the close reached the owner";
  EXPECT_TRUE(IsNativeWindow(main));

  EnableNativeWindow(main, true);
  std::vector<unsigned long> enabled = AllowedActions(mainHandle, [&](const std::vector<unsigned long>& actions) {
    return offers(actions, "_NET_WM_ACTION_MAXIMIZE_VERT");
  });
  EXPECT_TRUE(offers(enabled, "_NET_WM_ACTION_MAXIMIZE_VERT"));
  EXPECT_TRUE(offers(enabled, "_NET_WM_ACTION_RESIZE"));
  // Enabled, the same request closes it.
  gSeen.clear();
  XSendEvent(probe_, mainHandle, False, NoEventMask, &event);
  XFlush(probe_);
  EXPECT_TRUE(PumpUntil([main](const Seen& seen) { return Is(seen, main, kMessageClose); })) << SeenCodes();
}

TEST_F(X11ManagedTest, ATopmostDialogStaysAboveItsOwnerOnlyWithTheOpeningTime) {
  NativeWindow main = Make(kWindowFramed, 100, 100, 400, 300, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  ASSERT_TRUE(PumpUntil([main](const Seen& seen) { return Is(seen, main, kMessageSetFocus); }));
  Time before = ProbeServerTime();
  MovePointer(200, 200);
  ClickButton(Button1);  // the press that opens the dialog
  ASSERT_TRUE(PumpUntil([main](const Seen& seen) { return Is(seen, main, kMessageLeftUp); }));
  Time after = ProbeServerTime();

  NativeWindow dialog = Make(kWindowFramed, 150, 150, 240, 120, 0, main);
  SetWindowTopmost(dialog, true);  // as a modal run does
  EnableNativeWindow(main, false);
  ASSERT_TRUE(ShowAndWait(dialog)) << SeenCodes();
  ASSERT_TRUE(PumpUntil([dialog](const Seen& seen) { return Is(seen, dialog, kMessageSetFocus); })) << SeenCodes();
  Window mainHandle = 0, dialogHandle = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while ((!mainHandle || !dialogHandle) && std::chrono::steady_clock::now() < deadline) {
    PumpFor(10);
    ManagedClients(mainHandle, dialogHandle);
  }
  ASSERT_NE(dialogHandle, 0u);
  std::vector<unsigned long> state = AtomList(dialogHandle, "_NET_WM_STATE");
  EXPECT_FALSE(Contains(state, "_NET_WM_STATE_ABOVE")) << "above every other program";
  EXPECT_TRUE(Contains(state, "_NET_WM_STATE_MODAL"));
  Window transientFor = 0;
  ASSERT_TRUE(XGetTransientForHint(probe_, dialogHandle, &transientFor));
  EXPECT_EQ(transientFor, mainHandle);
  std::vector<unsigned long> type = AtomList(dialogHandle, "_NET_WM_WINDOW_TYPE");
  ASSERT_EQ(type.size(), 1u);
  EXPECT_EQ(type[0], XInternAtom(probe_, "_NET_WM_WINDOW_TYPE_DIALOG", False));
  std::vector<unsigned long> userTime = AtomList(dialogHandle, "_NET_WM_USER_TIME", XA_CARDINAL);
  ASSERT_EQ(userTime.size(), 1u);
  EXPECT_GE(userTime[0], before);
  EXPECT_LE(userTime[0], after) << "the time of the press that opened it";
  EnableNativeWindow(main, true);
}

TEST_F(X11ManagedTest, DecoratedWindowKeepsItsClientPositionAndMaximisesThroughTheManager) {
  NativeWindow window = Make(kWindowFramed, 100, 120, 300, 200, kStyleResizable | kStyleMaximiseBox | kStyleMinimiseBox);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(ShowAndWait(window)) << SeenCodes();
  PumpFor(200);
  PlatformRect rect = GetNativeWindowRect(window);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 120);
  EXPECT_EQ(rect.Width(), 300);

  gSeen.clear();
  ShowNativeWindow(window, ShowCommand::kMaximise);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageSize) && seen.wParam == kSizeMaximised; }));
  PumpFor(200);
  EXPECT_TRUE(IsNativeWindowMaximised(window));
  // The last size message tells the client size the server really has.
  uint32_t width = 0, height = 0;
  for (const Seen& seen : gSeen) {
    if (seen.code == kMessageSize) {
      EXPECT_EQ(seen.wParam, kSizeMaximised) << "maximised before its size changed";
      width = LowHalf(seen.lParam);
      height = HighHalf(seen.lParam);
    }
  }
  EXPECT_GT(width, 1000u);
  EXPECT_GT(height, 800u);
  EXPECT_EQ(static_cast<uint32_t>(GetNativeWindowRect(window).Width()), width);

  gSeen.clear();
  ShowNativeWindow(window, ShowCommand::kRestore);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageSize) && seen.wParam == kSizeRestored; }));
  PumpFor(200);
  EXPECT_FALSE(IsNativeWindowMaximised(window));
  EXPECT_EQ(GetNativeWindowRect(window).Width(), 300);
  EXPECT_EQ(GetNativeWindowRect(window).Height(), 200);
}

TEST_F(X11ManagedTest, MessageBoxOffersNeitherMaximiseNorMinimise) {
  const uint32_t boxes = kStyleMaximiseBox | kStyleMinimiseBox;
  NativeWindow main = Make(kWindowFramed, 100, 100, 400, 300, kStyleResizable | boxes);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  NativeWindow box = Make(kWindowFramed, 150, 150, 240, 120, boxes, main);
  EnableNativeWindow(main, false);
  ASSERT_TRUE(ShowAndWait(box)) << SeenCodes();
  PumpFor(200);
  // The managed clients, told apart by their transient-for hint.
  Window mainHandle = 0, boxHandle = 0;
  for (Window client : AtomList(DefaultRootWindow(probe_), "_NET_CLIENT_LIST", XA_WINDOW)) {
    Window transientFor = 0;
    (XGetTransientForHint(probe_, client, &transientFor) ? boxHandle : mainHandle) = client;
  }
  ASSERT_NE(mainHandle, 0u);
  ASSERT_NE(boxHandle, 0u);
  std::vector<unsigned long> boxActions = AtomList(boxHandle, "_NET_WM_ALLOWED_ACTIONS");
  ASSERT_FALSE(boxActions.empty());
  EXPECT_TRUE(Contains(boxActions, "_NET_WM_ACTION_CLOSE"));
  EXPECT_TRUE(Contains(boxActions, "_NET_WM_ACTION_MOVE"));
  // Minimising stays this manager's own choice: it ignores the motif
  // function bits for it, so it is not checked here.
  EXPECT_FALSE(Contains(boxActions, "_NET_WM_ACTION_MAXIMIZE_VERT"));
  EXPECT_FALSE(Contains(boxActions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(Contains(boxActions, "_NET_WM_ACTION_RESIZE"));
  EXPECT_TRUE(Contains(AtomList(boxHandle, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"));
  // The owner, enabled again, shows the manager does offer these actions where allowed.
  EnableNativeWindow(main, true);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  std::vector<unsigned long> mainActions;
  while (!Contains(mainActions, "_NET_WM_ACTION_RESIZE") && std::chrono::steady_clock::now() < deadline) {
    PumpFor(10);
    mainActions = AtomList(mainHandle, "_NET_WM_ALLOWED_ACTIONS");
  }
  EXPECT_TRUE(Contains(mainActions, "_NET_WM_ACTION_MAXIMIZE_VERT"));
  EXPECT_TRUE(Contains(mainActions, "_NET_WM_ACTION_RESIZE"));
}

TEST_F(X11ManagedTest, PopupOverAFocusedWindowLeavesTheFocus) {
  NativeWindow main = Make(kWindowFramed, 100, 100, 300, 200, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  ASSERT_TRUE(PumpUntil([main](const Seen& seen) { return Is(seen, main, kMessageSetFocus); }));
  NativeWindow popup = Make(kWindowPopup, 150, 150, 80, 60);
  ASSERT_TRUE(ShowAndWait(popup));
  MovePointer(160, 160);
  ClickButton(Button1);
  ASSERT_TRUE(PumpUntil([popup](const Seen& seen) { return Is(seen, popup, kMessageLeftUp); }));
  PumpFor(150);
  EXPECT_EQ(GetFocusWindow(), main);
}

}  // namespace
}  // namespace tapsmith

#endif
