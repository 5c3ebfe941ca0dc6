/*
 * Tests FileObject, a file handle with separate read and write positions, a failure callback and
 * an optional cache mode whose writes a background worker performs. It also tests the free
 * function MakeDirectories. Each test gets a fresh folder from mkdtemp that TearDown deletes, so
 * paths built by PathOf never collide between tests or runs. The plain tests pin down open flags,
 * seeking, truncation and error codes. The cache-mode tests pass a cache size as the third Open
 * argument and check that queued writes, read-ahead and truncation give the same results as direct
 * access, including against a simple string model under random use.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/file_object.h"

namespace tapsmith {
namespace {

namespace fs = std::filesystem;

class FileObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable
    // std::string passed through data(); a null result ends the test before root_ is set.
    std::string pattern = (fs::temp_directory_path() / "tapsmith-file-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string PathOf(const std::string& name) const { return (root_ / name).string(); }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // any FileObject opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads to the end of the stream; a missing file gives an empty string rather than an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // Letters step by 7 modulo 26, and the i / 251 term shifts the run every 251 bytes so the
    // content does not repeat every 26 bytes; for example byte 0 is 'A', byte 1 is 'H', byte 4 is
    // 'C' (28 % 26 = 2), and byte 251 is 'Q' where the plain step would give 'P'.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + (i * 7 + i / 251) % 26);
    return bytes;
  }

  fs::path root_;
};

// Collects what the failure callback receives; the fields are atomics because the cache-mode test
// expects the callback from the worker thread while the test thread reads them.
struct FailureLog {
  std::atomic<int> calls{0};
  std::atomic<FileObject*> file{nullptr};
  // Matches the callback form given to SetFailureCallback: the context pointer passed at
  // registration comes back as the first argument and is cast back to the log.
  static void Record(void* context, FileObject& file) {
    auto* log = static_cast<FailureLog*>(context);
    log->file = &file;
    ++log->calls;
  }
};

TEST_F(FileObjectTest, FailedOpensLeaveAnObjectThatDoesNothing) {
  FileObject file;
  const std::string missing = PathOf("missing.txt");
  // Flags 0 open for reading and writing without creating, so a missing file fails with ENOENT
  // and, as the last check shows, is not created.
  EXPECT_FALSE(file.Open(missing.c_str(), 0));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.LastError(), ENOENT);
  char buffer[4];
  // Every operation on the unopened object is expected to return its failure value instead of
  // touching a file.
  EXPECT_EQ(file.Read(buffer, 4), 0u);
  EXPECT_EQ(file.Write("abcd", 4), 0u);
  EXPECT_EQ(file.Seek(0, 0), 0);
  EXPECT_FALSE(file.Truncate());
  EXPECT_EQ(file.WriteFormatted("%d", 5), 0u);
  EXPECT_FALSE(fs::exists(missing));

  // A named pipe has no positions; opening it must not wait for a writer.
  const std::string pipe = PathOf("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(file.Open(pipe.c_str(), FileObject::kReadOnly));
  EXPECT_FALSE(file.Open(pipe.c_str(), 0));

  // A folder given as a file, whatever the flags.
  for (unsigned flags : {0u, unsigned(FileObject::kReadOnly), unsigned(FileObject::kCreateIfMissing)}) {
    // The loop includes kCreateIfMissing, so even a create request must report EISDIR rather than
    // try to make the folder.
    EXPECT_FALSE(file.Open(root_.c_str(), flags)) << flags;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.LastError(), EISDIR) << flags;
  }
}

TEST_F(FileObjectTest, CreatesMissingFoldersOnlyWhenAsked) {
  FileObject file;
  const std::string nested = PathOf("a/b/c/taps.txt");
  // Without kCreateIfMissing neither mode creates the missing parent folders a/b/c.
  for (unsigned flags : {0u, unsigned(FileObject::kReadOnly)}) {
    EXPECT_FALSE(file.Open(nested.c_str(), flags)) << flags;
    EXPECT_FALSE(fs::exists(PathOf("a")));
  }
  ASSERT_TRUE(file.Open(nested.c_str(), FileObject::kCreateIfMissing));
  // Existed is false because this Open made the file; the second Open of the same path below
  // reports true and the four bytes written.
  EXPECT_FALSE(file.Existed());
  EXPECT_EQ(file.Size(), 0u);
  EXPECT_EQ(file.Write("0.5\n", 4), 4u);
  file.Close();
  EXPECT_TRUE(fs::is_directory(PathOf("a/b/c")));
  EXPECT_EQ(ReadFile(nested), "0.5\n");

  ASSERT_TRUE(file.Open(nested.c_str(), FileObject::kCreateIfMissing));
  EXPECT_TRUE(file.Existed());
  EXPECT_EQ(file.Size(), 4u);
}

TEST_F(FileObjectTest, ReadOnlyFiles) {
  const std::string path = PathOf("locked.txt");
  WriteFile(path, "fixed");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  FileObject file;
  if (geteuid() != 0) {  // the superuser may open any file for writing
    EXPECT_FALSE(file.Open(path.c_str(), 0));
    EXPECT_FALSE(file.Open(path.c_str(), FileObject::kCreateIfMissing));
    EXPECT_EQ(file.LastError(), EACCES);  // the file is there: creating it cannot be the failure
  }
  ASSERT_TRUE(file.Open(path.c_str(), FileObject::kReadOnly));
  FailureLog log;
  file.SetFailureCallback(&FailureLog::Record, &log);
  // The write fails because the handle is read-only, and without cache mode the callback fires
  // once before Write returns.
  EXPECT_EQ(file.Write("x", 1), 0u);  // opened for reading only
  EXPECT_EQ(log.calls, 1);
  char buffer[8] = {};
  // Only five bytes exist, so the read stops short of the eight requested, and the zeroed buffer
  // keeps the result NUL-terminated for the string comparison.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer), "fixed");
}

TEST_F(FileObjectTest, SeekClampsAndLeavesTheReadPositionAlone) {
  const std::string path = PathOf("hundred.bin");
  WriteFile(path, Pattern(100));
  FileObject file;
  ASSERT_TRUE(file.Open(path.c_str(), 0));
  char buffer[10];
  ASSERT_EQ(file.Read(buffer, 10), 10u);
  // Origin 0 counts from the start, 1 from the current write position and 2 from the end, and the
  // result is clamped to [0, Size()]: after {0, 40} the position is 40, {1, 15} gives 55, {1, -30}
  // gives 25, and {1, -26} would give -1, which clamps to 0; the INT64 extremes are expected to
  // clamp rather than wrap.
  struct Step {
    int origin;
    std::int64_t offset;
    std::uint64_t expected;
  } const steps[] = {{0, -5, 0}, {0, 40, 40}, {1, 15, 55}, {1, -30, 25}, {1, -26, 0},
                     {2, 0, 100}, {2, 10, 100}, {2, -1, 99}, {0, 1000, 100},
                     {0, INT64_MIN, 0}, {2, INT64_MAX, 100}};
  for (const Step& step : steps) {
    EXPECT_EQ(file.Seek(step.origin, step.offset), 1);
    EXPECT_EQ(file.WritePosition(), step.expected) << step.origin << " " << step.offset;
    // Seek moves only the write position; the read position stays at the 10 bytes read before the
    // loop.
    EXPECT_EQ(file.ReadPosition(), 10u);
  }
  // An unknown origin returns 0 and leaves the write position at 100, its value after the last
  // step.
  EXPECT_EQ(file.Seek(3, 0), 0);
  EXPECT_EQ(file.WritePosition(), 100u);
}

TEST_F(FileObjectTest, SeparatePositionsForReadingAndWriting) {
  const std::string path = PathOf("positions.txt");
  FileObject file;
  ASSERT_TRUE(file.Open(path.c_str(), FileObject::kCreateIfMissing));
  // The write starts at write position 0 and the read position is independent, so the following
  // read sees the start of the text.
  EXPECT_EQ(file.Write("hello world", 11), 11u);
  EXPECT_EQ(file.WritePosition(), 11u);
  EXPECT_EQ(file.Size(), 11u);
  char buffer[6] = {};
  EXPECT_EQ(file.Read(buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer), "hello");
  // The formatted text " 31 taps\r\n0.13\n" is 15 bytes: 0.125 rounds half away from zero to 0.13,
  // and line ends are written as given; it lands at write position 11 while the read position
  // stays at 5.
  EXPECT_EQ(file.WriteFormatted(" %d taps\r\n%.2lf\n", 31, 0.125), 15u);
  EXPECT_EQ(file.Read(buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer), " worl");
  EXPECT_EQ(file.Write("", 0), 0u);  // nothing written, nothing moved
  EXPECT_EQ(file.WritePosition(), 26u);
  EXPECT_EQ(file.Size(), 26u);
  file.Close();
  EXPECT_EQ(ReadFile(path), "hello world 31 taps\r\n0.13\n");
}

TEST_F(FileObjectTest, TruncateAtTheWritePosition) {
  const std::string path = PathOf("truncate.bin");
  const std::string original = Pattern(100);
  WriteFile(path, original);
  FileObject file;
  ASSERT_TRUE(file.Open(path.c_str(), 0));
  EXPECT_TRUE(file.Existed());
  EXPECT_EQ(file.Size(), 100u);
  char buffer[50];
  ASSERT_EQ(file.Read(buffer, 50), 50u);
  // The write goes to position 0 because reading moved only the read position.
  ASSERT_EQ(file.Write("0123456789", 10), 10u);
  ASSERT_TRUE(file.Truncate());
  EXPECT_EQ(file.Size(), 10u);
  // Truncating to 10 bytes pulls the read position back from 50 to the new end, so the next read
  // returns nothing.
  EXPECT_EQ(file.ReadPosition(), 10u);
  EXPECT_EQ(file.Read(buffer, 50), 0u);
  file.Close();
  EXPECT_EQ(ReadFile(path), "0123456789");
}

TEST_F(FileObjectTest, FailedWritesCallBackWithTheirContext) {
  FileObject file;
  // Writes to /dev/full fail with ENOSPC on Linux, which gives a dependable write failure; flags 0
  // open it for reading and writing.
  if (!file.Open("/dev/full", 0)) GTEST_SKIP() << "/dev/full is not available";
  FailureLog log;
  file.SetFailureCallback(&FailureLog::Record, &log);
  EXPECT_EQ(file.Write("abc", 3), 0u);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.file, &file);
  EXPECT_EQ(file.LastError(), ENOSPC);
  // A failed write leaves the write position unchanged.
  EXPECT_EQ(file.WritePosition(), 0u);
  EXPECT_EQ(file.Write("", 0), 0u);
  EXPECT_EQ(log.calls, 1);  // an empty request is not a failure
}

TEST_F(FileObjectTest, NoBufferingFallsBackForUnalignedRequests) {
  const std::string path = PathOf("direct.bin");
  FileObject file;
  // A 10-byte request with kNoBuffering is expected to fall back to ordinary I/O, report that
  // through NoBufferingIgnored, and still store and return every byte.
  ASSERT_TRUE(file.Open(path.c_str(), FileObject::kCreateIfMissing | FileObject::kNoBuffering));
  EXPECT_EQ(file.Write("0123456789", 10), 10u);
  char buffer[11] = {};
  EXPECT_EQ(file.Read(buffer, 10), 10u);
  EXPECT_EQ(std::string(buffer), "0123456789");
  EXPECT_TRUE(file.NoBufferingIgnored());
  file.Close();
  EXPECT_EQ(ReadFile(path), "0123456789");
}

TEST_F(FileObjectTest, MakeDirectories) {
  const std::string base = root_.string();
  // The second argument true treats the last component as a file name, so only x/y is made; the
  // leading blanks are expected to be skipped.
  EXPECT_TRUE(MakeDirectories(("  " + base + "/x/y/file.txt").c_str(), true));
  EXPECT_TRUE(fs::is_directory(base + "/x/y"));
  EXPECT_FALSE(fs::exists(base + "/x/y/file.txt"));
  // With false every component, including r, is made as a folder.
  EXPECT_TRUE(MakeDirectories((base + "/p/q/r").c_str(), false));
  EXPECT_TRUE(fs::is_directory(base + "/p/q/r"));
  EXPECT_TRUE(MakeDirectories((base + "/p/q/r").c_str(), false));  // existing folders are fine
  WriteFile(base + "/plain", "x");
  // Fails because a plain file stands where a folder is needed in the middle of the path.
  EXPECT_FALSE(MakeDirectories((base + "/plain/sub/file").c_str(), true));
  // A file where the deepest folder should be: the reason a caller reports.
  errno = 0;
  EXPECT_FALSE(MakeDirectories((base + "/plain/file").c_str(), true));
  EXPECT_EQ(errno, ENOTDIR);
}

// ---- Cache mode ------------------------------------------------------------

TEST_F(FileObjectTest, CacheModeManySmallWritesAreAllOnDiskAfterClose) {
  const std::string path = PathOf("cached.txt");
  std::string expected;
  {
    FileObject file;
    // The third Open argument turns on cache mode with a 4096-byte cache; ten thousand small
    // formatted writes far exceed it, and Size must count bytes still queued before Close.
    ASSERT_TRUE(file.Open(path.c_str(), FileObject::kCreateIfMissing, 4096));
    for (int i = 0; i < 10000; ++i) {
      const std::string line = std::to_string(i) + "\n";
      expected += line;
      ASSERT_EQ(file.WriteFormatted("%d\n", i), line.size());
    }
    EXPECT_EQ(file.Size(), expected.size());
    file.Close();
  }
  EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(FileObjectTest, CacheModeReadsSeeEveryEarlierWrite) {
  const std::string path = PathOf("window.bin");
  std::string expected = Pattern(20000);
  FileObject file;
  ASSERT_TRUE(file.Open(path.c_str(), FileObject::kCreateIfMissing, 4096));
  // Forty 500-byte writes cross the 4096-byte cache many times, so the first read may ask for
  // bytes the worker has not yet written.
  for (std::size_t at = 0; at < expected.size(); at += 500) ASSERT_EQ(file.Write(expected.data() + at, 500), 500u);
  std::string got(1000, '\0');
  ASSERT_EQ(file.Read(got.data(), 1000), 1000u);
  EXPECT_EQ(got, expected.substr(0, 1000));
  // Overwrite bytes the read-ahead window may already hold.
  ASSERT_EQ(file.Seek(0, 1500), 1);
  ASSERT_EQ(file.Write("XYZ", 3), 3u);
  expected.replace(1500, 3, "XYZ");
  ASSERT_EQ(file.Read(got.data(), 1000), 1000u);
  EXPECT_EQ(got, expected.substr(1000, 1000));
  // Reads of every size, some larger than the cache, to the end of the file.
  std::size_t position = 2000;
  // The sizes total 25289, more than the 18000 bytes left from position 2000, so the 10000-byte
  // read gets the last 5711 bytes and the 3000-byte read gets none.
  for (std::size_t size : {1u, 4095u, 4096u, 4097u, 10000u, 3000u}) {
    std::string part(size, '\0');
    const std::size_t got_count = file.Read(part.data(), size);
    ASSERT_EQ(got_count, std::min(size, expected.size() - position)) << size;
    part.resize(got_count);
    EXPECT_EQ(part, expected.substr(position, got_count)) << size;
    position += got_count;
  }
  EXPECT_EQ(file.ReadPosition(), expected.size());
  file.Close();
  EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(FileObjectTest, CacheModeSequentialReadOfALargeFile) {
  const std::string path = PathOf("large.bin");
  const std::string expected = Pattern(1 << 20);
  WriteFile(path, expected);
  FileObject file;
  // A 64 KiB cache on a 1 MiB read-only file: 1000-byte reads do not divide the cache size, so
  // they straddle refills at many offsets, and the loop stops on the first zero-byte read.
  ASSERT_TRUE(file.Open(path.c_str(), FileObject::kReadOnly, 65536));
  std::string got;
  char chunk[1000];
  while (std::size_t count = file.Read(chunk, sizeof chunk)) got.append(chunk, count);
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
}

TEST_F(FileObjectTest, CacheModeTruncateComesAfterQueuedWrites) {
  const std::string path = PathOf("cut.bin");
  const std::string bytes = Pattern(5000);
  FileObject file;
  ASSERT_TRUE(file.Open(path.c_str(), FileObject::kCreateIfMissing, 1024));
  // Fifty 100-byte writes against a 1024-byte cache may still be queued when Truncate runs, and
  // the cut at position 100 must apply after them.
  for (std::size_t at = 0; at < bytes.size(); at += 100) ASSERT_EQ(file.Write(bytes.data() + at, 100), 100u);
  ASSERT_EQ(file.Seek(0, 100), 1);
  ASSERT_TRUE(file.Truncate());
  EXPECT_EQ(file.Size(), 100u);
  file.Close();
  EXPECT_EQ(ReadFile(path), bytes.substr(0, 100));
}

// Random writes, seeks, reads and truncations against a plain model of the
// file: the worker's background writes, read-ahead and window sliding must
// never show the caller stale or missing bytes.
TEST_F(FileObjectTest, CacheModeAgreesWithAPlainModelUnderRandomUse) {
  // Deterministic xorshift generator with shifts 13, 7 and 17, so a failing step can be
  // reproduced; next(range) returns a value in [0, range).
  std::uint64_t state = 0x243F6A8885A308D3u;
  auto next = [&state](std::uint64_t range) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state % range;
  };
  // Caches of 16 and 100 bytes are smaller than most writes (up to 300 bytes) and reads (up to 250
  // bytes), while 4096 holds many of them.
  for (std::size_t cacheSize : {std::size_t{16}, std::size_t{100}, std::size_t{4096}}) {
    const std::string path = PathOf("model" + std::to_string(cacheSize) + ".bin");
    FileObject file;
    ASSERT_TRUE(file.Open(path.c_str(), FileObject::kCreateIfMissing, cacheSize));
    std::string model;
    std::uint64_t readPosition = 0;
    std::uint64_t writePosition = 0;
    for (int step = 0; step < 4000; ++step) {
      // Kinds 0 to 3 write (40%), 4 to 6 read (30%), 7 and 8 seek (20%) and 9 truncates (10%).
      const std::uint64_t kind = next(10);
      if (kind < 4) {
        std::string bytes(next(300) + 1, '\0');
        for (char& byte : bytes) byte = static_cast<char>('a' + next(26));
        ASSERT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size());
        // The model grows when a write runs past its end; seeks never go past model.size(), so no
        // gap of unwritten bytes forms.
        if (model.size() < writePosition + bytes.size()) model.resize(writePosition + bytes.size());
        model.replace(writePosition, bytes.size(), bytes);
        writePosition += bytes.size();
      } else if (kind < 7) {
        std::string got(next(250) + 1, '\0');
        const std::size_t count = file.Read(got.data(), got.size());
        // A read at the end of the model expects 0 bytes.
        const std::size_t expected =
            readPosition < model.size() ? std::min<std::size_t>(got.size(), model.size() - readPosition) : 0;
        ASSERT_EQ(count, expected) << "step " << step << " cache " << cacheSize;
        ASSERT_EQ(got.substr(0, count), model.substr(readPosition, count)) << "step " << step << " cache " << cacheSize;
        readPosition += count;
      } else if (kind < 9) {
        // Targets lie in [0, size], so seeking to the end itself is included.
        const std::int64_t target = static_cast<std::int64_t>(next(model.size() + 1));
        ASSERT_EQ(file.Seek(0, target), 1);
        writePosition = static_cast<std::uint64_t>(target);
      } else {
        ASSERT_TRUE(file.Truncate());
        model.resize(writePosition);
        // Mirrors the rule checked in TruncateAtTheWritePosition: a read position past the new end
        // moves to it.
        if (readPosition > writePosition) readPosition = writePosition;
      }
      ASSERT_EQ(file.Size(), model.size());
      ASSERT_EQ(file.ReadPosition(), readPosition);
      ASSERT_EQ(file.WritePosition(), writePosition);
    }
    file.Close();
    EXPECT_EQ(ReadFile(path), model) << cacheSize;
  }
}

// Each failed Write is reported once, however the worker happens to split it:
// a record of the first write, freed before the second is queued, is reused
// for part of it (the race that made this test flaky under load).
TEST_F(FileObjectTest, CacheModeFailedWritesCallBackFromTheWorkerOncePerWrite) {
  // Close is expected to finish all queued writes, so in both orders the two callbacks have run by
  // the time the counts are checked.
  for (bool drainBetween : {false, true}) {
    SCOPED_TRACE(drainBetween);
    FileObject file;
    if (!file.Open("/dev/full", 0, 256)) GTEST_SKIP() << "/dev/full is not available";
    FailureLog log;
    file.SetFailureCallback(&FailureLog::Record, &log);
    EXPECT_EQ(file.Write("abc", 3), 3u);  // queued: the failure shows later
    if (drainBetween) file.Truncate();    // waits until the worker is done with it
    EXPECT_EQ(file.Write("defg", 4), 4u);
    file.Close();
    EXPECT_EQ(log.calls, 2);
    EXPECT_EQ(log.file, &file);
  }
}

}  // namespace
}  // namespace tapsmith
