// The X11 back end against a private Xvfb server without a window manager:
// presenting, keys and characters, focus and modal dialogs, geometry,
// properties, monitors, and an idle wait that uses no CPU. The clipboard and
// the behaviour under a window manager have files of their own.
#if TAPSMITH_HAVE_X11 && TAPSMITH_HAVE_XTEST

// GoogleTest first: Xlib defines macros (None, Bool, Status) that clash with it.
#include <gtest/gtest.h>
#include <time.h>

#include <cstring>
#include <thread>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "x11_fixture.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tapsmith {
namespace {

// Presents a gradient and then a red patch, and reads the screen back.
void CheckPresentedPixels(Display* probe) {
  // The window is placed at (10, 20) with size 64 x 48, and the probe later reads exactly that
  // rectangle of the root window.
  NativeWindowParams params;
  params.windowClass = RegisterWindowClass("TapsmithPresent", Record, 0);
  params.x = 10;
  params.y = 20;
  params.width = 64;
  params.height = 48;
  NativeWindow window = CreateNativeWindow(params);
  ASSERT_NE(window, 0u);
  ShowNativeWindow(window, ShowCommand::kShowInactive);
  // The function waits for the first paint message, so the window is mapped before pixels are
  // sent.
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessagePaint); }));
  std::vector<uint32_t> image(64 * 48);
  for (int y = 0; y < 48; ++y) {
    // Each pixel holds x * 4 in bits 16 to 23, y * 5 in bits 8 to 15 and 0x33 below, the layout
    // compared directly with XGetPixel; the largest values, 252 and 235, fit in a byte.
    for (int x = 0; x < 64; ++x) image[y * 64 + x] = static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 5) << 8 | 0x33;
  }
  // The arguments are pixels, width, height, stride and the rectangle to show.
  ASSERT_TRUE(PresentPixels(window, image.data(), 64, 48, 64, {0, 0, 64, 48}));
  // A second, partial present changes only its rectangle.
  std::vector<uint32_t> red(64 * 48, 0xFF0000);
  // {8, 8, 16, 12} is right/bottom exclusive, matching inRed: columns 8 to 15 and rows 8 to 11.
  ASSERT_TRUE(PresentPixels(window, red.data(), 64, 48, 64, {8, 8, 16, 12}));
  // The server draws on its own schedule: read back until the image is there.
  int wrong = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (wrong != 0 && std::chrono::steady_clock::now() < deadline) {
    PumpFor(5);
    XImage* screen = XGetImage(probe, DefaultRootWindow(probe), 10, 20, 64, 48, AllPlanes, ZPixmap);
    ASSERT_NE(screen, nullptr);
    wrong = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        bool inRed = x >= 8 && x < 16 && y >= 8 && y < 12;
        uint32_t expected = inRed ? 0xFF0000u : image[y * 64 + x];
        if ((XGetPixel(screen, x, y) & 0xFFFFFF) != expected) ++wrong;
      }
    }
    XDestroyImage(screen);
  }
  EXPECT_EQ(wrong, 0);
}


