/*
 * Exercises RegistrySettingsStore and IniSettingsStore through SaveTable and LoadTable, which walk
 * a key table of names, element counts, record offsets and value types, and checks both the exact
 * text each store writes and what reads back. Each test gets a fresh temporary folder from the
 * fixture. SetFileWriteFunction swaps the low-level write so failures can be forced, and TearDown
 * restores it. InstallLocaleRecord pins the decimal separator. Begin and End calls nest, and a
 * store writes its file only when the outermost End is reached.
 */
#include "model/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/settings_store_ini.h"
#include "model/settings_store_registry.h"
#include "runtime/locale_record.h"

namespace tapsmith {
namespace {

namespace fs = std::filesystem;

// Each registry store in these tests is built from these two names and folder_, and the tests then
// expect its file at folder_/Veltrano/Tapsmith.reg under the section header that WriteRegistry
// writes.
constexpr const char* kCompany = kSettingsCompanyKey;
constexpr const char* kProduct = kSettingsProductName;

// Gives each test its own temporary folder and restores the shared file writer and locale that
// tests change.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing X characters in place, so the pattern must be a writable
    // array; the returned pointer into it is copied into folder_ before the array goes out of
    // scope.
    char pattern[] = "/tmp/tapsmith-settings-XXXXXX";
    folder_ = mkdtemp(pattern);
    registryFile_ = folder_ + "/Veltrano/Tapsmith.reg";
    InstallLocaleRecord(DefaultLocaleRecord());  // "." decimals whatever the user's locale
  }
  void TearDown() override {
    // Restored first, so a FailingWrite left installed by a test whose assertion returned early
    // cannot leak into later tests.
    SetFileWriteFunction(nullptr);
    fs::remove_all(folder_);
  }
  // Binary mode keeps tabs, quotes and non-ASCII bytes exactly as stored, for byte-for-byte
  // comparison.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Writes a registry file by hand: the REGEDIT4 header and the key section, then the caller's
  // value lines as given, so reading can be checked on freely chosen value kinds, malformed ones
  // included.
  void WriteRegistry(const std::string& values) {
    fs::create_directories(folder_ + "/Veltrano");
    std::ofstream(registryFile_, std::ios::binary)
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n"
        << values;
  }
  std::string folder_;
  std::string registryFile_;
};

// No file exists yet, so both loads return false while the records still end up holding the
// defaults that the field checks list.
TEST_F(SettingsStoreTest, FirstRunKeepsTheDefaults) {
  RegistrySettingsStore store(kCompany, kProduct, folder_);
  SettingsRecord record;
  // Filling with 0x77 means any field the load left alone cannot pass as a default by chance.
  std::memset(&record, 0x77, sizeof record);
  EXPECT_FALSE(LoadTable(store, ApplicationKeyTable, record, &DefaultSettingsRecord));
  EXPECT_FALSE(LoadTable(store, FilterKeyTable, record.filter, &DefaultFilterSpecification));
  EXPECT_EQ(record.placementValid, 0u);
  EXPECT_STREQ(record.tapsLoadSource, "File");
  EXPECT_STREQ(record.tapsLoadFormat, "Text");
  EXPECT_STREQ(record.tapsLoadSeparator, ";");
  EXPECT_STREQ(record.tapsLoadDecimalPoint, ".");
  EXPECT_STREQ(record.filter.filterShape, "Low-pass");
  EXPECT_EQ(record.filter.firSize, 31u);
  EXPECT_EQ(record.filter.upperCutoff, 3000.0);
  EXPECT_FALSE(fs::exists(folder_ + "/Veltrano"));  // reading creates nothing
}

