/*
 * Checks the loaded-taps table. After a header row, the taps split into two halves shown side by
 * side, each with index, internal and source columns. Source values print as truncated integers
 * unless the data format is 0.
 */
#include "exchange/taps_table.h"

#include <gtest/gtest.h>

#include <string>

namespace tapsmith {
namespace {

TEST(TapsTable, FiveValuesFillThreeRowsInTwoHalves) {
  const double source[] = {16384, -3, 7, 32767, -32768};
  const double internal[] = {0.5, -3.0 / 32768, 7.0 / 32768, 32767.0 / 32768, -1.0};
  auto cell = [&](std::uint64_t row, std::uint32_t column, std::uint32_t format = 16,
                  const char* numberFormat = "%.8lf") {
    TextString text;
    AppendTapsTableCell(text, row, column, internal, source, 5, format, numberFormat);
    return std::string(text.View());
  };
  // Rows are one header plus ceil(n/2): 5 taps give 1 + 3 = 4, and no taps still give the header
  // row.
  EXPECT_EQ(TapsTableRows(5), 4u);
  EXPECT_EQ(TapsTableRows(0), 1u);
  EXPECT_EQ(cell(0, 0) + cell(0, 1) + cell(0, 2) + cell(0, 3), "IndexInternalSourceIndex");
  EXPECT_EQ(cell(1, 0), "0");
  EXPECT_EQ(cell(1, 1), "0.50000000");
  EXPECT_EQ(cell(1, 2), "16384");
  EXPECT_EQ(cell(1, 3), "3");  // the right half starts at tap ceil(5/2)
  EXPECT_EQ(cell(2, 5), "-32768");
  EXPECT_EQ(cell(3, 0), "2");
  EXPECT_EQ(cell(3, 3), "");  // no tap 5
  EXPECT_EQ(cell(3, 5), "");
  EXPECT_EQ(cell(1, 2, 0), "16384.00000000");
  // With format 0 the source column uses the number format too. Column 4 on row 2 is tap 4's
  // internal value, -1.
  EXPECT_EQ(cell(2, 4, 0, "%.6le"), "-1.000000e+000");
}

TEST(TapsTable, SourceIntegersTruncateTowardZeroAtAnyMagnitude) {
  struct Case {
    double source;
    const char* text;
  };
  // Truncation reaches beyond the 32-bit range: 1e12 + 0.75 prints all thirteen digits, and -0.5
  // prints 0 without a sign.
  const Case cases[] = {{-2.9, "-2"}, {2.9, "2"}, {-0.5, "0"}, {2147483647.5, "2147483647"},
                        {-2147483648.0, "-2147483648"}, {1e12 + 0.75, "1000000000000"}};
  for (const Case& c : cases) {
    TextString text;
    AppendTapsSourceText(text, c.source, 16, "%.8lf");
    EXPECT_EQ(std::string(text.View()), c.text) << c.source;
  }
}

}  // namespace
}  // namespace tapsmith
