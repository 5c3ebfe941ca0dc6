// End to end under a private Xvfb with a window manager and the X11 back end:
// real pointer input (XTEST) opens the Options menu from the bar of a framed
// window and chooses its check item. Skipped without Xvfb, openbox or libXtst.
#if TAPSMITH_HAVE_X11

// GoogleTest and the toolkit first: Xlib defines macros (None, Bool, Status).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/png_writer.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"
#include "toolkit/zell_menu.h"

#include "platform/x11_test_server.h"

#include <X11/Xutil.h>

namespace tapsmith {
namespace {

using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
using FakeButton = int (*)(Display*, unsigned int, int, unsigned long);

// A screen point the GUI thread publishes for the driver; x < 0 until known.
struct SharedPoint {
  std::atomic<int32_t> x{-1};
  std::atomic<int32_t> y{-1};
  void Set(int32_t px, int32_t py) {
    y = py;
    x = px;
  }
};

struct Drive {
  FakeMotion motion = nullptr;
  FakeButton button = nullptr;
  std::string display;
  SharedPoint barItem;   // "Options" on the bar
  SharedPoint barEmpty;  // an empty stretch of the bar, to see it drawn
  SharedPoint menuItem;  // the check item in the open menu
  std::atomic<bool> done{false};
  std::atomic<int> stage{0};  // how far the driver got, for the failure message
};

// The colour (0xRRGGBB) on the screen at a point.
uint32_t ScreenPixel(Display* display, int32_t x, int32_t y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0xFFFFFFFF;
  auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// Waits (bounded) until a published point shows `colour` on the screen.
bool WaitForColour(Display* display, const SharedPoint& point, uint32_t colour, const Drive& drive) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline && !drive.done.load()) {
    if (point.x.load() >= 0 && ScreenPixel(display, point.x.load(), point.y.load()) == colour) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Writes the screen around the open menu to the test's temporary folder.
void SaveScreen(Display* display, int32_t x, int32_t y, int32_t w, int32_t h, const std::string& path) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t row = 0; row < h; ++row) {
    for (int32_t column = 0; column < w; ++column) {
      pixels[static_cast<size_t>(row * w + column)] = static_cast<uint32_t>(XGetPixel(image, column, row));
    }
  }
  XDestroyImage(image);
  WritePng(path.c_str(), pixels.data(), w, h, w);
}

void ClickAt(Drive& drive, Display* display, int32_t x, int32_t y) {
  drive.motion(display, -1, x, y, 0);
  XSync(display, False);
  drive.motion(display, -1, x + 1, y, 0);
  XSync(display, False);
  drive.button(display, 1, True, 0);
  XSync(display, False);
  drive.button(display, 1, False, 0);
  XSync(display, False);
}

// The menu's background, 0x604040 as 0x00BBGGRR, on an X screen of 0xRRGGBB.
constexpr uint32_t kMenuOnScreen = 0x404060;

void DriveMenu(Drive* drive) {
  Display* display = XOpenDisplay(drive->display.c_str());
  if (!display) return;
  if (WaitForColour(display, drive->barEmpty, kMenuOnScreen, *drive)) {
    drive->stage = 1;
    ClickAt(*drive, display, drive->barItem.x.load(), drive->barItem.y.load());
    // The menu's own point is published once it opens, and shows once drawn.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (drive->menuItem.x.load() < 0 && std::chrono::steady_clock::now() < deadline && !drive->done.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SharedPoint menuEdge;
    menuEdge.Set(drive->menuItem.x.load() - 20, drive->menuItem.y.load());
    if (WaitForColour(display, menuEdge, kMenuOnScreen, *drive)) {
      drive->stage = 2;
      SaveScreen(display, drive->barItem.x.load() - 100, drive->barItem.y.load() - 40, 400, 140,
                 ::testing::TempDir() + "menu_x11.png");
      ClickAt(*drive, display, drive->menuItem.x.load(), drive->menuItem.y.load());
      drive->stage = 3;
    }
  }
  XCloseDisplay(display);
}

TEST(X11MenuTest, RealClicksOpenAMenuFromTheBarAndChooseItsCheckItem) {
  if (!tapsmith::testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  if (!tapsmith::testing::ProgramInstalled("openbox")) GTEST_SKIP() << "openbox is not installed";
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (!xtst) GTEST_SKIP() << "libXtst is not installed";
  Drive drive;
  drive.motion = reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent"));
  drive.button = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
  ASSERT_TRUE(drive.motion && drive.button);
  tapsmith::testing::X11TestServer server(true);
  ASSERT_TRUE(server.Running());
  drive.display = server.DisplayName();
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  {
    auto* top = new Zell_Window(nullptr, 100, 100, 400, 300, Zell_Window::Framed | Zell_Window::NoQuitOnDestroy);
    top->backColour = 0x000000;
    auto* bar = new Zell_Menu(top, 0, 0, 400, 18, 0);
    auto* file = new Zell_Menu(top, 0, 0, 10, 10, Zell_Window::OwnWindow);
    auto* options = new Zell_Menu(top, 0, 0, 10, 10, Zell_Window::OwnWindow);
    file->AddCommand("Load taps...");
    file->AddCommand("Exit");
    MenuItem* check = options->AddCheck("Exponential floating-point format");
    int32_t chosen = -1;
    check->onItem.Set([](void* context, Zell_Window*, int32_t index) { *static_cast<int32_t*>(context) = index; },
                      &chosen);
    bar->AddSubmenu("File", file);
    bar->AddSubmenu("Options", options);
    bar->Show();
    top->Show();
    std::thread driver(DriveMenu, &drive);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (chosen < 0 && std::chrono::steady_clock::now() < deadline) {
      Message message;
      if (GetMessageTimeout(message, 20)) DispatchMessage(message);
      // Published from here, where the window's place (chosen by the window
      // manager) is known; again after every message in case it moves.
      if (top->HasBackBuffer()) {
        const MenuItem* item = bar->Item(1);
        int32_t x = item->x + item->w / 2, y = item->y + item->h / 2;
        bar->ToScreen(x, y);
        drive.barItem.Set(x, y);
        int32_t ex = 300, ey = 8;
        bar->ToScreen(ex, ey);
        drive.barEmpty.Set(ex, ey);
      }
      if (options->IsVisible()) {
        int32_t x = 30, y = options->Item(0)->y + options->Item(0)->h / 2;
        options->ToScreen(x, y);
        drive.menuItem.Set(x, y);
      }
    }
    drive.done = true;
    driver.join();
    EXPECT_EQ(chosen, 0) << "the driver reached stage " << drive.stage.load();
    EXPECT_EQ(check->itemChecked, 1);
    EXPECT_FALSE(options->IsVisible());
    EXPECT_EQ(bar->OpenedSubmenu(), nullptr);
    FlushMessages();
    EXPECT_EQ(GetCaptureWindow(), 0u);
    delete top;
  }
  ShutdownToolkit();
  ShutdownPlatform();
  dlclose(xtst);
}

}  // namespace
}  // namespace tapsmith

#endif  // TAPSMITH_HAVE_X11
