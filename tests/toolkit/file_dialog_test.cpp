// File dialog window: typing names and paths, the list's mouse and keys,
// multiple choice, the overwrite question, messages and cancelling, driven
// through the headless back end while the dialog's modal run waits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "toolkit/file_dialog.h"
#include "toolkit/gui_thread.h"
#include "toolkit/message_box.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

class FileDialogTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // mkdtemp fills in the trailing X's in place, so the pattern must be a writable array; on
    // success root_ becomes the new folder's path.
    char pattern[] = "/tmp/tapsmith_dialog_ui_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The order matters: beta must exist before beta/inner, because mkdir makes only the last part
    // of a path.
    for (const char* folder : {"beta", "beta/inner"}) ASSERT_EQ(mkdir((root_ + "/" + folder).c_str(), 0755), 0);
    for (const char* file : {"one.dat", "two.dat", "notes.txt", "beta/deep.dat"}) {
      // Each file is created empty. The dialog lists it by name alone, so nothing is written.
      int fd = open((root_ + "/" + file).c_str(), O_CREAT | O_WRONLY, 0644);
      ASSERT_GE(fd, 0);
      close(fd);
    }
    // The remembered folder is cleared so each test starts from request_.fileNames and not from
    // where an earlier test confirmed. TearDown clears it again.
    FileDialogModel::ForgetLastFolder();
    owner_ = new Zell_FrameWindow(nullptr, 100, 100, 600, 450, Zell_Window::NoQuitOnDestroy);
    owner_->Show();
    // The owner must be shown before a dialog is put over it.
    FlushMessages();
    request_.title = TextString("Select The Destination File Name");
    request_.filterTitles = {TextString("Data (*.dat)"), TextString("All files (*.*)")};
    request_.filterPatterns = {TextString("*.dat"), TextString("*.*")};
    request_.defaultExtension = TextString("dat");
    // The trailing slash names the root as a folder with no file name. The dialog opens there with
    // an empty name field, which is why typing "taps" alone gives taps.dat.
    request_.fileNames = {TextString(root_ + "/")};
  }
  void TearDown() override {
    // The owner is deleted before the base TearDown and before the temporary tree is removed.
    delete owner_;
    FileDialogModel::ForgetLastFolder();
    std::error_code error;
    // The error_code overload is used so a failed removal does not throw out of TearDown.
    std::filesystem::remove_all(root_, error);
    ToolkitTest::TearDown();
  }
  // Runs `drive` once the dialog's run waits (and again for nested runs).
  bool Run(bool save, std::function<void(Zell_Window*)> drive) {
    // The observer takes a plain function plus a context pointer. drive is kept in a member, and
    // the captureless lambda reaches it through this.
    drive_ = std::move(drive);
    SetModalRunObserver([](void* c, Zell_Window* w) { static_cast<FileDialogTest*>(c)->drive_(w); }, this);
    // Returns true only when the dialog was confirmed. The cancel test shows request_ keeps its
    // given values otherwise.
    return ShowFileDialog(request_, owner_, save);
  }
  static void Type(std::string_view text) {
    // The cast keeps bytes above 127 from turning negative before they widen.
    for (char c : text) HeadlessType(static_cast<unsigned char>(c));
  }
  static void Key(uint32_t key) {
    HeadlessKey(key, true);
    HeadlessKey(key, false);
  }
  // Screen point of row `row` of the dialog's list.
  static void ListRow(Zell_FileDialog* dialog, int32_t row, int32_t& x, int32_t& y) {
    // x = 30 falls inside the row's text. y skips the list's 1-pixel edge and whole rows, then
    // goes 7 pixels into the row. For example, row 2 is 1 + 2 * height + 7.
    x = 30;
    y = 1 + row * dialog->List()->ItemHeight() + 7;
    // The point is made relative to the screen, because the headless clicks take screen points.
    dialog->List()->ToScreen(x, y);
  }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  std::string root_;
  Zell_FrameWindow* owner_ = nullptr;
  FileRequest request_;
  std::function<void(Zell_Window*)> drive_;
};

// Under the first filter, *.dat, notes.txt is hidden and beta/inner is not at the root. That
// leaves three rows.
TEST_F(FileDialogTest, ATypedNameGetsTheExtensionAndConfirms) {
  bool confirmed = Run(true, [&](Zell_Window* w) {
    auto* dialog = dynamic_cast<Zell_FileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Text(), "Select The Destination File Name");
    EXPECT_EQ(dialog->NameField()->HasFocus(), true) << "typing goes to the name field";
    EXPECT_EQ(dialog->List()->ItemText(0), "beta/") << "folders first";
    EXPECT_EQ(dialog->List()->ItemCount(), 3) << "beta, one.dat, two.dat";
    Type("taps");
    Key(kKeyEnter);
  });
  EXPECT_TRUE(confirmed);
  ASSERT_EQ(request_.fileNames.size(), 1u);
  EXPECT_EQ(request_.fileNames[0].View(), Path("taps.dat"));
  // Index 0 is the first filter, the one in effect while the name was typed.
  EXPECT_EQ(request_.filterIndex, 0);
}

