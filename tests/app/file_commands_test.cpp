// The File menu's commands and what they tell the user when they fail.
#include "app/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/temporary_folder.h"
#include "exchange/export_formats.h"
#include "runtime/locale_record.h"

namespace tapsmith {
namespace {

using testing::ReadWholeFile;
using testing::TemporaryFolder;
using testing::WriteWholeFile;

class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override { InstallLocaleRecord(DefaultLocaleRecord()); }
  TemporaryFolder folder_;
  FilterSession session_;
  CommandMessage message_;
};

// The expected text comes from calling WriteTapsExport directly with the same 8, data format 16
// and exponential flag the session holds and the module design's taps, so the saved file must
// match that export byte for byte.
TEST_F(FileCommands, SavedTapsAreTheExportOfTheModuleDesign) {
  session_.SelectDataFormat(16);
  session_.SetExponential(true);
  const std::string path = folder_.File("taps.txt");
  // The earlier file is 100000 bytes, longer than any export here, so an exact match below shows
  // the save replaced the whole file rather than writing over its start.
  WriteWholeFile(path, std::string(100000, 'x'));  // a longer earlier file
  ASSERT_TRUE(SaveTapsToFile(session_, path.c_str(), 8, message_));
  EXPECT_TRUE(message_.Empty());
  TextString expected;
  TapsExportOptions options;
  options.exponential = true;
  options.dataFormat = 16;
  ASSERT_TRUE(WriteTapsExport(8, expected, session_.Module().Taps(), session_.Module().TapCount(), options));
  EXPECT_EQ(ReadWholeFile(path), std::string(expected.View()));
  // This pins the export's line count for the default design, so a change in the default taps or
  // in the export layout also shows up here.
  EXPECT_EQ(std::count(expected.View().begin(), expected.View().end(), '\n'), 31);
}

TEST_F(FileCommands, AFailedSaveNamesThePathAndKeepsTheOldFile) {
  const std::string path = folder_.File("locked.dat");
  WriteWholeFile(path, "old contents");
  // Mode 0444 makes the file unwritable, so the save has to fail with EACCES and still leave the
  // old contents in place.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(SaveTapsToFile(session_, path.c_str(), 0, message_));
  EXPECT_EQ(ReadWholeFile(path), "old contents");
  // The message has to quote the path in double quotes and contain the system's text for the
  // error, which is checked against strerror of the expected errno.
  EXPECT_NE(message_.text.View().find("\"" + path + "\""), std::string_view::npos) << message_.text.CStr();
  EXPECT_NE(message_.text.View().find(std::strerror(EACCES)), std::string_view::npos) << message_.text.CStr();

  // Because a plain file named "file" exists, any path through it fails with ENOTDIR, which is a
  // second kind of failure the message has to report.
  const std::string missing = folder_.File("file/taps.dat");  // a file stands where a folder should be
  WriteWholeFile(folder_.File("file"), "");
  EXPECT_FALSE(SaveTapsToFile(session_, missing.c_str(), 0, message_));
  EXPECT_NE(message_.text.View().find(std::strerror(ENOTDIR)), std::string_view::npos) << message_.text.CStr();
}

TEST_F(FileCommands, ExportAndImportRoundTrip) {
  session_.SelectShape(5);  // Band-pass
  // The fractional rate and cut-off check that export and import keep fractions exactly, since the
  // two specifications are compared byte for byte below.
  session_.ChangeSamplingRate(48000.5);
  session_.ChangeUpperCutoff(12000.25);
  session_.ChangeFirSize(101);
  // The folder "sub" does not exist yet, so the export must create it before writing.
  const std::string path = folder_.File("sub/design.flt");
  ASSERT_TRUE(ExportFilterToFile(session_, path.c_str(), message_));

  FilterSession other;
  ASSERT_TRUE(ImportFilterFromFile(other, path.c_str(), message_));
  EXPECT_TRUE(message_.Empty());
  // memcmp covers every byte of FilterSpecification, including padding and the unused tails of any
  // fixed arrays, so the import must reproduce the exact bytes.
  EXPECT_EQ(std::memcmp(&other.Specification(), &session_.Specification(), sizeof(FilterSpecification)), 0);
  EXPECT_EQ(other.Module().TapCount(), 101u);
}

TEST_F(FileCommands, LoadedTapsAreNotExported) {
  const double taps[] = {0.25, 0.5, 0.25};
  // After taps are loaded directly, the export must refuse with a message containing "nothing was
  // written" and create no file, which the failing stat confirms.
  session_.LoadTaps(taps, 3, 0);
  const std::string path = folder_.File("loaded.flt");
  EXPECT_FALSE(ExportFilterToFile(session_, path.c_str(), message_));
  EXPECT_NE(message_.text.View().find("nothing was written"), std::string_view::npos);
  struct stat info;
  EXPECT_NE(stat(path.c_str(), &info), 0);
}

TEST_F(FileCommands, AnUnreadableImportChangesNothing) {
  session_.ChangeUpperCutoff(1234);
  const std::string path = folder_.File("missing.flt");
  EXPECT_FALSE(ImportFilterFromFile(session_, path.c_str(), message_));
  EXPECT_NE(message_.text.View().find(std::strerror(ENOENT)), std::string_view::npos) << message_.text.CStr();
  // The cut-off set before the import is still 1234, so a failed read leaves the session
  // unchanged.
  EXPECT_EQ(session_.Specification().upperCutoff, 1234);
}

TEST_F(FileCommands, AFileWithoutTheSectionIsAppliedAsMissingKeysAndSaysSo) {
  const std::string path = folder_.File("other.ini");
  WriteWholeFile(path, "[Other]\nFIR size=99\n");
  // The import still succeeds when the [Main] section is missing: its keys count as absent, so the
  // shape reads "None", and the message names the missing section.
  EXPECT_TRUE(ImportFilterFromFile(session_, path.c_str(), message_));
  EXPECT_NE(message_.text.View().find("[Main]"), std::string_view::npos);
  EXPECT_STREQ(session_.Specification().filterShape, "None");
}

}  // namespace
}  // namespace tapsmith
