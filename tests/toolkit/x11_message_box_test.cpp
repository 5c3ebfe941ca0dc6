// End to end under a private Xvfb with the X11 back end: a message box
// appears on screen with its text, and a real pointer click (XTEST) on its
// "OK" button ends the run with 1. Skipped without Xvfb or libXtst. The
// click is driven from the GUI thread, each step waiting for the program to
// have handled the one before.
#if TAPSMITH_HAVE_X11

// GoogleTest and the toolkit first: Xlib defines macros (None, Bool, Status).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/png_writer.h"
#include "toolkit/message_box.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"

#include "platform/x11_test_server.h"
#include "toolkit_test_support.h"

#include <X11/Xutil.h>

namespace tapsmith {
namespace {

using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
using FakeButton = int (*)(Display*, unsigned int, int, unsigned long);

struct Drive {
  FakeMotion motion = nullptr;
  FakeButton button = nullptr;
  std::string display;
  std::string screenshot;
  int textPixels = 0;
  bool clicked = false;
};

// Pixels of the text colour 0x00C0FF (red 255, green 192, blue 0) in a screen area.
int CountTextPixels(Display* display, int x, int y, int w, int h, const std::string& png) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return 0;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  int count = 0;
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      auto pixel = static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFF;
      pixels[static_cast<size_t>(row * w + column)] = pixel;
      // The text colour 0x00C0FF over the box's 0x604040, as RGB.
      count += testing::MostlyInk(pixel, 0xFFC000, 0x404060);
    }
  }
  XDestroyImage(image);
  if (count > 0) WritePng(png.c_str(), pixels.data(), w, h, w);
  return count;
}

// Runs the program's messages until the condition holds; false when it
// still does not after a generous time.
template <typename Condition>
bool PumpUntil(Condition done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Message message;
    if (GetMessageTimeout(message, 20)) DispatchMessage(message);
  }
  return true;
}

// Called on the GUI thread when the box's run starts waiting: each step of the
// click waits until the program has seen the previous one.
void ClickOk(Drive* drive, Zell_MessageBox* box) {
  Zell_TextButton* ok = box->Button(0);
  // The box sizes itself and places its buttons at its first paint, which
  // follows the server's exposure.
  // Failing here ends the run with -2 instead of leaving it waiting.
  if (!PumpUntil([ok] { return ok->y != 0; })) {
    ADD_FAILURE() << "the box was never laid out";
    box->EndModal(-2);
    return;
  }
  Display* display = XOpenDisplay(drive->display.c_str());
  if (!display) {
    ADD_FAILURE() << "no second connection to the server";
    box->EndModal(-2);
    return;
  }
  int32_t boxX = 0, boxY = 0;
  box->ToScreen(boxX, boxY);
  EXPECT_TRUE(PumpUntil([&] {
    drive->textPixels = CountTextPixels(display, boxX + 8, boxY + 8, box->width - 16, box->height - 34,
                                        drive->screenshot);
    return drive->textPixels > 10;
  })) << "the text never reached the screen";
  int32_t okX = 25, okY = 9;
  ok->ToScreen(okX, okY);
  drive->motion(display, -1, okX, okY, 0);
  drive->motion(display, -1, okX + 1, okY, 0);
  XSync(display, False);
  bool hovered = PumpUntil([ok] { return ok->HoldsCapture(); });
  drive->button(display, 1, True, 0);
  XSync(display, False);
  bool pressed = hovered && PumpUntil([ok] { return ok->Pressed(); });
  drive->button(display, 1, False, 0);
  XSync(display, False);
  XCloseDisplay(display);
  drive->clicked = hovered && pressed;
  EXPECT_TRUE(hovered) << "the pointer never reached the button";
  EXPECT_TRUE(pressed) << "the press never reached the button";
  // A click that never landed must not leave the run waiting.
  if (!drive->clicked) box->EndModal(-2);
}

TEST(X11MessageBoxTest, ClickOnOkReturnsOneAndTheTextIsOnScreen) {
  if (!tapsmith::testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (!xtst) GTEST_SKIP() << "libXtst is not installed";
  Drive drive;
  drive.motion = reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent"));
  drive.button = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
  ASSERT_TRUE(drive.motion && drive.button);
  tapsmith::testing::X11TestServer server(false);
  ASSERT_TRUE(server.Running());
  drive.display = server.DisplayName();
  drive.screenshot = ::testing::TempDir() + "message_box_x11.png";
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  SetModalRunObserver(
      [](void* context, Zell_Window* w) { ClickOk(static_cast<Drive*>(context), static_cast<Zell_MessageBox*>(w)); },
      &drive);
  int32_t result = ShowMessageBox(nullptr, "Tapsmith", "The toolkit draws this text itself.", kBoxOk);
  SetModalRunObserver(nullptr, nullptr);
  EXPECT_TRUE(drive.clicked);
  EXPECT_EQ(result, 1);
  EXPECT_GT(drive.textPixels, 10) << "the text colour should show inside the box";
  ShutdownToolkit();
  ShutdownPlatform();
  dlclose(xtst);
}

}  // namespace
}  // namespace tapsmith

#endif  // TAPSMITH_HAVE_X11