TEST_F(FileDialogTest, EscapeCancelsAndLeavesTheRequest) {
  // A filter index other than the default shows that Escape leaves it untouched.
  request_.filterIndex = 1;
  bool confirmed = Run(false, [&](Zell_Window*) {
    Type("one.dat");
    Key(kKeyEscape);
  });
  EXPECT_FALSE(confirmed);
  ASSERT_EQ(request_.fileNames.size(), 1u);
  EXPECT_EQ(request_.fileNames[0].View(), root_ + "/");
  EXPECT_EQ(request_.filterIndex, 1);
}

TEST_F(FileDialogTest, TypedPathsAreFollowedAndBadOnesExplained) {
  // With this flag, a typed path whose folder is missing is refused instead of confirmed.
  request_.flags = kFilePathMustExist;
  Zell_FileDialog* seen = nullptr;
  bool confirmed = Run(true, [&](Zell_Window* w) {
    seen = dynamic_cast<Zell_FileDialog*>(w);
    Type("beta/inner/");
    Key(kKeyEnter);  // a folder: shown, the field emptied
    // This is read from beta/inner, so ".." leads to beta/missing, a folder that does not exist.
    Type("../missing/x");
    Key(kKeyEnter);  // refused with a message; the dialog stays
    // Each step is checked once the queue has been handled, then Escape.
    FlushMessages();
    // The refusal leaves the folder where the first Enter took it.
    EXPECT_EQ(seen->Model().Folder(), Path("beta/inner"));
    EXPECT_NE(seen->Model().Message().find("does not exist"), std::string_view::npos);
    Key(kKeyEscape);
  });
  EXPECT_FALSE(confirmed);
}

TEST_F(FileDialogTest, DoubleClicksOpenFoldersAndConfirmFiles) {
  bool confirmed = Run(false, [&](Zell_Window* w) {
    auto* dialog = static_cast<Zell_FileDialog*>(w);
    int32_t x, y;
    ListRow(dialog, 0, x, y);  // beta/
    // Two clicks at one point with no clock change between them form a double click on the folder.
    HeadlessClick(x, y);
    HeadlessClick(x, y);
    FlushMessages();
    EXPECT_EQ(dialog->Model().Folder(), Path("beta"));
    // Inside beta, the folder inner/ is row 0, so deep.dat is row 1.
    ASSERT_EQ(dialog->List()->ItemText(1), "deep.dat");
    // The clock is moved on so the next click does not join the earlier double click. The two
    // clicks on deep.dat then form a new double click that confirms.
    HeadlessAdvanceClock(1000);
    ListRow(dialog, 1, x, y);
    HeadlessClick(x, y);
    FlushMessages();
    EXPECT_EQ(dialog->NameField()->Text(), "deep.dat") << "a click names the file";
    HeadlessClick(x, y);
  });
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(request_.fileNames[0].View(), Path("beta/deep.dat"));
}

TEST_F(FileDialogTest, ListKeysMoveOpenAndGoUp) {
  // A full starting path opens beta with deep.dat already in the name field.
  request_.fileNames = {TextString(Path("beta/deep.dat"))};
  bool confirmed = Run(false, [&](Zell_Window* w) {
    auto* dialog = static_cast<Zell_FileDialog*>(w);
    EXPECT_EQ(dialog->NameField()->Text(), "deep.dat");
    Key(kKeyDown);  // from the name field into the list
    Key(kKeyBackspace);  // up: to the root, on the folder we came from
    FlushMessages();
    EXPECT_EQ(dialog->Model().Folder(), root_);
    // Row 0 at the root is beta/, the folder just left.
    EXPECT_EQ(dialog->List()->Selected(), 0);
    Key(kKeyDown);  // one.dat
    FlushMessages();
    EXPECT_EQ(dialog->NameField()->Text(), "one.dat");
    Key(kKeyEnter);
  });
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(request_.fileNames[0].View(), Path("one.dat"));
}

