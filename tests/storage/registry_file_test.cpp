/*
 * Tests a store that keeps registry-style keys in REGEDIT4 text files under a config folder.
 * RegistryFilePath and RegistryConfigFolder map a key to its file; RegistryKeyContent parses that
 * text for one section, answers FindValue, takes SetValue and writes the regedit form into a
 * MemoryByteSink. RegistryKey runs the same work over the real file: Open or Create must come
 * before SetValue, and Close writes the file back. When a rewrite would drop text, Close first
 * copies the old file to a .bak file. SetFileWriteFunction swaps in a failing write call, and the
 * fixture resets it after every test.
 */
#include "storage/registry_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tapsmith {
namespace {

namespace fs = std::filesystem;

// kKey is the form RegistryKey and RegistryFilePath take; kSection is the bracketed header form,
// with the HKEY_CURRENT_USER root, that RegistryKeyContent::Parse looks for.
constexpr const char* kKey = "Software\\Veltrano\\Tapsmith";
constexpr const char* kSection = "HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith";

// Gives each test a fresh temporary folder; file_ is where kKey maps under it, as the path test
// shows: folder/Veltrano/Tapsmith.reg.
class RegistryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/tapsmith-reg-XXXXXX";
    folder_ = mkdtemp(pattern);
    file_ = folder_ + "/Veltrano/Tapsmith.reg";
  }
  void TearDown() override {
    // Resetting the hook here means a failing write function cannot leak into later tests, even
    // when an ASSERT leaves a test before its own reset.
    SetFileWriteFunction(nullptr);
    fs::remove_all(folder_);
  }
  void WriteFile(const std::string& text) {
    // std::ofstream does not create parent folders, so the company folder is made first.
    fs::create_directories(folder_ + "/Veltrano");
    // Binary mode writes the text byte for byte, so the CRLF inputs reach the parser unchanged.
    std::ofstream(file_, std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string folder_;
  std::string file_;
};

// Encodes each UTF-16 code unit low byte first and appends a two-byte NUL terminator, the stored
// form of string values; u"%A" gives 25 00 41 00 00 00, which matches the hex(2) line in the parse
// test.
std::string Utf16(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  bytes.append(2, '\0');
  return bytes;
}

// Each int is cut to one char, so 0xFF becomes the byte FF and a list of four gives a four-byte
// dword.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// The key must begin with Software, in any case, then a company and a product; deeper subkeys
// share the product's file. Refused: too few parts, another root, "..", a slash inside a part, an
// empty part and an empty key.
TEST(RegistryFilePathTest, MapsTheProductKeyToOneFile) {
  ZoneString path;
  ASSERT_TRUE(RegistryFilePath("/cfg", "Software\\Veltrano\\Tapsmith", path));
  EXPECT_EQ(path, "/cfg/Veltrano/Tapsmith.reg");
  ASSERT_TRUE(RegistryFilePath("/cfg", "software\\Veltrano\\Tapsmith\\Sub", path));
  EXPECT_EQ(path, "/cfg/Veltrano/Tapsmith.reg");
  for (const char* bad : {"Software\\Veltrano", "System\\Veltrano\\Tapsmith", "Software\\..\\Tapsmith",
                          "Software\\Veltrano\\a/b", "Software\\\\Tapsmith", ""}) {
    EXPECT_FALSE(RegistryFilePath("/cfg", bad, path)) << bad;
  }
}

// XDG_CONFIG_HOME counts only when it is absolute; otherwise HOME plus /.config is used, and with
// neither set the call fails. The saved values are put back afterwards, and an empty saved value
// is treated as unset.
TEST(RegistryFilePathTest, ConfigFolderFollowsXdgThenHome) {
  std::string savedXdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  ZoneString folder;
  setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  ASSERT_TRUE(RegistryConfigFolder(folder));
  EXPECT_EQ(folder, "/xdg/config");
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/user", 1);
  ASSERT_TRUE(RegistryConfigFolder(folder));
  EXPECT_EQ(folder, "/home/user/.config");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_FALSE(RegistryConfigFolder(folder));
  if (!savedXdg.empty()) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (!savedHome.empty()) setenv("HOME", savedHome.c_str(), 1);
}

// Covers the accepted forms: a case-insensitive section match, escaped quotes and backslashes,
// UTF-8 converted to UTF-16, @ for the default value, a short dword padded to four bytes, a hex
// list continued with a backslash and leading spaces, an empty hex list, an unknown hex(7) kind
// kept as it is, and spaces around the equals sign.
TEST(RegistryKeyContentTest, ParsesEveryValueForm) {
  const std::string text =
      "REGEDIT4\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
      "\"Text\"=\"not ours\"\r\n"
      "\r\n"
      "[hkey_current_user\\software\\veltrano\\tapsmith]\r\n"
      "\"Text\"=\"a \\\"quoted\\\" \\\\ path \xCE\xB1\"\r\n"
      "@=\"default\"\r\n"
      "\"Count\"=dword:0000001F\r\n"
      "\"Short\"=dword:1f\r\n"
      "\"Big\"=hex(b):01,02,03,04,05,06,07,08\r\n"
      "\"Blob\"=hex:de,AD,\\\r\n"
      "  be,ef\r\n"
      "\"Empty\"=hex:\r\n"
      "\"Expand\"=hex(2):25,00,41,00,00,00\r\n"
      "\"Multi\"=hex(7):61,00,00,00,00,00\r\n"
      "\"Spaced\" = \"x\"\r\n";
  RegistryKeyContent content;
  content.Parse(text, kSection);
  ASSERT_TRUE(content.IsRegistryText());
  ASSERT_TRUE(content.HasKey());
  EXPECT_FALSE(content.WouldLoseText());
  struct Case {
    const char* name;
    uint32_t kind;
    std::string data;
  } cases[] = {
      {"text", kRegistryString, Utf16(u"a \"quoted\" \\ path \u03B1")},
      {"", kRegistryString, Utf16(u"default")},
      {"Count", kRegistryDword, Bytes({0x1F, 0, 0, 0})},
      {"Short", kRegistryDword, Bytes({0x1F, 0, 0, 0})},
      {"Big", kRegistryQword, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"Blob", kRegistryBinary, Bytes({0xDE, 0xAD, 0xBE, 0xEF})},
      {"Empty", kRegistryBinary, ""},
      {"Expand", kRegistryExpandString, Utf16(u"%A")},
      {"Multi", 7, Bytes({0x61, 0, 0, 0, 0, 0})},
      {"Spaced", kRegistryString, Utf16(u"x")},
  };
  for (const Case& c : cases) {
    // Looking up "text" finds "Text", so value names match regardless of case.
    const RegistryValue* value = content.FindValue(c.name);
    ASSERT_NE(value, nullptr) << c.name;
    EXPECT_EQ(value->kind, c.kind) << c.name;
    EXPECT_EQ(std::string(value->data), c.data) << c.name;
  }
  // The count equals the cases, so the Other section's "Text" value was not mixed into this key.
  EXPECT_EQ(content.Values().size(), std::size(cases));
}

// The writer uses LF line ends, a blank line after the header and one after the key, and keeps the
// order of insertion. A dword is written as eight lowercase hex digits from its little-endian
// bytes (F6 FF FF FF gives fffffff6). A string holding a newline falls back to hex(1), and the
// empty name becomes @. A name holding a newline is refused.
TEST(RegistryKeyContentTest, WritesTheRegeditForm) {
  RegistryKeyContent content;
  content.Parse("", kSection);
  content.CreateKey();
  ASSERT_TRUE(content.SetValue("Name", kRegistryString, Utf16(u"say \"hi\" C:\\x")));
  ASSERT_TRUE(content.SetValue("Count", kRegistryDword, Bytes({0xF6, 0xFF, 0xFF, 0xFF})));
  ASSERT_TRUE(content.SetValue("Big", kRegistryQword, Bytes({1, 0, 0, 0, 0, 0, 0, 0x80})));
  ASSERT_TRUE(content.SetValue("Blob", kRegistryBinary, Bytes({0xAB})));
  ASSERT_TRUE(content.SetValue("Lines", kRegistryString, Utf16(u"a\nb")));
  ASSERT_TRUE(content.SetValue("", kRegistryExpandString, Utf16(u"%")));
  EXPECT_FALSE(content.SetValue("bad\nname", kRegistryDword, Bytes({0, 0, 0, 0})));
  MemoryByteSink sink;
  ASSERT_TRUE(content.WriteTo(sink));
  EXPECT_EQ(sink.text,
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n"
            "\"Name\"=\"say \\\"hi\\\" C:\\\\x\"\n"
            "\"Count\"=dword:fffffff6\n"
            "\"Big\"=hex(b):01,00,00,00,00,00,00,80\n"
            "\"Blob\"=hex:ab\n"
            "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\n"
            "@=hex(2):25,00,00,00\n"
            "\n");
}

// Values that cannot be shown as a quoted string or a dword must still come back with the same
// kind and bytes: an unpaired surrogate, a missing or misplaced NUL, an odd length, a two-byte
// dword and an unknown kind.
TEST(RegistryKeyContentTest, WrittenValuesParseBackExactly) {
  std::string longBinary;
  // The index wraps when cast to char, so the 300 bytes cover all 256 byte values.
  for (int i = 0; i < 300; ++i) longBinary.push_back(static_cast<char>(i));
  struct Case {
    const char* name;
    uint32_t kind;
    std::string data;
  } cases[] = {
      {"Plain", kRegistryString, Utf16(u"Blackman (\u03B1=0.16) \U0001F600")},
      {"Empty string", kRegistryString, Utf16(u"")},
      {"Unpaired", kRegistryString, Bytes({0x00, 0xD8, 0, 0})},
      {"No terminator", kRegistryString, Bytes({0x41, 0})},
      {"Odd", kRegistryString, Bytes({0x41})},
      {"Inner NUL", kRegistryString, Bytes({0x41, 0, 0, 0, 0x42, 0, 0, 0})},
      {"Long", kRegistryBinary, longBinary},
      {"Odd dword", kRegistryDword, Bytes({1, 2})},
      {"Unknown kind", 0x1234, Bytes({9})},
      {"Quote\"and\\backslash", kRegistryBinary, ""},
  };
  RegistryKeyContent content;
  content.Parse("", kSection);
  content.CreateKey();
  for (const Case& c : cases) ASSERT_TRUE(content.SetValue(c.name, c.kind, c.data)) << c.name;
  MemoryByteSink sink;
  ASSERT_TRUE(content.WriteTo(sink));
  RegistryKeyContent again;
  again.Parse(sink.text, kSection);
  EXPECT_FALSE(again.WouldLoseText()) << sink.text;
  for (const Case& c : cases) {
    const RegistryValue* value = again.FindValue(c.name);
    ASSERT_NE(value, nullptr) << c.name;
    EXPECT_EQ(value->kind, c.kind) << c.name;
    EXPECT_EQ(std::string(value->data), c.data) << c.name;
  }
}

// WouldLoseText is set when the key's own lines hold something a rewrite would drop: a bad hex
// digit, a dword over eight digits, a trailing comma, an open quote, an unknown escape, an invalid
// UTF-8 byte, a bad hex kind, an unknown type, a repeated name or a repeated section. A missing or
// foreign header and binary data count as a loss; empty text does not.
TEST(RegistryKeyContentTest, FlagsWhatARewriteWouldDrop) {
  struct Case {
    const char* text;
    bool hasKey;
    bool loses;
    const char* readable;  // a value that still reads, or null
  } cases[] = {
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"a\"=dword:1\n", true, false, "a"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"a\"=dword:1\n\"b\"=hex:0g\n", true,
       true, "a"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"a\"=dword:123456789\n", true, true,
       nullptr},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"a\"=hex:1,\n", true, true, nullptr},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"a\"=\"open\n", true, true, nullptr},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"a\"=\"\\n\"\n", true, true, nullptr},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"a\"=\"\xFF\"\n", true, true, nullptr},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"a\"=hex(zz):00\n", true, true,
       nullptr},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"a\"=str:x\n", true, true, nullptr},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"a\"=dword:1\n\"a\"=dword:2\n", true,
       true, "a"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"a\"=dword:1\n"
       "[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"b\"=dword:2\n",
       true, true, "b"},
      // Lines the key does not own are carried through, so they are not lost.
      {"REGEDIT4\ngarbage\n[Other]\n\"x\"=hex:zz\n", false, false, nullptr},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith", false, false, nullptr},
      {"Windows Registry Editor Version 5.00\n", false, true, nullptr},
      {"\x7F"
       "ELF\x01\x02\x00\xFF",
       false, true, nullptr},
      {"", false, false, nullptr},
  };
  // Each case parses into a fresh object, so no state is carried between texts.
  for (const Case& c : cases) {
    RegistryKeyContent content;
    content.Parse(c.text, kSection);
    EXPECT_EQ(content.HasKey(), c.hasKey) << c.text;
    EXPECT_EQ(content.WouldLoseText(), c.loses) << c.text;
    if (c.readable) {
      EXPECT_NE(content.FindValue(c.readable), nullptr) << c.text;
    }
  }
}

