/*
 * Checks IniFile: the rules LoadText and Load follow when parsing, and lookups through FindValue,
 * IniReadString and IniReadInteger. It also covers the hexadecimal-with-checksum struct encoding,
 * editing with SetValue serialised by WriteTo, and Save replacing the file on disk. TempFolder
 * gives each disk test its own folder, removed with everything in it. Value turns a failed lookup
 * into "<missing>" so absent and empty values differ. Save tests check content, permissions,
 * symbolic links, that the folder holds one entry afterwards, and that a failed write leaves the
 * old file whole.
 */
#include "storage/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tapsmith {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/tapsmith-ini-XXXXXX";
    // mkdtemp rewrites the pattern buffer with the created folder's name, which is copied into
    // path_ before the buffer goes out of scope.
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before the next line runs.
  std::ofstream(path, std::ios::binary) << text;
}

std::string Value(const IniFile& file, std::string_view section, std::string_view key) {
  std::string_view value;
  // "<missing>" cannot collide with a stored value in these tests, so an empty value ("Empty=")
  // and an absent key compare differently.
  return file.FindValue(section, key, value) ? std::string(value) : std::string("<missing>");
}

std::string Written(const IniFile& file) {
  MemoryByteSink sink;
  EXPECT_TRUE(file.WriteTo(sink));
  return std::string(sink.text);
}

TEST(IniFileReading, FollowsTheProfileRules) {
  const std::string text =
      "\xEF\xBB\xBF"
      "orphan=outside any section\r\n"
      "[Main]\r\n"
      "  Filter Shape  =  Low-pass  \r\n"
      "; comment=not a key\r\n"
      "no equals sign here\r\n"
      "FIR size=31\r\n"
      "fir SIZE=99\r\n"
      "Empty=\r\n"
      "Latin=caf\xE9 \xFF\xFE\r\n"
      "[ other ]\n"
      "a=b=c\n"
      "[MAIN]\n"
      "FIR size=77\n"
      "Only here=1\n";
  IniFile file;
  // Traced rules: the byte-order mark is skipped and lines before the first section belong to
  // none. Section names and keys match without case and with surrounding spaces trimmed. Lines
  // starting with ';' or lacking '=' are no keys. The first of duplicate keys and the first of
  // repeated sections win. A value is split at the first '=', so "a=b=c" gives "b=c". Value bytes
  // are kept as they are.
  file.LoadText(text);
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  } cases[] = {
      {"main", "filter shape", "Low-pass"},
      {"Main", "FIR size", "31"},          // first of duplicate keys
      {"Main", "Only here", "<missing>"},  // the second [MAIN] is ignored
      {"Main", "Empty", ""},
      {"Main", "Latin", "caf\xE9 \xFF\xFE"},  // bytes, not UTF-8
      {"Main", "; comment", "<missing>"},
      {"Main", "no equals sign here", "<missing>"},
      {"Main", "orphan", "<missing>"},
      {"Other", "a", "b=c"},
      {"Missing", "a", "<missing>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Value(file, c.section, c.key), c.expected) << c.section << "/" << c.key;
  }
  EXPECT_TRUE(file.HasSection("OTHER"));
  EXPECT_FALSE(file.HasSection("Missing"));
}

TEST(IniFileReading, StringReaderCutsToTheBufferAndUsesTheDefault) {
  IniFile file;
  file.LoadText("[S]\nk=abcdef\n");
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // With size 4, three bytes plus the terminator are copied and 3 is returned, leaving buffer[4]
  // untouched. A missing key copies the default cut the same way: "default!" with size 8 gives the
  // seven bytes "default".
  EXPECT_EQ(IniReadString(file, "S", "k", "dflt", buffer, 4), 3u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'x');
  EXPECT_EQ(IniReadString(file, "S", "missing", "default!", buffer, 8), 7u);
  EXPECT_STREQ(buffer, "default");
  EXPECT_EQ(IniReadString(file, "S", "k", "", buffer, 0), 0u);
  EXPECT_EQ(buffer[0], 'd');  // size 0 writes nothing
}

TEST(IniFileReading, IntegerReaderTakesSignAndLeadingDigits) {
  IniFile file;
  file.LoadText(
      "[S]\nplain=42\nnegative= -5 \nplus=+7\ntrailing=12abc\nletters=abc\nempty=\n"
      "wraps=4294967297\nhex=0x10\n");
  struct Case {
    const char* key;
    uint32_t expected;
  } cases[] = {
      {"plain", 42},     {"negative", 0xFFFFFFFBu}, {"plus", 7},  {"trailing", 12},
      {"letters", 0},    {"empty", 1234},           {"wraps", 1}, {"hex", 0},
      {"missing", 1234},
  };
  // Leading spaces and a sign are taken, then digits up to the first non-digit. -5 wraps to
  // 0xFFFFFFFB, 4294967297 (2^32 + 1) to 1, and "0x10" reads as 0. An empty value and a missing
  // key both give the default, while "abc" gives 0.
  for (const Case& c : cases) EXPECT_EQ(IniReadInteger(file, "S", c.key, 1234), c.expected) << c.key;
}

