// The X11 back end against a private Xvfb server: windows, presenting,
// pointer capture, focus, keys, clipboard between processes, geometry with and
// without a window manager, and an idle wait that uses no CPU.
#if TAPSMITH_HAVE_X11 && TAPSMITH_HAVE_XTEST

// GoogleTest first: Xlib defines macros (None, Bool, Status) that clash with it.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_state.h"
#include "platform/x11/x11_back_end.h"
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
  NativeWindowParams params;
  params.windowClass = RegisterWindowClass("TapsmithPresent", Record, 0);
  params.x = 10;
  params.y = 20;
  params.width = 64;
  params.height = 48;
  NativeWindow window = CreateNativeWindow(params);
  ASSERT_NE(window, 0u);
  ShowNativeWindow(window, ShowCommand::kShowInactive);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessagePaint); }));
  std::vector<uint32_t> image(64 * 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) image[y * 64 + x] = static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 5) << 8 | 0x33;
  }
  ASSERT_TRUE(PresentPixels(window, image.data(), 64, 48, 64, {0, 0, 64, 48}));
  // A second, partial present changes only its rectangle.
  std::vector<uint32_t> red(64 * 48, 0xFF0000);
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
  setenv("TAPSMITH_HEADLESS", "1", 1);
  ASSERT_TRUE(InitialisePlatform());
  EXPECT_EQ(CurrentPlatformKind(), PlatformKind::kHeadless);
  ShutdownPlatform();
  unsetenv("TAPSMITH_HEADLESS");
  ASSERT_TRUE(InitialisePlatform());
  EXPECT_EQ(CurrentPlatformKind(), PlatformKind::kX11);
  ShutdownPlatform();
  unsetenv("DISPLAY");
  ASSERT_TRUE(InitialisePlatform());
  EXPECT_EQ(CurrentPlatformKind(), PlatformKind::kHeadless) << "no display: headless";
  ShutdownPlatform();
}