// Open fails on a missing key without creating any folders; Create makes the key, and Close writes
// the file in the same layout as WriteTo.
TEST_F(RegistryFileTest, MissingKeyFailsToOpenAndCreateMakesIt) {
  RegistryKey key;
  EXPECT_FALSE(key.Open(folder_, kKey));
  EXPECT_FALSE(fs::exists(folder_ + "/Veltrano"));
  ASSERT_TRUE(key.Create(folder_, kKey));
  ASSERT_TRUE(key.SetValue("Count", kRegistryDword, Bytes({5, 0, 0, 0})));
  ASSERT_TRUE(key.Close());
  EXPECT_EQ(ReadFile(file_),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"Count\"=dword:00000005\n\n");
  ASSERT_TRUE(key.Open(folder_, kKey));
  // A lowercase lookup finds "Count", so names match regardless of case through RegistryKey as
  // well.
  ASSERT_NE(key.FindValue("count"), nullptr);
  EXPECT_EQ(std::string(key.FindValue("count")->data), Bytes({5, 0, 0, 0}));
  EXPECT_TRUE(key.Close());

  // A file without the key reads as a first run.
  WriteFile("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Other]\n");
  EXPECT_FALSE(key.Open(folder_, kKey));
}

// Only the key's own section is regenerated, with LF ends and a closing blank line. The note, the
// CRLF ends, the other key's invalid line and the Sub section after it all stay byte for byte.
TEST_F(RegistryFileTest, RewriteKeepsTheRestOfTheFileByteForByte) {
  const std::string before =
      "REGEDIT4\r\n\r\n; a note\r\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Other]\r\n\"x\"=hex:zz\r\n\r\n";
  const std::string after = "[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith\\Sub]\r\n\"y\"=\"\xFF\"\r\n";
  WriteFile(before + "[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\r\n\"Old\"=dword:00000001\r\n\r\n" +
            after);
  RegistryKey key;
  ASSERT_TRUE(key.Create(folder_, kKey));
  ASSERT_TRUE(key.SetValue("New", kRegistryBinary, "\x01"));
  ASSERT_TRUE(key.Close());
  EXPECT_EQ(ReadFile(file_), before +
                                 "[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n"
                                 "\"Old\"=dword:00000001\n\"New\"=hex:01\n\n" +
                                 after);
  // The key itself held nothing a rewrite would lose, so no backup is made even though other
  // sections hold bad lines.
  EXPECT_FALSE(fs::exists(file_ + ".bak"));
}