TEST(IniFileStruct, EncodesBytesWithTheirChecksum) {
  // The checksum is the low byte of the sum of the data bytes, written after them as upper-case
  // hexadecimal: sum 0x13F appends 3F, sum 0x201 appends 01, and no bytes give "00".
  double rate = 8000.0;  // bytes 00 00 00 00 00 40 BF 40, sum 0x13F
  ZoneString text;
  EncodeIniStruct(&rate, sizeof rate, text);
  EXPECT_EQ(text, "000000000040BF403F");
  unsigned char bytes[3] = {0xFF, 0xFF, 0x03};  // sum 0x201
  EncodeIniStruct(bytes, 3, text);
  EXPECT_EQ(text, "FFFF0301");
  EncodeIniStruct(nullptr, 0, text);
  EXPECT_EQ(text, "00");
}

TEST(IniFileStruct, DecodingAcceptsOnlyWellFormedValues) {
  struct Case {
    const char* value;
    bool accepted;
  } cases[] = {
      {"000000000040BF403F", true},    {"000000000040bf403f", true},  // either case
      {"000000000040BF403E", false},                                  // checksum
      {"000000000040BF403", false},                                   // odd length
      {"000000000040BF40", false},                                    // checksum missing
      {"000000000040BF403F00", false},                                // too long
      {"0000000000G0BF403F", false},                                  // not hexadecimal
      {"00000000 040BF403F", false},   {"", false},
  };
  for (const Case& c : cases) {
    double value = -1.0;
    // value starts at -1 so a rejected decode must leave the destination unwritten. Acceptance
    // needs exactly two hexadecimal digits per byte plus two for a matching checksum, 18 for a
    // double, in either case.
    EXPECT_EQ(DecodeIniStruct(c.value, &value, sizeof value), c.accepted) << c.value;
    EXPECT_EQ(value, c.accepted ? 8000.0 : -1.0) << c.value;
  }
}

TEST(IniFileWriting, ReplacesInPlaceAppendsToSectionAndFile) {
  const std::string text =
      "; settings\n"
      "[Main]\n"
      "  fir size = 31   \n"
      "Keep=this\n"
      "\n"
      "[Other]\n"
      "x=1\n"
      "[main]\n"
      "FIR size=5\n";
  IniFile file;
  // Traced edits: the padded "fir size" line is rewritten unpadded as "FIR size=63", and the later
  // "fir size" call finds that line and changes only its value. A new key goes after the section's
  // last key, before its blank line. The second [main] is left alone, and a new section is
  // appended after a blank line.
  file.LoadText(text);
  ASSERT_TRUE(file.SetValue("Main", "FIR size", "63"));
  ASSERT_TRUE(file.SetValue("MAIN", "New key", "v"));
  ASSERT_TRUE(file.SetValue("Fresh", "a", "1"));
  ASSERT_TRUE(file.SetValue("Fresh", "b", "2"));
  ASSERT_TRUE(file.SetValue("main", "fir size", "64"));  // the later value wins
  EXPECT_EQ(Written(file),
            "; settings\n"
            "[Main]\n"
            "FIR size=64\n"
            "Keep=this\n"
            "New key=v\n"
            "\n"
            "[Other]\n"
            "x=1\n"
            "[main]\n"
            "FIR size=5\n"
            "\n"
            "[Fresh]\n"
            "a=1\n"
            "b=2\n");
  EXPECT_EQ(Value(file, "Main", "FIR SIZE"), "64");  // recorded values read back
}

TEST(IniFileWriting, KeepsCrlfByteOrderMarkAndForeignBytes) {
  const std::string text = "\xEF\xBB\xBF[Main]\r\nBlob=\x80\x81\xC3\r\nLast=1";  // no final line end
  IniFile file;
  // The appended lines follow the file's CRLF line ends. A line end is added after the
  // unterminated last line, and the byte-order mark and non-UTF-8 bytes are written back
  // unchanged.
  file.LoadText(text);
  ASSERT_TRUE(file.SetValue("Main", "Added", "2"));
  ASSERT_TRUE(file.SetValue("Second", "k", "3"));
  EXPECT_EQ(Written(file),
            "\xEF\xBB\xBF[Main]\r\nBlob=\x80\x81\xC3\r\nLast=1\r\nAdded=2\r\n\r\n[Second]\r\nk=3\r\n");
}

