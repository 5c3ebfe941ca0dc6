#include "exchange/taps_auto_literal.h"

#include <gtest/gtest.h>

namespace tapsmith {
namespace {

TEST(TapsAutoLiteral, ReadsTheNumbersOfCAndOfText) {
  using D = TapsLiteralDialect;
  struct Case {
    const char* text;
    D dialect;
    bool valid;
    std::size_t length;
    double value;
    bool isFloat;
  };
  const Case cases[] = {
      {"0x1F,", D::kC, true, 4, 31, false},
      {"010", D::kC, true, 3, 8, false},      // octal in C
      {"010", D::kText, true, 3, 10, false},  // a leading zero means nothing in text
      {"09", D::kC, false, 2, 0, false},      // not octal
      {"0b101u", D::kC, true, 6, 5, false},
      {"1'000'000", D::kC, true, 9, 1e6, false},  // digit separators
      {"10uLL", D::kC, true, 5, 10, false},
      {"1.5e1f}", D::kC, true, 6, 15, true},
      {".5", D::kC, true, 2, 0.5, true},
      {"5.", D::kC, true, 2, 5, true},
      {"0x1.8p1", D::kC, true, 7, 3, true},
      {"0x1.8", D::kC, false, 5, 0, true},    // a hex float needs its exponent
      {"0x1e+1", D::kC, true, 4, 30, false},  // "e" is a hex digit: the sign is not the number's
      {"1e+1", D::kC, true, 4, 10, true},
      {"1e", D::kC, false, 2, 0, true},
      {"12ab", D::kC, false, 4, 0, false},     // one malformed preprocessing number
      {"1e-400", D::kC, true, 6, 0, true},     // an underflow is zero
      {"0.5f", D::kText, true, 4, 0.5, true},  // C suffixes in text
      {"0x7FFF", D::kText, true, 6, 32767, false},
      {"1'000", D::kText, false, 5, 0, false},
      {"0.1", D::kText, true, 3, 0.1, true},  // correctly rounded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TapsLiteral literal = ScanTapsLiteral(c.text, c.dialect);
    EXPECT_EQ(literal.valid, c.valid);
    EXPECT_EQ(literal.length, c.length);
    if (c.valid) {
      EXPECT_EQ(literal.real, c.value);
      EXPECT_EQ(literal.isFloat, c.isFloat);
    }
  }
  EXPECT_EQ(ScanTapsLiteral("abc", D::kC).length, 0u);
  EXPECT_TRUE(ScanTapsLiteral("18446744073709551616", D::kC).tooLarge);
  EXPECT_EQ(ScanTapsLiteral("18446744073709551615", D::kC).integer, 18446744073709551615u);
  EXPECT_TRUE(ScanTapsLiteral("1e400", D::kC).tooLarge);
  EXPECT_EQ(ScanTapsLiteral("0xFFF3", D::kC).radix, 16);
}

}  // namespace
}  // namespace tapsmith
