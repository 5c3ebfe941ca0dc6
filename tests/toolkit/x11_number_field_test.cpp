// End to end under a private Xvfb with a window manager and the X11 back end:
// real keys and pointer input (XTEST) type a value with a prefix into a number
// field and commit it with Enter, turn the wheel on one of its digits, select
// it with Ctrl+A and paste that PRIMARY selection into a text field with the
// middle button. Skipped without Xvfb, openbox or libXtst.
#if TAPSMITH_HAVE_X11

// GoogleTest and the toolkit first: Xlib defines macros (None, Bool, Status).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"
#include "toolkit/zell_number_field.h"

#include "platform/x11_test_server.h"

#include <X11/keysym.h>

namespace tapsmith {
namespace {

using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
using FakeButton = int (*)(Display*, unsigned int, int, unsigned long);
using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);

// A screen point the GUI thread publishes for the driver; x < 0 until known.
struct SharedPoint {
  std::atomic<int32_t> x{-1};
  std::atomic<int32_t> y{-1};
  void Set(int32_t px, int32_t py) {
    y = py;
    x = px;
  }
};

// What the driver sees of the program, published by the GUI thread.
struct Drive {
  FakeMotion motion = nullptr;
  FakeButton button = nullptr;
  FakeKey key = nullptr;
  std::string display;
  SharedPoint field;    // inside the number field
  SharedPoint fieldElsewhere;  // another point of it (two clicks on one would be a double click)
  SharedPoint seven;    // the 7 of 4.700 kHz, once shown
  SharedPoint text;     // inside the text field
  std::atomic<double> value{-1};
  std::atomic<bool> focused{false};  // the number field has the keys
  std::atomic<bool> primaryOffered{false};  // the number's text is on PRIMARY
  std::atomic<bool> done{false};
  std::atomic<int> stage{0};  // how far the driver got, for the failure message
};

template <typename Predicate>
bool WaitFor(const Drive& drive, Predicate predicate) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline && !drive.done.load()) {
    if (predicate()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void Press(Drive& drive, Display* display, unsigned int button, const SharedPoint& at) {
  drive.motion(display, -1, at.x.load(), at.y.load(), 0);
  XSync(display, False);
  drive.button(display, button, True, 0);
  drive.button(display, button, False, 0);
  XSync(display, False);
}

void Keys(Drive& drive, Display* display, std::initializer_list<KeySym> symbols) {
  for (KeySym symbol : symbols) {
    KeyCode code = XKeysymToKeycode(display, symbol);
    drive.key(display, code, True, 0);
    drive.key(display, code, False, 0);
  }
  XSync(display, False);
}

void DriveFields(Drive* drive) {
  Display* display = XOpenDisplay(drive->display.c_str());
  if (!display) return;
  auto step = [&](int stage, auto ready) {
    if (drive->stage.load() != stage - 1 || !WaitFor(*drive, ready)) return false;
    drive->stage = stage;
    return true;
  };
  if (step(1, [&] { return drive->field.x.load() >= 0; })) {
    Press(*drive, display, 1, drive->field);
  }
  if (step(2, [&] { return drive->focused.load(); })) {
    Keys(*drive, display, {XK_4, XK_period, XK_7, XK_k, XK_Return});
  }
  if (step(3, [&] { return drive->value.load() == 4700 && drive->seven.x.load() >= 0; })) {
    Press(*drive, display, 4, drive->seven);  // one notch of the wheel, away from the user
  }
  if (step(4, [&] { return drive->value.load() == 4800; })) {
    Press(*drive, display, 1, drive->fieldElsewhere);
  }
  // Keys typed right after a click may reach the window before the click
  // does: wait until the field has the keys.
  if (step(5, [&] { return drive->focused.load(); })) {
    KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    drive->key(display, control, True, 0);
    Keys(*drive, display, {XK_a});
    drive->key(display, control, False, 0);
    XSync(display, False);
  }
  if (step(6, [&] { return drive->primaryOffered.load(); })) {
    Press(*drive, display, 2, drive->text);
  }
  XCloseDisplay(display);
}

TEST(X11NumberFieldTest, RealKeysAndWheelCommitAValueAndPrimaryCarriesIt) {
  if (!tapsmith::testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  if (!tapsmith::testing::ProgramInstalled("openbox")) GTEST_SKIP() << "openbox is not installed";
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (!xtst) GTEST_SKIP() << "libXtst is not installed";
  Drive drive;
  drive.motion = reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent"));
  drive.button = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
  drive.key = reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
  ASSERT_TRUE(drive.motion && drive.button && drive.key);
  tapsmith::testing::X11TestServer server(true);
  ASSERT_TRUE(server.Running());
  drive.display = server.DisplayName();
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  {
    auto* top = new Zell_Window(nullptr, 100, 100, 300, 120, Zell_Window::Framed | Zell_Window::NoQuitOnDestroy);
    auto* number = new Zell_NumberField(top, 10, 20, 150, 18);
    number->SetUnit("Hz");
    number->SetLimits(0, 5e8);
    number->SetValue(300);
    number->SetFieldOptions(kFieldSpin);
    auto* text = new Zell_TextField(top, 10, 60, 150, 18);
    text->SetFieldOptions(kFieldTypesText);
    int changes = 0;
    number->onChange.Set([](void* counter, Zell_Window*) { ++*static_cast<int*>(counter); }, &changes);
    number->Show();
    text->Show();
    top->Show();
    std::thread driver(DriveFields, &drive);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (text->Text() != "4.800" && std::chrono::steady_clock::now() < deadline) {
      Message message;
      if (GetMessageTimeout(message, 20)) DispatchMessage(message);
      // Published from here, where the window's place (chosen by the window
      // manager) is known; again after every message in case it moves.
      if (!top->HasBackBuffer()) continue;
      int32_t x = 100, y = 9;
      number->ToScreen(x, y);
      drive.field.Set(x, y);
      x = 60, y = 9;
      number->ToScreen(x, y);
      drive.fieldElsewhere.Set(x, y);
      x = 20, y = 9;
      text->ToScreen(x, y);
      drive.text.Set(x, y);
      drive.value = number->Value();
      drive.focused = number->HasFocus() && GetFocusWindow() == top->NativeHandle();
      if (drive.stage.load() >= 5 && !drive.primaryOffered.load()) {
        ZoneVector<char16_t> primary;
        drive.primaryOffered = GetPrimarySelectionText(primary) == ClipboardResult::kOk &&
                               std::u16string(primary.begin(), primary.end()) == u"4.800";
      }
      if (number->Text() == "4.700" && !number->HasFocus()) {
        // The middle of the 7, inside the frame and one pixel in.
        x = 2 + (number->MeasureText("4.") + number->MeasureText("4.7")) / 2, y = 9;
        number->ToScreen(x, y);
        drive.seven.Set(x, y);
      }
    }
    drive.done = true;
    driver.join();
    EXPECT_EQ(number->Value(), 4800) << "the driver reached stage " << drive.stage.load();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(text->Text(), "4.800");
    delete top;
  }
  ShutdownToolkit();
  ShutdownPlatform();
  dlclose(xtst);
}

}  // namespace
}  // namespace tapsmith

#endif  // TAPSMITH_HAVE_X11
