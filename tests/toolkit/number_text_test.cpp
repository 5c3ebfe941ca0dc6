// The number fields' parser and the SI prefix rows, without windows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "toolkit/number_text.h"

namespace tapsmith {
namespace {

struct ParseCase {
  const char* text;
  double value;
};

TEST(ParseFieldNumber, ReadsTheLeadingNumberAndIgnoresTheRest) {
  // A comma is a decimal point, an exponent with no digits is dropped ("2e" is 2), an exponent may
  // carry a fraction ("3e1.5e9" is 3 x 10^1.5), reading stops at the first character that cannot
  // continue the number, and "1e-400" underflows to 0.
  const ParseCase cases[] = {
      {"4.7", 4.7},      {" \t-3,5", -3.5}, {"+7", 7},      {".5", 0.5},      {"-.25", -0.25},
      {"1e3", 1000},     {"1E+2x", 100},    {"2.5e-1", 0.25}, {"12abc", 12},  {"7.", 7},
      {"2e", 2},         {"2ex", 2},        {"2e-", 2},     {"3e1.5e9", 3 * std::pow(10.0, 1.5)},
      {"abc", 0},        {"", 0},           {"-", 0},       {".", 0},         {"e5", 0},
      {"1..5", 1},       {"0e99999", 0},    {" 12 34", 12}, {"1e-400", 0},
  };
  for (const ParseCase& c : cases) {
    EXPECT_DOUBLE_EQ(ParseFieldNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(ParseFieldNumber, HugeTextsGiveInfinityOrZeroButNeverNaN) {
  std::string digits(400, '9');
  EXPECT_EQ(ParseFieldNumber("1e400"), HUGE_VAL);
  EXPECT_EQ(ParseFieldNumber("-1e99999999999"), -HUGE_VAL);
  // 10^400 times 10^-500 is an ordinary number, not infinity times zero.
  EXPECT_NEAR(ParseFieldNumber(digits + "e-500"), 1e-100, 1e-110);
  EXPECT_EQ(ParseFieldNumber("0e" + digits), 0.0);
  // Both parts overflow in opposite directions, and the result must still not be NaN.
  EXPECT_FALSE(std::isnan(ParseFieldNumber(digits + "e-" + digits)));
}

TEST(ChooseSiPrefix, TheFirstRowWhoseMagnitudeAndResolutionHold) {
  struct Case {
    double value;
    int32_t resolution;
    char letter;
  };
  // A prefix needs a power of ten at least the resolution and a scaled magnitude of 3000 or less:
  // 3001 goes to k, 10 at resolution 4 skips k (3 < 4) for M, and 3.1e12 is 3100 G, so T.
  const Case cases[] = {{3000, 0, ' '},  {3001, 0, 'k'},  {-3001, 0, 'k'}, {3e6, 0, 'k'}, {3.5e6, 0, 'M'},
                        {10, 1, 'k'},    {10, 4, 'M'},    {3e9, 6, 'M'},   {3e12, 0, 'G'}, {3.1e12, 0, 'T'},
                        {1, 10, 'T'},    {0.01, -2, ' '}};
  for (const Case& c : cases) {
    SiPrefix prefix = ChooseSiPrefix(c.value, c.resolution);
    EXPECT_EQ(prefix.letter, c.letter) << c.value << " at " << c.resolution;
    // Each row's scale is exactly 10 to the row's exponent.
    EXPECT_EQ(prefix.scale, std::pow(10.0, prefix.exponent));
  }
}

}  // namespace
}  // namespace tapsmith