// A continuation backslash on the key's last line must not pull the next section header into the
// value list; the Other section still appears intact after the rewrite.
TEST(RegistryKeyContentTest, AContinuationNeverSwallowsTheNextKey) {
  const std::string other = "[HKEY_CURRENT_USER\\Software\\Veltrano\\Other]\n\"x\"=dword:00000001\n";
  const std::string text =
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"a\"=hex:01,\\\n" + other;
  RegistryKeyContent content;
  content.Parse(text, kSection);
  EXPECT_TRUE(content.WouldLoseText());  // the cut-off list
  ASSERT_TRUE(content.SetValue("b", kRegistryDword, Bytes({2, 0, 0, 0})));
  MemoryByteSink sink;
  ASSERT_TRUE(content.WriteTo(sink));
  EXPECT_NE(std::string(sink.text).find(other), std::string::npos) << sink.text;
}

TEST_F(RegistryFileTest, DamagedOrForeignFileIsKeptAsBackup) {
  const std::string damaged =
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"Good\"=dword:00000002\n\"Bad\"=hex:"
      "1x\n";
  WriteFile(damaged);
  RegistryKey key;
  ASSERT_TRUE(key.Open(folder_, kKey));
  ASSERT_NE(key.FindValue("Good"), nullptr);
  EXPECT_EQ(key.FindValue("Bad"), nullptr);
  ASSERT_TRUE(key.SetValue("Good", kRegistryDword, Bytes({3, 0, 0, 0})));
  ASSERT_TRUE(key.Close());
  EXPECT_EQ(key.BackupError(), 0);
  EXPECT_EQ(ReadFile(file_ + ".bak"), damaged);
  const std::string repaired =
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"Good\"=dword:00000003\n\n";
  EXPECT_EQ(ReadFile(file_), repaired);
  // The next save of the same run finds a sound file: the copy of the
  // damaged one stays as it was.
  ASSERT_TRUE(key.Create(folder_, kKey));
  ASSERT_TRUE(key.SetValue("Good", kRegistryDword, Bytes({3, 0, 0, 0})));
  ASSERT_TRUE(key.Close());
  EXPECT_EQ(ReadFile(file_ + ".bak"), damaged);
  EXPECT_EQ(ReadFile(file_), repaired);

  std::string binary;
  // i * 37 is cut to one char, giving bytes that are not registry text.
  for (int i = 0; i < 1000; ++i) binary.push_back(static_cast<char>(i * 37));
  WriteFile(binary);
  EXPECT_FALSE(key.Open(folder_, kKey));
  ASSERT_TRUE(key.Create(folder_, kKey));
  ASSERT_TRUE(key.SetValue("Good", kRegistryDword, Bytes({4, 0, 0, 0})));
  ASSERT_TRUE(key.Close());
  EXPECT_EQ(ReadFile(file_ + ".bak"), binary);
  EXPECT_EQ(ReadFile(file_),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"Good\"=dword:00000004\n\n");
}

