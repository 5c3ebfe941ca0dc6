/*
 * These tests cover the help opener, which searches a list of folders for the first one that holds
 * a regular file named index.html and then hands file URLs of pages in that folder to a callback.
 * The opener keeps the outcome of its first search, found or failed, for every later Show call.
 * The fixture makes three empty folders under a fresh temporary directory and records each URL the
 * callback receives. Further tests cover URL encoding, the default folder list, the program's web
 * constants and the crash notice's command line.
 */
#include "app/help.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/crash_notice.h"
#include "runtime/crash_report.h"

namespace tapsmith {
namespace {

class HelpOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "help_XXXXXX";
    // mkdtemp rewrites the XXXXXX inside the buffer it is given, so the pattern's own buffer is
    // passed and then copied into root_.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* folder : {"/first", "/second", "/third"}) std::filesystem::create_directories(root_ + folder);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  HelpOpener MakeOpener() {
    TextString folders[] = {TextString(root_ + "/first"), TextString(root_ + "/second"), TextString(root_ + "/third")};
    // The opener hands the callback &opened_ as its context, and each target is appended there, so
    // opened_ lists every URL in the order it was opened.
    return HelpOpener(folders, 3, [](void* context, std::string_view target) {
      static_cast<std::vector<std::string>*>(context)->emplace_back(target);
    }, &opened_);
  }
  void MakeIndex(const char* folder) { std::ofstream(root_ + folder + "/index.html") << "<html></html>"; }

  std::string root_;
  std::vector<std::string> opened_;
};

TEST_F(HelpOpenerTest, TheFirstFolderWithAnIndexServesEveryPage) {
  MakeIndex("/second");
  MakeIndex("/third");
  HelpOpener opener = MakeOpener();
  EXPECT_TRUE(opener.Show(kHelpIndexPage));
  EXPECT_TRUE(opener.Show(kTapsLoadHelpTopic));
  // The second folder is the first one with an index, so its file URL is the prefix that every
  // opened page must carry.
  std::string folder = FileUrl(root_ + "/second").CStr();
  EXPECT_EQ(opened_, (std::vector<std::string>{folder + "/index.html", folder + "/TapsLoad.html"}));
  // Found once, kept: a later change of the folders is not looked at.
  MakeIndex("/first");
  // The first folder now has an index, yet pages still come from the second, because the folder
  // that was found is kept.
  EXPECT_TRUE(opener.Show(kHelpIndexPage));
  EXPECT_EQ(opened_.back(), folder + "/index.html");
}

TEST_F(HelpOpenerTest, NoHelpFolderStopsEveryLaterAttempt) {
  HelpOpener opener = MakeOpener();
  EXPECT_FALSE(opener.Show(kHelpIndexPage));
  EXPECT_TRUE(opener.Failed());
  // An index that appears after the failed search cannot help, because the failure is remembered.
  MakeIndex("/first");
  EXPECT_FALSE(opener.Show(kTapsLoadHelpTopic)) << "no second search";
  EXPECT_TRUE(opened_.empty());
}

TEST_F(HelpOpenerTest, AFolderWithoutTheIndexIsNoHelpFolder) {
  std::ofstream(root_ + "/first/TapsLoad.html") << "x";
  // A directory named index.html does not count as an index, and neither does a page with no index
  // beside it, as in the first folder.
  std::filesystem::create_directories(root_ + "/second/index.html");  // a folder of that name
  HelpOpener opener = MakeOpener();
  EXPECT_FALSE(opener.Show(kTapsLoadHelpTopic));
}

TEST(Help, FileUrlsEncodeWhatAUrlCannotHold) {
  EXPECT_EQ(FileUrl("/usr/share/tapsmith/help/index.html").View(), "file:///usr/share/tapsmith/help/index.html");
  // The space, '#', '%' and both UTF-8 bytes of 'ä' become uppercase percent escapes, while '/' is
  // kept.
  EXPECT_EQ(FileUrl("/home/a b/Hilfe#1/ä%.html").View(), "file:///home/a%20b/Hilfe%231/%C3%A4%25.html");
}

TEST(Help, FoldersAreLookedForBesideTheProgramFirst) {
  TextString folders[4];
  std::size_t count = HelpFolderCandidates(folders, 4);
  ASSERT_GE(count, 2u);
  // The program's own folder is read from /proc/self/exe; its help subfolder must be the first
  // candidate and the installed share folder the last.
  std::string executable = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(folders[0].View(), executable + "/help");
  EXPECT_TRUE(folders[count - 1].View().ends_with("/share/tapsmith/help")) << folders[count - 1].CStr();
}

TEST(Help, TheMakersAddressesUseTheReservedExampleDomain) {
  std::string page = kWebPageAddress;
  EXPECT_TRUE(page.ends_with("/?menu=1&doc=2"));
  EXPECT_EQ(page.find(std::string("://") + kWebHostName + "/"), page.find("://"));
  EXPECT_TRUE(std::string_view(kWebHostName).ends_with(".example"));
  EXPECT_TRUE(std::string_view(kMailAddress).ends_with(".example"));
}

// The notice process: a malformed or foreign command line is left alone.
TEST(CrashNotice, OnlyTheHiddenOptionRunsTheNotice) {
  char program[] = "tapsmith";
  char design[] = "design";
  char option[] = "--crash-notice";
  char written[] = "written";
  char other[] = "other";
  char path[] = "/tmp/x_ExceptInfo.txt";
  char* plain[] = {program, design, nullptr};
  // A command line without the option returns -1, and one with the option but a missing path or
  // unknown kind returns 2.
  EXPECT_EQ(RunCrashNotice(2, plain), -1);
  EXPECT_EQ(RunCrashNotice(1, plain), -1);
  char* missingPath[] = {program, option, written, nullptr};
  EXPECT_EQ(RunCrashNotice(3, missingPath), 2);
  char* unknownKind[] = {program, option, other, path, nullptr};
  EXPECT_EQ(RunCrashNotice(4, unknownKind), 2);
  // Without a display there is nothing to show: it ends at once.
  pid_t child = fork();
  if (child == 0) {
    unsetenv("DISPLAY");
    char* notice[] = {program, option, written, path, nullptr};
    _exit(RunCrashNotice(4, notice));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tapsmith
