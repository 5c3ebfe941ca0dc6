// The PRIMARY selection between two programs on a private Xvfb server: each
// offers a text in turn and the other reads it, while the CLIPBOARD stays
// untouched.
#if TAPSMITH_HAVE_X11

// GoogleTest first: Xlib defines macros (None, Bool, Status) that clash with it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/platform.h"
#include "x11_test_server.h"

namespace tapsmith {
namespace {

// Returns whatever text the reader left, even on failure, so callers check result as well as the
// text.
std::u16string Read(ClipboardResult (*reader)(ZoneVector<char16_t>&), ClipboardResult& result) {
  ZoneVector<char16_t> text;
  result = reader(text);
  return std::u16string(text.begin(), text.end());
}

// Serves our selections until a byte arrives on `fd`; 0 on time-out.
char ServeUntilByte(int fd, int milliseconds) {
  // Messages are pumped 10 ms at a time so that the other process's selection requests are
  // answered while this one waits; the poll with a zero time-out only checks the pipe and never
  // blocks.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    Message message;
    GetMessageTimeout(message, 10);
    pollfd descriptor{fd, POLLIN, 0};
    char c = 0;
    if (poll(&descriptor, 1, 0) > 0) return read(fd, &c, 1) == 1 ? c : 0;
  }
  return 0;
}

TEST(X11Primary, OfferedAndReadBetweenTwoProgramsApartFromTheClipboard) {
  if (!testing::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  testing::X11TestServer server(false);
  if (!server.Running()) GTEST_SKIP() << "Xvfb did not start";
  // toChild carries the parent's bytes and toParent the child's: 'r' once the child owns PRIMARY,
  // 'd' once the parent owns it, then 'y' or 'n' for the child's read.
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  // The non-ASCII letter checks that the text survives conversion beyond ASCII.
  const std::u16string childText = u"selected in the child \u03b1";
  const std::u16string parentText = u"4.700";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(toChild[1]);
    close(toParent[0]);
    // Each failing step exits with its own code from 2 to 5, so the status shows where the child
    // stopped.
    if (!InitialisePlatform(PlatformKind::kX11) || !SetPrimarySelectionText(childText)) _exit(2);
    char c = 'r';
    if (write(toParent[1], &c, 1) != 1) _exit(3);
    // The child must keep serving its own PRIMARY while the parent reads it, so it waits by
    // serving rather than by a blocking read.
    if (ServeUntilByte(toChild[0], 10000) != 'd') _exit(4);
    ClipboardResult result;
    std::u16string got = Read(GetPrimarySelectionText, result);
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
  // The parent connects only after 'r', when the child already owns PRIMARY.
  ASSERT_TRUE(InitialisePlatform(PlatformKind::kX11));
  ClipboardResult result;
  EXPECT_EQ(Read(GetPrimarySelectionText, result), childText);
  EXPECT_EQ(result, ClipboardResult::kOk);
  Read(GetClipboardText, result);
  EXPECT_EQ(result, ClipboardResult::kNoText) << "nobody owns the clipboard";
  ASSERT_TRUE(SetPrimarySelectionText(parentText));
  c = 'd';
  ASSERT_EQ(write(toChild[1], &c, 1), 1);
  // The parent, now the owner, must serve its selection while the child reads it.
  EXPECT_EQ(ServeUntilByte(toParent[0], 10000), 'y') << "the child read the parent's PRIMARY";
  EXPECT_EQ(Read(GetPrimarySelectionText, result), parentText) << "ours, answered without the server";
  int status = 0;
  // Exit status 0 means every step of the child succeeded, including the 'y' write.
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ShutdownPlatform();
  close(toChild[1]);
  close(toParent[0]);
}

}  // namespace
}  // namespace tapsmith

#endif
