// File dialog model and its path helpers: listing order, hidden names,
// file-type patterns, the start folder, following typed paths, and the
// rules that turn typed text into the request's names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "toolkit/file_dialog_model.h"
#include "toolkit/file_paths.h"

namespace tapsmith::testing {
namespace {

// ResolvePath joins a typed path to the base folder unless it is absolute or begins with the home
// folder, then folds ".", ".." and repeated slashes. HomeFolder is read at run time, so the
// expected home cases are built from it.
TEST(FilePaths, ResolvePathFollowsHomeAbsoluteAndRelativePaths) {
  std::string home = HomeFolder().CStr();
  struct Case {
    const char* typed;
    const char* base;
    std::string expected;
  };
  // ".." cannot climb above "/", a trailing slash is dropped, and a home folder of "/" gives
  // "/notes" rather than a doubled slash.
  const Case cases[] = {
      {"sub/file.txt", "/data", "/data/sub/file.txt"},
      {"../x", "/data/one", "/data/x"},
      {"../../../..", "/a", "/"},
      {"/etc//./passwd", "/data", "/etc/passwd"},
      {"./", "/data", "/data"},
      {"~", "/data", home},
      {"~/notes/", "/data", home == "/" ? "/notes" : home + "/notes"},
      {"~user", "/data", "/data/~user"},  // only "~" and "~/" mean the home folder
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.typed, c.base).View(), c.expected) << c.typed;
  // ParentOf a top-level path is "/", and JoinPath onto "/" adds no second slash.
  EXPECT_EQ(ParentOf("/a/b"), "/a");
  EXPECT_EQ(ParentOf("/a"), "/");
  EXPECT_EQ(NameOf("/a/b.txt"), "b.txt");
  EXPECT_EQ(JoinPath("/", "x").View(), "/x");
}

// Only a first pattern shaped like "*.ext" with a concrete extension yields one: whatever follows
// ";" is ignored, "*.*" has a wildcard extension and "data?.txt" a wildcard name, and both give
// empty.
TEST(FilePaths, PatternExtensionIsThatOfAConcreteFirstPattern) {
  EXPECT_EQ(PatternExtension("*.flt"), "flt");
  EXPECT_EQ(PatternExtension("*.txt;*.dat"), "txt");
  EXPECT_EQ(PatternExtension("*.*"), "");
  EXPECT_EQ(PatternExtension("data?.txt"), "");
}

// Runs of digits compare by value, so take2 sorts before take10, and letters compare without case;
// the last check needs exactly one of "A" < "a" and "a" < "A" to hold, so sorting stays a strict
// order.
TEST(FilePaths, NaturalOrderIgnoresCaseAndReadsNumbers) {
  EXPECT_TRUE(NaturalLess("take2", "take10"));
  EXPECT_FALSE(NaturalLess("take10", "take2"));
  EXPECT_TRUE(NaturalLess("alpha", "Beta"));
  EXPECT_TRUE(NaturalLess("Beta", "gamma"));
  EXPECT_TRUE(NaturalLess("a", "ab"));
  EXPECT_NE(NaturalLess("A", "a"), NaturalLess("a", "A")) << "a strict order even between case twins";
}

// Each test gets a fresh temporary folder that is also HOME, so "~" and the default start folder
// lead into it, and a request with two file types, "*.flt" then "*.*", and the default extension
// "flt"; teardown checks the model never changed the process's current directory.
class FileDialogModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/tapsmith_dialog_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    const char* oldHome = std::getenv("HOME");
    oldHome_ = oldHome ? oldHome : "";
    setenv("HOME", root_.c_str(), 1);
    char cwd[4096];
    cwd_ = getcwd(cwd, sizeof cwd);
    // Folders are made before files, and "beta" before "beta/inner", because each path needs its
    // parent folder to exist.
    for (const char* folder : {"Alpha", "beta", ".hidden", "beta/inner"}) Folder(folder);
    // The names mix case, digits, a dot name, a file without extension and a file one level down,
    // for the listing and filter tests.
    for (const char* file : {"take10.flt", "take2.flt", "A.FLT", "notes.txt", "README", ".profile", "data.dat",
                             "beta/inside.flt"}) {
      File(file);
    }
    // The last folder used is shared by all models, so it is cleared here and in TearDown to keep
    // tests apart.
    FileDialogModel::ForgetLastFolder();
    // Titles and patterns are parallel: index 0 is "*.flt", index 1 is "*.*".
    request_.filterTitles = {TextString("Filter configuration (*.flt)"), TextString("All files (*.*)")};
    request_.filterPatterns = {TextString("*.flt"), TextString("*.*")};
    request_.defaultExtension = TextString("flt");
  }
  void TearDown() override {
    setenv("HOME", oldHome_.c_str(), 1);
    FileDialogModel::ForgetLastFolder();
    std::error_code error;
    // The error_code overload reports failure instead of throwing.
    std::filesystem::remove_all(root_, error);
    EXPECT_FALSE(error) << error.message();
    char cwd[4096];
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), cwd_) << "the current directory never changes";
  }
  // Both helpers work under root_; an ASSERT failing in them ends only the helper, not the test.
  void Folder(const std::string& name) { ASSERT_EQ(mkdir((root_ + "/" + name).c_str(), 0755), 0); }
  void File(const std::string& name) {
    // O_CREAT with nothing written gives an empty file; only the name matters.
    int fd = open((root_ + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  static std::vector<std::string> Names(const FileDialogModel& model) {
    std::vector<std::string> out;
    // A trailing "/" marks folders so the expected lists tell them from files.
    for (const FolderEntry& e : model.Entries()) out.push_back(std::string(e.name.View()) + (e.folder ? "/" : ""));
    return out;
  }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  std::string root_;
  std::string oldHome_;
  std::string cwd_;
  FileRequest request_;
};

// Type 0 ("*.flt") also matches A.FLT, so matching ignores case; folders come first, both groups
// in natural order, and dot names stay hidden.
TEST_F(FileDialogModelTest, ListsFoldersFirstInNaturalOrderAndFiltersByType) {
  FileDialogModel model(request_, false);
  EXPECT_EQ(model.Folder(), root_) << "no initial name, no last folder: the home folder";
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Alpha/", "beta/", "A.FLT", "take2.flt", "take10.flt"}));
  model.SetFilterIndex(1);
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Alpha/", "beta/", "A.FLT", "data.dat", "notes.txt", "README",
                                                     "take2.flt", "take10.flt"}));
  // Shown hidden names sort with the rest: .hidden before Alpha and beta, and .profile first among
  // the files, at index 3.
  model.SetShowHidden(true);
  EXPECT_EQ(Names(model).front(), ".hidden/");
  EXPECT_EQ(Names(model)[3], ".profile");
  model.SetFilterIndex(7);
  // Two file types give indexes 0 and 1, so 7 is held at 1.
  EXPECT_EQ(model.FilterIndex(), 1) << "limited to the types there are";
  FileRequest untyped;
  FileDialogModel every(untyped, false);
  // Two visible folders plus the six visible files at the top: take10, take2, A.FLT, notes.txt,
  // README and data.dat.
  EXPECT_EQ(Names(every).size(), 8u) << "without file types every file shows";
}

