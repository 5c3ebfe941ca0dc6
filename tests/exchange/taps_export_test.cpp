/*
 * Checks SaveTapsFile, which writes taps in a numbered output format to a path. It creates any
 * missing folders and replaces whatever the file held. When it cannot write, it returns false with
 * the system's error text in reason. Each test works inside its own temporary folder.
 */
#include "exchange/taps_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace tapsmith {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class TapsSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's with a unique name and creates the folder, so separate runs do
    // not share files.
    char pattern[] = "/tmp/tapsmith-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }
  std::string folder_;
};

TEST_F(TapsSave, ReplacesALongerFileAndCreatesFolders) {
  const std::string path = folder_ + "/new/folder/taps.dat";
  const double taps[] = {1.0, -1.0};
  TextString reason;
  ASSERT_TRUE(SaveTapsFile(path.c_str(), 4, taps, 2, {}, reason)) << reason.CStr();
  EXPECT_EQ(ReadFile(path), "0x7FFF\n0x8001\n");

  {
    // A 1000-byte file left at the path shows that a shorter save truncates the file rather than
    // overwriting it in place.
    std::ofstream longer(path, std::ios::binary);
    longer << std::string(1000, 'x');
  }
  ASSERT_TRUE(SaveTapsFile(path.c_str(), 2, taps, 1, {}, reason));
  EXPECT_EQ(ReadFile(path), "7FFF00\n");
  // The Hilbert format of a single tap writes nothing: an empty file.
  ASSERT_TRUE(SaveTapsFile(path.c_str(), 6, taps, 1, {}, reason));
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(TapsSave, FailuresComeBackWithTheSystemsReason) {
  const double taps[] = {0.5};
  TextString reason;
  // A path through a regular file cannot be created.
  const std::string blocker = folder_ + "/file";
  std::ofstream(blocker) << "x";
  EXPECT_FALSE(SaveTapsFile((blocker + "/taps.dat").c_str(), 0, taps, 1, {}, reason));
  EXPECT_STREQ(reason.CStr(), "Not a directory");

  // A folder is no file.
  EXPECT_FALSE(SaveTapsFile(folder_.c_str(), 0, taps, 1, {}, reason));
  EXPECT_FALSE(reason.Empty());

  // A device that refuses every byte.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(SaveTapsFile("/dev/full", 7, taps, 1, {}, reason));
    EXPECT_FALSE(reason.Empty());
  }

  EXPECT_FALSE(SaveTapsFile((folder_ + "/x.dat").c_str(), 9, taps, 1, {}, reason));
}

}  // namespace
}  // namespace tapsmith
