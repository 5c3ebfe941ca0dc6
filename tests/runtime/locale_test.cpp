/*
 * Checks that a locale record holds English names with point decimals by default, and that
 * ReadLocaleRecord fills one from a C library locale or keeps the defaults when the name cannot be
 * loaded. It also checks that InstallLocaleRecord replaces the process-wide record that
 * GetLocaleRecord and LocaleDecimalSeparatorByte read. The German test compiles its locale with
 * localedef into a per-process temporary folder and points LOCPATH at it. It must clear that
 * environment before deleting the folder.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/locale_record.h"

// The C library's newlocale keeps the LOCPATH search list it splits without
// ever freeing it; that is no leak of ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:argz_add_sep\n"; }

namespace tapsmith {
namespace {

// Months are indexed from January at 0 and days from Monday at 0, so day index 6 is Sunday.
void ExpectEnglishNames(const LocaleRecord& record) {
  EXPECT_EQ(record.monthNames[0], "January");
  EXPECT_EQ(record.monthNames[11], "December");
  EXPECT_EQ(record.monthAbbreviations[4], "May");
  EXPECT_EQ(record.monthAbbreviations[8], "Sep");
  EXPECT_EQ(record.dayNames[0], "Monday");
  EXPECT_EQ(record.dayNames[6], "Sunday");
  EXPECT_EQ(record.dayAbbreviations[0], "Mon");
  EXPECT_EQ(record.dayAbbreviations[6], "Sun");
}

TEST(LocaleRecordTest, DefaultsAreEnglishWithPointDecimals) {
  const LocaleRecord record = DefaultLocaleRecord();
  EXPECT_EQ(record.dateSeparator, "/");
  EXPECT_EQ(record.decimalSeparator, ".");
  EXPECT_EQ(record.listSeparator, ",");
  EXPECT_EQ(record.timeSeparator, ":");
  ExpectEnglishNames(record);
}

TEST(LocaleRecordTest, ReadsThePosixLocale) {
  // Each of these names is expected to give the default values; SCOPED_TRACE tags any failure with
  // the name being read.
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    SCOPED_TRACE(name);
    const LocaleRecord record = ReadLocaleRecord(name);
    EXPECT_EQ(record.decimalSeparator, ".");
    EXPECT_EQ(record.dateSeparator, "/");  // "%m/%d/%y"
    EXPECT_EQ(record.timeSeparator, ":");  // "%H:%M:%S"
    EXPECT_EQ(record.listSeparator, ",");
    ExpectEnglishNames(record);
  }
}

TEST(LocaleRecordTest, AnUnknownLocaleKeepsTheDefaults) {
  // A name the C library cannot load leaves the decimals, dates and names at their defaults rather
  // than failing.
  const LocaleRecord record = ReadLocaleRecord("xx_NOWHERE.UTF-8");
  EXPECT_EQ(record.decimalSeparator, ".");
  EXPECT_EQ(record.dateSeparator, "/");
  ExpectEnglishNames(record);
}

// A German locale in Latin-1, compiled for the test so that the machine need
// not have it: comma decimals, dotted dates and names that must be converted
// to UTF-8.
TEST(LocaleRecordTest, GermanLatin1LocaleIsReadAndConverted) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent test runs from sharing one folder.
  const fs::path folder = fs::temp_directory_path() / ("tapsmith-locale-" + std::to_string(getpid()));
  const std::string command = "localedef -i de_DE -f ISO-8859-1 '" + (folder / "de_DE.ISO-8859-1").string() +
                              "' >/dev/null 2>&1";
  fs::create_directories(folder);
  const int status = std::system(command.c_str());
  // The exit status is only reported; the compiled LC_TIME file is what proves the locale was
  // built, and the folder is removed before skipping.
  if (!fs::exists(folder / "de_DE.ISO-8859-1" / "LC_TIME")) {
    fs::remove_all(folder);
    GTEST_SKIP() << "localedef could not build de_DE (status " << status << ")";
  }
  setenv("LOCPATH", folder.c_str(), 1);
  const LocaleRecord record = ReadLocaleRecord("de_DE.ISO-8859-1");
  // An empty name is read with LC_ALL set, so this record is expected to come from the environment
  // rather than from a named locale.
  setenv("LC_ALL", "de_DE.ISO-8859-1", 1);
  const LocaleRecord fromEnvironment = ReadLocaleRecord("");
  // Both variables are cleared before the folder is deleted, so later tests do not search a path
  // that no longer exists.
  unsetenv("LC_ALL");
  unsetenv("LOCPATH");
  fs::remove_all(folder);

  EXPECT_EQ(record.decimalSeparator, ",");
  EXPECT_EQ(record.listSeparator, ";");
  EXPECT_EQ(record.dateSeparator, ".");  // "%d.%m.%Y"
  EXPECT_EQ(record.timeSeparator, ":");
  // The expected month is written as UTF-8 bytes, so passing shows the Latin-1 text was converted
  // rather than copied.
  EXPECT_EQ(record.monthNames[2], "M\xC3\xA4rz");
  EXPECT_EQ(record.dayNames[0], "Montag");
  EXPECT_EQ(record.dayNames[6], "Sonntag");
  EXPECT_EQ(fromEnvironment.decimalSeparator, ",");
  EXPECT_EQ(fromEnvironment.monthNames[2], "M\xC3\xA4rz");
}

TEST(LocaleRecordTest, InstalledRecordIsTheGlobalOne) {
  LocaleRecord record = DefaultLocaleRecord();
  record.decimalSeparator = TextString(",");
  record.monthNames[0] = TextString("Januar");
  InstallLocaleRecord(record);
  EXPECT_EQ(GetLocaleRecord().monthNames[0], "Januar");
  EXPECT_EQ(LocaleDecimalSeparatorByte(), ',');
  record.decimalSeparator = TextString("");  // an empty separator cannot be written
  InstallLocaleRecord(record);
  // With an empty separator the byte getter falls back to '.'.
  EXPECT_EQ(LocaleDecimalSeparatorByte(), '.');
  // Reinstalling the defaults restores the global record for later tests in the same process.
  InstallLocaleRecord(DefaultLocaleRecord());
  EXPECT_EQ(LocaleDecimalSeparatorByte(), '.');
}

}  // namespace
}  // namespace tapsmith
