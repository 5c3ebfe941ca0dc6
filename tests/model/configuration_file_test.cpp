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

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  return bits;
}

double FromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

class ConfigurationFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tapsmith-flt-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override {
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
  const double awkward[][5] = {
      {1.0 / 3.0, 0.1, 4000.000000123, -9.87654321e-3, 0.0125892541179416},
      {DBL_MAX, 5e-324, -0.0, std::numeric_limits<double>::infinity(), FromBits(0x7FF8000000000123ull)},
  };
  for (const auto& values : awkward) {
    FilterSpecification original = DefaultFilterSpecification;
    CopyLabel(original.filterShape, "Band-stop");
    CopyLabel(original.windowFunction, "Nuttall 4b");
    CopyLabel(original.dataFormat, "16-bit integer");
    original.firSize = 10001;
    original.cicDecimation = 256;
    original.samplingRate = values[0];
    original.lowerCutoff = values[1];
    original.upperCutoff = values[2];
    original.ramp = values[3];
    original.filterAmplitude = values[4];
    std::string path = Path("round.flt");
    ASSERT_EQ(ExportFilterConfiguration(path, original), ConfigurationFileResult::Done);
    FilterSpecification loaded;
    std::memset(&loaded, 0x5A, sizeof loaded);
    ASSERT_EQ(ImportFilterConfiguration(path, loaded), ConfigurationFileResult::Done);
    EXPECT_STREQ(loaded.filterShape, "Band-stop");
    EXPECT_STREQ(loaded.windowFunction, "Nuttall 4b");
    EXPECT_STREQ(loaded.dataFormat, "16-bit integer");
    EXPECT_EQ(loaded.firSize, 10001u);
    EXPECT_EQ(loaded.cicDecimation, 256u);
    EXPECT_EQ(Bits(loaded.samplingRate), Bits(values[0]));
    EXPECT_EQ(Bits(loaded.lowerCutoff), Bits(values[1]));
    EXPECT_EQ(Bits(loaded.upperCutoff), Bits(values[2]));
    EXPECT_EQ(Bits(loaded.ramp), Bits(values[3]));
    EXPECT_EQ(Bits(loaded.filterAmplitude), Bits(values[4]));
  }
}

TEST_F(ConfigurationFileTest, MissingFileReadsAsAllKeysMissing) {
  struct Case {
    std::string path;
    ConfigurationFileResult result;
  } cases[] = {
      {Path("absent.flt"), ConfigurationFileResult::CannotRead},
      {folder_, ConfigurationFileResult::CannotRead},  // a folder, not a file
      {Path("empty.flt"), ConfigurationFileResult::NoFilterSection},
      {Path("other.flt"), ConfigurationFileResult::NoFilterSection},
  };
  Write(Path("empty.flt"), "");
  Write(Path("other.flt"), "[Mainly]\nFIR size=5\nFilter shape=Hilbert\n");
  for (const Case& c : cases) {
    FilterSpecification loaded;
    std::memset(&loaded, 0x5A, sizeof loaded);
    errno = 0;
    EXPECT_EQ(ImportFilterConfiguration(c.path, loaded), c.result) << c.path;
    if (c.result == ConfigurationFileResult::CannotRead) {
      EXPECT_EQ(errno, c.path == folder_ ? EISDIR : ENOENT) << c.path;
    }
    EXPECT_STREQ(loaded.filterShape, "");
    EXPECT_STREQ(loaded.windowFunction, "");
    EXPECT_STREQ(loaded.dataFormat, "");
    EXPECT_EQ(loaded.firSize, 0u);
    EXPECT_EQ(loaded.cicDecimation, 0u);
    EXPECT_EQ(loaded.samplingRate, 8000.0);
    EXPECT_EQ(loaded.lowerCutoff, 300.0);
    EXPECT_EQ(loaded.upperCutoff, 3000.0);
    EXPECT_EQ(loaded.ramp, 0.0);
    EXPECT_EQ(loaded.filterAmplitude, 1.0);
  }
}

TEST_F(ConfigurationFileTest, ReadsAForeignFileWithCrlfMarkAndBadValues) {
  FilterSpecification loaded;
  ASSERT_EQ(ImportFilterConfiguration(TAPSMITH_FIXTURES_DIR "/settings/crlf_bom.flt", loaded),
            ConfigurationFileResult::Done);
  EXPECT_STREQ(loaded.filterShape, "Band-pass");
  EXPECT_STREQ(loaded.windowFunction, "Hann (Hanning)");
  EXPECT_EQ(loaded.firSize, 101u);  // not the 7 of the other section
  EXPECT_EQ(loaded.cicDecimation, 4u);
  EXPECT_EQ(loaded.samplingRate, 10000.0);  // lower-case digits
  EXPECT_EQ(loaded.lowerCutoff, 300.0);     // 20 digits: malformed, default kept
  EXPECT_EQ(loaded.upperCutoff, 3000.0);
  EXPECT_EQ(loaded.ramp, -1.0);
  EXPECT_EQ(loaded.filterAmplitude, 1.0);
  EXPECT_STREQ(loaded.dataFormat, "16-bit integer");
}

TEST_F(ConfigurationFileTest, MalformedValuesKeepDefaultsAndTextsAreCut) {
  std::string path = Path("odd.flt");
  Write(path,
        "[Main]\n"
        "Filter shape=" +
            std::string(63, 'S') +
            "\n"
            "Window function=" +
            std::string(40, 'W') +
            "\n"
            "FIR size=32\n"
            "CIC-like filter decimation=-3\n"
            "Sampling rate=000000000040BF403E\n"           // checksum off by one
            "Lower cutoff frequency=0000000000C07240\n"    // checksum missing
            "Upper cutoff frequency=000000000040AF402F\n"  // 4000, well formed
            "Ramp=00000000000000000G\n"
            "Filter amplitude=\n"
            "Data format=" +
            std::string(31, 'D') + "\n");
  FilterSpecification loaded;
  ASSERT_EQ(ImportFilterConfiguration(path, loaded), ConfigurationFileResult::Done);
  EXPECT_EQ(std::string(loaded.filterShape), std::string(62, 'S'));
  EXPECT_EQ(std::string(loaded.windowFunction), std::string(30, 'W'));
  EXPECT_EQ(std::string(loaded.dataFormat), std::string(30, 'D'));
  EXPECT_EQ(loaded.firSize, 32u);  // the odd rule belongs to applying the specification
  EXPECT_EQ(loaded.cicDecimation, 0xFFFFFFFDu);
  EXPECT_EQ(loaded.samplingRate, 8000.0);
  EXPECT_EQ(loaded.lowerCutoff, 300.0);
  EXPECT_EQ(loaded.upperCutoff, 4000.0);
  EXPECT_EQ(loaded.ramp, 0.0);
  EXPECT_EQ(loaded.filterAmplitude, 1.0);
}

TEST_F(ConfigurationFileTest, LoadedTapsAreNeverExported) {
  FilterSpecification loaded = DefaultFilterSpecification;
  CopyLabel(loaded.filterShape, "User-defined / Loaded taps");
  EXPECT_EQ(ExportFilterConfiguration(Path("new/none.flt"), loaded),
            ConfigurationFileResult::LoadedTapsNotExported);
  EXPECT_FALSE(fs::exists(Path("new")));
  Write(Path("kept.flt"), "[Main]\nFIR size=5\n");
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
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

  chmod(path.c_str(), 0444);
  errno = 0;
  EXPECT_EQ(ExportFilterConfiguration(path, DefaultFilterSpecification),
            ConfigurationFileResult::CannotWrite);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(Read(path), original);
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