TEST_F(SettingsStoreTest, RegistryRoundTripsTheApplicationKeys) {
  SettingsRecord saved = DefaultSettingsRecord;
  saved.windowLeft = -10;
  // The minimum int32 is spelled as an expression because the literal 2147483648 does not fit an
  // int; it is written as dword 80000000 below.
  saved.windowTop = -2147483647 - 1;
  saved.windowWidth = 4294967295u;
  saved.windowHeight = 1024;
  // A high bit beside the known status flag must survive the round trip unchanged.
  saved.windowStatus = kWindowStatusMaximised | 0x10000000;
  saved.placementValid = 1;
  saved.exponentialFormat = 1;
  CopyLabel(saved.tapsLoadSource, "Clipboard");
  // Valid UTF-8, a Latin-1 byte and an encoded surrogate: a file name may hold any bytes.
  std::string longName = "/home/\xC3\xBC/caf\xE9/\xED\xB2\x80/\"quoted\" \\ taps\t.txt";
  // 1022 bytes is the longest name this field keeps: the next test shows a 1023-byte name coming
  // back one byte shorter.
  longName.resize(1022, 'n');
  CopyLabel(saved.tapsLoadFileName, longName);
  CopyLabel(saved.tapsLoadFormat, "C/C++ array");
  CopyLabel(saved.tapsLoadSeparator, "\t");
  CopyLabel(saved.tapsLoadDecimalPoint, ",");
  CopyLabel(saved.tapsLoadTapCount, "12345678901234");

  RegistrySettingsStore store(kCompany, kProduct, folder_);
  ASSERT_TRUE(SaveTable(store, ApplicationKeyTable, saved));
  std::string text = Read(registryFile_);
  // Integers are written as a dword of eight lower-case hex digits of their 32-bit pattern: -10
  // becomes fffffff6.
  EXPECT_NE(text.find("\"Left window coordinate\"=dword:fffffff6\n"), std::string::npos);
  EXPECT_NE(text.find("\"Top window coordinate\"=dword:80000000\n"), std::string::npos);
  EXPECT_NE(text.find("\"Window status\"=dword:10000040\n"), std::string::npos);
  // The tab appears raw between the quotes rather than escaped.
  EXPECT_NE(text.find("\"Taps load - Separator\"=\"\t\"\n"), std::string::npos);

  SettingsRecord loaded;
  // Prefilled with 0x77 so each application field checked below must have come from the file.
  std::memset(&loaded, 0x77, sizeof loaded);
  loaded.filter = DefaultFilterSpecification;
  // A second store object, so nothing held by the first one can supply the values.
  RegistrySettingsStore again(kCompany, kProduct, folder_);
  ASSERT_TRUE(LoadTable(again, ApplicationKeyTable, loaded, &DefaultSettingsRecord));
  EXPECT_EQ(loaded.windowLeft, saved.windowLeft);
  EXPECT_EQ(loaded.windowTop, saved.windowTop);
  EXPECT_EQ(loaded.windowWidth, saved.windowWidth);
  EXPECT_EQ(loaded.windowHeight, saved.windowHeight);
  EXPECT_EQ(loaded.windowStatus, saved.windowStatus);
  EXPECT_EQ(loaded.placementValid, 1u);
  EXPECT_EQ(loaded.exponentialFormat, 1u);
  EXPECT_STREQ(loaded.tapsLoadSource, "Clipboard");
  EXPECT_EQ(std::string(loaded.tapsLoadFileName), longName);
  EXPECT_STREQ(loaded.tapsLoadFormat, "C/C++ array");
  EXPECT_STREQ(loaded.tapsLoadSeparator, "\t");
  EXPECT_STREQ(loaded.tapsLoadDecimalPoint, ",");
  EXPECT_STREQ(loaded.tapsLoadTapCount, "12345678901234");
}

// CopyLabel lets a text fill its field up to the limit, but the round trip keeps one byte less: 15
// bytes come back as 14, and 1023 as 1022.
TEST_F(SettingsStoreTest, RegistryTextsAreCutOneByteShortOfTheLimit) {
  SettingsRecord saved = DefaultSettingsRecord;
  CopyLabel(saved.tapsLoadSource, "123456789012345");  // 15 bytes: the field's limit
  std::string name(1023, 'f');
  CopyLabel(saved.tapsLoadFileName, name);
  RegistrySettingsStore store(kCompany, kProduct, folder_);
  ASSERT_TRUE(SaveTable(store, ApplicationKeyTable, saved));
  SettingsRecord loaded = DefaultSettingsRecord;
  ASSERT_TRUE(LoadTable(store, ApplicationKeyTable, loaded));
  EXPECT_STREQ(loaded.tapsLoadSource, "12345678901234");
  EXPECT_EQ(std::string(loaded.tapsLoadFileName), std::string(1022, 'f'));
}

