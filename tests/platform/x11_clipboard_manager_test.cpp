// Clipboard text outlives the program: at exit the X11 back end asks the
// desktop's clipboard manager to save what it owns (CLIPBOARD_MANAGER,
// SAVE_TARGETS), serving its requests for a bounded time.
#if TAPSMITH_HAVE_X11 && TAPSMITH_HAVE_XTEST

// GoogleTest first: Xlib defines macros (None, Bool, Status) that clash with it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "x11_fixture.h"

namespace tapsmith {
namespace {

enum class Manager { kSaving, kSilent };

// A clipboard manager in a child process: owns CLIPBOARD_MANAGER; asked to
// save, it reads the clipboard's UTF-8 text, answers the request (unless
// silent) and writes the text (or "asked" when silent) to `resultFd`.
[[noreturn]] void RunManager(const std::string& displayName, Manager mode, int readyFd, int resultFd) {
  Display* d = XOpenDisplay(displayName.c_str());
  if (!d) _exit(2);
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom manager = XInternAtom(d, "CLIPBOARD_MANAGER", False);
  Atom save = XInternAtom(d, "SAVE_TARGETS", False);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom property = XInternAtom(d, "SAVED", False);
  XSetSelectionOwner(d, manager, w, CurrentTime);
  XSync(d, False);
  char c = 'r';
  if (write(readyFd, &c, 1) != 1) _exit(3);
  XSelectionRequestEvent saveRequest{};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (XPending(d) == 0) {
      pollfd descriptor{ConnectionNumber(d), POLLIN, 0};
      poll(&descriptor, 1, 20);
      continue;
    }
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == SelectionRequest && event.xselectionrequest.selection == manager &&
        event.xselectionrequest.target == save) {
      if (mode == Manager::kSilent) {
        const char asked[] = "asked";
        if (write(resultFd, asked, sizeof asked - 1) < 0) _exit(4);
        _exit(0);
      }
      saveRequest = event.xselectionrequest;
      XConvertSelection(d, clipboard, utf8, property, w, saveRequest.time);
      XFlush(d);
    } else if (event.type == SelectionNotify && event.xselection.selection == clipboard) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      std::string text = "none";
      if (event.xselection.property != None &&
          XGetWindowProperty(d, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                             &data) == Success &&
          data) {
        text.assign(reinterpret_cast<char*>(data), count);
      }
      if (data) XFree(data);
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = saveRequest.requestor;
      reply.xselection.selection = manager;
      reply.xselection.target = save;
      reply.xselection.property = saveRequest.property;
      reply.xselection.time = saveRequest.time;
      XSendEvent(d, saveRequest.requestor, False, NoEventMask, &reply);
      XSync(d, False);
      if (write(resultFd, text.data(), text.size()) < 0) _exit(5);
      _exit(0);
    }
  }
  _exit(6);
}

// What the manager wrote before closing its end, or "" after 20 s.
std::string ReadAll(int fd) {
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd descriptor{fd, POLLIN, 0};
    if (poll(&descriptor, 1, 100) <= 0) continue;
    char buffer[256];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

TEST(X11ClipboardManager, TheTextIsHandedToTheManagerAtExit) {
  if (!testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  struct Case {
    Manager mode;
    std::string expected;
  } const cases[] = {{Manager::kSaving, "kept after exit \xC3\xA9"}, {Manager::kSilent, "asked"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    testing::X11TestServer server(false);
    if (!server.Running()) GTEST_SKIP() << "Xvfb did not start";
    int ready[2], result[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(result), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      close(result[0]);
      RunManager(server.DisplayName(), c.mode, ready[1], result[1]);
    }
    close(ready[1]);
    close(result[1]);
    char signal = 0;
    pollfd descriptor{ready[0], POLLIN, 0};
    ASSERT_GT(poll(&descriptor, 1, 10000), 0);
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
    ASSERT_TRUE(SetClipboardText(u"kept after exit \u00e9"));
    // Exit: returns once the manager has the text, or after a bounded wait
    // for a manager that never answers.
    ShutdownPlatform();
    EXPECT_EQ(ReadAll(result[0]), c.expected);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(ready[0]);
    close(result[0]);
  }
}

}  // namespace
}  // namespace tapsmith

#endif