// Writes the first 10 bytes of any larger chunk, then always reports EIO, so Close sees a write
// that fails part way.
ssize_t FailAfterSomeBytes(int descriptor, const void* data, std::size_t size) {
  if (size > 10) {
    ssize_t written = ::write(descriptor, data, 10);
    (void)written;
  }
  errno = EIO;
  return -1;
}

TEST_F(RegistryFileTest, FailedWritesLeaveTheOldFileWhole) {
  const std::string original =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"A\"=dword:00000001\n\n";
  WriteFile(original);
  RegistryKey key;
  ASSERT_TRUE(key.Create(folder_, kKey));
  ASSERT_TRUE(key.SetValue("A", kRegistryDword, Bytes({2, 0, 0, 0})));
  // The hook is set only around Close, so Create and SetValue read the file with the normal write
  // path.
  SetFileWriteFunction(FailAfterSomeBytes);
  EXPECT_FALSE(key.Close());
  SetFileWriteFunction(nullptr);
  // The failed save must leave the earlier file untouched.
  EXPECT_EQ(ReadFile(file_), original);
  // A count of one entry shows that no partly written file was left next to the real one.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ + "/Veltrano"), fs::directory_iterator()), 1);

  // With the file read-only, Close is expected to fail and leave the text as it was.
  chmod(file_.c_str(), 0444);
  ASSERT_TRUE(key.Create(folder_, kKey));
  ASSERT_TRUE(key.SetValue("A", kRegistryDword, Bytes({2, 0, 0, 0})));
  EXPECT_FALSE(key.Close());
  EXPECT_EQ(ReadFile(file_), original);
}

