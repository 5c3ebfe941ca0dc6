#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/export_formats.h"

namespace tapsmith {
namespace {

// Nine taps covering both signs, both saturations, exact halves and a tap
// below one 1.15 quantum; the expected files were written by hand from the
// format rules.
const double kNineTaps[] = {0.5, -0.5, 1.0, -1.0, 1.5, -1.5, 0.25, 0.0, -0.001};

std::string ReadFixture(const std::string& name) {
  std::ifstream file(std::string(TAPSMITH_FIXTURES_DIR) + "/exchange/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string Export(std::uint32_t index, const double* taps, std::uint32_t count, TapsExportOptions options = {}) {
  TextString out;
  EXPECT_TRUE(WriteTapsExport(index, out, taps, count, options));
  return std::string(out.View());
}

TEST(TapsExport, TextFormatsMatchHandWrittenFiles) {
  struct Case {
    std::uint32_t index;
    TapsExportOptions options;
    const char* fixture;
  };
  const Case cases[] = {
      {2, {}, "nine_taps_pm.dat"},
      {3, {}, "nine_taps_pm_half.dat"},
      {4, {}, "nine_taps_vdsp.dat"},
      {5, {}, "nine_taps_vdsp_half.dat"},
      {6, {}, "nine_taps_vdsp_hilbert.dat"},
      {7, {false, 0}, "nine_taps_float.txt"},
      {7, {true, 16}, "nine_taps_float_exponential.txt"},
      {8, {false, 16}, "nine_taps_int16.txt"},
      {8, {false, 0}, "nine_taps_int32.txt"},  // floating point writes 32-bit integers
      {8, {true, 32}, "nine_taps_int32.txt"},
      {8, {false, 1}, "nine_taps_int1.txt"},
      {8, {false, 8}, "nine_taps_int8.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Export(c.index, kNineTaps, 9, c.options), ReadFixture(c.fixture)) << c.fixture;
  }
}

// The text float lines come from the program's own formatter: the digits are
// those of floor(|x| × 10^16 + 0.5) taken in double arithmetic, last digit
// first, and the exponential mantissa is x × 10^-e before that. These values
// show where that differs from a correctly rounded printf: an exact tie that
// goes up (2^-17), ties and neighbours lost to the 17-digit products
// (-2^-25, 1 - 2^-53, 2/3), a negative value printing as minus zero and a
// negative zero printing with a blank. Expected files worked out by hand from
// those rules.
TEST(TapsExport, TextFloatFollowsTheFormattersRounding) {
  const double taps[] = {0x1p-17, -0x1p-25, 0.1,   1.0 - 0x1p-53, 2.0 / 3.0, -1e-20,
                         0.123456789012345678, 1e-5, -0.0, -3.5, 0.3, -0.7};
  EXPECT_EQ(Export(7, taps, 12, {false, 0}), ReadFixture("rounding_taps_float.txt"));
  EXPECT_EQ(Export(7, taps, 12, {true, 0}), ReadFixture("rounding_taps_float_exponential.txt"));
}

TEST(TapsExport, IntegerTextOfEveryWidthIsTheFloorOfThe32BitValue) {
  std::vector<double> words;
  std::istringstream lines(ReadFixture("nine_taps_int32.txt"));
  for (double word; lines >> word;) words.push_back(word);
  ASSERT_EQ(words.size(), 9u);
  for (std::uint32_t width = 1; width <= 32; ++width) {
    std::istringstream printed(Export(8, kNineTaps, 9, {false, width}));
    for (double word : words) {
      long long value = 0;
      ASSERT_TRUE(printed >> value) << width;
      EXPECT_EQ(value, static_cast<long long>(std::floor(word / std::ldexp(1.0, 32 - width)))) << width;
      EXPECT_GE(value, -(1LL << (width - 1)));
      EXPECT_LT(value, 1LL << (width - 1));
    }
  }
}

TEST(TapsExport, RawFormatsAreLittleEndianIeee) {
  const double taps[] = {0.5, -1.5, 0.1, 1e300};
  const std::string doubles = Export(0, taps, 3);
  const unsigned char expectedDoubles[] = {
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,  // 0.5
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xBF,  // -1.5
      0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F,  // 0.1
  };
  EXPECT_EQ(doubles, std::string(reinterpret_cast<const char*>(expectedDoubles), sizeof expectedDoubles));

  const std::string singles = Export(1, taps, 4);
  const unsigned char expectedSingles[] = {
      0x00, 0x00, 0x00, 0x3F,  // 0.5
      0x00, 0x00, 0xC0, 0xBF,  // -1.5
      0xCD, 0xCC, 0xCC, 0x3D,  // 0.1 rounded to nearest
      0x00, 0x00, 0x80, 0x7F,  // beyond the single range: infinity, not clamped
  };
  EXPECT_EQ(singles, std::string(reinterpret_cast<const char*>(expectedSingles), sizeof expectedSingles));
}

TEST(TapsExport, HalfAndHilbertSelections) {
  // Tap i is i/8, so each written word names its index: 0x0000, 0x0FFF, 0x1FFF, 0x2FFF ...
  double taps[9];
  for (int i = 0; i < 9; ++i) taps[i] = i / 8.0;
  struct Case {
    std::uint32_t index;
    std::uint32_t count;
    const char* expected;
  };
  const Case cases[] = {
      {6, 1, ""},
      {6, 3, ""},
      {6, 5, "0x0FFF\n0x2FFF\n"},
      {6, 6, "0x0000\n0x1FFF\n"},
      {6, 7, "0x0000\n0x1FFF\n"},
      {6, 9, "0x0FFF\n0x2FFF\n0x4FFF\n0x6FFF\n"},
      {5, 1, "0x0000\n"},
      {5, 4, "0x0000\n0x0FFF\n"},
      {3, 3, "000000\n0FFF00\n"},
      {2, 0, ""},
      {7, 0, ""},
      {0, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Export(c.index, taps, c.count), c.expected) << "format " << c.index << ", " << c.count << " taps";
  }
}

TEST(TapsExport, EdgeValues) {
  const double negativeZero[] = {-0.0};
  EXPECT_EQ(Export(7, negativeZero, 1), " 0.0000000000000000\n");
  const double nan[] = {std::nan("")};
  EXPECT_EQ(Export(4, nan, 1), "0x0000\n");
  const double tiny[] = {1e-6, -1e-6};
  EXPECT_EQ(Export(2, tiny, 2), "000000\n000000\n");  // truncation toward zero
  TextString out;
  EXPECT_FALSE(WriteTapsExport(9, out, kNineTaps, 9, {}));
  EXPECT_TRUE(out.Empty());
}

TEST(TapsExport, TableLabelsInDialogOrder) {
  EXPECT_STREQ(kTapsExportFormats[0].label, "Raw 64-bit little-endian floating point (*.dat)");
  EXPECT_STREQ(kTapsExportFormats[6].label,
               "VisualDSP++\xC2\xAE 1.15 data for ADSP-21xx - Hilbert optimized(*.dat)");
  EXPECT_STREQ(kTapsExportFormats[8].label, "Text signed integer data (*.txt)");
  for (std::size_t i = 0; i < kTapsExportFormatCount; ++i) {
    EXPECT_STREQ(kTapsExportFormats[i].pattern, i < 7 ? "*.dat" : "*.txt");
  }
}

}  // namespace
}  // namespace tapsmith