TEST_F(SettingsStoreTest, RegistryKeepsFilterFloatsToSixDecimals) {
  FilterSpecification saved = DefaultFilterSpecification;
  CopyLabel(saved.filterShape, "Low-pass Square Root Raised Cosine");
  CopyLabel(saved.dataFormat, "24-bit integer");
  saved.firSize = 255;
  saved.cicDecimation = 7;
  // Floats are written with six decimals, so 44100.123456789 is stored as 44100.123457 and reloads
  // as exactly that double.
  saved.samplingRate = 44100.123456789;
  saved.lowerCutoff = 0.1;
  // 1e-7 rounds to 0.000000 and reloads as 0.0; 9999.0000004999 reloads as 9999.0.
  saved.upperCutoff = 1e-7;
  saved.ramp = -2.5;
  saved.filterAmplitude = 9999.0000004999;
  // The floats are written with the locale's decimal separator and read
  // back under either.
  for (const char* separator : {".", ","}) {
    LocaleRecord locale = DefaultLocaleRecord();
    locale.decimalSeparator = TextString(separator);
    InstallLocaleRecord(locale);
    RegistrySettingsStore store(kCompany, kProduct, folder_);
    ASSERT_TRUE(SaveTable(store, FilterKeyTable, saved));
    // The default locale is back before the load, so the comma pass reads text written with a
    // comma while "." is the locale's separator.
    InstallLocaleRecord(DefaultLocaleRecord());
    std::string text = Read(registryFile_);
    EXPECT_NE(text.find("\"Sampling rate\"=\"44100" + std::string(separator) + "123457\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"Ramp\"=\"-2" + std::string(separator) + "500000\"\n"), std::string::npos) << text;
    // Integer fields stay dwords whatever the separator: 255 is 000000ff.
    EXPECT_NE(text.find("\"FIR size\"=dword:000000ff\n"), std::string::npos) << text;

    FilterSpecification loaded;
    // Zeroed so every field checked must come from the file; windowFunction was saved at its
    // default and must reload as that.
    std::memset(&loaded, 0, sizeof loaded);
    ASSERT_TRUE(LoadTable(store, FilterKeyTable, loaded, &DefaultFilterSpecification));
    EXPECT_STREQ(loaded.filterShape, "Low-pass Square Root Raised Cosine");
    EXPECT_STREQ(loaded.windowFunction, DefaultFilterSpecification.windowFunction);
    EXPECT_STREQ(loaded.dataFormat, "24-bit integer");
    EXPECT_EQ(loaded.firSize, 255u);
    EXPECT_EQ(loaded.cicDecimation, 7u);
    EXPECT_EQ(loaded.samplingRate, 44100.123457);
    EXPECT_EQ(loaded.lowerCutoff, 0.1);
    EXPECT_EQ(loaded.upperCutoff, 0.0);
    EXPECT_EQ(loaded.ramp, -2.5);
    EXPECT_EQ(loaded.filterAmplitude, 9999.0);
  }
}

