/*
 * Checks reading and writing a filter specification as an INI-like .flt file. Export writes ten
 * keys under [Main], each double as sixteen hex digits of its little-endian bytes plus a two-digit
 * byte-sum checksum, and import reads each key back over defaults. Export keeps other sections and
 * keys of an existing file, refuses loaded-taps specifications, and on failure leaves the old file
 * as it was. SetFileWriteFunction lets a test make every write fail, and each test uses its own
 * temporary folder.
 */
#include "model/configuration_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "storage/atomic_file_writer.h"

namespace tapsmith {
namespace {

namespace fs = std::filesystem;

// memcpy reinterprets the eight bytes as an integer, so comparisons below tell -0.0 from 0.0 and
// keep NaN payloads, which == on doubles would not.
uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  return bits;
}

// Builds a double from a chosen bit pattern, used to make a NaN that carries payload bits.
double FromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

FilterSpecification Specification(const std::string& shape, const std::string& window, uint32_t firSize,
                                  uint32_t decimation, double samplingRate, double lower, double upper,
                                  double ramp, double amplitude, const std::string& dataFormat) {
  // Value-initialised so nothing is left indeterminate before the fields are copied in.
  FilterSpecification specification{};
  CopyLabel(specification.filterShape, shape);
  CopyLabel(specification.windowFunction, window);
  specification.firSize = firSize;
  specification.cicDecimation = decimation;
  specification.samplingRate = samplingRate;
  specification.lowerCutoff = lower;
  specification.upperCutoff = upper;
  specification.ramp = ramp;
  specification.filterAmplitude = amplitude;
  CopyLabel(specification.dataFormat, dataFormat);
  return specification;
}

// All ten fields, the floats as their 64-bit patterns.
void ExpectSameSpecification(const FilterSpecification& actual, const FilterSpecification& expected) {
  EXPECT_STREQ(actual.filterShape, expected.filterShape);
  EXPECT_STREQ(actual.windowFunction, expected.windowFunction);
  EXPECT_EQ(actual.firSize, expected.firSize);
  EXPECT_EQ(actual.cicDecimation, expected.cicDecimation);
  EXPECT_EQ(Bits(actual.samplingRate), Bits(expected.samplingRate));
  EXPECT_EQ(Bits(actual.lowerCutoff), Bits(expected.lowerCutoff));
  EXPECT_EQ(Bits(actual.upperCutoff), Bits(expected.upperCutoff));
  EXPECT_EQ(Bits(actual.ramp), Bits(expected.ramp));
  EXPECT_EQ(Bits(actual.filterAmplitude), Bits(expected.filterAmplitude));
  EXPECT_STREQ(actual.dataFormat, expected.dataFormat);
}

class ConfigurationFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tapsmith-flt-XXXXXX";
    // mkdtemp fills in the X's with a unique name and creates the folder.
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override {
    // Restores the real write function so a failing hook set by one test cannot leak into the
    // next.
    SetFileWriteFunction(nullptr);
    fs::remove_all(folder_);
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string folder_;
};

TEST_F(ConfigurationFileTest, ExportWritesTheTenKeysInOrder) {
  std::string path = Path("default.flt");
  // Worked checksum: 8000's nonzero bytes 0x40, 0xBF and 0x40 sum to 319, leaving 63 = 0x3F; for
  // 1, 0xF0 + 0x3F = 303 leaves 0x2F.
  ASSERT_EQ(ExportFilterConfiguration(path, DefaultFilterSpecification), ConfigurationFileResult::Done);
  // 8000 = 0x40BF400000000000, 300 = 0x4072C00000000000, 3000 = 0x40A7700000000000,
  // 1 = 0x3FF0000000000000, little-endian, then the byte sum modulo 256.
  EXPECT_EQ(Read(path),
            "[Main]\n"
            "Filter shape=Low-pass\n"
            "Window function=Blackman (\xCE\xB1=0.16)\n"
            "FIR size=31\n"
            "CIC-like filter decimation=2\n"
            "Sampling rate=000000000040BF403F\n"
            "Lower cutoff frequency=0000000000C0724072\n"
            "Upper cutoff frequency=000000000070A74057\n"
            "Ramp=000000000000000000\n"
            "Filter amplitude=000000000000F03F2F\n"
            "Data format=\n");
}

TEST_F(ConfigurationFileTest, RoundTripKeepsEveryFieldAndAllSixtyFourBits) {
  // Values a decimal round trip could alter: repeating fractions, the largest double and smallest
  // subnormal, negative zero, infinity and a NaN carrying payload bits.
  const double awkward[][5] = {
      {1.0 / 3.0, 0.1, 4000.000000123, -9.87654321e-3, 0.0125892541179416},
      {DBL_MAX, 5e-324, -0.0, std::numeric_limits<double>::infinity(), FromBits(0x7FF8000000000123ull)},
  };
  for (const auto& v : awkward) {
    const FilterSpecification original =
        Specification("Band-stop", "Nuttall 4b", 10001, 256, v[0], v[1], v[2], v[3], v[4], "16-bit integer");
    const std::string path = Path("round.flt");
    ASSERT_EQ(ExportFilterConfiguration(path, original), ConfigurationFileResult::Done);
    FilterSpecification loaded;
    // Filling with 0x5A first means any field the import fails to write shows up as a mismatch
    // instead of matching by chance.
    std::memset(&loaded, 0x5A, sizeof loaded);
    ASSERT_EQ(ImportFilterConfiguration(path, loaded), ConfigurationFileResult::Done);
    ExpectSameSpecification(loaded, original);
  }
}

// Every field is what the file gives: texts and integers as read (empty and
// 0 when missing), floats decoded when well formed and defaults otherwise.
TEST_F(ConfigurationFileTest, ImportReadsEachKeyOverTheDefaults) {
  // What import leaves when no key is found: empty texts, zero integers and the default doubles
  // 8000, 300, 3000, 0 and 1.
  const FilterSpecification allMissing = Specification("", "", 0, 0, 8000, 300, 3000, 0, 1, "");
  Write(Path("empty.flt"), "");
  // A near-miss section name does not count as [Main], so its keys are ignored.
  Write(Path("other.flt"), "[Mainly]\nFIR size=5\nFilter shape=Hilbert\n");
  Write(Path("odd.flt"),
        "[Main]\n"
        "Filter shape=" + std::string(63, 'S') + "\n"
        "Window function=" + std::string(40, 'W') + "\n"
        "FIR size=32\n"
        "CIC-like filter decimation=-3\n"
        "Sampling rate=000000000040BF403E\n"           // checksum off by one
        "Lower cutoff frequency=0000000000C07240\n"    // checksum missing
        "Upper cutoff frequency=000000000040AF402F\n"  // 4000, well formed
        "Ramp=00000000000000000G\n"
        "Filter amplitude=\n"
        "Data format=" + std::string(31, 'D') + "\n");
  // error is the errno import must leave after CannotRead: ENOENT for a missing file and EISDIR
  // for a folder.
  struct Case {
    std::string path;
    ConfigurationFileResult result;
    int error;  // errno after CannotRead
    FilterSpecification expected;
  } cases[] = {
      {Path("absent.flt"), ConfigurationFileResult::CannotRead, ENOENT, allMissing},
      {folder_, ConfigurationFileResult::CannotRead, EISDIR, allMissing},
      {Path("empty.flt"), ConfigurationFileResult::NoFilterSection, 0, allMissing},
      {Path("other.flt"), ConfigurationFileResult::NoFilterSection, 0, allMissing},
      // CRLF lines, a byte order mark, names in other cases and with blanks,
      // lower-case digits (10000 Hz), a lower cut-off of 20 digits
      // (malformed) and another section with FIR size 7.
      {TAPSMITH_FIXTURES_DIR "/settings/crlf_bom.flt", ConfigurationFileResult::Done, 0,
       Specification("Band-pass", "Hann (Hanning)", 101, 4, 10000, 300, 3000, -1, 1, "16-bit integer")},
      // Texts are cut one byte short of their buffers; the odd rule and the
      // field limits belong to applying the specification, not to reading it.
      {Path("odd.flt"), ConfigurationFileResult::Done, 0,
       Specification(std::string(62, 'S'), std::string(30, 'W'), 32, 0xFFFFFFFDu, 8000, 300, 4000, 0, 1,
                     std::string(30, 'D'))},
  };
  // In odd.flt, the checksum that is off by one and the value missing its checksum fall back to
  // the defaults 8000 and 300. The well-formed 4000 is taken, since 0x40 + 0xAF + 0x40 = 303
  // leaves 0x2F. The -3 is stored as the unsigned 0xFFFFFFFD.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FilterSpecification loaded;
    std::memset(&loaded, 0x5A, sizeof loaded);
    // Cleared so the CannotRead check sees the errno the import set, not one left from earlier
    // calls.
    errno = 0;
    EXPECT_EQ(ImportFilterConfiguration(c.path, loaded), c.result);
    if (c.result == ConfigurationFileResult::CannotRead) {
      EXPECT_EQ(errno, c.error);
    }
    ExpectSameSpecification(loaded, c.expected);
  }
}