// An initial name with a path starts in that path's folder with the bare name in the field; after
// Commit of the chosen file, LastFolder is beta, where a later bare initial name then starts.
TEST_F(FileDialogModelTest, StartsInTheInitialNamesFolderElseTheLastOneUsed) {
  request_.fileNames = {TextString(Path("beta/inside.flt"))};
  FileDialogModel first(request_, false);
  EXPECT_EQ(first.Folder(), Path("beta"));
  EXPECT_EQ(first.InitialName(), "inside.flt");
  ASSERT_EQ(first.Confirm(first.InitialName()), FileDialogModel::Outcome::kChosen);
  FileRequest out = request_;
  first.Commit(out);
  EXPECT_EQ(FileDialogModel::LastFolder(), Path("beta"));

  request_.fileNames = {TextString("plain.flt")};
  FileDialogModel second(request_, true);
  EXPECT_EQ(second.Folder(), Path("beta")) << "the last folder used in this run";
  EXPECT_EQ(second.InitialName(), "plain.flt");

  // When the initial name is itself a folder, the model opens it and leaves the name empty.
  request_.fileNames = {TextString(Path("Alpha"))};
  FileDialogModel third(request_, true);
  EXPECT_EQ(third.Folder(), Path("Alpha")) << "an initial name that is a folder";
  EXPECT_EQ(third.InitialName(), "");
}