// Calls ReadValue directly, one key and type at a time, into a 64-byte field prefilled with 0xEE;
// the 0xEE bytes after each expected prefix show where the reader stopped writing.
TEST_F(SettingsStoreTest, RegistryReadingAcceptsTheKindsEachTypeAllows) {
  WriteRegistry(
      "\"dword\"=dword:00000102\n"
      "\"qword\"=hex(b):01,00,00,00,00,00,00,80\n"
      "\"binary\"=hex:01,00,00,00,02,00,00,00,03\n"
      "\"floats\"=\"1,5 -2.25\t7 8\"\n"
      "\"utf16 in binary\"=hex:41,00,42,00,00,00,43,00\n"
      "\"long\"=\"abcdefghijklmnopqrstuvwxyz\"\n"
      "\"expandable\"=hex(2):41,00,00,00\n"
      "\"not a number\"=\"x1.5\"\n"
      "\"short dword\"=hex(4):01,02\n");
  // These lambdas turn a list of numbers into their bytes in native order, read from the
  // contiguous storage behind an initializer_list, to build the expected field images.
  auto int32s = [](std::initializer_list<int32_t> values) {
    return std::string(reinterpret_cast<const char*>(values.begin()), 4 * values.size());
  };
  auto float64s = [](std::initializer_list<double> values) {
    return std::string(reinterpret_cast<const char*>(values.begin()), 8 * values.size());
  };
  auto float32s = [](std::initializer_list<float> values) {
    return std::string(reinterpret_cast<const char*>(values.begin()), 4 * values.size());
  };
  const std::string unchanged;
  struct Case {
    const char* key;
    SettingsValueType type;
    // Counted in elements of the type, not bytes: three UInt32 span twelve bytes.
    uint32_t count;
    std::string expected;  // leading bytes of the field; empty: the field is untouched
  } cases[] = {
      {"dword", SettingsValueType::Int32, 1, int32s({0x102})},
      {"dword", SettingsValueType::UInt32, 3, int32s({0x102}) + std::string(8, '\xEE')},
      {"dword", SettingsValueType::Boolean, 1, "\x02"},
      {"dword", SettingsValueType::Float64, 1, float64s({258.0})},
      {"dword", SettingsValueType::Float32, 1, float32s({258.0f})},
      {"dword", SettingsValueType::Int64, 1, unchanged},
      {"dword", SettingsValueType::Text, 8, unchanged},
      {"dword", SettingsValueType::Bytes, 4, unchanged},
      {"qword", SettingsValueType::UInt64, 1, std::string("\x01\0\0\0\0\0\0\x80", 8)},
      {"qword", SettingsValueType::Int32, 1, unchanged},
      {"binary", SettingsValueType::Int32, 4, int32s({1, 2}) + std::string(8, '\xEE')},
      {"binary", SettingsValueType::Bytes, 4, std::string("\x01\0\0\0\xEE", 5)},
      {"binary", SettingsValueType::Boolean, 2, std::string("\x01\0\xEE", 3)},
      {"binary", SettingsValueType::Int64, 1, std::string("\x01\0\0\0\x02\0\0\0", 8)},
      {"floats", SettingsValueType::Float64, 3, float64s({1.5, -2.25, 7.0}) + std::string(8, '\xEE')},
      {"floats", SettingsValueType::Float32, 2, float32s({1.5f, -2.25f}) + std::string(4, '\xEE')},
      {"floats", SettingsValueType::Int32, 1, unchanged},
      {"utf16 in binary", SettingsValueType::Text, 15, std::string("AB\0\xEE", 4)},
      {"long", SettingsValueType::Text, 10, std::string("abcdefghi\0\xEE", 11)},
      {"expandable", SettingsValueType::Text, 15, unchanged},
      {"not a number", SettingsValueType::Float64, 1, unchanged},
      {"short dword", SettingsValueType::UInt32, 1, unchanged},
      {"missing", SettingsValueType::Int32, 1, unchanged},
  };
  RegistrySettingsStore store(kCompany, kProduct, folder_);
  for (const Case& c : cases) {
    unsigned char field[64];
    std::memset(field, 0xEE, sizeof field);
    // Traces: dword 0x102 read as three UInt32 fills only the first element; as Boolean only its
    // low byte 0x02 is stored; as Float64 or Float32 it becomes 258.0. The nine-byte binary read
    // as four Int32 yields just its two whole elements. The string "1,5 -2.25\t7 8" read as three
    // Float64 gives 1.5, -2.25 and 7, taking the comma as the decimal point and blanks or tabs as
    // separators.
    bool read = store.ReadValue(c.key, c.count, field, c.type);
    // True exactly when bytes are expected; a dword read as Int64, Text or Bytes, a qword read as
    // Int32, hex(2) text, "x1.5" as Float64, a two-byte hex(4) and a missing key all return false.
    EXPECT_EQ(read, !c.expected.empty()) << c.key << " as type " << static_cast<int>(c.type);
    // For a refused read, the first 16 bytes must all still be 0xEE.
    std::string expected = c.expected.empty() ? std::string(16, '\xEE') : c.expected;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field), expected.size()), expected)
        << c.key << " as type " << static_cast<int>(c.type);
  }
  // Here the count of 1 means one TextObject, whose old content is replaced by the whole 26-letter
  // value, while a Text field of count 10 kept nine letters and a terminator.
  TextString object("old");
  EXPECT_TRUE(store.ReadValue("long", 1, &object, SettingsValueType::TextObject));
  EXPECT_EQ(object.View(), "abcdefghijklmnopqrstuvwxyz");  // a text object is never cut
}

