// A private X server (Xvfb) for the X11 back-end tests, optionally with a
// window manager, started on a free display number and stopped at the end.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace tapsmith::testing {

inline bool ProgramInstalled(const char* name) {
  std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

class X11TestServer {
 public:
  // Starts Xvfb (and the window manager when asked); Running() tells whether it worked.
  // `disabledExtension` names a server extension to leave out (e.g. "MIT-SHM").
  explicit X11TestServer(bool withWindowManager, const char* disabledExtension = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
      close(fds[0]);
      int devNull = open("/dev/null", O_RDWR);
      dup2(devNull, 1);
      dup2(devNull, 2);
      std::string fd = std::to_string(fds[1]);
      if (disabledExtension) {
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", "-extension", disabledExtension, static_cast<char*>(nullptr));
      } else {
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd descriptor{fds[0], POLLIN, 0};
      if (poll(&descriptor, 1, 100) <= 0) continue;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    if (withWindowManager && !StartWindowManager()) display_.clear();
  }

  ~X11TestServer() {
    if (manager_ > 0) Stop(manager_);
    if (server_ > 0) Stop(server_);
    unsetenv("DISPLAY");
  }

  bool Running() const { return !display_.empty(); }
  const std::string& DisplayName() const { return display_; }

 private:
  static void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
  }

  bool StartWindowManager() {
    manager_ = fork();
    if (manager_ == 0) {
      int devNull = open("/dev/null", O_RDWR);
      dup2(devNull, 1);
      dup2(devNull, 2);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once it has named its check window on the root.
    Display* display = XOpenDisplay(display_.c_str());
    if (!display) return false;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    bool ready = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!ready && std::chrono::steady_clock::now() < deadline) {
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                             &after, &data) == Success &&
          data && count == 1) {
        ready = true;
      }
      if (data) XFree(data);
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The check window appears before the manager handles requests, and a
    // window mapped during its start-up may never be framed: it is ready once
    // it has framed (reparented) a fresh probe window.
    if (ready) {
      ready = false;
      while (!ready && std::chrono::steady_clock::now() < deadline) {
        Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(display, probe, StructureNotifyMask);
        XMapWindow(display, probe);
        XFlush(display);
        auto attemptEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (!ready && std::chrono::steady_clock::now() < attemptEnd) {
          XEvent event;
          if (XCheckTypedWindowEvent(display, probe, ReparentNotify, &event)) {
            ready = true;
          } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }
        XDestroyWindow(display, probe);
        XSync(display, False);
      }
    }
    XCloseDisplay(display);
    return ready;
  }

  pid_t server_ = -1;
  pid_t manager_ = -1;
  std::string display_;
};

}  // namespace tapsmith::testing