TEST(IniFileWriting, NewFileStartsWithItsSection) {
  IniFile file;
  ASSERT_TRUE(file.SetValue("Main", "Filter shape", "Low-pass"));
  // A file with no text gets no leading blank line before its first section.
  EXPECT_EQ(Written(file), "[Main]\nFilter shape=Low-pass\n");
}

TEST(IniFileWriting, RefusesWhatALineCannotHold) {
  // Refused: a value holding a line break, and a key that is empty, holds '=', starts with a
  // space, '[' or ';'. Also refused is a section name holding ']'. No refused call marks the file
  // modified.
  IniFile file;
  EXPECT_FALSE(file.SetValue("Main", "key", "two\nlines"));
  EXPECT_FALSE(file.SetValue("Main", "key", "carriage\rreturn"));
  EXPECT_FALSE(file.SetValue("Main", "a=b", "v"));
  EXPECT_FALSE(file.SetValue("Main", " padded", "v"));
  EXPECT_FALSE(file.SetValue("Main", "[looks like a section", "v"));
  EXPECT_FALSE(file.SetValue("Main", ";comment", "v"));
  EXPECT_FALSE(file.SetValue("Main", "", "v"));
  EXPECT_FALSE(file.SetValue("Ma]in", "key", "v"));
  EXPECT_FALSE(file.Modified());
}

TEST(IniFileSaving, ReplacesTheFileAndReadsItBack) {
  TempFolder folder;
  std::string path = folder / "a.flt";
  WriteAll(path, "[Main]\nx=1\n");
  chmod(path.c_str(), 0640);
  IniFile file;
  ASSERT_EQ(file.Load(path.c_str()), MappedFile::Status::Mapped);
  ASSERT_TRUE(file.SetValue("Main", "x", "2"));
  ASSERT_TRUE(file.Save(path.c_str()));
  EXPECT_EQ(ReadAll(path), "[Main]\nx=2\n");
  EXPECT_EQ(Value(file, "Main", "x"), "2");
  EXPECT_FALSE(file.Modified());
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The replaced file keeps 0640, and the folder holds only it, so no temporary file is left
  // behind.
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // permissions kept
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(IniFileSaving, FollowsASymbolicLink) {
  TempFolder folder;
  WriteAll(folder / "real.flt", "[Main]\nx=1\n");
  fs::create_symlink(folder / "real.flt", folder / "link.flt");
  IniFile file;
  file.Load((folder / "link.flt").c_str());
  ASSERT_TRUE(file.SetValue("Main", "x", "2"));
  // Saving through the link writes the target's content while the link itself stays a link.
  ASSERT_TRUE(file.Save((folder / "link.flt").c_str()));
  EXPECT_TRUE(fs::is_symlink(folder / "link.flt"));
  EXPECT_EQ(ReadAll(folder / "real.flt"), "[Main]\nx=2\n");
}

// The temporary file beside the target must not need a longer name than
// the folder allows: a name of the longest length is saved like any other.
TEST(IniFileSaving, LongestFileNameIsSaved) {
  TempFolder folder;
  const long longest = pathconf(folder.Path().c_str(), _PC_NAME_MAX);
  if (longest <= 0 || longest > 1024) GTEST_SKIP() << "no name length limit";
  // longest - 4 characters plus ".flt" make a name of exactly the folder's maximum length; the
  // missing file loads as Missing and Save creates it.
  const std::string path = folder / (std::string(static_cast<std::size_t>(longest) - 4, 'n') + ".flt");
  IniFile file;
  ASSERT_EQ(file.Load(path.c_str()), MappedFile::Status::Missing);
  ASSERT_TRUE(file.SetValue("Main", "x", "1"));
  ASSERT_TRUE(file.Save(path.c_str())) << std::strerror(errno);
  EXPECT_EQ(ReadAll(path), "[Main]\nx=1\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

// Writes half of any block over 4 bytes, then reports ENOSPC, so a save fails after partly
// writing.
ssize_t FailHalfWay(int descriptor, const void* data, std::size_t size) {
  if (size > 4) {
    ssize_t written = ::write(descriptor, data, size / 2);
    (void)written;
  }
  errno = ENOSPC;
  return -1;
}

TEST(IniFileSaving, FailuresLeaveTheOldFileWhole) {
  TempFolder folder;
  const std::string original = "[Main]\nx=1\n";
  std::string path = folder / "a.flt";
  WriteAll(path, original);
  IniFile file;
  file.Load(path.c_str());
  ASSERT_TRUE(file.SetValue("Main", "x", "2"));

  SetFileWriteFunction(FailHalfWay);
  EXPECT_FALSE(file.Save(path.c_str()));
  // Resetting to nullptr restores normal writing for the later saves in this test and in others.
  SetFileWriteFunction(nullptr);
  EXPECT_EQ(ReadAll(path), original);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

  chmod(path.c_str(), 0444);  // read-only is honoured even for root
  EXPECT_FALSE(file.Save(path.c_str()));
  EXPECT_EQ(ReadAll(path), original);

  fs::create_directory(folder / "dir.flt");
  // A directory at the target path, a path passing through a regular file and a path under /proc
  // all fail to save.
  EXPECT_FALSE(file.Save((folder / "dir.flt").c_str()));
  EXPECT_FALSE(file.Save((folder / "a.flt/below").c_str()));  // a file where a folder should be
  EXPECT_FALSE(file.Save("/proc/tapsmith-test.flt"));
  EXPECT_TRUE(file.Modified());  // nothing was lost from memory either
}

TEST(IniFileLoading, ReportsMissingAndUnreadableFiles) {
  TempFolder folder;
  IniFile file;
  // A missing file and a missing parent folder both report Missing; a folder and a FIFO report
  // Unreadable; an empty file maps with no sections.
  EXPECT_EQ(file.Load((folder / "none.flt").c_str()), MappedFile::Status::Missing);
  EXPECT_EQ(file.Load((folder / "none/deeper.flt").c_str()), MappedFile::Status::Missing);
  EXPECT_EQ(file.Load(folder.Path().c_str()), MappedFile::Status::Unreadable);
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(file.Load((folder / "fifo").c_str()), MappedFile::Status::Unreadable);
  WriteAll(folder / "empty.flt", "");
  EXPECT_EQ(file.Load((folder / "empty.flt").c_str()), MappedFile::Status::Mapped);
  EXPECT_FALSE(file.HasSection("Main"));
}

TEST(IniFileLoading, BinaryAndTruncatedContentIsHarmless) {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) & 0xFF));
  IniFile file;
  file.LoadText(binary);
  EXPECT_EQ(Value(file, "Main", "x"), "<missing>");
  // The 20 bytes end in three NULs, which are kept as ordinary value bytes, giving the four-byte
  // value "3\0\0\0".
  file.LoadText(std::string_view("[Main]\nFIR size=3\0\0\0", 20));
  EXPECT_EQ(Value(file, "Main", "FIR size"), std::string("3\0\0\0", 4));
  // An unterminated header still opens its section, and the rewrite keeps "[Main" and adds a line
  // end before the new key.
  file.LoadText("[Main");
  EXPECT_TRUE(file.HasSection("Main"));
  ASSERT_TRUE(file.SetValue("Main", "k", "v"));
  EXPECT_EQ(Written(file), "[Main\nk=v\n");
}