TEST_F(SettingsStoreTest, RegistryWritesEachTypeAsItsKind) {
  struct Record {
    uint8_t bytes[2];
    uint8_t flag;
    uint8_t flags[2];
    int32_t pair[2];
    int64_t big;
    uint64_t bigs[2];
    float single[2];
  } record = {{0xAB, 0xCD}, 7, {1, 0}, {1, -1}, -2, {1, 2}, {0.5f, -1.25f}};
  // A table ends at the entry whose key is null; each entry names the key, the element count, the
  // byte offset into the record and the element type.
  const SettingsKey table[] = {
      {"bytes", 2, offsetof(Record, bytes), SettingsValueType::Bytes},
      {"flag", 1, offsetof(Record, flag), SettingsValueType::Boolean},
      {"flags", 2, offsetof(Record, flags), SettingsValueType::Boolean},
      {"pair", 2, offsetof(Record, pair), SettingsValueType::Int32},
      {"big", 1, offsetof(Record, big), SettingsValueType::Int64},
      {"bigs", 2, offsetof(Record, bigs), SettingsValueType::UInt64},
      {"single", 2, offsetof(Record, single), SettingsValueType::Float32},
      {nullptr, 0, 0, SettingsValueType::Bytes},
  };
  RegistrySettingsStore store(kCompany, kProduct, folder_);
  ASSERT_TRUE(SaveTable(store, table, &record));
  // Bytes and any multi-element Boolean, Int32 or UInt64 array become hex bytes in memory order,
  // so -1 is ff,ff,ff,ff. A single Boolean becomes a dword keeping its 7. A single Int64 becomes
  // hex(b), -2 being fe then seven ff. Floats become one string, six decimals each, separated by
  // spaces. The file ends with a blank line.
  EXPECT_EQ(Read(registryFile_),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n"
            "\"bytes\"=hex:ab,cd\n"
            "\"flag\"=dword:00000007\n"
            "\"flags\"=hex:01,00\n"
            "\"pair\"=hex:01,00,00,00,ff,ff,ff,ff\n"
            "\"big\"=hex(b):fe,ff,ff,ff,ff,ff,ff,ff\n"
            "\"bigs\"=hex:01,00,00,00,00,00,00,00,02,00,00,00,00,00,00,00\n"
            "\"single\"=\"0.500000 -1.250000\"\n"
            "\n");
  Record loaded;
  std::memset(&loaded, 0, sizeof loaded);
  ASSERT_TRUE(LoadTable(store, table, &loaded, nullptr));
  for (const SettingsKey* entry = table; entry->key; ++entry) {
    // Bytes compared per entry: count times the element size, for example 2 × 8 for bigs, so the
    // padding between fields is skipped.
    std::size_t size = entry->count * SettingsElementSize(entry->type);
    EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(&loaded) + entry->field,
                          reinterpret_cast<char*>(&record) + entry->field, size),
              0)
        << entry->key;
  }
}

TEST_F(SettingsStoreTest, BeginAndEndAreCounted) {
  RegistrySettingsStore store(kCompany, kProduct, folder_);
  uint32_t value = 5;
  // Nested begins are counted; the file is written only when the count returns to zero.
  ASSERT_TRUE(store.BeginWriting());
  ASSERT_TRUE(store.BeginWriting());
  ASSERT_TRUE(store.WriteValue("A", 1, &value, SettingsValueType::UInt32));
  ASSERT_TRUE(store.EndWriting());
  EXPECT_FALSE(fs::exists(registryFile_));  // only the last end closes
  ASSERT_TRUE(store.BeginReading());        // reading inside writing sees the new value
  uint32_t read = 0;
  EXPECT_TRUE(store.ReadValue("A", 1, &read, SettingsValueType::UInt32));
  EXPECT_EQ(read, 5u);
  ASSERT_TRUE(store.EndReading());
  EXPECT_FALSE(fs::exists(registryFile_));
  ASSERT_TRUE(store.EndWriting());
  EXPECT_TRUE(fs::exists(registryFile_));
  EXPECT_FALSE(store.EndWriting());  // unbalanced

  // Single values open and close the store themselves.
  value = 6;
  // Without a surrounding Begin, WriteValue writes the file itself, so a new store sees 6 at once.
  ASSERT_TRUE(store.WriteValue("A", 1, &value, SettingsValueType::UInt32));
  RegistrySettingsStore other(kCompany, kProduct, folder_);
  EXPECT_TRUE(other.ReadValue("A", 1, &read, SettingsValueType::UInt32));
  EXPECT_EQ(read, 6u);
}

// Has the shape of POSIX write; installed through SetFileWriteFunction, it fails every call with
// errno EIO.
ssize_t FailingWrite(int, const void*, std::size_t) {
  errno = EIO;
  return -1;
}

