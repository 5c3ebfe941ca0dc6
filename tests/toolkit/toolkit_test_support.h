// Shared fixture of the toolkit tests: a headless screen per test, windows
// that record what reaches them, and pixel read-back helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"
#include "toolkit/zell_window.h"

namespace tapsmith::testing {

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(InitialisePlatform(PlatformKind::kHeadless)); }
  void TearDown() override {
    SetModalRunObserver(nullptr, nullptr);
    ShutdownToolkit();
    ShutdownPlatform();
  }
};

struct MouseEvent {
  MouseKind kind;
  int32_t x;
  int32_t y;
};

// Counts paints and records mouse, key and focus events.
class ProbeWindow : public Zell_Window {
 public:
  ProbeWindow(Zell_Window* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags = 0)
      : Zell_Window(parent, x, y, w, h, flags) {}
  void Paint() override {
    ++paints;
    Zell_Window::Paint();
  }
  void OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t delta) override {
    mice.push_back({kind, mx, my});
    Zell_Window::OnMouse(kind, keys, mx, my, delta);
  }
  bool OnKey(KeyKind kind, uint32_t key) override {
    keys.push_back({kind, key});
    return Zell_Window::OnKey(kind, key);
  }
  void OnFocus(bool gained) override {
    focusEvents.push_back(gained);
    Zell_Window::OnFocus(gained);
  }
  int paints = 0;
  std::vector<MouseEvent> mice;
  std::vector<std::pair<KeyKind, uint32_t>> keys;
  std::vector<bool> focusEvents;
};

// A shown parentless native window that does not end the application.
inline ProbeWindow* MakeTopWindow(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags = 0) {
  auto* window = new ProbeWindow(nullptr, x, y, w, h, flags | Zell_Window::NoQuitOnDestroy);
  window->Show();
  FlushMessages();
  return window;
}

// The colour (0x00BBGGRR) at a point of a native window as last presented.
inline uint32_t ColourAt(const Zell_Window* native, int32_t x, int32_t y) {
  uint32_t pixel = 0;
  EXPECT_TRUE(HeadlessPixel(native->NativeHandle(), x, y, pixel)) << x << "," << y;
  return ColourFromPixel(pixel);
}

// Whether a pixel of anti-aliased text is at least half `ink` over `paper`
// (both 0x00BBGGRR or both 0x00RRGGBB): how many pixels a glyph covers fully
// depends on the font that drew it, so tests of text colour count these.
inline bool MostlyInk(uint32_t pixel, uint32_t ink, uint32_t paper) {
  int fromPaper = 0, inkFromPaper = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int p = static_cast<int>((pixel >> shift) & 0xFF);
    const int i = static_cast<int>((ink >> shift) & 0xFF);
    const int b = static_cast<int>((paper >> shift) & 0xFF);
    // Beyond the ink or on the other side of the paper: another colour.
    if ((p - b) * (i - b) < 0 || std::abs(p - b) > std::abs(i - b) + 2) return false;
    fromPaper += std::abs(p - b);
    inkFromPaper += std::abs(i - b);
  }
  return inkFromPaper > 0 && 2 * fromPaper >= inkFromPaper;
}

// Screen position of a point inside a window.
inline void ScreenPoint(const Zell_Window* w, int32_t& x, int32_t& y) { w->ToScreen(x, y); }

// A key pressed and released on the focused native window, with Shift held
// when asked.
inline void PressKey(uint32_t key, bool shift = false) {
  if (shift) HeadlessKey(kKeyShift, true);
  HeadlessKey(key, true);
  HeadlessKey(key, false);
  if (shift) HeadlessKey(kKeyShift, false);
  FlushMessages();
}

inline void ClickAt(const Zell_Window* w, int32_t x, int32_t y) {
  ScreenPoint(w, x, y);
  HeadlessClick(x, y);
  FlushMessages();
}

}  // namespace tapsmith::testing