// OpenFolder reads relative paths from the current folder, so "../.." from beta/inner goes back to
// root_, and "~" means root_ because HOME points there.
TEST_F(FileDialogModelTest, FollowsTypedPathsAndExplainsBadOnes) {
  FileDialogModel model(request_, false);
  EXPECT_TRUE(model.OpenFolder("beta/inner"));
  EXPECT_EQ(model.Folder(), Path("beta/inner"));
  EXPECT_TRUE(model.OpenFolder("../.."));
  EXPECT_EQ(model.Folder(), root_);
  EXPECT_TRUE(model.OpenFolder("~/Alpha"));
  EXPECT_EQ(model.Folder(), Path("Alpha"));
  EXPECT_TRUE(model.OpenParent());
  EXPECT_EQ(model.Folder(), root_);
  EXPECT_EQ(model.Message(), "");

  // Each failure keeps the folder and its listing of five entries (Alpha/, beta/, A.FLT,
  // take2.flt, take10.flt) and sets a message naming the problem.
  EXPECT_FALSE(model.OpenFolder("missing"));
  EXPECT_EQ(model.Folder(), root_) << "a failed change keeps the folder";
  EXPECT_NE(model.Message().find("does not exist"), std::string_view::npos) << model.Message();
  EXPECT_FALSE(model.OpenFolder("notes.txt"));
  EXPECT_NE(model.Message().find("is not a folder"), std::string_view::npos) << model.Message();
  EXPECT_FALSE(model.OpenFolder("notes.txt/deeper"));
  EXPECT_NE(model.Message().find("not a folder"), std::string_view::npos) << model.Message();
  EXPECT_EQ(Names(model).size(), 5u) << "the listing stays";
}

TEST_F(FileDialogModelTest, AnUnreadableFolderIsShownEmptyWithAMessage) {
  // Root passes permission checks, so the locked folder could still be read.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  Folder("locked");
  // Mode 0 leaves the folder neither readable nor enterable for its owner.
  ASSERT_EQ(chmod(Path("locked").c_str(), 0), 0);
  FileDialogModel model(request_, false);
  EXPECT_FALSE(model.OpenFolder("locked"));
  EXPECT_NE(model.Message().find("cannot be read"), std::string_view::npos) << model.Message();
  request_.fileNames = {TextString(Path("locked/x.flt"))};
  // An initial name inside the unreadable folder still starts there, with no entries and the same
  // message.
  FileDialogModel inside(request_, false);
  EXPECT_EQ(inside.Folder(), Path("locked"));
  EXPECT_TRUE(inside.Entries().empty());
  EXPECT_NE(inside.Message().find("cannot be read"), std::string_view::npos);
  // Back to 0755 so remove_all in TearDown can enter and delete it.
  chmod(Path("locked").c_str(), 0755);
}

