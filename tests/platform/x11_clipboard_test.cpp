// The X11 back end's clipboard and PRIMARY selection against a private Xvfb
// server: another program's text in incremental chunks, an owner with no text
// or no answer, each selection between two processes apart from the other,
// text above the request limit, and a requestor that stalls.
#if TAPSMITH_HAVE_X11 && TAPSMITH_HAVE_XTEST

// GoogleTest first: Xlib defines macros (None, Bool, Status) that clash with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/x11/x11_back_end.h"
#include "x11_fixture.h"

namespace tapsmith {
namespace {

class X11ClipboardTest : public X11Fixture {
 protected:
  static void SetUpTestSuite() { StartServer(server_, false); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { Begin(server_, "Xvfb"); }
  static std::unique_ptr<testing::X11TestServer> server_;
};
std::unique_ptr<testing::X11TestServer> X11ClipboardTest::server_;

// Another program owns the clipboard and answers as told: text sent in small
// incremental chunks, only an image, or nothing at all. Runs in a child
// process with its own connection until the request is served.
enum class ForeignOwner { kIncrementalText, kImageOnly, kSilent };

void RunForeignOwner(const char* displayName, ForeignOwner mode, const std::string& text, int readyFd) {
  Display* d = XOpenDisplay(displayName);
  if (!d) _exit(2);
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  Atom targets = XInternAtom(d, "TARGETS", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom incr = XInternAtom(d, "INCR", False);
  Atom png = XInternAtom(d, "image/png", False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  XSync(d, False);
  char c = 'r';
  if (write(readyFd, &c, 1) != 1) _exit(3);
  Window requestor = 0;
  Atom property = None;
  size_t offset = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (XPending(d) == 0) {
      pollfd descriptor{ConnectionNumber(d), POLLIN, 0};
      poll(&descriptor, 1, 20);
      continue;
    }
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == SelectionRequest && mode != ForeignOwner::kSilent) {
      XSelectionRequestEvent& r = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      reply.xselection.property = None;
      if (r.target == targets) {
        Atom list[2] = {targets, mode == ForeignOwner::kImageOnly ? png : utf8};
        XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(list), 2);
        reply.xselection.property = r.property;
      } else if (r.target == utf8 && mode == ForeignOwner::kIncrementalText) {
        XSelectInput(d, r.requestor, PropertyChangeMask);
        long size = static_cast<long>(text.size());
        XChangeProperty(d, r.requestor, r.property, incr, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
        reply.xselection.property = r.property;
        requestor = r.requestor;
        property = r.property;
      }
      XSendEvent(d, r.requestor, False, NoEventMask, &reply);
      XFlush(d);
    } else if (event.type == PropertyNotify && event.xproperty.window == requestor &&
               event.xproperty.atom == property && event.xproperty.state == PropertyDelete) {
      // An odd chunk size splits two-byte characters between chunks.
      size_t chunk = std::min<size_t>(999, text.size() - offset);
      XChangeProperty(d, requestor, property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data() + offset), static_cast<int>(chunk));
      XFlush(d);
      offset += chunk;
      if (chunk == 0) break;
    }
  }
  XCloseDisplay(d);
  _exit(0);
}

TEST_F(X11ClipboardTest, ClipboardOfAnotherProgram) {
  std::string text;
  for (int i = 0; i < 700; ++i) text += "\xCE\xB1=" + std::to_string(i) + ";";
  std::u16string expected;
  for (int i = 0; i < 700; ++i) {
    expected += u"\u03b1=";
    for (char digit : std::to_string(i)) expected += static_cast<char16_t>(digit);
    expected += u";";
  }
  struct Case {
    ForeignOwner mode;
    ClipboardResult result;
  };
  const Case cases[] = {{ForeignOwner::kIncrementalText, ClipboardResult::kOk},
                        {ForeignOwner::kImageOnly, ClipboardResult::kNoText},
                        {ForeignOwner::kSilent, ClipboardResult::kUnavailable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) RunForeignOwner(server_->DisplayName().c_str(), c.mode, text, ready[1]);
    close(ready[1]);
    char signal = 0;
    pollfd descriptor{ready[0], POLLIN, 0};
    ASSERT_GT(poll(&descriptor, 1, 5000), 0);
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    ZoneVector<char16_t> got;
    EXPECT_EQ(GetClipboardText(got), c.result);
    if (c.result == ClipboardResult::kOk) {
      EXPECT_EQ(std::u16string(got.begin(), got.end()), expected);
    }
    kill(child, SIGTERM);
    int status;
    waitpid(child, &status, 0);
  }
}

// The text functions of one selection, and the reader of the other one,
// which nobody owns during the exchange.
struct SelectionCalls {
  bool (*offer)(std::u16string_view);
  ClipboardResult (*read)(ZoneVector<char16_t>&);
  ClipboardResult (*readOther)(ZoneVector<char16_t>&);
};

std::u16string ReadSelection(ClipboardResult (*reader)(ZoneVector<char16_t>&), ClipboardResult& result) {
  ZoneVector<char16_t> text;
  result = reader(text);
  return std::u16string(text.begin(), text.end());
}

// Two programs on a private server take turns with one selection: the child
// offers a text and the parent reads it (the other selection stays unowned),
// then the parent offers one and serves it while the child reads it.
void CheckSelectionBetweenTwoProcesses(const SelectionCalls& calls, const std::u16string& childText,
                                       const std::u16string& parentText) {
  if (!testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  testing::X11TestServer server(false);
  if (!server.Running()) GTEST_SKIP() << "Xvfb did not start";
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(toChild[1]);
    close(toParent[0]);
    if (!InitialisePlatform(PlatformKind::kX11) || !calls.offer(childText)) _exit(2);
    char c = 'r';
    if (write(toParent[1], &c, 1) != 1) _exit(3);
    if (PumpUntilByte(toChild[0], 10000) != 'd') _exit(4);
    ClipboardResult result;
    std::u16string got = ReadSelection(calls.read, result);
    c = result == ClipboardResult::kOk && got == parentText ? 'y' : 'n';
    if (write(toParent[1], &c, 1) != 1) _exit(5);
    ShutdownPlatform();
    _exit(0);
  }
  close(toChild[0]);
  close(toParent[1]);
  char c = 0;
  pollfd ready{toParent[0], POLLIN, 0};
  ASSERT_GT(poll(&ready, 1, 10000), 0);
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, 'r');
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  ClipboardResult result;
  EXPECT_EQ(ReadSelection(calls.read, result), childText);
  EXPECT_EQ(result, ClipboardResult::kOk);
  ReadSelection(calls.readOther, result);
  EXPECT_EQ(result, ClipboardResult::kNoText) << "nobody owns the other selection";
  ASSERT_TRUE(calls.offer(parentText));
  c = 'd';
  ASSERT_EQ(write(toChild[1], &c, 1), 1);
  EXPECT_EQ(PumpUntilByte(toParent[0], 10000), 'y') << "the child read the parent's text";
  EXPECT_EQ(ReadSelection(calls.read, result), parentText) << "ours, answered without the server";
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ShutdownPlatform();
  close(toChild[1]);
  close(toParent[0]);
}

TEST(X11Clipboard, RoundTripBetweenTwoProcesses) {
  CheckSelectionBetweenTwoProcesses({SetClipboardText, GetClipboardText, GetPrimarySelectionText},
                                    u"from the child: 1.5, -2e-3 \u03b1 \U0001F600",
                                    u"from the parent \u00e9\n2nd line");
}

// PRIMARY (what middle-click pastes) is exchanged the same way, apart from
// the clipboard.
TEST(X11Primary, OfferedAndReadBetweenTwoProgramsApartFromTheClipboard) {
  CheckSelectionBetweenTwoProcesses({SetPrimarySelectionText, GetPrimarySelectionText, GetClipboardText},
                                    u"selected in the child \u03b1", u"4.700");
}

// A requestor that asks for the text, sees the transfer announced as
// incremental, and goes away without reading a chunk.
void RunVanishingRequestor(const char* displayName, int goFd, int verdictFd) {
  char c = 0;
  if (read(goFd, &c, 1) != 1) _exit(2);
  Display* d = XOpenDisplay(displayName);
  if (!d) _exit(3);
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom property = XInternAtom(d, "VANISHING", False);
  XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "UTF8_STRING", False), property, w,
                    CurrentTime);
  XFlush(d);
  c = 'n';
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    XEvent event;
    if (!XCheckTypedWindowEvent(d, w, SelectionNotify, &event)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, w, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (type == XInternAtom(d, "INCR", False) && count == 1) c = 'i';
    if (data) XFree(data);
    break;
  }
  if (write(verdictFd, &c, 1) != 1) _exit(4);
  _exit(0);  // the connection closes and the window with it
}