TEST(IniFileLoading, HugeFileIsReadAndRewrittenInPlace) {
  TempFolder folder;
  std::string path = folder / "huge.flt";
  const std::size_t kSize = 100u << 20;
  {
    std::string block = "[Filler]\n";
    std::string line = "padding key=" + std::string(100, 'p') + "\n";
    while (block.size() < (1u << 20)) block += line;
    // Each 1 MiB block may cut a padding line; setting its last byte to a newline makes the next
    // block's "[Filler]" start a line of its own.
    block.resize(1u << 20);
    block.back() = '\n';
    std::ofstream out(path, std::ios::binary);
    for (std::size_t written = 0; written < kSize; written += block.size()) out << block;
    out << "[Main]\nFIR size=31\n";
  }
  IniFile file;
  ASSERT_EQ(file.Load(path.c_str()), MappedFile::Status::Mapped);
  EXPECT_EQ(IniReadInteger(file, "Main", "FIR size", 0), 31u);
  ASSERT_TRUE(file.SetValue("Main", "FIR size", "1001"));
  ASSERT_TRUE(file.Save(path.c_str()));
  // Changing 31 to 1001 adds two bytes, so the file grows by exactly the new tail beyond the 100
  // MiB of filler.
  EXPECT_EQ(fs::file_size(path), kSize + std::strlen("[Main]\nFIR size=1001\n"));
  EXPECT_EQ(IniReadInteger(file, "Main", "FIR size", 0), 1001u);
  EXPECT_EQ(Value(file, "Filler", "padding key"), std::string(100, 'p'));
}

}  // namespace
}  // namespace tapsmith