TEST_F(SettingsStoreTest, RegistrySaveFailuresAreReported) {
  RegistrySettingsStore store(kCompany, kProduct, folder_);
  ASSERT_TRUE(SaveTable(store, ApplicationKeyTable, DefaultSettingsRecord));
  std::string before = Read(registryFile_);
  SettingsRecord changed = DefaultSettingsRecord;
  changed.windowLeft = 99;
  // With every write failing, SaveTable returns false and the file still holds the earlier save.
  SetFileWriteFunction(FailingWrite);
  EXPECT_FALSE(SaveTable(store, ApplicationKeyTable, changed));
  SetFileWriteFunction(nullptr);
  EXPECT_EQ(Read(registryFile_), before);
  // A read-only file makes the save fail the same way, again with its content unchanged.
  chmod(registryFile_.c_str(), 0444);
  EXPECT_FALSE(SaveTable(store, ApplicationKeyTable, changed));
  EXPECT_EQ(Read(registryFile_), before);
  // The store's folder cannot be created under /proc, so even a first save fails.
  RegistrySettingsStore nowhere(kCompany, kProduct, "/proc/tapsmith-test");
  EXPECT_FALSE(SaveTable(nowhere, ApplicationKeyTable, changed));
}

// Closing stores two tables, one save each, over the values of the last
// run. A sound file is replaced without a copy. A damaged file is copied
// aside by the first save and the copy survives the second; when no copy can
// be made the settings are stored anyway and the store says why.
TEST_F(SettingsStoreTest, ClosingKeepsADamagedFileAsideOnceOrReportsWhyNot) {
  for (bool backupBlocked : {false, true}) {
    RegistrySettingsStore store(kCompany, kProduct, folder_);
    // Two rounds of both saves on a sound file leave no .bak behind.
    for (int run = 0; run < 2; ++run) {
      ASSERT_TRUE(SaveTable(store, ApplicationKeyTable, DefaultSettingsRecord));
      ASSERT_TRUE(SaveTable(store, FilterKeyTable, DefaultFilterSpecification));
    }
    EXPECT_FALSE(fs::exists(registryFile_ + ".bak"));
    // An appended line with bad hex digits damages the file.
    std::ofstream(registryFile_, std::ios::app) << "\"windowLeft\"=hex:zz\n";
    const std::string original = Read(registryFile_);
    if (backupBlocked) {
      // An existing read-only .bak blocks the copy.
      std::ofstream(registryFile_ + ".bak") << "from an earlier run";
      chmod((registryFile_ + ".bak").c_str(), 0444);
    }
    SettingsRecord changed = DefaultSettingsRecord;
    changed.windowLeft = 321;
    ASSERT_TRUE(SaveTable(store, ApplicationKeyTable, changed));
    // The save succeeds either way. BackupError holds EACCES when the copy was blocked and 0
    // otherwise, and BackupPath names the .bak file in both cases.
    EXPECT_EQ(store.BackupError(), backupBlocked ? EACCES : 0);
    EXPECT_EQ(std::string(store.BackupPath()), registryFile_ + ".bak");
    // The second save finds the file the first save wrote, so it makes no copy, clears BackupError
    // and leaves the .bak as it was.
    ASSERT_TRUE(SaveTable(store, FilterKeyTable, DefaultFilterSpecification));
    EXPECT_EQ(store.BackupError(), 0);
    EXPECT_EQ(Read(registryFile_ + ".bak"), backupBlocked ? "from an earlier run" : original);

    SettingsRecord loaded;
    ASSERT_TRUE(LoadTable(store, ApplicationKeyTable, loaded, &DefaultSettingsRecord));
    EXPECT_EQ(loaded.windowLeft, 321);
    // Clears the folder so the blocked pass starts again from no file.
    fs::remove_all(folder_ + "/Veltrano");
  }
}

// One field of each value type, read and written by offset through kAllTypes.
struct AllTypes {
  uint8_t bytes[3];
  uint8_t flag;
  uint8_t flags[2];
  char text[8];
  int32_t signedValue;
  uint32_t unsignedValue;
  int32_t pair[2];
  int64_t big;
  uint64_t unsignedBig;
  float single;
  double real;
};

