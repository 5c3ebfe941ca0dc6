// End to end under a private Xvfb with a window manager and the X11 back end:
// real pointer clicks (XTEST) choose from a drop-down's pop-up list and a
// press outside the program closes it; real keys type a folder and a file
// name into the file dialog and pick the file. Skipped without Xvfb, openbox
// or libXtst. A driver thread sends the input, each step waiting for what the
// GUI thread publishes about the program.
#if TAPSMITH_HAVE_X11

// GoogleTest and the toolkit first: Xlib defines macros (None, Bool, Status).
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "toolkit/file_dialog.h"
#include "toolkit/file_paths.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"
#include "toolkit/zell_drop_down.h"

#include "platform/x11_test_server.h"

#include <X11/keysym.h>

namespace tapsmith {
namespace {

using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
using FakeButton = int (*)(Display*, unsigned int, int, unsigned long);
using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);

// Resolving the XTEST functions at run time lets a machine without libXtst skip the tests rather
// than fail to link. Load returns true only when all three entry points are found, and the
// destructor closes the library whether or not Load succeeded.
struct Xtest {
  void* library = nullptr;
  FakeMotion motion = nullptr;
  FakeButton button = nullptr;
  FakeKey key = nullptr;
  bool Load() {
    library = dlopen("libXtst.so.6", RTLD_NOW);
    if (!library) return false;
    motion = reinterpret_cast<FakeMotion>(dlsym(library, "XTestFakeMotionEvent"));
    button = reinterpret_cast<FakeButton>(dlsym(library, "XTestFakeButtonEvent"));
    key = reinterpret_cast<FakeKey>(dlsym(library, "XTestFakeKeyEvent"));
    return motion && button && key;
  }
  ~Xtest() {
    if (library) dlclose(library);
  }
};

// A screen point the GUI thread publishes for the driver; x < 0 until known.
struct SharedPoint {
  std::atomic<int32_t> x{-1};
  std::atomic<int32_t> y{-1};
  void Set(int32_t px, int32_t py) {
    // The driver reads x >= 0 as "the point is ready", so y is stored first. With the default
    // sequentially consistent atomics, a driver that sees the new x also sees the matching y.
    y = py;
    x = px;
  }
};

// Polls the predicate every 10 ms for up to 10 s. It gives up as soon as `done` is set, so a
// finished GUI thread never leaves the driver sleeping out the full deadline. It returns false on
// timeout or on `done`.
template <typename Predicate>
bool WaitFor(const std::atomic<bool>& done, Predicate predicate) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline && !done.load()) {
    if (predicate()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void Click(const Xtest& xtest, Display* display, int32_t x, int32_t y) {
  // A screen of -1 moves on the pointer's current screen. Syncing before the press makes the
  // server place the pointer first, so the press lands at (x, y).
  xtest.motion(display, -1, x, y, 0);
  XSync(display, False);
  xtest.button(display, 1, True, 0);
  xtest.button(display, 1, False, 0);
  XSync(display, False);
}

void Type(const Xtest& xtest, Display* display, std::initializer_list<KeySym> symbols) {
  for (KeySym symbol : symbols) {
    // Maps each keysym through the server's own keymap, then presses and releases that key with no
    // delay. One XSync at the end flushes the whole sequence.
    KeyCode code = XKeysymToKeycode(display, symbol);
    xtest.key(display, code, True, 0);
    xtest.key(display, code, False, 0);
  }
  XSync(display, False);
}

bool Prerequisites() {
  return tapsmith::testing::ProgramInstalled("Xvfb") && tapsmith::testing::ProgramInstalled("openbox");
}

// ---- The drop-down ----

struct DropDownDrive {
  const Xtest* xtest = nullptr;
  std::string display;
  SharedPoint field;     // inside the drop-down's field
  SharedPoint itemFour;  // row 4 of the open list
  std::atomic<bool> open{false};
  std::atomic<int32_t> hovered{-1};
  std::atomic<int32_t> selected{-1};
  std::atomic<bool> done{false};
  std::atomic<int> stage{0};
};

// Runs on its own thread with a second server connection. Each step runs only if the previous step
// completed and its condition came true in time. After a failed step, every later step is skipped
// at once, and `stage` keeps the last stage reached.
void DriveDropDown(DropDownDrive* drive) {
  Display* display = XOpenDisplay(drive->display.c_str());
  if (!display) return;
  const Xtest& xtest = *drive->xtest;
  auto step = [&](int stage, auto ready) {
    if (drive->stage.load() != stage - 1 || !WaitFor(drive->done, ready)) return false;
    drive->stage = stage;
    return true;
  };
  if (step(1, [&] { return drive->field.x.load() >= 0; })) Click(xtest, display, drive->field.x, drive->field.y);
  if (step(2, [&] { return drive->open.load() && drive->itemFour.x.load() >= 0; })) {
    // Only moves the pointer over row 4 without clicking, so the next step can check that hovering
    // alone highlights the row.
    xtest.motion(display, -1, drive->itemFour.x, drive->itemFour.y, 0);
    XSync(display, False);
  }
  if (step(3, [&] { return drive->hovered.load() == 4; })) {
    Click(xtest, display, drive->itemFour.x, drive->itemFour.y);
  }
  // The list has closed with row 4 chosen. Clicking the field again reopens the list for the
  // outside-press check.
  if (step(4, [&] { return !drive->open.load() && drive->selected.load() == 4; })) {
    Click(xtest, display, drive->field.x, drive->field.y);
  }
  // A press far outside every window of the program, on the root window.
  if (step(5, [&] { return drive->open.load(); })) Click(xtest, display, 1200, 1000);
  // This step sends nothing. Reaching stage 6 proves the outside press closed the list, and it is
  // what ends the GUI loop.
  step(6, [&] { return !drive->open.load(); });
  XCloseDisplay(display);
}

TEST(X11ListsTest, RealClicksChooseFromTheDropDownListAndAPressOutsideClosesIt) {
  if (!Prerequisites()) GTEST_SKIP() << "Xvfb or openbox is not installed";
  Xtest xtest;
  if (!xtest.Load()) GTEST_SKIP() << "libXtst is not installed";
  tapsmith::testing::X11TestServer server(true);
  ASSERT_TRUE(server.Running());
  DropDownDrive drive;
  drive.xtest = &xtest;
  drive.display = server.DisplayName();
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  {
    auto* top = new Zell_Window(nullptr, 100, 100, 300, 200, Zell_Window::Framed | Zell_Window::NoQuitOnDestroy);
    auto* dropDown = new Zell_DropDown(top, 10, 20, 160, 19);
    // Starting at item 1 means choosing row 4 is a real change, so `changes` counts exactly the
    // choices that took effect.
    for (int i = 0; i < 8; ++i) dropDown->AddItem("Choice " + std::to_string(i));
    dropDown->SelectItem(1);
    int changes = 0;
    dropDown->onChange.Set([](void* counter, Zell_Window*) { ++*static_cast<int*>(counter); }, &changes);
    dropDown->Show();
    top->Show();
    std::thread driver(DriveDropDown, &drive);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The GUI thread only pumps messages and publishes state; all input comes from the driver. The
    // 30 s limit bounds the whole run even if a step hangs.
    while (drive.stage.load() < 6 && std::chrono::steady_clock::now() < deadline) {
      Message message;
      if (GetMessageTimeout(message, 20)) DispatchMessage(message);
      // Until the window has a back buffer, nothing is published, so the driver's first step keeps
      // waiting for the field's point.
      if (!top->HasBackBuffer()) continue;
      // Published after every message: the window manager chose the place.
      int32_t x = 40, y = 9;
      dropDown->ToScreen(x, y);
      drive.field.Set(x, y);
      Zell_ListBox* list = dropDown->List();
      drive.open = list != nullptr;
      drive.hovered = list ? list->Hovered() : -1;
      drive.selected = dropDown->Selected();
      // This aims 7 pixels into row 4, counting rows from 0 below a 1-pixel edge. With an
      // ItemHeight of 15, the point is list->y + 68, between that row's top at +61 and its bottom
      // at +76.
      if (list && list->HasBackBuffer()) drive.itemFour.Set(list->x + 30, list->y + 1 + 4 * list->ItemHeight() + 7);
    }
    // Setting `done` ends any wait in progress on the driver thread, so join returns promptly even
    // after a failure.
    drive.done = true;
    driver.join();
    EXPECT_EQ(drive.stage.load(), 6) << "the driver stopped at that stage";
    EXPECT_EQ(dropDown->Selected(), 4);
    // Only the click on row 4 may fire onChange. The reopening click and the outside press must
    // leave the count at 1.
    EXPECT_EQ(changes, 1) << "the outside press chose nothing";
    EXPECT_FALSE(dropDown->IsOpen());
    delete top;
  }
  ShutdownToolkit();
  ShutdownPlatform();
}

// ---- The file dialog ----

struct DialogDrive {
  const Xtest* xtest = nullptr;
  std::string display;
  std::atomic<Zell_FileDialog*> dialog{nullptr};
  std::atomic<bool> typing{false};  // the name field has the keys
  std::atomic<bool> inFolder{false};  // the typed folder is shown
  std::atomic<bool> done{false};
  std::atomic<int> stage{0};
};

// The onPainted handler is given a null context, so PublishDialog reaches the shared state through
// this global. The global is only valid while the second test runs.
DialogDrive* gDialogDrive = nullptr;

// GUI thread: what the driver waits for.
void PublishDialog(Zell_FileDialog* dialog) {
  // XTEST keys go to the X focus window, so the dialog must hold X focus as well as the toolkit
  // focus on its name field.
  gDialogDrive->typing = dialog->NameField()->HasFocus() && GetFocusWindow() == dialog->NativeHandle();
  gDialogDrive->inFolder = NameOf(dialog->Model().Folder()) == "beta";
}

void DriveDialog(DialogDrive* drive) {
  Display* display = XOpenDisplay(drive->display.c_str());
  if (!display) return;
  const Xtest& xtest = *drive->xtest;
  auto step = [&](int stage, auto ready) {
    if (drive->stage.load() != stage - 1 || !WaitFor(drive->done, ready)) return false;
    drive->stage = stage;
    return true;
  };
  if (step(1, [&] { return drive->typing.load(); })) {
    // This types "beta/" and Enter into the name field. Step 2 then waits for the dialog's model
    // to show the folder named beta.
    Type(xtest, display, {XK_b, XK_e, XK_t, XK_a, XK_slash, XK_Return});
  }
  if (step(2, [&] { return drive->inFolder.load(); })) {
    Type(xtest, display, {XK_d, XK_e, XK_e, XK_p, XK_period, XK_d, XK_a, XK_t, XK_Return});
    // There is nothing left to wait for here, so stage 3 is set right away. Whether the dialog
    // confirmed is judged by the test thread.
    drive->stage = 3;
  }
  XCloseDisplay(display);
  // A step that never came must not leave the dialog's run waiting.
  if (drive->stage.load() < 3) {
    // If an earlier step timed out, ending the modal run with -2 makes ShowFileDialog return, so
    // the test can join this thread.
    if (Zell_FileDialog* dialog = drive->dialog.load()) dialog->EndModal(-2);
  }
}

TEST(X11ListsTest, TypingAFolderAndAFileNamePicksTheFile) {
  if (!Prerequisites()) GTEST_SKIP() << "Xvfb or openbox is not installed";
  Xtest xtest;
  if (!xtest.Load()) GTEST_SKIP() << "libXtst is not installed";
  char pattern[] = "/tmp/tapsmith_x11_dialog_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string root = pattern;
  ASSERT_EQ(mkdir((root + "/beta").c_str(), 0755), 0);
  // close(open(..., O_CREAT)) creates each file empty, giving kFileMustExist a real file to accept
  // in beta and a second .dat file at the top level.
  for (const char* name : {"/beta/deep.dat", "/top.dat"}) close(open((root + name).c_str(), O_CREAT | O_WRONLY, 0644));
  tapsmith::testing::X11TestServer server(true);
  ASSERT_TRUE(server.Running());
  DialogDrive drive;
  drive.xtest = &xtest;
  drive.display = server.DisplayName();
  gDialogDrive = &drive;
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  {
    auto* owner = new Zell_FrameWindow(nullptr, 100, 100, 400, 300, Zell_Window::NoQuitOnDestroy);
    owner->Show();
    FileRequest request;
    request.filterTitles = {TextString("Data (*.dat)")};
    request.filterPatterns = {TextString("*.dat")};
    request.flags = kFileMustExist | kFilePathMustExist;
    request.fileNames = {TextString(root + "/")};
    // The observer runs on the GUI thread once the dialog's modal run starts. It hooks the focus
    // and paint callbacks that keep the driver's view current, then publishes once at once.
    SetModalRunObserver(
        [](void*, Zell_Window* w) {
          auto* dialog = static_cast<Zell_FileDialog*>(w);
          gDialogDrive->dialog = dialog;
          // Published whenever the focus or the folder may have changed.
          dialog->NameField()->onFocusChange.Set([](void* d, Zell_Window*) { PublishDialog(static_cast<Zell_FileDialog*>(d)); },
                                                 dialog);
          dialog->onPainted.Set([](void*, Zell_Window* d) { PublishDialog(static_cast<Zell_FileDialog*>(d)); }, nullptr);
          PublishDialog(dialog);
        },
        nullptr);
    std::thread driver(DriveDialog, &drive);
    // This blocks in the dialog's own message loop while the driver thread types. It returns when
    // Enter picks the file or when the driver calls EndModal(-2).
    bool confirmed = ShowFileDialog(request, owner, false);
    // The observer is cleared so later modal runs in this process do not touch this test's dialog
    // or its drive state.
    SetModalRunObserver(nullptr, nullptr);
    drive.done = true;
    driver.join();
    EXPECT_TRUE(confirmed) << "the driver stopped at stage " << drive.stage.load();
    ASSERT_EQ(request.fileNames.size(), 1u);
    EXPECT_EQ(request.fileNames[0].View(), root + "/beta/deep.dat");
    delete owner;
  }
  ShutdownToolkit();
  ShutdownPlatform();
  gDialogDrive = nullptr;
  std::error_code error;
  // remove_all with an error_code reports a failed cleanup through `error` instead of throwing at
  // the end of the test.
  std::filesystem::remove_all(root, error);
}

}  // namespace
}  // namespace tapsmith

#endif  // TAPSMITH_HAVE_X11
