/*
 * Tests the controller behind the taps load dialog without the dialog itself. A recording view
 * counts the controller's notifications and keeps its failure messages, a FilterSession holds the
 * design that the preview replaces, and a SettingsRecord carries the stored choices into each
 * controller and back out of it. Each test writes its input into a temporary folder of its own and
 * builds a controller with Open. It then drives the controller through the Select calls,
 * CommitFileName, Refresh and Finish, and checks the parsed values, the session's fields and the
 * module's taps. Readings that run in the background end only while messages are pumped, so tests
 * loop on Busy.
 */
#include "app/taps_load_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "toolkit/toolkit_test_support.h"

namespace tapsmith {
namespace {

// The last filter shape is the one the session shows while loaded taps are in force.
constexpr std::uint32_t kLoadedShape = kFilterShapeCount - 1;

// Each failure is kept as one "title|text" string, so a test compares a whole list at once; status
// changes are not counted.
struct RecordingView : TapsLoadView {
  void ShowFailure(const char* title, const char* text) override { failures.push_back(std::string(title) + "|" + text); }
  void ValuesChanged() override { ++valueChanges; }
  void ChoicesChanged() override { ++choiceChanges; }
  void StatusChanged() override {}
  void ReadingChanged() override { ++readingChanges; }
  std::vector<std::string> failures;
  int valueChanges = 0;
  int choiceChanges = 0;
  int readingChanges = 0;
};

class TapsLoadControllerTest : public testing::ToolkitTest {
 protected:
  // mkdtemp replaces the XXXXXX in place, which is why it is given the string's own buffer; each
  // test gets a fresh folder.
  void SetUp() override {
    ToolkitTest::SetUp();
    std::string pattern = ::testing::TempDir() + "taps_load_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    window_ = testing::MakeTopWindow(10, 10, 200, 100);
    // Open overwrites only the file name and source in this record, so choices a controller stores
    // at Finish reach the next Open.
    record_ = DefaultSettingsRecord;
  }
  void TearDown() override {
    // The controller is destroyed before the window, session and view it was built with.
    controller_.reset();
    delete window_;
    std::filesystem::remove_all(folder_);
    ToolkitTest::TearDown();
  }

  // Binary mode passes line ends and invalid bytes to the reader unchanged.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Replaces any earlier controller; snprintf cuts the file name and source to the record's fixed
  // fields and always ends them with a zero byte.
  TapsLoadController& Open(const std::string& storedFile = "", const char* source = "File") {
    std::snprintf(record_.tapsLoadFileName, sizeof record_.tapsLoadFileName, "%s", storedFile.c_str());
    std::snprintf(record_.tapsLoadSource, sizeof record_.tapsLoadSource, "%s", source);
    controller_ = std::make_unique<TapsLoadController>(session_, record_, view_, window_);
    controller_->Open();
    return *controller_;
  }
  // Background jobs end through the window's task queue.
  void WaitWhileBusy() {
    // The 60-second cap turns a reading that never ends into a failed assertion instead of a hung
    // test; usleep keeps the loop from spinning.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (controller_->Busy() && std::chrono::steady_clock::now() < deadline) {
      FlushMessages();
      usleep(1000);
    }
    ASSERT_FALSE(controller_->Busy());
  }
  // Copies the session module's current taps, so a later comparison is by value.
  std::vector<double> ModuleTaps() const {
    const FirFilter& module = session_.Module();
    return std::vector<double>(module.Taps(), module.Taps() + module.TapCount());
  }