const SettingsKey kAllTypes[] = {
    {"bytes", 3, offsetof(AllTypes, bytes), SettingsValueType::Bytes},
    {"flag", 1, offsetof(AllTypes, flag), SettingsValueType::Boolean},
    {"flags", 2, offsetof(AllTypes, flags), SettingsValueType::Boolean},
    {"text", 7, offsetof(AllTypes, text), SettingsValueType::Text},
    {"signed", 1, offsetof(AllTypes, signedValue), SettingsValueType::Int32},
    {"unsigned", 1, offsetof(AllTypes, unsignedValue), SettingsValueType::UInt32},
    {"pair", 2, offsetof(AllTypes, pair), SettingsValueType::Int32},
    {"big", 1, offsetof(AllTypes, big), SettingsValueType::Int64},
    {"unsigned big", 1, offsetof(AllTypes, unsignedBig), SettingsValueType::UInt64},
    {"single", 1, offsetof(AllTypes, single), SettingsValueType::Float32},
    {"real", 1, offsetof(AllTypes, real), SettingsValueType::Float64},
    {nullptr, 0, 0, SettingsValueType::Bytes},
};

TEST_F(SettingsStoreTest, IniWritesEveryTypeInItsEncoding) {
  AllTypes record = {{1, 2, 3},          5,          {0, 7}, "hi", -5, 4294967295u, {1, -1},
                     0x0102030405060708, UINT64_MAX, 1.0f,   -2.0};
  std::string path = folder_ + "/sub/all.ini";
  // The two names form the section header "[Main - Sub]".
  IniSettingsStore store(path, "Main", "Sub");
  ASSERT_TRUE(SaveTable(store, kAllTypes, &record));
  // Struct values are upper-case hex of the field's bytes followed by one checksum byte, the low
  // byte of their sum: 01 02 03 ends in 06, and pair's bytes sum to 0x3FD and end in FD. A single
  // Boolean is written as 1 from 5, the Boolean pair as bytes, single Int32 and UInt32 as decimal,
  // and even single floats as bytes.
  EXPECT_EQ(Read(path),
            "[Main - Sub]\n"
            "bytes=01020306\n"
            "flag=1\n"
            "flags=000707\n"
            "text=hi\n"
            "signed=-5\n"
            "unsigned=4294967295\n"
            "pair=01000000FFFFFFFFFD\n"
            "big=080706050403020124\n"
            "unsigned big=FFFFFFFFFFFFFFFFF8\n"
            "single=0000803FBF\n"
            "real=00000000000000C0C0\n");
  AllTypes loaded;
  std::memset(&loaded, 0, sizeof loaded);
  ASSERT_TRUE(LoadTable(store, kAllTypes, &loaded, nullptr));
  EXPECT_EQ(std::memcmp(loaded.bytes, record.bytes, 3), 0);
  EXPECT_EQ(loaded.flag, 1);  // a Boolean is stored as 0 or 1
  EXPECT_EQ(std::memcmp(loaded.flags, record.flags, 2), 0);
  EXPECT_STREQ(loaded.text, "hi");
  EXPECT_EQ(loaded.signedValue, -5);
  EXPECT_EQ(loaded.unsignedValue, 4294967295u);
  EXPECT_EQ(loaded.pair[0], 1);
  EXPECT_EQ(loaded.pair[1], -1);
  EXPECT_EQ(loaded.big, 0x0102030405060708);
  EXPECT_EQ(loaded.unsignedBig, UINT64_MAX);
  EXPECT_EQ(loaded.single, 1.0f);
  EXPECT_EQ(loaded.real, -2.0);
}

TEST_F(SettingsStoreTest, IniMissingKeysFollowTheProfileReaders) {
  std::string path = folder_ + "/partial.ini";
  // The file sets four of kAllTypes' eleven keys. flag is not a number, bytes' checksum 07 does
  // not equal 1+2+3 = 06, real's checksum is C1 where its bytes sum to C0, and text has an empty
  // value.
  std::ofstream(path) << "[Main]\nflag=abc\nbytes=0102030607\nreal=00000000000000C0C1\ntext=\n";
  AllTypes record;
  std::memset(&record, 0x33, sizeof record);
  // With only one name the section header is "[Main]".
  IniSettingsStore store(path, "Main");
  // Missing or malformed keys do not make LoadTable fail.
  ASSERT_TRUE(LoadTable(store, kAllTypes, &record, nullptr));
  EXPECT_EQ(record.flag, 0);         // not a number
  EXPECT_EQ(record.signedValue, 0);  // missing integer reads as 0
  EXPECT_EQ(record.unsignedValue, 0u);
  EXPECT_STREQ(record.text, "");          // missing text reads as empty
  EXPECT_EQ(record.bytes[0], 0x33);       // malformed struct: untouched
  EXPECT_EQ(record.pair[0], 0x33333333);  // missing struct: untouched
  EXPECT_EQ(record.big, 0x3333333333333333);
  // The double made of 0x33 bytes is checked by its bit pattern through memcpy rather than by its
  // value.
  uint64_t realBits;
  std::memcpy(&realBits, &record.real, 8);
  EXPECT_EQ(realBits, 0x3333333333333333u);  // checksum off by one
}