// One Xvfb server, held in the static server_, is shared by every test of the suite.
// SetUpTestSuite starts it, TearDownTestSuite releases it, and SetUp passes it to Begin before
// each test.
class X11BackEndTest : public X11Fixture {
 protected:
  static void SetUpTestSuite() { StartServer(server_, false); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { Begin(server_, "Xvfb"); }
  static std::unique_ptr<testing::X11TestServer> server_;
};
std::unique_ptr<testing::X11TestServer> X11BackEndTest::server_;

TEST_F(X11BackEndTest, PresentedPixelsReachTheScreen) { CheckPresentedPixels(probe_); }

TEST(X11WithoutSharedMemory, PresentedPixelsReachTheScreen) {
  if (!testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  // The server is started with the MIT-SHM argument, and the query below confirms it lacks that
  // extension, so presenting must work without shared memory.
  testing::X11TestServer server(false, "MIT-SHM");
  if (!server.Running()) GTEST_SKIP() << "Xvfb did not start";
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  Display* probe = XOpenDisplay(server.DisplayName().c_str());
  ASSERT_NE(probe, nullptr);
  int major, minor;
  Bool pixmaps;
  EXPECT_FALSE(XShmQueryVersion(probe, &major, &minor, &pixmaps)) << "the server should lack MIT-SHM";
  CheckPresentedPixels(probe);
  XCloseDisplay(probe);
  ShutdownPlatform();
}

TEST(X11Choice, HeadlessWhenAskedEvenWithADisplay) {
  if (!testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  testing::X11TestServer server(false);
  if (!server.Running()) GTEST_SKIP() << "Xvfb did not start";
  // TAPSMITH_HEADLESS=1 is expected to select headless even while an X server is running.
  setenv("TAPSMITH_HEADLESS", "1", 1);
  ASSERT_TRUE(InitialisePlatform());
  EXPECT_EQ(CurrentPlatformKind(), PlatformKind::kHeadless);
  ShutdownPlatform();
  unsetenv("TAPSMITH_HEADLESS");
  // Removing the variable alone must bring X11 back.
  ASSERT_TRUE(InitialisePlatform());
  EXPECT_EQ(CurrentPlatformKind(), PlatformKind::kX11);
  ShutdownPlatform();
  // With DISPLAY gone there is nothing to connect to, so initialisation is expected to fall back
  // to headless and still succeed.
  unsetenv("DISPLAY");
  ASSERT_TRUE(InitialisePlatform());
  EXPECT_EQ(CurrentPlatformKind(), PlatformKind::kHeadless) << "no display: headless";
  ShutdownPlatform();
}

TEST_F(X11BackEndTest, DoubleClicksKeysAndCharacters) {
  NativeWindow window = Make(kWindowFramed, 100, 100, 200, 150, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(window)) << SeenCodes();
  // Key events need the focus, so the test waits for SetFocus before typing.
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageSetFocus); }));
  EXPECT_EQ(GetFocusWindow(), window);

  MovePointer(150, 150);
  // Two clicks at the same spot in quick succession must produce a double-click message.
  ClickButton(Button1);
  ClickButton(Button1);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageLeftDoubleClick); }));

  Display* d = probe_;
  // Keys are faked with XTest on the probe connection and flushed at once, so the server receives
  // them in order.
  auto key = [d](KeySym symbol, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, symbol), down ? True : False, CurrentTime);
    XFlush(d);
  };
  // gSeen is cleared so that only the typed sequence is collected.
  gSeen.clear();
  key(XK_Shift_L, true);
  key(XK_a, true);
  key(XK_a, false);
  key(XK_Shift_L, false);
  key(XK_Return, true);
  key(XK_Return, false);
  key(XK_Delete, true);
  key(XK_Delete, false);
  // The Delete release is the last stroke sent, so waiting for it covers all the earlier strokes.
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageKeyUp) && seen.wParam == kKeyDelete; }));
  std::vector<std::pair<uint32_t, uintptr_t>> keys;
  for (const Seen& seen : gSeen) {
    if (seen.code == kMessageKeyDown || seen.code == kMessageKeyUp || seen.code == kMessageCharacter) {
      keys.push_back({seen.code, seen.wParam});
    }
  }
  // Shift with a yields the character 'A' between a's down and up, and Return yields '\r'. Delete
  // produces key messages but no character.
  std::vector<std::pair<uint32_t, uintptr_t>> expected = {
      {kMessageKeyDown, kKeyShift},  {kMessageKeyDown, kKeyA},      {kMessageCharacter, 'A'},
      {kMessageKeyUp, kKeyA},        {kMessageKeyUp, kKeyShift},    {kMessageKeyDown, kKeyEnter},
      {kMessageCharacter, '\r'},     {kMessageKeyUp, kKeyEnter},    {kMessageKeyDown, kKeyDelete},
      {kMessageKeyUp, kKeyDelete}};
  EXPECT_EQ(keys, expected);
}

