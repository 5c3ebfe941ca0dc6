// A main window on the headless screen, without the user's settings, for the
// window tests; and helpers that drive it as a user would.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/main_window.h"
#include "app/temporary_folder.h"
#include "platform/headless/headless_platform.h"
#include "runtime/locale_record.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"

namespace tapsmith::testing {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallLocaleRecord(DefaultLocaleRecord());
    ASSERT_TRUE(InitialisePlatform(PlatformKind::kHeadless));
  }
  void TearDown() override {
    delete window_;
    window_ = nullptr;
    SetModalRunObserver(nullptr, nullptr);
    ShutdownToolkit();
    ShutdownPlatform();
  }
  // A window on settings in a folder of its own (none: no settings at all).
  MainWindow& Open(const std::string& configFolder = {}) {
    MainWindowOptions options;
    options.configFolder = configFolder;
    options.useStoredSettings = !configFolder.empty();
    window_ = new MainWindow(options);
    FlushMessages();
    return *window_;
  }
  // Closes the window as the user does; its destruction stores the settings.
  void Close() {
    window_->Close();
    FlushMessages();
    window_ = nullptr;
  }

  MainWindow* window_ = nullptr;
};

// Clicks the middle of a control (or a point of it) with the left button.
inline void ClickOn(const Zell_Window* w, int32_t x = -1, int32_t y = -1) {
  if (x < 0) x = w->width / 2;
  if (y < 0) y = w->height / 2;
  w->ToScreen(x, y);
  HeadlessClick(x, y);
  FlushMessages();
}

// Clicks a field (which selects its text), types over it and presses Enter.
inline void TypeInto(const Zell_Window* field, const char* text) {
  ClickOn(field);
  for (const char* c = text; *c; ++c) HeadlessType(static_cast<unsigned char>(*c));
  HeadlessKey(kKeyEnter, true);
  HeadlessKey(kKeyEnter, false);
  FlushMessages();
}

// The window's rectangle in its parent, as (left, top, width, height).
struct Bounds {
  int32_t x, y, width, height;
  bool operator==(const Bounds&) const = default;
};
inline Bounds BoundsOf(const Zell_Window* w) { return {w->x, w->y, w->width, w->height}; }
inline std::ostream& operator<<(std::ostream& out, const Bounds& b) {
  return out << "(" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << ")";
}

}  // namespace tapsmith::testing