TEST_F(ConfigurationFileTest, LoadedTapsAreNeverExported) {
  FilterSpecification loaded = DefaultFilterSpecification;
  CopyLabel(loaded.filterShape, "User-defined / Loaded taps");
  // The refusal comes before any file work, so the missing folder new is not created.
  EXPECT_EQ(ExportFilterConfiguration(Path("new/none.flt"), loaded),
            ConfigurationFileResult::LoadedTapsNotExported);
  EXPECT_FALSE(fs::exists(Path("new")));
  Write(Path("kept.flt"), "[Main]\nFIR size=5\n");
  // An existing file is left byte for byte as it was.
  EXPECT_EQ(ExportFilterConfiguration(Path("kept.flt"), loaded),
            ConfigurationFileResult::LoadedTapsNotExported);
  EXPECT_EQ(Read(Path("kept.flt")), "[Main]\nFIR size=5\n");

  // A hand-edited file naming that shape is still read as it stands.
  Write(Path("edited.flt"), "[Main]\nFilter shape=User-defined / Loaded taps\n");
  FilterSpecification imported;
  ASSERT_EQ(ImportFilterConfiguration(Path("edited.flt"), imported), ConfigurationFileResult::Done);
  EXPECT_STREQ(imported.filterShape, "User-defined / Loaded taps");
}