TEST_F(X11BackEndTest, ComposeSequencesTypeOneCharacter) {
  NativeWindow window = Make(kWindowFramed, 100, 100, 200, 150, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(window)) << SeenCodes();
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageSetFocus); }));
  // Give a spare key code the dead acute accent (a US keyboard has none).
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(probe_, &minCode, &maxCode);
  KeyCode spare = 0;
  // The search runs from the highest key code down for one with no symbol at group 0, level 0.
  for (int code = maxCode; code >= minCode && !spare; --code) {
    if (XkbKeycodeToKeysym(probe_, static_cast<KeyCode>(code), 0, 0) == NoSymbol) spare = static_cast<KeyCode>(code);
  }
  ASSERT_NE(spare, 0);
  KeySym dead = XK_dead_acute;
  // That code is mapped to the dead acute; XSync and the pump let the back end see the mapping
  // change before any stroke arrives.
  XChangeKeyboardMapping(probe_, spare, 1, &dead, 1);
  XSync(probe_, False);
  PumpFor(50);
  gSeen.clear();
  KeyCode e = XKeysymToKeycode(probe_, XK_e);
  const std::pair<KeyCode, Bool> strokes[] = {{spare, True}, {spare, False}, {e, True}, {e, False}};
  for (const auto& stroke : strokes) XTestFakeKeyEvent(probe_, stroke.first, stroke.second, CurrentTime);
  XFlush(probe_);
  // kKeyA + 4 is the key message paired with XK_e, the last key released.
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageKeyUp) && seen.wParam == kKeyA + 4; }));
  PumpFor(50);
  std::vector<uintptr_t> characters;
  for (const Seen& seen : gSeen) {
    if (seen.code == kMessageCharacter) characters.push_back(seen.wParam);
  }
  EXPECT_EQ(characters, std::vector<uintptr_t>{0xE9}) << "dead acute then e types one e-acute";
  // The spare code is set back to no symbol, because the server and its keyboard map are shared
  // with later tests.
  KeySym none = NoSymbol;
  XChangeKeyboardMapping(probe_, spare, 1, &none, 1);
  XSync(probe_, False);
}