// Confirm's outcome depends on the typed text: an existing folder, with or without a trailing
// slash, opens; a wildcard pattern filters the listing, ignoring case; a folder followed by a
// pattern does both.
TEST_F(FileDialogModelTest, TypedFoldersOpenAndTypedPatternsFilter) {
  FileDialogModel model(request_, false);
  EXPECT_EQ(model.Confirm("beta"), FileDialogModel::Outcome::kOpenedFolder);
  EXPECT_EQ(model.Folder(), Path("beta"));
  EXPECT_EQ(model.Confirm(root_ + "/"), FileDialogModel::Outcome::kOpenedFolder);
  EXPECT_EQ(model.Confirm("*.TXT"), FileDialogModel::Outcome::kFiltered);
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Alpha/", "beta/", "notes.txt"}));
  EXPECT_EQ(model.Confirm("beta/*.flt"), FileDialogModel::Outcome::kFiltered);
  EXPECT_EQ(model.Folder(), Path("beta"));
  EXPECT_EQ(Names(model), (std::vector<std::string>{"inner/", "inside.flt"}));
  // A folder that does not exist and blank text are both refused, and after only opens and filters
  // nothing is chosen.
  EXPECT_EQ(model.Confirm("nowhere/"), FileDialogModel::Outcome::kRefused);
  EXPECT_EQ(model.Confirm("   "), FileDialogModel::Outcome::kRefused);
  EXPECT_TRUE(model.Chosen().empty());
}

TEST_F(FileDialogModelTest, DefaultExtensionRules) {
  struct Case {
    bool save;
    int32_t type;
    const char* typed;
    std::string chosen;
  };
  const Case cases[] = {
      {true, 0, "taps", "taps.flt"},             // no extension: the type's
      {true, 1, "taps", "taps.flt"},             // "*.*" has none: the request's
      {true, 0, "taps.txt", "taps.txt"},         // one typed: kept
      {true, 0, "taps.", "taps"},                // a trailing dot: none wanted
      {false, 1, "README", "README"},            // opening a file that exists as typed
      {false, 0, "take2", "take2.flt"},          // opening: the extension finds it
      {true, 0, "~/beta/new", "beta/new.flt"},  // a typed path
  };
  // Each case builds a new model at its type index; expected paths are under root_, which is also
  // HOME, so "~/beta/new" becomes root_/beta/new.flt.
  for (const Case& c : cases) {
    request_.filterIndex = c.type;
    FileDialogModel model(request_, c.save);
    ASSERT_EQ(model.Confirm(c.typed), FileDialogModel::Outcome::kChosen) << c.typed << ": " << model.Message();
    ASSERT_EQ(model.Chosen().size(), 1u);
    EXPECT_EQ(model.Chosen()[0].View(), Path(c.chosen)) << c.typed;
  }
  // Without a default extension nothing is added.
  request_.defaultExtension.Clear();
  request_.filterIndex = 0;
  FileDialogModel plain(request_, true);
  // Even with the "*.flt" type at index 0 the name stays bare, so the type's extension is used
  // only when the request has a default extension.
  ASSERT_EQ(plain.Confirm("taps"), FileDialogModel::Outcome::kChosen);
  EXPECT_EQ(plain.Chosen()[0].View(), Path("taps"));
}