TEST_F(X11BackEndTest, DoubleClicksKeysAndCharacters) {
  NativeWindow window = Make(kWindowFramed, 100, 100, 200, 150, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(window)) << SeenCodes();
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageSetFocus); }));
  EXPECT_EQ(GetFocusWindow(), window);

  MovePointer(150, 150);
  ClickButton(Button1);
  ClickButton(Button1);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageLeftDoubleClick); }));

  Display* d = probe_;
  auto key = [d](KeySym symbol, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, symbol), down ? True : False, CurrentTime);
    XFlush(d);
  };
  gSeen.clear();
  key(XK_Shift_L, true);
  key(XK_a, true);
  key(XK_a, false);
  key(XK_Shift_L, false);
  key(XK_Return, true);
  key(XK_Return, false);
  key(XK_Delete, true);
  key(XK_Delete, false);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageKeyUp) && seen.wParam == kKeyDelete; }));
  std::vector<std::pair<uint32_t, uintptr_t>> keys;
  for (const Seen& seen : gSeen) {
    if (seen.code == kMessageKeyDown || seen.code == kMessageKeyUp || seen.code == kMessageCharacter) {
      keys.push_back({seen.code, seen.wParam});
    }
  }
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
  for (int code = maxCode; code >= minCode && !spare; --code) {
    if (XkbKeycodeToKeysym(probe_, static_cast<KeyCode>(code), 0, 0) == NoSymbol) spare = static_cast<KeyCode>(code);
  }
  ASSERT_NE(spare, 0);
  KeySym dead = XK_dead_acute;
  XChangeKeyboardMapping(probe_, spare, 1, &dead, 1);
  XSync(probe_, False);
  PumpFor(50);
  gSeen.clear();
  KeyCode e = XKeysymToKeycode(probe_, XK_e);
  const std::pair<KeyCode, Bool> strokes[] = {{spare, True}, {spare, False}, {e, True}, {e, False}};
  for (const auto& stroke : strokes) XTestFakeKeyEvent(probe_, stroke.first, stroke.second, CurrentTime);
  XFlush(probe_);
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageKeyUp) && seen.wParam == kKeyA + 4; }));
  PumpFor(50);
  std::vector<uintptr_t> characters;
  for (const Seen& seen : gSeen) {
    if (seen.code == kMessageCharacter) characters.push_back(seen.wParam);
  }
  EXPECT_EQ(characters, std::vector<uintptr_t>{0xE9}) << "dead acute then e types one e-acute";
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
  EnableNativeWindow(main, false);
  ASSERT_TRUE(ShowAndWait(dialog)) << SeenCodes();
  ASSERT_TRUE(PumpUntil([dialog](const Seen& seen) { return Is(seen, dialog, kMessageSetFocus); }));
  Window mainHandle = FindServerWindow(100, 100, 300, 200);
  ASSERT_NE(mainHandle, 0u);
  gSeen.clear();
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
    ASSERT_EQ(XGetWindowProperty(probe_, handle, motif, 0, 5, False, motif, &actual, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(count, 5u);
    auto* hints = reinterpret_cast<unsigned long*>(data);
    const unsigned long functions = hints[1], decorations = hints[2];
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
  XQueryTree(probe_, root, &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XGetWindowAttributes(probe_, children[i], &attributes);
    if (attributes.map_state == IsViewable && attributes.width == 1280) handle = children[i];
  }
  if (children) XFree(children);
  EXPECT_NE(handle, 0u) << "the server holds a window of the maximised size";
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
  const long iconLength = 2 + 16 * 16 + 2 + 32 * 32;
  EXPECT_EQ(SettledPropertyLength(handle, "_NET_WM_ICON", iconLength), iconLength);
  SetWindowIcon(window, nullptr, 0);
  EXPECT_EQ(SettledPropertyLength(handle, "_NET_WM_ICON", -1), -1);
  SetWindowSizeLimits(window, 80, 70, 0, 0);
  XSizeHints hints{};
  long supplied = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  ASSERT_TRUE(XGetWMNormalHints(probe_, handle, &hints, &supplied));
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
  event.xclient.type = ClientMessage;
  event.xclient.window = handle;
  event.xclient.message_type = XInternAtom(probe_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(probe_, "WM_DELETE_WINDOW", False));
  XSendEvent(probe_, handle, False, NoEventMask, &event);
  XFlush(probe_);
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
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
  Message message;
  bool got = GetMessageTimeout(message, 500);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
  EXPECT_FALSE(got);
  double used = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
  EXPECT_LT(used, 20.0) << "milliseconds of CPU time during a 500 ms wait";

  // Another thread's message ends the wait at once.
  auto start = std::chrono::steady_clock::now();
  std::thread poster([window] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostMessage(window, kMessageFirstPrivate + 3);
  });
  got = GetMessageTimeout(message, 5000);
  poster.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(message.code, kMessageFirstPrivate + 3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(X11BackEndTest, MonitorsAndWorkArea) {
  ASSERT_GE(MonitorCount(), 1);
  MonitorInfo monitor;
  ASSERT_TRUE(GetMonitor(0, monitor));
  EXPECT_EQ(monitor.area.Width(), 1280);
  EXPECT_EQ(monitor.area.Height(), 1024);
  EXPECT_EQ(DesktopWorkArea().Width(), 1280) << "no panels without a window manager";
  EXPECT_EQ(MonitorFromPoint(5, 5), 0);
}

// Another program owns the clipboard and answers as told: text sent in small
// incremental chunks, only an image, or nothing at all. Runs in a child
// process with its own connection until the request is served.
enum class ForeignOwner { kIncrementalText, kImageOnly, kSilent };

void RunForeignOwner(const char* displayName, ForeignOwner mode, const std::string& text, int readyFd) {
  Display* d = XOpenDisplay(displayName);
  if (!d) _exit(2);
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  Atom targets = XInternAtom(d, "TARGETS", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom incr = XInternAtom(d, "INCR", False);
  Atom png = XInternAtom(d, "image/png", False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  XSync(d, False);
  char c = 'r';
  if (write(readyFd, &c, 1) != 1) _exit(3);
  Window requestor = 0;
  Atom property = None;
  size_t offset = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (XPending(d) == 0) {
      pollfd descriptor{ConnectionNumber(d), POLLIN, 0};
      poll(&descriptor, 1, 20);
      continue;
    }
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == SelectionRequest && mode != ForeignOwner::kSilent) {
      XSelectionRequestEvent& r = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      reply.xselection.property = None;
      if (r.target == targets) {
        Atom list[2] = {targets, mode == ForeignOwner::kImageOnly ? png : utf8};
        XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(list), 2);
        reply.xselection.property = r.property;
      } else if (r.target == utf8 && mode == ForeignOwner::kIncrementalText) {
        XSelectInput(d, r.requestor, PropertyChangeMask);
        long size = static_cast<long>(text.size());
        XChangeProperty(d, r.requestor, r.property, incr, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
        reply.xselection.property = r.property;
        requestor = r.requestor;
        property = r.property;
      }
      XSendEvent(d, r.requestor, False, NoEventMask, &reply);
      XFlush(d);
    } else if (event.type == PropertyNotify && event.xproperty.window == requestor &&
               event.xproperty.atom == property && event.xproperty.state == PropertyDelete) {
      // An odd chunk size splits two-byte characters between chunks.
      size_t chunk = std::min<size_t>(999, text.size() - offset);
      XChangeProperty(d, requestor, property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data() + offset), static_cast<int>(chunk));
      XFlush(d);
      offset += chunk;
      if (chunk == 0) break;
    }
  }
  XCloseDisplay(d);
  _exit(0);
}

TEST_F(X11BackEndTest, ClipboardOfAnotherProgram) {
  std::string text;
  for (int i = 0; i < 700; ++i) text += "\xCE\xB1=" + std::to_string(i) + ";";
  std::u16string expected;
  for (int i = 0; i < 700; ++i) {
    expected += u"\u03b1=";
    for (char digit : std::to_string(i)) expected += static_cast<char16_t>(digit);
    expected += u";";
  }
  struct Case {
    ForeignOwner mode;
    ClipboardResult result;
  };
  const Case cases[] = {{ForeignOwner::kIncrementalText, ClipboardResult::kOk},
                        {ForeignOwner::kImageOnly, ClipboardResult::kNoText},
                        {ForeignOwner::kSilent, ClipboardResult::kUnavailable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) RunForeignOwner(server_->DisplayName().c_str(), c.mode, text, ready[1]);
    close(ready[1]);
    char signal = 0;
    pollfd descriptor{ready[0], POLLIN, 0};
    ASSERT_GT(poll(&descriptor, 1, 5000), 0);
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    ZoneVector<char16_t> got;
    EXPECT_EQ(GetClipboardText(got), c.result);
    if (c.result == ClipboardResult::kOk) {
      EXPECT_EQ(std::u16string(got.begin(), got.end()), expected);
    }
    kill(child, SIGTERM);
    int status;
    waitpid(child, &status, 0);
  }
}

// The clipboard between two processes: the child owns it first, then the parent.
TEST(X11Clipboard, RoundTripBetweenTwoProcesses) {
  if (!testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  testing::X11TestServer server(false);
  if (!server.Running()) GTEST_SKIP() << "Xvfb did not start";
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  const std::u16string childText = u"from the child: 1.5, -2e-3 \u03b1 \U0001F600";
  const std::u16string parentText = u"from the parent \u00e9\n2nd line";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(toChild[1]);
    close(toParent[0]);
    if (!InitialisePlatform(PlatformKind::kX11) || !SetClipboardText(childText)) _exit(2);
    char c = 'r';
    if (write(toParent[1], &c, 1) != 1) _exit(3);
    // Answer requests until the parent says it has read.
    for (;;) {
      Message message;
      GetMessageTimeout(message, 20);
      pollfd descriptor{toChild[0], POLLIN, 0};
      if (poll(&descriptor, 1, 0) > 0) break;
    }
    if (read(toChild[0], &c, 1) != 1) _exit(4);
    ZoneVector<char16_t> text;
    ClipboardResult result = GetClipboardText(text);
    std::u16string got(text.begin(), text.end());
    c = result == ClipboardResult::kOk && got == parentText ? 'y' : 'n';
    if (write(toParent[1], &c, 1) != 1) _exit(5);
    ShutdownPlatform();
    _exit(0);
  }
  close(toChild[0]);
  close(toParent[1]);
  char c = 0;
  pollfd ready{toParent[0], POLLIN, 0};
  ASSERT_GT(poll(&ready, 1, 10000), 0);
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, 'r');
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  ZoneVector<char16_t> text;
  EXPECT_EQ(GetClipboardText(text), ClipboardResult::kOk);
  EXPECT_EQ(std::u16string(text.begin(), text.end()), childText);
  ASSERT_TRUE(SetClipboardText(parentText));
  c = 'd';
  ASSERT_EQ(write(toChild[1], &c, 1), 1);
  // Serve the child's request while waiting for its verdict.
  c = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    Message message;
    GetMessageTimeout(message, 20);
    pollfd verdict{toParent[0], POLLIN, 0};
    if (poll(&verdict, 1, 0) > 0) {
      ASSERT_EQ(read(toParent[0], &c, 1), 1);
      break;
    }
  }
  EXPECT_EQ(c, 'y') << "the child read the parent's text";
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ShutdownPlatform();
  close(toChild[1]);
  close(toParent[0]);
}