TEST_F(SettingsStoreTest, IniStoreWritesOnceAtTheLastEnd) {
  std::string path = folder_ + "/batch.ini";
  const std::string original = "[Main]\nsigned=1\n";
  std::ofstream(path) << original;
  IniSettingsStore store(path, "Main");
  int32_t value = 2;
  // Inside BeginWriting the store holds the new value: the file is unchanged, yet ReadValue
  // already returns 2.
  ASSERT_TRUE(store.BeginWriting());
  ASSERT_TRUE(store.WriteValue("signed", 1, &value, SettingsValueType::Int32));
  EXPECT_EQ(Read(path), original);
  int32_t read = 0;
  EXPECT_TRUE(store.ReadValue("signed", 1, &read, SettingsValueType::Int32));
  EXPECT_EQ(read, 2);
  // When the last EndWriting cannot write, it returns false and the file keeps its original text.
  SetFileWriteFunction(FailingWrite);
  EXPECT_FALSE(store.EndWriting());
  SetFileWriteFunction(nullptr);
  EXPECT_EQ(Read(path), original);

  // A file that exists but cannot be read is never overwritten blind.
  fs::create_directory(folder_ + "/folder.ini");
  IniSettingsStore unreadable(folder_ + "/folder.ini", "Main");
  // A directory at the path cannot be read as a file, so writing is refused, while reading begins
  // and reports Unreadable; a begin for writing inside that read is still refused.
  EXPECT_FALSE(unreadable.BeginWriting());
  EXPECT_TRUE(unreadable.BeginReading());
  EXPECT_EQ(unreadable.FileStatus(), MappedFile::Status::Unreadable);
  EXPECT_FALSE(unreadable.BeginWriting());
  EXPECT_TRUE(unreadable.EndReading());
}

TEST(SettingsFloatText, ReadsNumbersWithEitherSeparator) {
  // Each case gives the text, the most values to read, how many must be stored and their values.
  // Parsing keeps what came before the first token that is not a number: "1;2" stores one value,
  // "1e5" stores 1.0, not 100000, and "1 2 3" with count 2 stores two. A digit must come before
  // any separator, so ".5" and "-" store nothing, while "+3" and "4." are taken.
  struct Case {
    const char* text;
    uint32_t count;
    uint32_t stored;
    double values[3];
  } cases[] = {
      {"8000.000000", 1, 1, {8000.0}},
      {"8000,5", 1, 1, {8000.5}},
      {"  \t-0.25 +3 4.", 3, 3, {-0.25, 3.0, 4.0}},
      {"1 2 3", 2, 2, {1.0, 2.0}},
      {"1;2", 2, 1, {1.0}},
      {".5", 1, 0, {}},
      {"-", 1, 0, {}},
      {"", 1, 0, {}},
      {"0.1000000000000000055511151231257827", 1, 1, {0.1}},
      {"1e5", 2, 1, {1.0}},
  };
  for (const Case& c : cases) {
    // -7 marks entries the parser left unstored.
    double values[3] = {-7, -7, -7};
    EXPECT_EQ(ParseFloatsFromText(c.text, c.count, values, false), c.stored) << c.text;
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(values[i], i < c.stored ? c.values[i] : -7.0) << c.text << " #" << i;
    }
  }
  // A 400-digit number is refused as a whole rather than stored as an out-of-range value.
  std::string huge(400, '9');
  double value = 0;
  EXPECT_EQ(ParseFloatsFromText(huge, 1, &value, false), 0u);  // beyond any double
  EXPECT_EQ(value, 0.0);
}

}  // namespace
}  // namespace tapsmith
