// The taps load dialog on a real X server: the clipboard is owned by another
// X client (a child process with its own connection), read through the
// selection protocol, put into the filter while the dialog is open, and
// Cancel puts the design back. Skipped without Xvfb.
#if TAPSMITH_HAVE_X11

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/taps_load_dialog.h"
#include "platform/platform.h"
#include "toolkit/message_box.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"

#include "platform/x11_test_server.h"

namespace tapsmith {
namespace {

// Owns CLIPBOARD and answers TARGETS and UTF8_STRING with `text` until killed.
[[noreturn]] void ServeClipboard(const std::string& display, const std::string& text, int readyFd) {
  // A separate connection in a separate process, so the clipboard owner is a different X client
  // from the dialog.
  Display* d = XOpenDisplay(display.c_str());
  if (!d) _exit(2);
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  Atom targets = XInternAtom(d, "TARGETS", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  // XSync makes sure the server has recorded the ownership before the parent is told to go on.
  // This way the dialog never asks before an owner exists.
  XSync(d, False);
  char ready = 'r';
  // Exit codes 2 and 3 end the child before it writes. The parent then reads nothing and its
  // assertion fails.
  if (write(readyFd, &ready, 1) != 1) _exit(3);
  for (;;) {
    XEvent event;
    XNextEvent(d, &event);
    // Only selection requests are answered. Every other event is read and dropped.
    if (event.type != SelectionRequest) continue;
    XSelectionRequestEvent& r = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    // Left as None for any other target, which tells the requestor the conversion was refused.
    reply.xselection.property = None;
    // TARGETS is answered with two atoms in format 32, naming the only conversions this owner
    // supports.
    if (r.target == targets) {
      Atom list[2] = {targets, utf8};
      XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(list),
                      2);
      reply.xselection.property = r.property;
    } else if (r.target == utf8) {
      // The whole text is written as one 8-bit UTF8_STRING property in a single replace.
      XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
      reply.xselection.property = r.property;
    }
    // With an empty event mask, the SelectionNotify goes to the client that created the requestor
    // window, whatever events it selected.
    XSendEvent(d, r.requestor, False, NoEventMask, &reply);
    XFlush(d);
  }
}

// State shared between the test body and the modal observer through the observer's context
// pointer.
struct Drive {
  FilterSession* session = nullptr;
  std::vector<double> loaded;
  uint32_t loadedShape = 0;
  std::vector<std::string> boxes;
};

TEST(X11TapsLoad, ClipboardOfAnotherClientGoesIntoTheFilterAndCancelPutsItBack) {
  if (!tapsmith::testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  tapsmith::testing::X11TestServer server(false);
  ASSERT_TRUE(server.Running());
  // A pipe handshake: the parent waits until the child owns the clipboard before opening the
  // dialog.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t owner = fork();
  ASSERT_GE(owner, 0);
  // ServeClipboard never returns, so the child never runs the rest of the test.
  if (owner == 0) ServeClipboard(server.DisplayName(), "taps = {0,5; -0,25; 0,125}", ready[1]);
  // The parent closes its write end. If the child dies before writing, the read sees end of file
  // instead of waiting.
  close(ready[1]);
  pollfd descriptor{ready[0], POLLIN, 0};
  // The wait is bounded to 10 seconds.
  ASSERT_GT(poll(&descriptor, 1, 10000), 0);
  char signal = 0;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  close(ready[0]);

  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  FilterSession session;
  session.SelectShape(5);  // Band-pass
  const FirFilter& module = session.Module();
  // A snapshot of the band-pass design, compared after Cancel to show it was restored.
  std::vector<double> design(module.Taps(), module.Taps() + module.TapCount());
  SettingsRecord record = DefaultSettingsRecord;
  std::snprintf(record.tapsLoadSource, sizeof record.tapsLoadSource, "Clipboard");
  // The comma decimal point matches the clipboard text, where 0,5 is read as 0.5.
  std::snprintf(record.tapsLoadDecimalPoint, sizeof record.tapsLoadDecimalPoint, ",");
  Drive drive;
  drive.session = &session;
  // Runs at each modal loop. A message box has its text recorded and is ended with 1 so an error
  // cannot block the test; any other window is taken to be the taps dialog.
  SetModalRunObserver(
      [](void* context, Zell_Window* w) {
        auto* drive = static_cast<Drive*>(context);
        if (auto* box = dynamic_cast<Zell_MessageBox*>(w)) {
          drive->boxes.push_back(std::string(box->Message()));
          box->EndModal(1);
          return;
        }
        auto* dialog = static_cast<TapsLoadDialog*>(w);
        // Read at opening; a refresh reads the other client's text again.
        dialog->RefreshButton()->onAction(dialog->RefreshButton());
        const FirFilter& taps = drive->session->Module();
        drive->loaded.assign(taps.Taps(), taps.Taps() + taps.TapCount());
        // Captured while the dialog is still open, before Cancel restores the session.
        drive->loadedShape = drive->session->Fields().shapeIndex;
        dialog->CancelButton()->onAction(dialog->CancelButton());
      },
      &drive);
  int32_t result = ShowTapsLoadDialog(nullptr, session, record);
  // Cleared before shutdown, so no later modal run calls back into the local drive.
  SetModalRunObserver(nullptr, nullptr);
  ShutdownToolkit();
  ShutdownPlatform();
  // SIGTERM ends the owner's endless loop, and waitpid reaps it.
  kill(owner, SIGTERM);
  int status;
  waitpid(owner, &status, 0);

  // The message, with front(), is evaluated only when the expectation fails, that is, when boxes
  // is not empty.
  EXPECT_TRUE(drive.boxes.empty()) << drive.boxes.front();
  EXPECT_EQ(drive.loaded, (std::vector<double>{0.5, -0.25, 0.125}));
  EXPECT_EQ(drive.loadedShape, kFilterShapeCount - 1);
  EXPECT_EQ(result, kTapsLoadCancel);
  // After Cancel the session is back at shape 5 with its original taps.
  EXPECT_EQ(session.Fields().shapeIndex, 5u);
  EXPECT_EQ(std::vector<double>(module.Taps(), module.Taps() + module.TapCount()), design);
}

}  // namespace
}  // namespace tapsmith

#endif  // TAPSMITH_HAVE_X11