TEST_F(FileDialogModelTest, RequestFlagsRefuseWhatTheyForbid) {
  // Both flags together: the file and its folder must exist.
  request_.flags = kFileMustExist | kFilePathMustExist;
  FileDialogModel open(request_, false);
  EXPECT_EQ(open.Confirm("absent.flt"), FileDialogModel::Outcome::kRefused);
  EXPECT_NE(open.Message().find("does not exist"), std::string_view::npos);
  // The folder part "nowhere" does not exist, so the name is refused.
  EXPECT_EQ(open.Confirm("nowhere/x.flt"), FileDialogModel::Outcome::kRefused);
  EXPECT_EQ(open.Confirm("take10.flt"), FileDialogModel::Outcome::kChosen);
  // A successful Confirm clears the earlier message.
  EXPECT_EQ(open.Message(), "");

  FileDialogModel save(request_, true);
  EXPECT_EQ(save.Confirm("nowhere/x.flt"), FileDialogModel::Outcome::kRefused) << "the path must exist";
  request_.flags = 0;
  FileDialogModel free(request_, true);
  // The model only chooses the path; no folder is made here.
  ASSERT_EQ(free.Confirm("nowhere/x.flt"), FileDialogModel::Outcome::kChosen) << "the caller makes the folder";
  EXPECT_EQ(free.Chosen()[0].View(), Path("nowhere/x.flt"));

  request_.flags = kFileOverwritePrompt;
  FileDialogModel overwrite(request_, true);
  // "take2" gains ".flt" and so names the existing take2.flt, which asks before overwriting;
  // "fresh" names no file and is chosen.
  EXPECT_EQ(overwrite.Confirm("take2"), FileDialogModel::Outcome::kAskOverwrite);
  EXPECT_EQ(overwrite.Confirm("fresh"), FileDialogModel::Outcome::kChosen);
}

TEST_F(FileDialogModelTest, SavingRefusesAReadOnlyFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  // 0444 makes only the file read-only; the folder stays writable, so TearDown can still delete
  // it.
  ASSERT_EQ(chmod(Path("take2.flt").c_str(), 0444), 0);
  request_.flags = kFileNoReadOnlyReturn;
  FileDialogModel save(request_, true);
  EXPECT_EQ(save.Confirm("take2.flt"), FileDialogModel::Outcome::kRefused);
  EXPECT_NE(save.Message().find("read-only"), std::string_view::npos);
  request_.flags = 0;
  FileDialogModel anyway(request_, true);
  EXPECT_EQ(anyway.Confirm("take2.flt"), FileDialogModel::Outcome::kChosen);
}

// With multi-select, Confirm takes quoted names separated by spaces, as NameFieldText builds them;
// Commit then writes the folder first and the bare names after, and writes back the file type the
// model holds.
TEST_F(FileDialogModelTest, AConfirmedMultipleChoiceOfTwoFilesGivesTheFolderAndTheNames) {
  request_.flags = kFileAllowMultiSelect | kFileMustExist;
  request_.filterIndex = 1;
  request_.fileNames = {TextString("ignored")};
  FileDialogModel model(request_, false);
  ZoneVector<std::string_view> names{"notes.txt", "take2.flt"};
  TextString field = FileDialogModel::NameFieldText(names);
  EXPECT_EQ(field.View(), "\"notes.txt\" \"take2.flt\"");
  ASSERT_EQ(model.Confirm(field.View()), FileDialogModel::Outcome::kChosen) << model.Message();
  FileRequest out = request_;
  // Reset to 0 so the check below shows Commit wrote 1 back.
  out.filterIndex = 0;
  model.Commit(out);
  ASSERT_EQ(out.fileNames.size(), 3u);
  EXPECT_EQ(out.fileNames[0].View(), root_);
  EXPECT_EQ(out.fileNames[1].View(), "notes.txt");
  EXPECT_EQ(out.fileNames[2].View(), "take2.flt");
  EXPECT_EQ(out.filterIndex, 1) << "the file type goes back";
  // One missing name refuses the whole list.
  EXPECT_EQ(model.Confirm("\"notes.txt\" \"gone.txt\""), FileDialogModel::Outcome::kRefused);
  // One file chosen: its full path, as without the flag.
  ASSERT_EQ(model.Confirm("\"notes.txt\""), FileDialogModel::Outcome::kChosen);
  EXPECT_EQ(model.Chosen().size(), 1u);
  EXPECT_EQ(model.Chosen()[0].View(), Path("notes.txt"));
  // Saving never chooses several.
  FileDialogModel save(request_, true);
  EXPECT_FALSE(save.MultiSelect());
}

}  // namespace
}  // namespace tapsmith::testing