// A text larger than the server takes in one request goes in chunks; a
// requestor that vanishes mid-transfer does not stop the next one.
TEST(X11Clipboard, TextAboveTheRequestLimitGoesInChunks) {
  if (!testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  testing::X11TestServer server(false);
  if (!server.Running()) GTEST_SKIP() << "Xvfb did not start";
  Display* probe = XOpenDisplay(server.DisplayName().c_str());
  ASSERT_NE(probe, nullptr);
  long words = XExtendedMaxRequestSize(probe) > 0 ? XExtendedMaxRequestSize(probe) : XMaxRequestSize(probe);
  XCloseDisplay(probe);
  const size_t limitBytes = static_cast<size_t>(words) * 4;
  // Two-byte characters and line numbers: 2 to 4 UTF-8 bytes per unit, so
  // chunk edges split characters; a surrogate pair near the end.
  std::u16string text;
  size_t utf8Bytes = 0;
  for (int line = 0; utf8Bytes <= limitBytes + 1000; ++line) {
    std::string number = std::to_string(line);
    text += u"\u03b1\u03b2";
    for (char digit : number) text += static_cast<char16_t>(digit);
    text += u'\n';
    utf8Bytes += 4 + number.size() + 1;
  }
  text += u"\U0001F600 end";

  int toVanishing[2], fromVanishing[2], toReader[2], fromReader[2];
  ASSERT_EQ(pipe(toVanishing), 0);
  ASSERT_EQ(pipe(fromVanishing), 0);
  ASSERT_EQ(pipe(toReader), 0);
  ASSERT_EQ(pipe(fromReader), 0);
  pid_t vanishing = fork();
  ASSERT_GE(vanishing, 0);
  if (vanishing == 0) RunVanishingRequestor(server.DisplayName().c_str(), toVanishing[0], fromVanishing[1]);
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    char c = 0;
    if (read(toReader[0], &c, 1) != 1) _exit(2);
    if (!InitialisePlatform(PlatformKind::kX11)) _exit(3);
    ZoneVector<char16_t> got;
    ClipboardResult result = GetClipboardText(got);
    c = result == ClipboardResult::kOk && std::u16string(got.begin(), got.end()) == text ? 'y' : 'n';
    if (result == ClipboardResult::kOk && got.empty()) c = 'e';
    if (write(fromReader[1], &c, 1) != 1) _exit(4);
    ShutdownPlatform();
    _exit(0);
  }
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  ASSERT_TRUE(SetClipboardText(text));
  char c = 'g';
  ASSERT_EQ(write(toVanishing[1], &c, 1), 1);
  EXPECT_EQ(PumpUntilByte(fromVanishing[0], 10000), 'i') << "announced as an incremental transfer";
  PumpFor(100);  // the vanished requestor's window goes away meanwhile
  ASSERT_EQ(write(toReader[1], &c, 1), 1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PumpUntilByte(fromReader[0], 60000), 'y') << "the reader got the whole text";
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu UTF-8 bytes (request limit %zu) read in %.2f s\n", utf8Bytes, limitBytes, seconds);
  // Our own copy still reads back whole.
  ZoneVector<char16_t> own;
  EXPECT_EQ(GetClipboardText(own), ClipboardResult::kOk);
  EXPECT_EQ(own.size(), text.size());
  int status = 0;
  waitpid(vanishing, &status, 0);
  waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ShutdownPlatform();
  for (int fd : {toVanishing[0], toVanishing[1], fromVanishing[0], fromVanishing[1], toReader[0], toReader[1],
                 fromReader[0], fromReader[1]}) {
    close(fd);
  }
}