// Saving values into a sound file never makes a backup, and "A" followed by "a" replaces one value
// rather than adding a duplicate, which would otherwise count as a loss on the next save.
TEST_F(RegistryFileTest, ReplacingValuesOfASoundFileWritesNoBackup) {
  // Two saves, as a closing program stores its two tables.
  WriteFile("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"A\"=dword:00000001\n\n");
  RegistryKey key;
  for (int value : {2, 3}) {
    ASSERT_TRUE(key.Create(folder_, kKey));
    ASSERT_TRUE(key.SetValue("A", kRegistryDword, Bytes({value, 0, 0, 0})));
    ASSERT_TRUE(key.SetValue("a", kRegistryDword, Bytes({value, 0, 0, 0})));  // the same name
    ASSERT_TRUE(key.Close());
    EXPECT_EQ(key.BackupError(), 0);
    EXPECT_FALSE(fs::exists(file_ + ".bak")) << value;
  }
  ASSERT_TRUE(key.Open(folder_, kKey));
  EXPECT_EQ(std::string(key.FindValue("A")->data), Bytes({3, 0, 0, 0}));
}

// When the backup cannot be written, Close still saves the settings, returns true and reports the
// errno through BackupError along with the path through BackupPath.
TEST_F(RegistryFileTest, ABackupThatCannotBeWrittenIsReportedAndTheSettingsSaved) {
  const std::string damaged =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"A\"=dword:00000001\n\"B\"=hex:q\n";
  const std::string saved = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"A\"=dword:00000002\n\n";
  struct Case {
    const char* what;
    void (*block)(const std::string& backup);
    int error;
  } cases[] = {
      {"a read-only leftover",
       [](const std::string& backup) {
         std::ofstream(backup) << "old";
         // The leftover file is made read-only so that writing the backup fails with EACCES.
         chmod(backup.c_str(), 0444);
       },
       EACCES},
      {"a folder in its place", [](const std::string& backup) { fs::create_directory(backup); }, EISDIR},
  };
  for (const Case& c : cases) {
    WriteFile(damaged);
    c.block(file_ + ".bak");
    RegistryKey key;
    ASSERT_TRUE(key.Create(folder_, kKey));
    ASSERT_TRUE(key.SetValue("A", kRegistryDword, Bytes({2, 0, 0, 0})));
    EXPECT_TRUE(key.Close()) << c.what;
    EXPECT_EQ(key.BackupError(), c.error) << c.what;
    EXPECT_EQ(std::string(key.BackupPath()), file_ + ".bak");
    EXPECT_EQ(ReadFile(file_), saved) << c.what;
    // The file is sound now: later saves need no copy and report nothing.
    ASSERT_TRUE(key.Create(folder_, kKey));
    ASSERT_TRUE(key.SetValue("A", kRegistryDword, Bytes({2, 0, 0, 0})));
    EXPECT_TRUE(key.Close()) << c.what;
    EXPECT_EQ(key.BackupError(), 0) << c.what;
    // remove_all clears the blocking file or folder, whichever form it took, before the next case.
    fs::remove_all(file_ + ".bak");
  }
}

