// The X11 back-end tests' shared fixture: a window class that records every
// message, pumping until a message arrives, and probes of the server's view
// (a second connection) for properties, windows and input.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "x11_test_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tapsmith {

struct Seen {
  NativeWindow window;
  uint32_t code;
  uintptr_t wParam;
  intptr_t lParam;
};

inline std::vector<Seen> gSeen;

inline intptr_t Record(NativeWindow window, uint32_t code, uintptr_t wParam, intptr_t lParam) {
  gSeen.push_back({window, code, wParam, lParam});
  return DefaultWindowProcedure(window, code, wParam, lParam);
}

// Pumps messages until one satisfies `wanted` or the time runs out.
inline bool PumpUntil(const std::function<bool(const Seen&)>& wanted, int milliseconds = 3000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  size_t checked = 0;
  for (;;) {
    for (; checked < gSeen.size(); ++checked) {
      if (wanted(gSeen[checked])) return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    Message message;
    if (GetMessageTimeout(message, static_cast<uint32_t>(left.count()))) DispatchMessage(message);
  }
}

inline void PumpFor(int milliseconds) {
  PumpUntil([](const Seen&) { return false; }, milliseconds);
}

// What arrived, for failure messages.
inline std::string SeenCodes() {
  std::string codes;
  for (const Seen& seen : gSeen) codes += std::to_string(seen.window) + ":" + std::to_string(seen.code) + " ";
  return codes;
}

inline bool Is(const Seen& seen, NativeWindow window, uint32_t code) { return seen.window == window && seen.code == code; }

// Pumps messages (serving our selections, among others) until a byte arrives
// on `fd`; that byte, or 0 on time-out.
inline char PumpUntilByte(int fd, int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    Message message;
    GetMessageTimeout(message, 10);
    pollfd descriptor{fd, POLLIN, 0};
    char c = 0;
    if (poll(&descriptor, 1, 0) > 0) return read(fd, &c, 1) == 1 ? c : 0;
  }
  return 0;
}

class X11Fixture : public ::testing::Test {
 protected:
  static void StartServer(std::unique_ptr<testing::X11TestServer>& server, bool withWindowManager) {
    if (!testing::ProgramInstalled("Xvfb")) return;
    if (withWindowManager && !testing::ProgramInstalled("openbox")) return;
    server = std::make_unique<testing::X11TestServer>(withWindowManager);
  }

  void Begin(const std::unique_ptr<testing::X11TestServer>& server, const char* what) {
    if (!server || !server->Running()) GTEST_SKIP() << what << " is not installed or did not start";
    setenv("DISPLAY", server->DisplayName().c_str(), 1);
    ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
    ASSERT_EQ(CurrentPlatformKind(), PlatformKind::kX11);
    windowClass_ = RegisterWindowClass("Tapsmith", Record, kClassDoubleClicks);
    ASSERT_NE(windowClass_, 0u);
    probe_ = XOpenDisplay(server->DisplayName().c_str());
    ASSERT_NE(probe_, nullptr);
    gSeen.clear();
  }

  void TearDown() override {
    ShutdownPlatform();
    if (probe_) XCloseDisplay(probe_);
    probe_ = nullptr;
  }

  NativeWindow Make(WindowKind kind, int x, int y, int width, int height, uint32_t style = 0,
                    NativeWindow owner = 0) {
    NativeWindowParams params;
    params.windowClass = windowClass_;
    params.kind = kind;
    params.style = style;
    params.owner = owner;
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    params.title = "Tapsmith test \xCE\xB1";
    return CreateNativeWindow(params);
  }

  // Shows the window and waits for its first paint request (it is on screen then).
  bool ShowAndWait(NativeWindow window, ShowCommand command = ShowCommand::kShow) {
    ShowNativeWindow(window, command);
    return PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessagePaint); });
  }

  // The server's window of that client geometry (top-level, viewable), or 0.
  Window FindServerWindow(int x, int y, int width, int height) {
    Window handle = 0;
    Window root = DefaultRootWindow(probe_), parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(probe_, root, &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      XGetWindowAttributes(probe_, children[i], &attributes);
      if (attributes.x == x && attributes.y == y && attributes.width == width && attributes.height == height &&
          attributes.map_state == IsViewable) {
        handle = children[i];
      }
    }
    if (children) XFree(children);
    return handle;
  }

  // Number of items of a property, -1 when it is missing.
  long PropertyLength(Window handle, const char* name) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long result = -1;
    if (XGetWindowProperty(probe_, handle, XInternAtom(probe_, name, False), 0, 1 << 20, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        type != None) {
      result = static_cast<long>(count);
    }
    if (data) XFree(data);
    return result;
  }

  // The property's length once it is `expected`, or its last length after two
  // seconds: the server may answer this connection before it has carried out
  // what the back end's connection sent just before.
  long SettledPropertyLength(Window handle, const char* name, long expected) {
    long length = PropertyLength(handle, name);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (length != expected && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      length = PropertyLength(handle, name);
    }
    return length;
  }

  // A property of atoms (or of windows), empty when it is missing.
  std::vector<unsigned long> AtomList(Window handle, const char* name, Atom wanted = XA_ATOM) {
    std::vector<unsigned long> atoms;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(probe_, handle, XInternAtom(probe_, name, False), 0, 1024, False, wanted, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
      auto* items = reinterpret_cast<unsigned long*>(data);
      atoms.assign(items, items + count);
    }
    if (data) XFree(data);
    return atoms;
  }

  bool Contains(const std::vector<unsigned long>& atoms, const char* name) {
    Atom atom = XInternAtom(probe_, name, False);
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
  }

  void MovePointer(int x, int y) {
    XTestFakeMotionEvent(probe_, DefaultScreen(probe_), x, y, CurrentTime);
    XFlush(probe_);
  }

  void ClickButton(unsigned button) {
    XTestFakeButtonEvent(probe_, button, True, CurrentTime);
    XTestFakeButtonEvent(probe_, button, False, CurrentTime);
    XFlush(probe_);
  }

  // The server's time now, read from the event of a property change.
  Time ProbeServerTime() {
    Window window = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(probe_, window, PropertyChangeMask);
    XChangeProperty(probe_, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, nullptr, 0);
    XEvent event;
    XWindowEvent(probe_, window, PropertyChangeMask, &event);
    XDestroyWindow(probe_, window);
    return event.xproperty.time;
  }

  uint32_t windowClass_ = 0;
  Display* probe_ = nullptr;
};

}  // namespace tapsmith
