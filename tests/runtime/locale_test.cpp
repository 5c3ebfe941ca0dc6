#include <gtest/gtest.h>

#include <locale.h>

#include "runtime/locale_record.h"

namespace tapsmith {
namespace {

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
  const LocaleRecord record = ReadLocaleRecord("xx_NOWHERE.UTF-8");
  EXPECT_EQ(record.decimalSeparator, ".");
  EXPECT_EQ(record.dateSeparator, "/");
  ExpectEnglishNames(record);
}

TEST(LocaleRecordTest, GermanLocaleWhereInstalled) {
  locale_t probe = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
  if (!probe) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  freelocale(probe);
  const LocaleRecord record = ReadLocaleRecord("de_DE.UTF-8");
  EXPECT_EQ(record.decimalSeparator, ",");
  EXPECT_EQ(record.listSeparator, ";");
  EXPECT_EQ(record.dateSeparator, ".");
  EXPECT_EQ(record.monthNames[2], "M\xC3\xA4rz");
  EXPECT_EQ(record.dayNames[0], "Montag");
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
  EXPECT_EQ(LocaleDecimalSeparatorByte(), '.');
  InstallLocaleRecord(DefaultLocaleRecord());
  EXPECT_EQ(LocaleDecimalSeparatorByte(), '.');
}

}  // namespace
}  // namespace tapsmith
