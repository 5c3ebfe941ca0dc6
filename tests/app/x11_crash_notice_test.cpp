// The crash notice under a private Xvfb: the program started with the hidden
// option shows a message box titled as the report's outcome. Skipped without
// Xvfb.
#if TAPSMITH_HAVE_X11

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/crash_notice.h"
#include "runtime/crash_report.h"

#include "platform/x11_test_server.h"

namespace tapsmith {
namespace {

// WM_NAME of a window, whatever its encoding; "" without one.
std::string TitleOf(Display* connection, Window window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  // Asks for up to 1024 32-bit units of any type. The title is kept only for 8-bit data, copying
  // exactly count bytes, so no terminating zero is needed.
  if (XGetWindowProperty(connection, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 8) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  // Xlib may allocate data even when the format is not 8, so it is freed whenever set.
  if (data) XFree(data);
  return title;
}

// A mapped top-level window titled `title`, searched for a while.
bool WindowTitledAppears(const std::string& display, const char* title) {
  // Opens its own connection, separate from the process under test. Failing to connect counts as
  // not found.
  Display* connection = XOpenDisplay(display.c_str());
  if (!connection) return false;
  bool found = false;
  // The child maps its box on its own schedule. The loop polls every 20 ms and gives up after 20
  // seconds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!found && std::chrono::steady_clock::now() < deadline) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    // Only the root's direct children are examined, that is, the top-level windows.
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // Both conditions must hold: a window with the right title that is not IsViewable does not
        // count.
        found = TitleOf(connection, children[i]) == title &&
                XGetWindowAttributes(connection, children[i], &attributes) && attributes.map_state == IsViewable;
      }
      if (children) XFree(children);
    }
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XCloseDisplay(connection);
  return found;
}

TEST(X11CrashNotice, TheNoticeProcessShowsItsBox) {
  if (!tapsmith::testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  tapsmith::testing::X11TestServer server(false);
  ASSERT_TRUE(server.Running());
  struct Case {
    const char* kind;
    const char* title;
  } cases[] = {{kCrashNoticeWritten, kCrashReportWrittenTitle}, {kCrashNoticeFailed, kCrashReportFailedTitle}};
  for (const Case& c : cases) {
    // The child runs the notice entry point with an argv of four entries. _exit keeps it from
    // returning into the parent's test runner.
    pid_t child = fork();
    if (child == 0) {
      // These are non-const copies because argv needs char* entries.
      std::string program = "tapsmith", option = kCrashNoticeOption, kind = c.kind, path = "/tmp/x_ExceptInfo.txt";
      char* argv[] = {program.data(), option.data(), kind.data(), path.data(), nullptr};
      _exit(RunCrashNotice(4, argv));
    }
    EXPECT_TRUE(WindowTitledAppears(server.DisplayName(), c.title)) << c.title;
    // The box waits for a user, so once it is seen the child is killed. waitpid reaps it before
    // the next case starts.
    kill(child, SIGKILL);
    int status;
    waitpid(child, &status, 0);
  }
}

}  // namespace
}  // namespace tapsmith

#endif  // TAPSMITH_HAVE_X11
