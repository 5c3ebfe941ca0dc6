// End to end under a private Xvfb with the X11 back end: a message box
// appears on screen with its text, and a real pointer click (XTEST) on its
// "OK" button ends the run with 1. Skipped without Xvfb or libXtst.
#if TAPSMITH_HAVE_X11

// GoogleTest and the toolkit first: Xlib defines macros (None, Bool, Status).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/png_writer.h"
#include "toolkit/message_box.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"

#include "platform/x11_test_server.h"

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
  std::thread clicker;
  std::atomic<int> textPixels{0};
  std::atomic<bool> clicked{false};
  std::atomic<bool> finished{false};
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
      count += pixel == 0xFFC000;
    }
  }
  XDestroyImage(image);
  if (count > 0) WritePng(png.c_str(), pixels.data(), w, h, w);
  return count;
}

void ClickWhenShown(Drive* drive, int32_t boxX, int32_t boxY, int32_t boxW, int32_t boxH, int32_t okX, int32_t okY,
                    Zell_Window* box) {
  Display* display = XOpenDisplay(drive->display.c_str());
  if (!display) return;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    int count = CountTextPixels(display, boxX + 8, boxY + 8, boxW - 16, boxH - 34, drive->screenshot);
    if (count > 10) {
      drive->textPixels = count;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  drive->motion(display, -1, okX, okY, 0);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  drive->motion(display, -1, okX + 1, okY, 0);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  drive->button(display, 1, True, 0);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  drive->button(display, 1, False, 0);
  XSync(display, False);
  XCloseDisplay(display);
  drive->clicked = true;
  // A click that never lands must not hang the test: end the run with -2.
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!drive->finished.load() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!drive->finished.load() && IsNativeWindow(box->NativeHandle()) && box->ModalResult() == 0) {
    box->EndModal(-2);
  }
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
      [](void* context, Zell_Window* w) {
        auto* d = static_cast<Drive*>(context);
        auto* box = static_cast<Zell_MessageBox*>(w);
        // The box sizes itself and places its buttons at its first paint,
        // which follows the server's exposure: on a busy machine that may
        // come after the run has started waiting.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (box->Button(0)->y == 0 && std::chrono::steady_clock::now() < deadline) {
          Message message;
          if (GetMessageTimeout(message, 20)) DispatchMessage(message);
        }
        int32_t okX = 25, okY = 9;
        box->Button(0)->ToScreen(okX, okY);
        int32_t boxX = 0, boxY = 0;
        box->ToScreen(boxX, boxY);
        d->clicker = std::thread(ClickWhenShown, d, boxX, boxY, box->width, box->height, okX, okY, w);
      },
      &drive);
  int32_t result = ShowMessageBox(nullptr, "Tapsmith", "The toolkit draws this text itself.", 1);
  drive.finished = true;
  if (drive.clicker.joinable()) drive.clicker.join();
  SetModalRunObserver(nullptr, nullptr);
  EXPECT_TRUE(drive.clicked.load());
  EXPECT_EQ(result, 1);
  EXPECT_GT(drive.textPixels.load(), 10) << "the text colour should show inside the box";
  ShutdownToolkit();
  ShutdownPlatform();
  dlclose(xtst);
}

}  // namespace
}  // namespace tapsmith

#endif  // TAPSMITH_HAVE_X11