TEST_F(X11BackEndTest, FocusOnADisabledOwnerMovesToItsDialog) {
  NativeWindow main = Make(kWindowFramed, 100, 100, 300, 200, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  ASSERT_TRUE(PumpUntil([main](const Seen& seen) { return Is(seen, main, kMessageSetFocus); }));
  NativeWindowParams params;
  params.windowClass = windowClass_;
  params.kind = kWindowFramed;
  params.owner = main;
  params.x = 150;
  params.y = 150;
  params.width = 120;
  params.height = 80;
  NativeWindow dialog = CreateNativeWindow(params);
  // The owner is disabled before the dialog is shown.
  EnableNativeWindow(main, false);
  ASSERT_TRUE(ShowAndWait(dialog)) << SeenCodes();
  ASSERT_TRUE(PumpUntil([dialog](const Seen& seen) { return Is(seen, dialog, kMessageSetFocus); }));
  // FindServerWindow locates main's X window by its geometry so that the probe can focus it
  // directly.
  Window mainHandle = FindServerWindow(100, 100, 300, 200);
  ASSERT_NE(mainHandle, 0u);
  gSeen.clear();
  // The probe forces X focus onto the disabled owner. The back end is expected to report SetFocus
  // on main and then pass the focus on to the dialog.
  XSetInputFocus(probe_, mainHandle, RevertToParent, CurrentTime);
  XFlush(probe_);
  ASSERT_TRUE(PumpUntil([main](const Seen& seen) { return Is(seen, main, kMessageSetFocus); }));
  EXPECT_TRUE(PumpUntil([dialog](const Seen& seen) { return Is(seen, dialog, kMessageSetFocus); }));
  PumpFor(50);
  EXPECT_EQ(GetFocusWindow(), dialog);
}

// Motif hints as the window manager reads them: flags, functions, decorations.
constexpr unsigned long kMotifMinimise = 8, kMotifMaximise = 16, kMotifDecorMinimise = 32, kMotifDecorMaximise = 64;

TEST_F(X11BackEndTest, OwnedWindowsAreModalDialogsOfTheirOwner) {
  const uint32_t boxes = kStyleMaximiseBox | kStyleMinimiseBox;
  NativeWindow main = Make(kWindowFramed, 20, 20, 400, 300, kStyleResizable | boxes);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  Window mainHandle = FindServerWindow(20, 20, 400, 300);
  ASSERT_NE(mainHandle, 0u);
  struct Case {
    uint32_t style;
    bool owned;
    bool boxesAllowed;  // maximise and minimise in the motif hints
  };
  // A message box asking for boxes still gets none; a sizable owned window and
  // a top-level window keep what they ask for.
  const Case cases[] = {{boxes, true, false}, {0, true, false}, {kStyleResizable | boxes, true, true},
                        {boxes, false, true}};
  // Each case gets its own y, 120 apart, so FindServerWindow matches exactly one window.
  int y = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    SCOPED_TRACE(c.owned);
    NativeWindow window = Make(kWindowFramed, 500, y, 200, 100, c.style, c.owned ? main : 0);
    ASSERT_TRUE(ShowAndWait(window, ShowCommand::kShowInactive)) << SeenCodes();
    Window handle = FindServerWindow(500, y, 200, 100);
    ASSERT_NE(handle, 0u);
    y += 120;
    std::vector<unsigned long> state = AtomList(handle, "_NET_WM_STATE");
    std::vector<unsigned long> type = AtomList(handle, "_NET_WM_WINDOW_TYPE");
    // Owned windows must carry the modal state, the dialog window type and a transient-for hint
    // naming the owner; top-level windows carry none of these.
    EXPECT_EQ(Contains(state, "_NET_WM_STATE_MODAL"), c.owned);
    ASSERT_EQ(type.size(), 1u);
    EXPECT_EQ(type[0], XInternAtom(probe_, c.owned ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL", False));
    Window transientFor = 0;
    EXPECT_EQ(XGetTransientForHint(probe_, handle, &transientFor) != 0, c.owned);
    if (c.owned) {
      EXPECT_EQ(transientFor, mainHandle);
    }

    Atom motif = XInternAtom(probe_, "_MOTIF_WM_HINTS", False);
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // Five 32-bit items of _MOTIF_WM_HINTS are read: index 1 holds the functions and index 2 the
    // decorations.
    ASSERT_EQ(XGetWindowProperty(probe_, handle, motif, 0, 5, False, motif, &actual, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(count, 5u);
    auto* hints = reinterpret_cast<unsigned long*>(data);
    const unsigned long functions = hints[1], decorations = hints[2];
    // The values are copied out before XFree releases the property data.
    XFree(data);
    EXPECT_EQ((functions & kMotifMaximise) != 0, c.boxesAllowed);
    EXPECT_EQ((functions & kMotifMinimise) != 0, c.boxesAllowed);
    EXPECT_EQ((decorations & kMotifDecorMaximise) != 0, c.boxesAllowed);
    EXPECT_EQ((decorations & kMotifDecorMinimise) != 0, c.boxesAllowed);
    DestroyNativeWindow(window);
  }
}

TEST_F(X11BackEndTest, PopupsDoNotTakeTheFocus) {
  NativeWindow main = Make(kWindowFramed, 100, 100, 300, 200, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  ASSERT_TRUE(PumpUntil([main](const Seen& seen) { return Is(seen, main, kMessageSetFocus); }));
  NativeWindow popup = Make(kWindowPopup, 150, 150, 80, 60);
  NativeWindow tip = Make(kWindowToolTopmost, 250, 150, 80, 20);
  ASSERT_TRUE(ShowAndWait(popup));
  ASSERT_TRUE(ShowAndWait(tip));
  // Focus is requested for the popup and the popup is clicked, yet the focus must stay on main,
  // with no KillFocus reported since the last clear.
  SetFocusWindow(popup);
  MovePointer(160, 160);
  ClickButton(Button1);
  ASSERT_TRUE(PumpUntil([popup](const Seen& seen) { return Is(seen, popup, kMessageLeftUp); }));
  PumpFor(100);
  EXPECT_EQ(GetFocusWindow(), main);
  for (const Seen& seen : gSeen) {
    EXPECT_NE(seen.code, kMessageKillFocus);
  }
}

TEST_F(X11BackEndTest, ResizeAndMaximiseWithoutAWindowManager) {
  NativeWindow window = Make(kWindowFramed, 50, 60, 300, 200, kStyleResizable | kStyleMaximiseBox);
  ASSERT_TRUE(ShowAndWait(window)) << SeenCodes();
  gSeen.clear();
  // MoveNativeWindow delivers the size message before it returns; later server notifications must
  // not report an older width.
  MoveNativeWindow(window, 70, 80, 320, 240);
  ASSERT_FALSE(gSeen.empty()) << "the size message arrives before the call returns";
  EXPECT_EQ(gSeen.back().code, kMessageSize);
  EXPECT_EQ(LowHalf(gSeen.back().lParam), 320u);
  PumpFor(100);
  for (const Seen& seen : gSeen) {
    if (seen.code == kMessageSize) {
      EXPECT_EQ(LowHalf(seen.lParam), 320u) << "no stale size from the server";
    }
  }

  gSeen.clear();
  // Without a window manager, maximising is expected to fill the 1280 x 1024 Xvfb screen and
  // report kSizeMaximised.
  ShowNativeWindow(window, ShowCommand::kMaximise);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageSize); }));
  const Seen& size = gSeen.back();
  EXPECT_EQ(size.wParam, kSizeMaximised);
  EXPECT_EQ(LowHalf(size.lParam), 1280u);
  EXPECT_EQ(HighHalf(size.lParam), 1024u);
  PumpFor(100);
  XWindowAttributes attributes;
  Window handle = 0;
  Window root = DefaultRootWindow(probe_), parent, *children = nullptr;
  unsigned count = 0;
  // The root's children are searched for a viewable window 1280 wide, confirming that the
  // server-side size changed and not just the reported one.
  XQueryTree(probe_, root, &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XGetWindowAttributes(probe_, children[i], &attributes);
    if (attributes.map_state == IsViewable && attributes.width == 1280) handle = children[i];
  }
  if (children) XFree(children);
  EXPECT_NE(handle, 0u) << "the server holds a window of the maximised size";
  // Restoring is expected to return to the 320-wide size at once, without pumping.
  ShowNativeWindow(window, ShowCommand::kRestore);
  EXPECT_EQ(GetNativeWindowRect(window).Width(), 320);
  EXPECT_FALSE(IsNativeWindowMaximised(window));
}

TEST_F(X11BackEndTest, PropertiesAndTheCloseButton) {
  NativeWindow window = Make(kWindowFramed, 50, 60, 100, 100, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(window)) << SeenCodes();
  Window handle = FindServerWindow(50, 60, 100, 100);
  ASSERT_NE(handle, 0u);
  // Title and icon reach the window manager's properties.
  EXPECT_EQ(PropertyLength(handle, "_NET_WM_NAME"), static_cast<long>(std::strlen("Tapsmith test \xCE\xB1")));
  // Every picture of the icon, each after its width and height; a picture
  // without pixels is left out.
  std::vector<uint32_t> small(16 * 16, 0xFF204080), large(32 * 32, 0xFF408020);
  const IconImage icon[] = {{small.data(), 16, 16}, {nullptr, 24, 24}, {large.data(), 32, 32}};
  SetWindowIcon(window, icon, 3);
  // Each picture is its width and height followed by its pixels, 2 + 256 + 2 + 1024 = 1284 items;
  // the 24 x 24 entry without pixels adds nothing.
  const long iconLength = 2 + 16 * 16 + 2 + 32 * 32;
  EXPECT_EQ(SettledPropertyLength(handle, "_NET_WM_ICON", iconLength), iconLength);
  SetWindowIcon(window, nullptr, 0);
  EXPECT_EQ(SettledPropertyLength(handle, "_NET_WM_ICON", -1), -1);
  // The minimum is 80 x 70, and the zeros given for the maximum must leave PMaxSize unset.
  SetWindowSizeLimits(window, 80, 70, 0, 0);
  XSizeHints hints{};
  long supplied = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  ASSERT_TRUE(XGetWMNormalHints(probe_, handle, &hints, &supplied));
  // The hints reach the server asynchronously, so they are polled for up to two seconds.
  while (hints.min_width != 80 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(XGetWMNormalHints(probe_, handle, &hints, &supplied));
  }
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 80);
  EXPECT_EQ(hints.min_height, 70);
  EXPECT_FALSE(hints.flags & PMaxSize);

  // What a window manager sends for the close button (ICCCM WM_DELETE_WINDOW).
  XEvent event{};
  // This is a ClientMessage of type WM_PROTOCOLS carrying WM_DELETE_WINDOW in its first data item,
  // sent straight to the window.
  event.xclient.type = ClientMessage;
  event.xclient.window = handle;
  event.xclient.message_type = XInternAtom(probe_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(probe_, "WM_DELETE_WINDOW", False));
  XSendEvent(probe_, handle, False, NoEventMask, &event);
  XFlush(probe_);
  // The back end is expected to turn it into a close system command, followed by the close
  // message.
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) {
    return Is(seen, window, kMessageSystemCommand) && seen.wParam == kCommandClose;
  }));
  EXPECT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageClose); }));
  EXPECT_FALSE(IsNativeWindow(window)) << "default processing destroyed it";
}