// A requestor that asks for the text, sees the transfer announced as
// incremental, and goes away without reading a chunk.
void RunVanishingRequestor(const char* displayName, int goFd, int verdictFd) {
  char c = 0;
  if (read(goFd, &c, 1) != 1) _exit(2);
  Display* d = XOpenDisplay(displayName);
  if (!d) _exit(3);
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom property = XInternAtom(d, "VANISHING", False);
  XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "UTF8_STRING", False), property, w,
                    CurrentTime);
  XFlush(d);
  c = 'n';
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    XEvent event;
    if (!XCheckTypedWindowEvent(d, w, SelectionNotify, &event)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, w, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (type == XInternAtom(d, "INCR", False) && count == 1) c = 'i';
    if (data) XFree(data);
    break;
  }
  if (write(verdictFd, &c, 1) != 1) _exit(4);
  _exit(0);  // the connection closes and the window with it
}

// A text larger than the server takes in one request goes in chunks; a
// requestor that vanishes mid-transfer does not stop the next one.
TEST(X11Clipboard, TextAboveTheRequestLimitGoesInChunks) {
  if (!testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  testing::X11TestServer server(false);
  if (!server.Running()) GTEST_SKIP() << "Xvfb did not start";
  Display* probe = XOpenDisplay(server.DisplayName().c_str());
  ASSERT_NE(probe, nullptr);
  long words = XExtendedMaxRequestSize(probe) > 0 ? XExtendedMaxRequestSize(probe) : XMaxRequestSize(probe);
  XCloseDisplay(probe);
  const size_t limitBytes = static_cast<size_t>(words) * 4;
  // Two-byte characters and line numbers: 2 to 4 UTF-8 bytes per unit, so
  // chunk edges split characters; a surrogate pair near the end.
  std::u16string text;
  size_t utf8Bytes = 0;
  for (int line = 0; utf8Bytes <= limitBytes + 1000; ++line) {
    std::string number = std::to_string(line);
    text += u"\u03b1\u03b2";
    for (char digit : number) text += static_cast<char16_t>(digit);
    text += u'\n';
    utf8Bytes += 4 + number.size() + 1;
  }
  text += u"\U0001F600 end";

  int toVanishing[2], fromVanishing[2], toReader[2], fromReader[2];
  ASSERT_EQ(pipe(toVanishing), 0);
  ASSERT_EQ(pipe(fromVanishing), 0);
  ASSERT_EQ(pipe(toReader), 0);
  ASSERT_EQ(pipe(fromReader), 0);
  pid_t vanishing = fork();
  ASSERT_GE(vanishing, 0);
  if (vanishing == 0) RunVanishingRequestor(server.DisplayName().c_str(), toVanishing[0], fromVanishing[1]);
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    char c = 0;
    if (read(toReader[0], &c, 1) != 1) _exit(2);
    if (!InitialisePlatform(PlatformKind::kX11)) _exit(3);
    ZoneVector<char16_t> got;
    ClipboardResult result = GetClipboardText(got);
    c = result == ClipboardResult::kOk && std::u16string(got.begin(), got.end()) == text ? 'y' : 'n';
    if (result == ClipboardResult::kOk && got.empty()) c = 'e';
    if (write(fromReader[1], &c, 1) != 1) _exit(4);
    ShutdownPlatform();
    _exit(0);
  }
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  ASSERT_TRUE(SetClipboardText(text));
  char c = 'g';
  ASSERT_EQ(write(toVanishing[1], &c, 1), 1);
  EXPECT_EQ(PumpUntilByte(fromVanishing[0], 10000), 'i') << "announced as an incremental transfer";
  PumpFor(100);  // the vanished requestor's window goes away meanwhile
  ASSERT_EQ(write(toReader[1], &c, 1), 1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PumpUntilByte(fromReader[0], 60000), 'y') << "the reader got the whole text";
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu UTF-8 bytes (request limit %zu) read in %.2f s\n", utf8Bytes, limitBytes, seconds);
  // Our own copy still reads back whole.
  ZoneVector<char16_t> own;
  EXPECT_EQ(GetClipboardText(own), ClipboardResult::kOk);
  EXPECT_EQ(own.size(), text.size());
  int status = 0;
  waitpid(vanishing, &status, 0);
  waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ShutdownPlatform();
  for (int fd : {toVanishing[0], toVanishing[1], fromVanishing[0], fromVanishing[1], toReader[0], toReader[1],
                 fromReader[0], fromReader[1]}) {
    close(fd);
  }
}