// A requestor that sees the incremental transfer announced and then reads no
// chunk: the owner stops watching it (its event mask on our window, which
// every client can read) once the transfer has timed out. The time-out is
// made short here, and the test waits for the outcome, not for a time.
TEST(X11Clipboard, AStalledRequestorIsLetGo) {
  if (!testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  testing::X11TestServer server(false);
  if (!server.Running()) GTEST_SKIP() << "Xvfb did not start";
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char c = 0;
    if (read(toChild[0], &c, 1) != 1) _exit(2);
    Display* d = XOpenDisplay(server.DisplayName().c_str());
    if (!d) _exit(3);
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom property = XInternAtom(d, "STALLED", False);
    XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "UTF8_STRING", False), property, w,
                      CurrentTime);
    XFlush(d);
    XEvent event;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
      answered = XCheckTypedWindowEvent(d, w, SelectionNotify, &event);
      if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto watched = [d, w] {
      XWindowAttributes attributes;
      XGetWindowAttributes(d, w, &attributes);
      return (attributes.all_event_masks & PropertyChangeMask) != 0;
    };
    c = answered && watched() ? 'w' : 'n';
    if (write(fromChild[1], &c, 1) != 1) _exit(4);
    // Each question is answered with the present state, until let go.
    while (c != 'f') {
      if (read(toChild[0], &c, 1) != 1) _exit(5);
      c = watched() ? 'w' : 'f';
      if (write(fromChild[1], &c, 1) != 1) _exit(6);
    }
    _exit(0);
  }
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  static_cast<X11BackEnd*>(RunningBackEnd())->SetTransferTimeout(200);
  ASSERT_TRUE(SetClipboardText(std::u16string(300000, u'x')));
  char c = 'g';
  ASSERT_EQ(write(toChild[1], &c, 1), 1);
  EXPECT_EQ(PumpUntilByte(fromChild[0], 20000), 'w') << "watched while the transfer runs";
  char state = 'w';
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (state == 'w' && std::chrono::steady_clock::now() < deadline) {
    PumpFor(50);
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    state = PumpUntilByte(fromChild[0], 20000);
  }
  EXPECT_EQ(state, 'f') << "let go after the time-out";
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ShutdownPlatform();
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
}

}  // namespace
}  // namespace tapsmith

#endif