  std::string folder_;
  testing::ProbeWindow* window_ = nullptr;
  FilterSession session_;
  SettingsRecord record_{};
  RecordingView view_;
  std::unique_ptr<TapsLoadController> controller_;
};

// A stored file that cannot be read at opening reports nothing and leaves the session at shape 1
// with its taps; the same failure is reported only when the user asks again with Refresh.
TEST_F(TapsLoadControllerTest, OpeningWithAnUnreadableFileSaysNothingAndChangesNothing) {
  std::vector<double> before = ModuleTaps();
  TapsLoadController& dialog = Open(folder_ + "/missing.txt");
  EXPECT_TRUE(view_.failures.empty());
  EXPECT_EQ(session_.Fields().shapeIndex, 1u);
  EXPECT_EQ(ModuleTaps(), before);
  EXPECT_EQ(dialog.Values().Count(), 0u);
  EXPECT_EQ(dialog.DataFormat(), 2u) << "the empty text's suggestion";
  dialog.Refresh();
  EXPECT_EQ(view_.failures, (std::vector<std::string>{std::string(kFileErrorTitle) + "|" + kFileOpenError}));
}

// The default ";" separator splits five integers. The table has a header and ceil(5/2) = 3 rows.
// Integer taps are divided by 2^(format - 1), so with format 4 the value 5 becomes 5/8.
TEST_F(TapsLoadControllerTest, AGoodFileIsShownInTheFilterAtOnce) {
  TapsLoadController& dialog = Open(WriteFile("five.txt", "1;2;3;4;5"));
  EXPECT_TRUE(view_.failures.empty());
  ASSERT_EQ(dialog.Values().Count(), 5u);
  EXPECT_EQ(dialog.Values().TableRows(), 4u) << "a header and three rows of two halves";
  EXPECT_EQ(dialog.DataFormat(), 4u) << "5 needs three bits and a sign";
  EXPECT_EQ(session_.Fields().shapeIndex, kLoadedShape);
  EXPECT_EQ(session_.Fields().firSize, 5u);
  EXPECT_EQ(session_.Fields().dataFormat, 4u);
  EXPECT_EQ(ModuleTaps(), (std::vector<double>{1 / 8.0, 2 / 8.0, 3 / 8.0, 4 / 8.0, 5 / 8.0}));
}

// The design is set to shape 5 with 41 taps and format 12. Cancel must restore all three fields
// and the taps, OK must keep the loaded taps, and a later Cancel must go back to those loaded taps
// rather than to the older design.
TEST_F(TapsLoadControllerTest, CancelRestoresTheDesignAndOkKeepsTheLoadedTaps) {
  session_.SelectShape(5);  // Band-pass
  session_.ChangeFirSize(41);
  session_.SelectDataFormat(12);
  std::vector<double> design = ModuleTaps();
  std::string path = WriteFile("taps.txt", "0.5\n-0.25\n0.125\n");
  // The file holds one value per line, so the line separator is selected, which reparses before
  // the first check.
  Open(path).SelectSeparator(kTapsSeparatorLine);
  EXPECT_EQ(session_.Fields().shapeIndex, kLoadedShape);
  controller_->Finish(kTapsLoadCancel);
  EXPECT_EQ(session_.Fields().shapeIndex, 5u);
  EXPECT_EQ(session_.Fields().firSize, 41u);
  EXPECT_EQ(session_.Fields().dataFormat, 12u);
  EXPECT_EQ(ModuleTaps(), design);

  Open(path).Finish(kTapsLoadOk);
  EXPECT_EQ(session_.Fields().shapeIndex, kLoadedShape);
  EXPECT_EQ(ModuleTaps(), (std::vector<double>{0.5, -0.25, 0.125}));
  // Loaded taps in force when the dialog opens come back after a Cancel.
  Open(WriteFile("other.txt", "0.1\n0.2\n")).Finish(kTapsLoadCancel);
  EXPECT_EQ(ModuleTaps(), (std::vector<double>{0.5, -0.25, 0.125}));
}

// Every case starts from a good three-value preview and then applies one bad input. Only the
// failure message and the status differ between cases. The values, their source text, the
// value-change count, the module taps and the loaded shape must all stay as they were.
TEST_F(TapsLoadControllerTest, EveryBadInputKeepsTheLastGoodPreview) {
  std::string good = WriteFile("good.txt", "0.5;0.25;0.125");
  std::filesystem::create_directory(folder_ + "/folder");
  std::string large = folder_ + "/large.txt";
  {
    std::ofstream(large) << "1";
  }
  // A file of exactly kMaxTapsFileBytes is expected to be refused as too large.
  std::filesystem::resize_file(large, kMaxTapsFileBytes);
  std::string noNumbers = WriteFile("words.txt", "no numbers here; none at all");
  struct Case {
    const char* label;
    // An empty path makes the case select the clipboard after prepareClipboard has run, instead of
    // committing a file name.
    std::string path;  // empty: the clipboard
    void (*prepareClipboard)();
    std::string failure;  // "" for none
    // True where text was read but held no number, so the status shows kNoTapValuesStatus in place
    // of a message box.
    bool noValuesStatus;
  } cases[] = {
      {"missing file", folder_ + "/missing.txt", nullptr, std::string(kFileErrorTitle) + "|" + kFileOpenError, false},
      {"folder", folder_ + "/folder", nullptr, std::string(kFileErrorTitle) + "|" + kFileOpenError, false},
      {"too large", large, nullptr, std::string(kFileErrorTitle) + "|" + kFileTooLargeError, false},
      {"no numbers", noNumbers, nullptr, "", true},
      {"empty file", WriteFile("empty.txt", ""), nullptr, "", false},
      {"clipboard without text", "", [] { HeadlessSetClipboardForeign(); },
       std::string(kClipboardErrorTitle) + "|" + kClipboardFormatError, false},
      {"clipboard not answering", "", [] { HeadlessSetClipboardUnavailable(true); },
       std::string(kClipboardErrorTitle) + "|" + kClipboardAccessError, false},
      {"clipboard text without numbers", "", [] { SetClipboardText(u"abc"); }, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // One case marks the clipboard unavailable, so every round starts with it available again.
    HeadlessSetClipboardUnavailable(false);
    TapsLoadController& dialog = Open(good);
    ASSERT_EQ(dialog.Values().Count(), 3u);
    std::vector<double> taps = ModuleTaps();
    view_.failures.clear();
    int valueChanges = view_.valueChanges;
    if (c.path.empty()) {
      c.prepareClipboard();
      dialog.SelectSource(TapsLoadSource::kClipboard);
    } else {
      dialog.CommitFileName(c.path);
    }
    // The wait runs for small inputs too, because a reading may end on the task queue rather than
    // inside the call.
    WaitWhileBusy();
    EXPECT_EQ(view_.failures, c.failure.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.failure});
    EXPECT_EQ(dialog.StatusText(), c.noValuesStatus ? kNoTapValuesStatus : "");
    EXPECT_EQ(dialog.Values().Count(), 3u);
    EXPECT_EQ(dialog.Values().SourceText(), "0.5;0.25;0.125");
    EXPECT_EQ(view_.valueChanges, valueChanges);
    EXPECT_EQ(ModuleTaps(), taps);
    EXPECT_EQ(session_.Fields().shapeIndex, kLoadedShape);
  }
  // Leaves the clipboard available for the tests that follow.
  HeadlessSetClipboardUnavailable(false);
}

// With the default ";" separator and a comma decimal point, the three fields "h = {0,5", the one
// with the non-ASCII letter before "-0,25", and the one with the lone surrogate before "1e-1}"
// each give one number. Data format 0 is expected because the values are not integers.
TEST_F(TapsLoadControllerTest, ClipboardTextIsReadAsUtf8) {
  ASSERT_TRUE(SetClipboardText(u"h = {0,5; \u00E9-0,25;\xD800 1e-1}"));
  TapsLoadController& dialog = Open("", "Clipboard");
  EXPECT_EQ(dialog.Source(), TapsLoadSource::kClipboard);
  dialog.SelectDecimalPoint(kTapsDecimalComma);
  ASSERT_EQ(dialog.Values().Count(), 3u);
  EXPECT_EQ(dialog.Values().SourceValues()[0], 0.5);
  EXPECT_EQ(dialog.Values().SourceValues()[1], -0.25);
  EXPECT_NEAR(dialog.Values().SourceValues()[2], 0.1, 1e-15);
  EXPECT_EQ(dialog.DataFormat(), 0u);
  // The text shown keeps the non-ASCII character as its UTF-8 bytes, while the lone surrogate,
  // which has no UTF-8 form, becomes the replacement sequence.
  EXPECT_NE(dialog.Values().SourceText().find("\xC3\xA9"), std::string_view::npos);
  EXPECT_NE(dialog.Values().SourceText().find("\xEF\xBF\xBD"), std::string_view::npos) << "the lone surrogate";
}

// Each bad byte becomes its own replacement sequence, and parsing goes on past it. A field holding
// only replacements gives no number, and "3" followed by a stray continuation byte still gives 3,
// so four values remain.
TEST_F(TapsLoadControllerTest, MalformedUtf8IsReplacedNotCutShort) {
  TapsLoadController& dialog = Open(WriteFile("bad.txt", std::string("1;\xFF\xFE;2;\xC3;3\x80;4")));
  ASSERT_EQ(dialog.Values().Count(), 4u);
  EXPECT_EQ(dialog.Values().SourceValues()[3], 4.0);
  std::string_view text = dialog.Values().SourceText();
  EXPECT_EQ(text, "1;\xEF\xBF\xBD\xEF\xBF\xBD;2;\xEF\xBF\xBD;3\xEF\xBF\xBD;4");
}

TEST_F(TapsLoadControllerTest, ChoicesReparseOnceAndAreKept) {
  // In Text with ";" the fields are "...{100" and " -200, 300}", giving 100 and the first number
  // of the second field; C/C++ forces "," and ".", which gives the fields "{100; -200" and "300}".
  std::string path = WriteFile("decl.txt", "const short taps[3] = {100; -200, 300};");
  TapsLoadController& dialog = Open(path);
  EXPECT_EQ(dialog.Values().Count(), 2u) << "';' splits 100 from -200, 300";
  dialog.SelectSourceFormat(kTapsSourceCpp);
  EXPECT_EQ(dialog.Settings().separator, kTapsSeparatorComma);
  EXPECT_EQ(dialog.Settings().decimalPoint, kTapsDecimalDot);
  EXPECT_STREQ(record_.tapsLoadFormat, "C/C++");
  ASSERT_EQ(dialog.Values().Count(), 2u) << "100; -200 is one field now, then 300";
  // Half+1 takes the two values as the first half plus the centre tap and mirrors them into 100,
  // 300, 100, so the size is 2*2-1 = 3.
  dialog.SelectAvailable(kTapsAvailableHalfPlusOne);
  EXPECT_EQ(dialog.Values().Count(), 3u);
  EXPECT_EQ(session_.Fields().firSize, 3u);
  dialog.SelectDataFormat(16);
  EXPECT_EQ(session_.Fields().dataFormat, 16u);
  // Format 16 divides each integer by 2^15 = 32768.
  EXPECT_EQ(ModuleTaps(), (std::vector<double>{100 / 32768.0, 300 / 32768.0, 100 / 32768.0}));
  // OK writes every choice back into the record as its label.
  dialog.Finish(kTapsLoadOk);
  EXPECT_STREQ(record_.tapsLoadTapCount, "Half+1");
  EXPECT_STREQ(record_.tapsLoadSeparator, ",");
  EXPECT_STREQ(record_.tapsLoadDecimalPoint, ".");
  EXPECT_STREQ(record_.tapsLoadSource, "File");
  EXPECT_STREQ(record_.tapsLoadFileName, path.c_str());

  // The next opening takes them up again.
  TapsLoadController& again = Open(path);
  EXPECT_EQ(again.Settings().sourceFormat, kTapsSourceCpp);
  EXPECT_EQ(again.Settings().available, kTapsAvailableHalfPlusOne);
  EXPECT_EQ(again.Values().Count(), 3u);
}

// The file of more than 10 MiB holds one integer per line, ((i*7919) mod 65536) - 32768, so the
// second value is 7919 - 32768. With the default ";" separator the whole file is first one field,
// and selecting the line separator while that reading runs replaces it.
TEST_F(TapsLoadControllerTest, ALargeFileIsReadInTheBackground) {
  std::string text;
  for (unsigned i = 0; text.size() < 10 * 1024 * 1024; ++i) {
    text += std::to_string(static_cast<int>((i * 7919u) % 65536u) - 32768) + "\n";
  }
  std::string path = WriteFile("large.txt", text);
  TapsLoadController& dialog = Open(path);
  EXPECT_TRUE(dialog.Busy()) << "read and parsed off the GUI thread";
  // A new reading while one runs supersedes it.
  dialog.SelectSeparator(kTapsSeparatorLine);
  WaitWhileBusy();
  EXPECT_GT(dialog.Values().Count(), 1000000u);
  EXPECT_EQ(dialog.Values().SourceValues()[1], 7919 - 32768);
  // The session takes only the first 10001 taps even though over a million values are read, and
  // the status says so.
  EXPECT_EQ(dialog.DataFormat(), 17u) << "-32768 needs 16 bits of magnitude and a sign";
  EXPECT_EQ(session_.Fields().firSize, 10001u) << "the filter takes at most 10001 taps";
  EXPECT_FALSE(dialog.StatusText().empty()) << "says that only the first taps are used";
  EXPECT_TRUE(view_.failures.empty());

  // Cancelling while a reading runs leaves nothing behind to come back.
  dialog.Refresh();
  EXPECT_TRUE(dialog.Busy());
  dialog.Finish(kTapsLoadCancel);
  EXPECT_FALSE(dialog.Busy());
  EXPECT_EQ(session_.Fields().shapeIndex, 1u);
  // The controller is dropped first and queued messages are pumped afterwards, so anything posted
  // by the cancelled reading is processed before teardown.
  controller_.reset();
  FlushMessages();
}

// A header of two filters: three 16-bit taps, then five floating-point ones.
constexpr char kTwoArrays[] =
    "/* two filters */\n"
    "static const int16_t short_taps[3] = { 100, -200, 300 };\n"
    "static const float long_taps[5] = { 0.5f, -0.25f, 0.125f, -0.0625f, 0.03125f };\n";

TEST_F(TapsLoadControllerTest, AutoTakesTheLargestArrayAndAPickedOneHoldsUntilAnotherFile) {
  std::string path = WriteFile("two.h", kTwoArrays);
  TapsLoadController& dialog = Open(path);
  const std::vector<double> textValues(dialog.Values().SourceValues().begin(), dialog.Values().SourceValues().end());
  ASSERT_FALSE(textValues.empty());
  EXPECT_TRUE(dialog.AutoReading().candidates.empty()) << "no reading in Text";

  dialog.SelectSourceFormat(kTapsSourceAuto);
  EXPECT_STREQ(record_.tapsLoadFormat, "Auto");
  // Auto leaves the Text separator as it was, unlike C/C++, which forces ",".
  EXPECT_EQ(dialog.Settings().separator, kTapsSeparatorSemicolon) << "kept for Text, not forced as for C/C++";
  const TapsAutoReading& reading = dialog.AutoReading();
  ASSERT_EQ(reading.candidates.size(), 2u);
  EXPECT_EQ(reading.candidates[0].name.View(), "short_taps");
  EXPECT_EQ(reading.candidates[1].name.View(), "long_taps");
  EXPECT_EQ(reading.chosen, 1) << "the largest";
  ASSERT_FALSE(reading.messages.empty());
  EXPECT_EQ(reading.messages[0].line, 3u);
  EXPECT_NE(reading.messages[0].text.View().find("long_taps"), std::string_view::npos);
  EXPECT_EQ(ModuleTaps(), (std::vector<double>{0.5, -0.25, 0.125, -0.0625, 0.03125}));
  // Format 0 for float values; the int16_t array at index 0 gives 16 instead, and its integers are
  // divided by 32768.
  EXPECT_EQ(dialog.DataFormat(), 0u);

  dialog.SelectArray(0);
  EXPECT_EQ(dialog.AutoReading().chosen, 0);
  EXPECT_EQ(dialog.DataFormat(), 16u) << "int16_t suggests 16-bit integers";
  EXPECT_EQ(session_.Fields().dataFormat, 16u);
  EXPECT_EQ(ModuleTaps(), (std::vector<double>{100 / 32768.0, -200 / 32768.0, 300 / 32768.0}));
  // The pick holds for other choices, a new reading of the same file and a
  // round through Text.
  dialog.SelectAvailable(kTapsAvailableHalf);
  // Half mirrors the three picked values into 2*3 = 6 taps.
  EXPECT_EQ(dialog.Values().Count(), 6u);
  dialog.Refresh();
  EXPECT_EQ(dialog.AutoReading().chosen, 0);
  dialog.SelectAvailable(kTapsAvailableAll);
  dialog.SelectSourceFormat(kTapsSourceText);
  EXPECT_EQ(std::vector<double>(dialog.Values().SourceValues().begin(), dialog.Values().SourceValues().end()),
            textValues);
  EXPECT_TRUE(dialog.AutoReading().candidates.empty());
  EXPECT_STREQ(record_.tapsLoadFormat, "Text");
  dialog.SelectSourceFormat(kTapsSourceAuto);
  EXPECT_EQ(dialog.Values().Count(), 3u);

  // Out-of-range picks change nothing; choosing the file again forgets the pick.
  dialog.SelectArray(2);
  dialog.SelectArray(-1);
  EXPECT_EQ(dialog.AutoReading().chosen, 0);
  dialog.CommitFileName(path);
  EXPECT_EQ(dialog.AutoReading().chosen, 1);
  EXPECT_TRUE(view_.failures.empty());
}

TEST_F(TapsLoadControllerTest, AutoKeepsAFailedReadingToPickAnotherArrayFrom) {
  TapsLoadController& dialog = Open(WriteFile("good.txt", "0.5;0.25"));
  dialog.SelectSourceFormat(kTapsSourceAuto);
  ASSERT_EQ(dialog.Values().Count(), 2u);
  // The largest array holds a macro: nothing is loaded, and the other one can be picked.
  dialog.CommitFileName(WriteFile("macro.h",
                                  "const short a[2] = {1, 2};\n"
                                  "const short b[4] = {3, GAIN, 5, 6};\n"));
  EXPECT_EQ(dialog.StatusText(), kAutoFailedStatus);
  EXPECT_EQ(ModuleTaps(), (std::vector<double>{0.5, 0.25}));
  const TapsAutoReading& failed = dialog.AutoReading();
  ASSERT_EQ(failed.candidates.size(), 2u);
  EXPECT_EQ(failed.chosen, 1);
  ASSERT_TRUE(failed.Failed());
  EXPECT_EQ(failed.messages.back().line, 2u) << "the error names the macro's line";
  dialog.SelectArray(0);
  EXPECT_TRUE(dialog.StatusText().empty());
  EXPECT_EQ(ModuleTaps(), (std::vector<double>{1 / 32768.0, 2 / 32768.0})) << "short: 16-bit integers";
  EXPECT_FALSE(dialog.AutoReading().Failed());
}

// Only the three labels are read as such; an empty string, an unknown word and a number all fall
// back to Text. Whatever is read is written back to the record as that format's label, and only
// Auto reads the five-value array at opening.
TEST_F(TapsLoadControllerTest, TheStoredSourceFormatKeepsItsMeaning) {
  std::string path = WriteFile("two.h", kTwoArrays);
  struct Case {
    const char* stored;
    std::uint32_t format;
  } cases[] = {{"Text", kTapsSourceText}, {"C/C++", kTapsSourceCpp}, {"Auto", kTapsSourceAuto},
               {"", kTapsSourceText},     {"Automatic", kTapsSourceText}, {"2", kTapsSourceText}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::snprintf(record_.tapsLoadFormat, sizeof record_.tapsLoadFormat, "%s", c.stored);
    TapsLoadController& dialog = Open(path);
    EXPECT_EQ(dialog.Settings().sourceFormat, c.format);
    EXPECT_STREQ(record_.tapsLoadFormat, kTapsSourceFormatWithAutoLabels[c.format]) << "stored back as read";
    if (c.format == kTapsSourceAuto) {
      EXPECT_EQ(dialog.Values().Count(), 5u) << "read in Auto at opening";
    }
  }
}

// Valid text gives false and stays byte for byte. An incomplete multi-byte sequence followed by
// 'x' becomes one replacement sequence, and the zero byte and 'y' after it are kept, for six bytes
// in all.
TEST(TapsLoadReader, ReplacingMalformedUtf8TouchesOnlyBadTexts) {
  ZoneVector<char> good{'a', '\xC3', '\xA9'};
  EXPECT_FALSE(ReplaceMalformedUtf8(good));
  EXPECT_EQ(std::string(good.begin(), good.end()), "a\xC3\xA9");
  ZoneVector<char> bad{'\xE2', '\x82', 'x', '\0', 'y'};
  EXPECT_TRUE(ReplaceMalformedUtf8(bad));
  EXPECT_EQ(std::string(bad.begin(), bad.end()), std::string("\xEF\xBF\xBDx\0y", 6));
}

}  // namespace
}  // namespace tapsmith