// Each process saves a value of its own and a shared one, many times over,
// both starting at once. Every save must succeed, no save may take back the
// other process's latest value (each checks its own after saving), and the
// file must end sound with both processes' last values, as a registry would
// keep them.
TEST_F(RegistryFileTest, TwoProcessesSavingAtOnceKeepEachOthersValues) {
  constexpr int kProcesses = 2;
  constexpr int kSaves = 50;
  // The pipe is a start gate: each child blocks in read until the parent closes the write end, and
  // read then returns 0 at end of file.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  pid_t children[kProcesses];
  for (int process = 0; process < kProcesses; ++process) {
    children[process] = fork();
    ASSERT_GE(children[process], 0);
    if (children[process] == 0) {
      // Each child must drop its inherited write end; otherwise end of file never comes, because
      // the child itself keeps the pipe open.
      close(start[1]);
      char go;
      bool ok = read(start[0], &go, 1) == 0;  // the parent closing the pipe starts both
      for (int save = 1; ok && save <= kSaves; ++save) {
        RegistryKey key;
        const std::string name = "Own" + std::to_string(process);
        // The save number is stored as a little-endian dword; save 50 gives 32 00 00 00.
        const std::string own = Bytes({save & 0xFF, save >> 8, 0, 0});
        ok = key.Create(folder_, kKey) && key.SetValue(name, kRegistryDword, own) &&
             key.SetValue("Shared", kRegistryDword, Bytes({process, 0, 0, 0})) && key.Close() &&
             key.BackupError() == 0;
        // Reopening and reading its own value back checks that no save by the other process
        // brought back an older value.
        const RegistryValue* stored = ok && key.Open(folder_, kKey) ? key.FindValue(name) : nullptr;
        ok = stored && std::string(stored->data) == own && key.Close();
      }
      // _exit ends the child at once, so it never returns into gtest and only the parent runs
      // TearDown on the shared folder.
      _exit(ok ? 0 : 1);
    }
  }
  // Closing the parent's write end sends end of file to both children at once.
  close(start[0]);
  close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string text = ReadFile(file_);
  RegistryKeyContent content;
  content.Parse(text, kSection);
  EXPECT_FALSE(content.WouldLoseText()) << text;
  for (int process = 0; process < kProcesses; ++process) {
    const RegistryValue* own = content.FindValue("Own" + std::to_string(process));
    ASSERT_NE(own, nullptr) << text;
    // Each process's last own value must be save kSaves, 50, in the finished file.
    EXPECT_EQ(std::string(own->data), Bytes({kSaves & 0xFF, kSaves >> 8, 0, 0})) << process;
  }
  EXPECT_NE(content.FindValue("Shared"), nullptr);
  EXPECT_FALSE(fs::exists(file_ + ".bak"));
  // Nothing left behind but the file itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ + "/Veltrano"), fs::directory_iterator()), 1);
}