TEST_F(X11BackEndTest, AnIdleWaitUsesNoProcessorTime) {
  NativeWindow window = Make(kWindowPopup, 0, 0, 10, 10);
  ASSERT_TRUE(ShowAndWait(window, ShowCommand::kShowInactive));
  PumpFor(50);
  timespec before, after;
  // Process CPU time, rather than wall time, shows whether the 500 ms wait blocks or spins.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
  Message message;
  bool got = GetMessageTimeout(message, 500);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
  EXPECT_FALSE(got);
  double used = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
  EXPECT_LT(used, 20.0) << "milliseconds of CPU time during a 500 ms wait";

  // Another thread's message ends the wait at once.
  auto start = std::chrono::steady_clock::now();
  // A second thread posts after 30 ms; the 5-second wait must end early with that message.
  std::thread poster([window] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostMessage(window, kMessageFirstPrivate + 3);
  });
  got = GetMessageTimeout(message, 5000);
  poster.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(message.code, kMessageFirstPrivate + 3);
  // Ending well under the 5-second timeout shows that the post woke the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(X11BackEndTest, MonitorsAndWorkArea) {
  ASSERT_GE(MonitorCount(), 1);
  MonitorInfo monitor;
  ASSERT_TRUE(GetMonitor(0, monitor));
  // 1280 x 1024 is the size of the Xvfb screen, the same size the maximise test expects.
  EXPECT_EQ(monitor.area.Width(), 1280);
  EXPECT_EQ(monitor.area.Height(), 1024);
  EXPECT_EQ(DesktopWorkArea().Width(), 1280) << "no panels without a window manager";
  // A point near the origin lies on monitor 0.
  EXPECT_EQ(MonitorFromPoint(5, 5), 0);
}

}  // namespace
}  // namespace tapsmith

#endif