TEST_F(FileDialogTest, AMultipleChoiceOfTwoFiles) {
  // kFileAllowMultiSelect lets a Control-click add a second file to the first.
  request_.flags = kFileAllowMultiSelect | kFileMustExist;
  bool confirmed = Run(false, [&](Zell_Window* w) {
    auto* dialog = static_cast<Zell_FileDialog*>(w);
    int32_t x, y;
    ListRow(dialog, 1, x, y);  // one.dat
    HeadlessClick(x, y);
    HeadlessKey(kKeyControl, true);
    ListRow(dialog, 2, x, y);  // two.dat
    HeadlessClick(x, y);
    HeadlessKey(kKeyControl, false);
    FlushMessages();
    EXPECT_EQ(dialog->NameField()->Text(), "\"one.dat\" \"two.dat\"");
    int32_t ox = 5, oy = 5;
    dialog->OkButton()->ToScreen(ox, oy);
    // The clock is moved on, so the click on OK stands apart from the list clicks before it.
    HeadlessAdvanceClock(1000);
    HeadlessClick(ox, oy);
  });
  EXPECT_TRUE(confirmed);
  // A multiple choice comes back as the folder first, then each name without its folder: three
  // entries for two files.
  ASSERT_EQ(request_.fileNames.size(), 3u);
  EXPECT_EQ(request_.fileNames[0].View(), root_);
  EXPECT_EQ(request_.fileNames[1].View(), "one.dat");
  EXPECT_EQ(request_.fileNames[2].View(), "two.dat");
}

TEST_F(FileDialogTest, TheFileTypeFiltersAndComesBack) {
  bool confirmed = Run(true, [&](Zell_Window* w) {
    auto* dialog = static_cast<Zell_FileDialog*>(w);
    Type("taps.dat");
    FlushMessages();  // typed into the name field before the focus moves
    dialog->TypeDropDown()->Focus();
    // Down in the drop-down moves to the second filter, "All files".
    Key(kKeyDown);  // "All files"
    FlushMessages();
    EXPECT_EQ(dialog->List()->ItemCount(), 4) << "notes.txt now shows";
    EXPECT_EQ(dialog->NameField()->Text(), "taps.dat") << "*.* has no extension to put in";
    Key(kKeyEnter);
  });
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(request_.filterIndex, 1);
  EXPECT_EQ(request_.fileNames[0].View(), Path("taps.dat"));
}

TEST_F(FileDialogTest, ReplacingAFileIsAskedWhenTheRequestSaysSo) {
  // one.dat exists, so "one" with the default extension added must bring up the question.
  request_.flags = kFileOverwritePrompt;
  int boxes = 0;
  bool confirmed = Run(true, [&](Zell_Window* w) {
    // The message box has its own modal run, so the observer is called for it as well as for the
    // dialog.
    if (auto* box = dynamic_cast<Zell_MessageBox*>(w)) {
      ++boxes;
      EXPECT_NE(box->Message().find("one.dat"), std::string_view::npos);
      if (boxes == 1) {
        box->EndModal(kBoxNo);  // the dialog stays; OK again, once this box is gone
        // The dialog is the box's parent. Accept runs on the GUI thread to press OK again, and it
        // asks a second time.
        ASSERT_TRUE(RunOnGuiThread(
            box->Parent(), [](void*, Zell_Window* dialog) { static_cast<Zell_FileDialog*>(dialog)->Accept(); },
            nullptr));
      } else {
        box->EndModal(kBoxYes);
      }
      // Returning here keeps box runs from typing into the dialog.
      return;
    }
    Type("one");
    Key(kKeyEnter);
  });
  EXPECT_TRUE(confirmed);
  // There are two boxes: the first answered No, the second Yes.
  EXPECT_EQ(boxes, 2);
  EXPECT_EQ(request_.fileNames[0].View(), Path("one.dat"));
}

TEST_F(FileDialogTest, TheNextDialogStartsWhereTheLastChoiceWas) {
  request_.fileNames = {TextString(Path("beta/deep.dat"))};
  // Confirming beta/deep.dat makes beta the remembered folder.
  ASSERT_TRUE(Run(false, [&](Zell_Window*) { Key(kKeyEnter); }));
  // A bare name carries no folder, so the next dialog opens in the remembered one.
  request_.fileNames = {TextString("fresh.dat")};
  ASSERT_TRUE(Run(true, [&](Zell_Window* w) {
    EXPECT_EQ(static_cast<Zell_FileDialog*>(w)->Model().Folder(), Path("beta"));
    Key(kKeyEnter);
  }));
  // The bare name is joined to the remembered folder.
  EXPECT_EQ(request_.fileNames[0].View(), Path("beta/fresh.dat"));
}

}  // namespace
}  // namespace tapsmith::testing