// A requestor that sees the incremental transfer announced and then reads no
// chunk: the owner stops watching it (its event mask on our window, which
// every client can read) once the transfer has timed out. The time-out is
// made short here, and the test waits for the outcome, not for a time.
TEST(X11Clipboard, AStalledRequestorIsLetGo) {
  if (!testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  testing::X11TestServer server(false);
  if (!server.Running()) GTEST_SKIP() << "Xvfb did not start";
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char c = 0;
    if (read(toChild[0], &c, 1) != 1) _exit(2);
    Display* d = XOpenDisplay(server.DisplayName().c_str());
    if (!d) _exit(3);
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom property = XInternAtom(d, "STALLED", False);
    XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "UTF8_STRING", False), property, w,
                      CurrentTime);
    XFlush(d);
    XEvent event;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
      answered = XCheckTypedWindowEvent(d, w, SelectionNotify, &event);
      if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto watched = [d, w] {
      XWindowAttributes attributes;
      XGetWindowAttributes(d, w, &attributes);
      return (attributes.all_event_masks & PropertyChangeMask) != 0;
    };
    c = answered && watched() ? 'w' : 'n';
    if (write(fromChild[1], &c, 1) != 1) _exit(4);
    // Each question is answered with the present state, until let go.
    while (c != 'f') {
      if (read(toChild[0], &c, 1) != 1) _exit(5);
      c = watched() ? 'w' : 'f';
      if (write(fromChild[1], &c, 1) != 1) _exit(6);
    }
    _exit(0);
  }
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  static_cast<X11BackEnd*>(RunningBackEnd())->SetTransferTimeout(200);
  ASSERT_TRUE(SetClipboardText(std::u16string(300000, u'x')));
  char c = 'g';
  ASSERT_EQ(write(toChild[1], &c, 1), 1);
  EXPECT_EQ(PumpUntilByte(fromChild[0], 20000), 'w') << "watched while the transfer runs";
  char state = 'w';
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (state == 'w' && std::chrono::steady_clock::now() < deadline) {
    PumpFor(50);
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    state = PumpUntilByte(fromChild[0], 20000);
  }
  EXPECT_EQ(state, 'f') << "let go after the time-out";
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ShutdownPlatform();
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
}

class X11WindowManagerTest : public X11Fixture {
 protected:
  static void SetUpTestSuite() { StartServer(server_, true); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { Begin(server_, "Xvfb with openbox"); }
  static std::unique_ptr<testing::X11TestServer> server_;
};
std::unique_ptr<testing::X11TestServer> X11WindowManagerTest::server_;

TEST_F(X11WindowManagerTest, DecoratedWindowKeepsItsClientPositionAndMaximisesThroughTheManager) {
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

TEST_F(X11WindowManagerTest, MessageBoxOffersNeitherMaximiseNorMinimise) {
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

TEST_F(X11WindowManagerTest, PopupOverAFocusedWindowLeavesTheFocus) {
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