// Create and Open both fail when a file sits where the company folder belongs, when a folder sits
// where the .reg file belongs, or when the base folder cannot be written.
TEST_F(RegistryFileTest, UnusablePlacesAreRefused) {
  // A file where the company folder should be.
  std::ofstream(folder_ + "/Veltrano") << "x";
  RegistryKey key;
  EXPECT_FALSE(key.Create(folder_, kKey));
  EXPECT_FALSE(key.Open(folder_, kKey));
  fs::remove(folder_ + "/Veltrano");
  // A folder where the file should be.
  fs::create_directories(file_);
  EXPECT_FALSE(key.Create(folder_, kKey));
  EXPECT_FALSE(key.Open(folder_, kKey));
  EXPECT_FALSE(key.Create("/proc/tapsmith-test", kKey));
  // No Create or Open has succeeded on this key, so SetValue has nothing open to change.
  EXPECT_FALSE(key.SetValue("A", kRegistryDword, Bytes({1, 0, 0, 0})));  // not open
}

TEST_F(RegistryFileTest, HugeFileIsReadAndRewritten) {
  // 100 << 20 is 104,857,600 bytes, 100 MiB.
  const std::size_t kSize = 100u << 20;
  fs::create_directories(folder_ + "/Veltrano");
  std::string tail = "[HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith]\n\"A\"=dword:00000007\n";
  {
    std::ofstream out(file_, std::ios::binary);
    out << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Veltrano\\Filler]\n";
    std::string block;
    // Each block grows until it reaches at least 1 MiB, so the filler adds up to at least kSize
    // bytes.
    for (int i = 0; block.size() < (1u << 20); ++i)
      block += "\"v" + std::to_string(i) + "\"=hex:00,01,02,03,04,05\n";
    for (std::size_t written = 0; written < kSize; written += block.size()) out << block;
    out << tail;
  }
  std::size_t size = fs::file_size(file_);
  RegistryKey key;
  ASSERT_TRUE(key.Open(folder_, kKey));
  ASSERT_NE(key.FindValue("A"), nullptr);
  EXPECT_EQ(std::string(key.FindValue("A")->data), Bytes({7, 0, 0, 0}));
  ASSERT_TRUE(key.SetValue("A", kRegistryDword, Bytes({8, 0, 0, 0})));
  ASSERT_TRUE(key.Close());
  // The original key ended without a blank line and the regenerated one adds it, so the file grows
  // by exactly one byte.
  EXPECT_EQ(fs::file_size(file_), size + 1);  // the regenerated key ends with a blank line

  // The same size of garbage is not registry text: backed up whole.
  fs::rename(file_, folder_ + "/garbage");
  {
    std::ofstream out(file_, std::ios::binary);
    // A block of exactly 1 MiB makes the garbage file exactly kSize, 100 blocks.
    std::string block(1u << 20, '\xA5');
    for (std::size_t written = 0; written < kSize; written += block.size()) out << block;
  }
  EXPECT_FALSE(key.Open(folder_, kKey));
  ASSERT_TRUE(key.Create(folder_, kKey));
  ASSERT_TRUE(key.SetValue("A", kRegistryDword, Bytes({9, 0, 0, 0})));
  ASSERT_TRUE(key.Close());
  // The backup must hold the whole garbage file, all kSize bytes.
  EXPECT_EQ(fs::file_size(file_ + ".bak"), kSize);
}

}  // namespace
}  // namespace tapsmith