TEST_F(ConfigurationFileTest, ExportIntoAnExistingFileKeepsItsOtherContent) {
  std::string path = Path("shared.flt");
  // Keys already in [Main] are updated where they stand, and unknown keys like Comment stay. The
  // missing keys are appended after them, before the blank line that ends the section, and other
  // sections are copied unchanged.
  Write(path,
        "[Notes]\nauthor=me\n\n"
        "[Main]\nFIR size=5\nComment=keep me\nRamp=junk\n\n"
        "[Tail]\nx=1\n");
  FilterSpecification spec = DefaultFilterSpecification;
  spec.firSize = 63;
  ASSERT_EQ(ExportFilterConfiguration(path, spec), ConfigurationFileResult::Done);
  EXPECT_EQ(Read(path),
            "[Notes]\nauthor=me\n\n"
            "[Main]\nFIR size=63\nComment=keep me\nRamp=000000000000000000\n"
            "Filter shape=Low-pass\n"
            "Window function=Blackman (\xCE\xB1=0.16)\n"
            "CIC-like filter decimation=2\n"
            "Sampling rate=000000000040BF403F\n"
            "Lower cutoff frequency=0000000000C0724072\n"
            "Upper cutoff frequency=000000000070A74057\n"
            "Filter amplitude=000000000000F03F2F\n"
            "Data format=\n"
            "\n"
            "[Tail]\nx=1\n");
}

// Installed through SetFileWriteFunction, it fails each write with ENOSPC as a full disk would.
ssize_t FailingWrite(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}

TEST_F(ConfigurationFileTest, ExportFailuresAreReportedAndChangeNothing) {
  std::string path = Path("old.flt");
  const std::string original = "[Main]\nFIR size=5\n";
  Write(path, original);
  SetFileWriteFunction(FailingWrite);
  EXPECT_EQ(ExportFilterConfiguration(path, DefaultFilterSpecification),
            ConfigurationFileResult::CannotWrite);
  SetFileWriteFunction(nullptr);
  EXPECT_EQ(Read(path), original);
  // Only old.flt remains, so the failed export leaves no other file behind in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

  // A read-only file makes the export fail with EACCES and keep the old content.
  chmod(path.c_str(), 0444);
  errno = 0;
  EXPECT_EQ(ExportFilterConfiguration(path, DefaultFilterSpecification),
            ConfigurationFileResult::CannotWrite);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(Read(path), original);
  // Writing below a regular file, into /proc and onto the folder itself must each fail with
  // CannotWrite.
  EXPECT_EQ(ExportFilterConfiguration(path + "/below.flt", DefaultFilterSpecification),
            ConfigurationFileResult::CannotWrite);
  EXPECT_EQ(ExportFilterConfiguration("/proc/tapsmith/x.flt", DefaultFilterSpecification),
            ConfigurationFileResult::CannotWrite);
  EXPECT_EQ(ExportFilterConfiguration(folder_, DefaultFilterSpecification),
            ConfigurationFileResult::CannotWrite);

  // Missing folders are created.
  EXPECT_EQ(ExportFilterConfiguration(Path("a/b/c.flt"), DefaultFilterSpecification),
            ConfigurationFileResult::Done);
  EXPECT_TRUE(fs::is_regular_file(Path("a/b/c.flt")));
}

}  // namespace
}  // namespace tapsmith
