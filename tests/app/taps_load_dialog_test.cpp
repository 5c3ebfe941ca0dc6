/*
 * Runs the real taps load dialog modally on the headless platform and checks what a user sees and
 * can do in it. The modal observer installed in SetUp receives each window as its modal run
 * begins. The taps dialog goes to the test's handler, which inspects it and must end it with a
 * click or a key. A file dialog is given chosenFile_ and accepted, and a message box is logged as
 * "title|message" and closed. Run stores the file name in the record and returns the dialog's
 * result, after which the test checks the session and the record.
 */
#include "app/taps_load_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/headless/headless_platform.h"
#include "toolkit/file_dialog.h"
#include "toolkit/message_box.h"
#include "toolkit/toolkit_test_support.h"
#include "toolkit/zell_drop_down.h"
#include "toolkit/zell_text_field.h"

namespace tapsmith {
namespace {

using testing::ClickAt;
using testing::ColourAt;

constexpr std::uint32_t kLoadedShape = kFilterShapeCount - 1;

class TapsLoadDialogTest : public testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    std::string pattern = ::testing::TempDir() + "taps_dialog_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    record_ = DefaultSettingsRecord;
    // The dialog needs a shown owner window to be opened over.
    owner_ = new Zell_FrameWindow(nullptr, 100, 50, 900, 700, Zell_Window::NoQuitOnDestroy);
    owner_->Show();
    FlushMessages();
    // A lambda that captures nothing converts to the plain function pointer the observer takes, so
    // the fixture goes through the context argument.
    SetModalRunObserver([](void* context, Zell_Window* w) { static_cast<TapsLoadDialogTest*>(context)->OnModal(w); },
                        this);
  }
  void TearDown() override {
    delete owner_;
    std::filesystem::remove_all(folder_);
    ToolkitTest::TearDown();
  }
  void OnModal(Zell_Window* w) {
    // Pending messages are handled before the new modal window is examined.
    FlushMessages();
    if (auto* dialog = dynamic_cast<TapsLoadDialog*>(w)) {
      if (dialogHandler_) dialogHandler_(dialog);
    } else if (auto* files = dynamic_cast<Zell_FileDialog*>(w)) {
      fileDialogTitle_ = std::string(files->Text());
      fileDialogStart_ = std::string(files->Model().Folder());
      files->NameField()->SetText(chosenFile_);
      files->Accept();
    } else if (auto* box = dynamic_cast<Zell_MessageBox*>(w)) {
      boxes_.push_back(std::string(box->Text()) + "|" + std::string(box->Message()));
      // Closing the box lets the dialog's own modal loop go on after the failure.
      box->EndModal(1);
    }
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The handler must be stored before ShowTapsLoadDialog, since the observer calls it from inside
  // that modal run.
  int32_t Run(const std::string& storedFile, std::function<void(TapsLoadDialog*)> handler) {
    std::snprintf(record_.tapsLoadFileName, sizeof record_.tapsLoadFileName, "%s", storedFile.c_str());
    dialogHandler_ = std::move(handler);
    return ShowTapsLoadDialog(owner_, session_, record_);
  }
  // Clicks the middle of a control in root coordinates after a first click at the root's corner.
  // For example, a 40x20 control at (10, 5) in a panel at (100, 50) of the root is clicked at
  // (130, 65).
  static void Click(Zell_Window* control) {
    ClickAt(control->Root(), 0, 0);  // focus the dialog first
    int32_t x = control->width / 2, y = control->height / 2;
    for (Zell_Window* w = control; w != control->Root(); w = w->Parent()) {
      x += w->x;
      y += w->y;
    }
    ClickAt(control->Root(), x, y);
  }

  std::string folder_;
  Zell_FrameWindow* owner_ = nullptr;
  FilterSession session_;
  SettingsRecord record_{};
  std::function<void(TapsLoadDialog*)> dialogHandler_;
  std::vector<std::string> boxes_;
  std::string chosenFile_;  // what the file dialog is given
  std::string fileDialogTitle_;
  std::string fileDialogStart_;
};

// Five values give a header plus three rows, with the fifth tap alone in the left half of the last
// row. The data format is 10-bit because 500 needs nine bits of magnitude and a sign.
TEST_F(TapsLoadDialogTest, ShowsTheControlsAndTheValuesInTwoHalves) {
  std::string path = WriteFile("five.txt", "100;-200;300;-400;500");
  bool checked = false;
  int32_t result = Run(path, [&](TapsLoadDialog* dialog) {
    EXPECT_EQ(dialog->width, TapsLoadDialog::kWidth);
    EXPECT_EQ(dialog->height, TapsLoadDialog::kHeight);
    EXPECT_EQ(HeadlessWindowTitle(dialog->NativeHandle()), "FIR Filter Taps Load");
    HeadlessWritePng(dialog->NativeHandle(), (::testing::TempDir() + "taps_load_dialog.png").c_str());
    EXPECT_TRUE(dialog->FileButton()->Checked());
    EXPECT_FALSE(dialog->ClipboardButton()->Checked());
    EXPECT_EQ(dialog->FileNameField()->Text(), path);
    EXPECT_EQ(dialog->SourceFormatList()->Text(), "Text");
    EXPECT_EQ(dialog->SeparatorList()->Text(), ";");
    EXPECT_EQ(dialog->DataFormatList()->Text(), "10-bit integer");
    Zell_Grid* table = dialog->Table();
    EXPECT_EQ(table->RowCount(), 4);
    EXPECT_EQ(table->ColumnCount(), 6);
    EXPECT_EQ(table->ColumnWidth(1), 92);
    EXPECT_EQ(dialog->OkButton()->x, TapsLoadDialog::kWidth - 128);
    EXPECT_EQ(dialog->CancelButton()->y, TapsLoadDialog::kHeight - 22);
    TextString cell;
    dialog->Controller().Values().AppendTableCell(cell, 3, 5, session_.NumberFormat());
    EXPECT_EQ(cell.View(), "") << "five taps: the last right-hand cell is empty";
    // Header text in white, values in green, somewhere in the table.
    int white = 0, green = 0;
    int32_t left = 0, top = 0;
    // Sums the offsets of the table and its parents up to the dialog, giving the table's place in
    // dialog coordinates.
    for (Zell_Window* w = table; w != dialog; w = w->Parent()) left += w->x, top += w->y;
    // Scans the first four 20-pixel rows of the table over 440 pixels.
    for (int32_t y = top; y < top + 4 * 20; ++y) {
      for (int32_t x = left; x < left + 440; ++x) {
        // Anti-aliased text: the near-white and the clearly green pixels.
        ColourRef colour = ColourAt(dialog, x, y);
        // The colour holds red in its lowest byte, then green, then blue.
        uint32_t red = colour & 0xFF, greenChannel = (colour >> 8) & 0xFF, blue = colour >> 16;
        white += red > 200 && greenChannel > 200 && blue > 200;
        green += greenChannel > 160 && red < 80 && blue < 80;
      }
    }
    EXPECT_GT(white, 20) << "header text in white";
    EXPECT_GT(green, 20) << "values in green";
    checked = true;
    // The handler has to end the modal run itself, here with OK.
    Click(dialog->OkButton());
  });
  EXPECT_TRUE(checked);
  EXPECT_EQ(result, kTapsLoadOk);
  EXPECT_EQ(session_.Fields().shapeIndex, kLoadedShape);
  EXPECT_EQ(session_.Fields().firSize, 5u);
  EXPECT_TRUE(boxes_.empty());
}

// The Cancel button, a close request from the window system, and Escape with no control taking the
// key each return kTapsLoadCancel. Each also restores the default design of shape 1 with 31 taps.
TEST_F(TapsLoadDialogTest, CancelTheCloseBoxAndEscapePutTheDesignBack) {
  std::string path = WriteFile("taps.txt", "0.5;0.25");
  for (int way = 0; way < 3; ++way) {
    int32_t result = Run(path, [&](TapsLoadDialog* dialog) {
      EXPECT_EQ(session_.Fields().shapeIndex, kLoadedShape) << "the preview is live";
      if (way == 0) {
        Click(dialog->CancelButton());
      } else if (way == 1) {
        HeadlessRequestClose(dialog->NativeHandle());
        FlushMessages();
      } else {
        Click(dialog->OkButton()->Parent());  // no control takes the key
        testing::PressKey(kKeyEscape);
      }
    });
    EXPECT_EQ(result, kTapsLoadCancel);
    EXPECT_EQ(session_.Fields().shapeIndex, 1u);
    EXPECT_EQ(session_.Fields().firSize, 31u);
  }
}

// Nothing is shown for the unreadable stored file at opening; a Refresh shows it. Clipboard data
// that is not text shows a box and disables the file name field. After text is put on the
// clipboard, a Refresh reads three values, and OK stores the clipboard as the source.
TEST_F(TapsLoadDialogTest, FailuresTheUserCausedShowAMessage) {
  Run(folder_ + "/missing.txt", [&](TapsLoadDialog* dialog) {
    EXPECT_TRUE(boxes_.empty()) << "nothing at opening";
    Click(dialog->RefreshButton());
    EXPECT_EQ(boxes_, (std::vector<std::string>{std::string(kFileErrorTitle) + "|" + kFileOpenError}));
    HeadlessSetClipboardForeign();
    Click(dialog->ClipboardButton());
    EXPECT_FALSE(dialog->FileNameField()->IsEnabled());
    EXPECT_EQ(boxes_.back(), std::string(kClipboardErrorTitle) + "|" + kClipboardFormatError);
    ASSERT_TRUE(SetClipboardText(u"1;2;3"));
    Click(dialog->RefreshButton());
    EXPECT_EQ(dialog->Controller().Values().Count(), 3u);
    Click(dialog->OkButton());
  });
  EXPECT_STREQ(record_.tapsLoadSource, "Clipboard");
  EXPECT_EQ(session_.Fields().firSize, 3u);
}

// C/C++ fixes the separator to "," and the decimal point, so both lists are disabled; Text enables
// them again.
TEST_F(TapsLoadDialogTest, CppSourceFormatDisablesSeparatorAndDecimalPoint) {
  std::string path = WriteFile("decl.txt", "short h[3] = {100, -200, 300};");
  Run(path, [&](TapsLoadDialog* dialog) {
    dialog->Controller().SelectSourceFormat(kTapsSourceCpp);
    EXPECT_FALSE(dialog->SeparatorList()->IsEnabled());
    EXPECT_FALSE(dialog->DecimalPointList()->IsEnabled());
    EXPECT_EQ(dialog->SeparatorList()->Text(), ",");
    EXPECT_EQ(dialog->Controller().Values().Count(), 3u);
    dialog->Controller().SelectSourceFormat(kTapsSourceText);
    EXPECT_TRUE(dialog->SeparatorList()->IsEnabled());
    Click(dialog->OkButton());
  });
}

// Auto is read from the record at opening. The array selector lists each candidate with its count
// and line and selects the larger one, while the reading messages appear above the table. The
// table moves below them and keeps its bottom edge. Up and Enter in the selector pick the int16_t
// array, and switching to Text hides both lists and puts the table back.
TEST_F(TapsLoadDialogTest, AutoShowsItsReadingAndAnArraySelectorAboveTheTable) {
  std::string path = WriteFile("two.h",
                               "/* two filters */\n"
                               "static const int16_t short_taps[3] = { 100, -200, 300 };\n"
                               "static const float long_taps[5] = { 0.5f, -0.25f, 0.125f, -0.0625f, 0.03125f };\n");
  std::snprintf(record_.tapsLoadFormat, sizeof record_.tapsLoadFormat, "Auto");
  Run(path, [&](TapsLoadDialog* dialog) {
    Zell_Grid* table = dialog->Table();
    Zell_DropDown* arrays = dialog->ArrayList();
    EXPECT_EQ(dialog->SourceFormatList()->ItemCount(), 3);
    EXPECT_EQ(dialog->SourceFormatList()->Text(), "Auto");
    EXPECT_FALSE(dialog->SeparatorList()->IsEnabled());
    EXPECT_FALSE(dialog->DecimalPointList()->IsEnabled());
    EXPECT_TRUE(dialog->AvailableList()->IsEnabled());
    ASSERT_TRUE(arrays->IsVisible());
    EXPECT_TRUE(arrays->IsEnabled());
    ASSERT_EQ(arrays->ItemCount(), 2);
    EXPECT_EQ(arrays->ItemText(0), "short_taps (3 values, line 2)");
    EXPECT_EQ(arrays->Selected(), 1);
    ASSERT_GT(dialog->ReadingList()->ItemCount(), 0);
    EXPECT_EQ(dialog->ReadingList()->ItemText(0).substr(0, 13), "Line 3: took ");
    const int32_t readingBottom = dialog->ReadingList()->y + dialog->ReadingList()->height;
    EXPECT_GT(table->y, readingBottom) << "the table makes room";
    EXPECT_EQ(table->y + table->height, TapsLoadDialog::kHeight - 30) << "and keeps its bottom";
    HeadlessWritePng(dialog->NativeHandle(), (::testing::TempDir() + "taps_load_dialog_auto.png").c_str());

    // Picking the other array in the selector loads it.
    Click(arrays);
    testing::PressKey(kKeyUp);
    testing::PressKey(kKeyEnter);
    EXPECT_EQ(arrays->Selected(), 0);
    EXPECT_EQ(dialog->Controller().Values().Count(), 3u);
    EXPECT_EQ(dialog->DataFormatList()->Text(), "16-bit integer");

    // Text gives the table its place back.
    dialog->Controller().SelectSourceFormat(kTapsSourceText);
    EXPECT_FALSE(arrays->IsVisible());
    EXPECT_FALSE(dialog->ReadingList()->IsVisible());
    EXPECT_TRUE(dialog->SeparatorList()->IsEnabled());
    EXPECT_EQ(table->y, 136 + 18);
    FlushMessages();
    HeadlessWritePng(dialog->NativeHandle(), (::testing::TempDir() + "taps_load_dialog_text.png").c_str());
    Click(dialog->OkButton());
  });
  EXPECT_STREQ(record_.tapsLoadFormat, "Text");
}

// Typed characters go into the field, and only Enter reads the file and stores its name in the
// record.
TEST_F(TapsLoadDialogTest, TypingAFileNameAndEnterReadsIt) {
  std::string path = WriteFile("typed.txt", "7;8;9;10");
  Run("", [&](TapsLoadDialog* dialog) {
    Zell_TextField* field = dialog->FileNameField();
    Click(field);
    for (char c : path) HeadlessType(static_cast<uint32_t>(c));
    FlushMessages();
    testing::PressKey(kKeyEnter);
    EXPECT_EQ(dialog->Controller().Values().Count(), 4u);
    EXPECT_STREQ(record_.tapsLoadFileName, path.c_str());
    Click(dialog->OkButton());
  });
  EXPECT_EQ(session_.Fields().firSize, 4u);
}

// The browse button opens a file dialog in the folder of the current name, and the chosen file is
// read as soon as the dialog is accepted.
TEST_F(TapsLoadDialogTest, TheBrowseButtonChoosesAFileThatIsReadAtOnce) {
  std::string first = WriteFile("first.txt", "1;2");
  std::filesystem::create_directory(folder_ + "/more");
  chosenFile_ = WriteFile("more/second.txt", "3;4;5");
  Run(first, [&](TapsLoadDialog* dialog) {
    ASSERT_EQ(dialog->Controller().Values().Count(), 2u);
    Click(dialog->BrowseButton());
    EXPECT_EQ(fileDialogTitle_, "Select the File with Taps Values");
    EXPECT_EQ(fileDialogStart_, folder_) << "starts from the current name";
    EXPECT_EQ(dialog->FileNameField()->Text(), chosenFile_);
    EXPECT_EQ(dialog->Controller().Values().Count(), 3u);
    Click(dialog->OkButton());
  });
  EXPECT_STREQ(record_.tapsLoadFileName, chosenFile_.c_str());
  EXPECT_EQ(session_.Fields().firSize, 3u);
}

// About 4 MiB of ";"-separated numbers from 0 to 999 make more than a million values. The status
// shows reading progress while the dialog keeps handling messages. With two values per row the
// table has over 500000 rows, and OK gives the session its first 10001 taps.
TEST_F(TapsLoadDialogTest, ALargeFileShowsItsProgressAndTheDialogGoesOnWorking) {
  std::string text;
  for (int i = 0; text.size() < 4 * 1024 * 1024; ++i) text += std::to_string(i % 1000) + ";";
  std::string path = WriteFile("large.txt", text);
  Run(path, [&](TapsLoadDialog* dialog) {
    EXPECT_TRUE(dialog->StatusLine().starts_with("Reading the taps... ")) << dialog->StatusLine();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (dialog->Controller().Busy() && std::chrono::steady_clock::now() < deadline) {
      FlushMessages();
      usleep(1000);
    }
    ASSERT_FALSE(dialog->Controller().Busy());
    EXPECT_GT(dialog->Table()->RowCount(), 500000);
    EXPECT_TRUE(dialog->StatusLine().ends_with("the filter takes the first 10001.")) << dialog->StatusLine();
    Click(dialog->OkButton());
  });
  EXPECT_EQ(session_.Fields().firSize, 10001u);
}

}  // namespace
}  // namespace tapsmith
