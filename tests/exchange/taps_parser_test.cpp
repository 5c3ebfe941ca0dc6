/*
 * Checks the tap parser. ParseTaps reads numbers from text in plain-text or C/C++ mode into
 * sourceValues, mirrors them when only half the taps are given, and suggests a data format width.
 * ConvertTapsNumber turns one number's text into a value and a consumed count, and ScaleTaps
 * divides by a power of two. Label conversions map stored setting texts to the numeric choices and
 * back. Huge and odd inputs must still end in a finite or infinite value, never NaN.
 */
#include "exchange/taps_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "exchange/taps_number.h"

namespace tapsmith {
namespace {

// Copies the result's values into a std::vector so EXPECT_EQ can compare and print them.
std::vector<double> Values(const TapsParseResult& result) {
  return {result.sourceValues.begin(), result.sourceValues.end()};
}

struct ParseCase {
  const char* name;
  std::string text;
  TapsParseSettings settings;
  std::vector<double> values;
  std::uint32_t suggestion;
};

// Builds plain-text settings; only the separator must be given, with dot decimals and all taps
// available by default.
TapsParseSettings Text(std::uint32_t separator, std::uint32_t decimalPoint = kTapsDecimalDot,
                       std::uint32_t available = kTapsAvailableAll) {
  return {kTapsSourceText, separator, decimalPoint, available};
}

TEST(TapsParser, ParsesFieldsAndSuggestsFormat) {
  const TapsParseSettings cpp{kTapsSourceCpp, kTapsSeparatorSemicolon, kTapsDecimalComma, kTapsAvailableAll};
  // Expected widths are the rounded magnitude's highest set bit plus two, at least 2 and at most
  // 32: 1000 tops out at bit 9, giving 11, and 32768 at bit 15, giving 17. A width of 0 means a
  // decimal point was seen. Half mirrors 1;2;3 whole, while Half+1 does not repeat the last value.
  const ParseCase cases[] = {
      {"runs of separators count as one", "1;2;;3", Text(kTapsSeparatorSemicolon), {1, 2, 3}, 3},
      {"letters skipped before a number", "a=1, b=2", Text(kTapsSeparatorComma), {1, 2}, 3},
      {"one number per field", "0.5 0.25", Text(kTapsSeparatorSemicolon), {0.5}, 0},
      {"comma decimal point", "0,5;-0,25", Text(kTapsSeparatorSemicolon, kTapsDecimalComma), {0.5, -0.25}, 0},
      {"comma converts without being the decimal point", "0,5;-0,25", Text(kTapsSeparatorSemicolon), {0.5, -0.25}, 2},
      {"exponent", "1e3", Text(kTapsSeparatorSemicolon), {1000}, 11},
      {"minus sign alone", "-;7", Text(kTapsSeparatorSemicolon), {0, 7}, 4},
      {"c declaration", "short taps[3] = {100, -200, 300};", cpp, {100, -200, 300}, 10},
      {"empty text", "", Text(kTapsSeparatorSemicolon), {}, 2},
      {"no number at all", "abc; def", Text(kTapsSeparatorSemicolon), {}, 2},
      {"lines", "1\r\n2\n\n-3\r", Text(kTapsSeparatorLine), {1, 2, -3}, 3},
      {"tabs", "4\t\t5", Text(kTapsSeparatorTab), {4, 5}, 4},
      {"blanks", "  8   9 ", Text(kTapsSeparatorSpace), {8, 9}, 5},
      {"127 needs 8 bits", "127;-1", Text(kTapsSeparatorSemicolon), {127, -1}, 8},
      {"32767 needs 16 bits", "32767", Text(kTapsSeparatorSemicolon), {32767}, 16},
      {"32768 needs 17 bits", "-32768", Text(kTapsSeparatorSemicolon), {-32768}, 17},
      {"halves round up", "2.5", Text(kTapsSeparatorSemicolon, kTapsDecimalComma), {2.5}, 3},
      {"width is capped at 32", "1e12", Text(kTapsSeparatorSemicolon), {1e12}, 32},
      {"plus sign is not a number start", "+5", Text(kTapsSeparatorSemicolon), {5}, 4},
      {"half", "1;2;3", Text(kTapsSeparatorSemicolon, kTapsDecimalDot, kTapsAvailableHalf), {1, 2, 3, 3, 2, 1}, 3},
      {"half+1", "1;2;3", Text(kTapsSeparatorSemicolon, kTapsDecimalDot, kTapsAvailableHalfPlusOne), {1, 2, 3, 2, 1}, 3},
      {"half+1 of one value", "4", Text(kTapsSeparatorSemicolon, kTapsDecimalDot, kTapsAvailableHalfPlusOne), {4}, 4},
      {"half of nothing", "x", Text(kTapsSeparatorSemicolon, kTapsDecimalDot, kTapsAvailableHalf), {}, 2},
  };
  for (const ParseCase& c : cases) {
    TapsParseResult result;
    // Preset to 99 so that a parse leaving the suggestion untouched fails every case.
    result.suggestedDataFormat = 99;
    ParseTaps(c.text, c.settings, result);
    EXPECT_EQ(Values(result), c.values) << c.name;
    EXPECT_EQ(result.suggestedDataFormat, c.suggestion) << c.name;
  }
}

TEST(TapsParser, CppModeForcesCommaAndDotAndKeepsArraySizeOut) {
  // The size "7" before "=" and the trailing "99" after "}" are not read; the
  // casts and comments inside the braces are skipped where they hold no digits.
  const std::string text = "const int16_t coeffs[7] = { (short)12, /* centre */ 3.5, -4 }; int x = 99;";
  TapsParseResult result;
  // The semicolon and comma chosen here are overridden by C/C++ mode, which reads comma-separated
  // values with a dot decimal point.
  ParseTaps(text, {kTapsSourceCpp, kTapsSeparatorSemicolon, kTapsDecimalComma, kTapsAvailableAll}, result);
  EXPECT_EQ(Values(result), (std::vector<double>{12, 3.5, -4}));
  EXPECT_EQ(result.suggestedDataFormat, 0u);  // "." seen: the C decimal point
}

TEST(TapsParser, CppStrippingKeepsMultiByteCharactersWhole) {
  // Only the text between the first "=" and the braces survives. A missing brace leaves the text
  // running to that end, and a text with neither "=" nor braces comes back unchanged.
  EXPECT_EQ(StripCppDeclaration("α = {1,2} β"), "1,2");
  EXPECT_EQ(StripCppDeclaration("no delimiters"), "no delimiters");
  EXPECT_EQ(StripCppDeclaration("{1,2"), "1,2");
  EXPECT_EQ(StripCppDeclaration("1}2"), "1");
  // A lead byte without its continuation bytes is one character of its own and
  // does not hide the "=" after it.
  EXPECT_EQ(StripCppDeclaration(std::string_view("\xE2=5", 3)), "5");
}

TEST(TapsParser, NumberConversion) {
  struct Case {
    const char* text;
    double value;
    std::size_t consumed;
  };
  // Consumed counts include leading blanks and stop before a letter that starts no exponent.
  // Exponents chain to the right, so "2e1e1" is 2 × 10^10 and "1e-1e1" is 10^-10. An overflowing
  // exponent gives infinity or a signed zero.
  const Case cases[] = {
      {"  \t-12.5x", -12.5, 8},
      {"+", 0.0, 1},
      {"1e", 1.0, 1},         // a bare letter is not part of the number
      {"1e+", 1.0, 3},        // a sign alone in the exponent is 0
      {"2E-1", 0.2, 4},
      {"1e1.5", std::pow(10.0, 1.5), 5},
      {"2e1e1", 2e10, 5},     // 2 × 10^(1 × 10^1)
      {"1e-1e1", 1e-10, 6},
      {"3,25", 3.25, 4},
      {"0e1e999", 0.0, 7},    // zero times an infinite power stays zero
      {"1e999", std::numeric_limits<double>::infinity(), 5},
      {"-1e-999", -0.0, 7},
      {"abc", 0.0, 0},
  };
  for (const Case& c : cases) {
    const TapsNumber number = ConvertTapsNumber(c.text);
    EXPECT_DOUBLE_EQ(number.value, c.value) << c.text;
    EXPECT_EQ(number.consumed, c.consumed) << c.text;
  }
  // EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so the sign of the underflowed result is
  // checked on its own.
  EXPECT_TRUE(std::signbit(ConvertTapsNumber("-1e-999").value));
}

TEST(TapsParser, DigitsAccumulateInDoubleOneByOne) {
  // value = value × 10 + digit, then each fraction digit times 0.1, 0.01 ...
  double expected = 0.0;
  for (int digit : {1, 2, 3}) expected = expected * 10.0 + digit;
  double weight = 0.1;
  for (int digit : {4, 5, 6}) {
    expected += digit * weight;
    weight *= 0.1;
  }
  // Exact equality, not a tolerance: the converter must add the digits in this order, since
  // another order of operations can round the last bit differently.
  EXPECT_EQ(ConvertTapsNumber("123.456").value, expected);
}

TEST(TapsParser, PathologicalInputsStaySafeAndLinear) {
  TapsParseResult result;
  const TapsParseSettings settings = Text(kTapsSeparatorSemicolon);

  // Each "1e" nests one more power, so the million-character text yields a single value that
  // overflows to infinity.
  std::string tower;  // 1e1e1e...e1: one number, an infinite power tower
  for (int i = 0; i < 500000; ++i) tower += "1e";
  tower += "1";
  ParseTaps(tower, settings, result);
  ASSERT_EQ(result.sourceValues.size(), 1u);
  EXPECT_TRUE(std::isinf(result.sourceValues[0]));

  std::string negativeTower;
  for (int i = 0; i < 500000; ++i) negativeTower += "2e-";
  negativeTower += "3";
  ParseTaps(negativeTower, settings, result);
  ASSERT_EQ(result.sourceValues.size(), 1u);
  // The negative tower may underflow or overflow on the way, but the value must not end as NaN.
  EXPECT_FALSE(std::isnan(result.sourceValues[0]));

  const std::string digits(10 * 1024 * 1024, '7');
  ParseTaps(digits, settings, result);
  ASSERT_EQ(result.sourceValues.size(), 1u);
  EXPECT_TRUE(std::isinf(result.sourceValues[0]));
  EXPECT_EQ(result.suggestedDataFormat, 2u);  // the low 32 bits of infinity are none

  std::string fraction = "0." + std::string(1000000, '3');
  ParseTaps(fraction, Text(kTapsSeparatorSemicolon), result);
  ASSERT_EQ(result.sourceValues.size(), 1u);
  EXPECT_NEAR(result.sourceValues[0], 1.0 / 3.0, 1e-15);

  // The NUL bytes are ordinary non-number characters inside the fields and do not end the text,
  // which is why the length 11 is given.
  const std::string withNuls("1\0;2\0\0;\0-3", 11);
  ParseTaps(withNuls, settings, result);
  EXPECT_EQ(Values(result), (std::vector<double>{1, 2, -3}));

  // An unclosed comment opener yields no values in either mode.
  ParseTaps("/*", {kTapsSourceCpp, 0, 0, 0}, result);
  EXPECT_TRUE(result.sourceValues.empty());
  ParseTaps("/*", settings, result);
  EXPECT_TRUE(result.sourceValues.empty());

  // A million separators in a row count as one, leaving the single value 5.
  std::string separators(1000000, ';');
  separators += "5";
  ParseTaps(separators, settings, result);
  EXPECT_EQ(Values(result), (std::vector<double>{5}));
}

TEST(TapsParser, SuggestionUsesTheRoundedIntegersLowBits) {
  TapsParseResult result;
  // 2^32 + 3 has the low bits 3: the highest bit index is 1.
  ParseTaps("4294967299", Text(kTapsSeparatorSemicolon), result);
  EXPECT_EQ(result.suggestedDataFormat, 3u);
  // 1.4 rounds to 1 and 1.5 to 2 (bit index 1): only with a decimal point
  // unseen, so use the comma as a value of the dot-mode conversion.
  ParseTaps("1,4", Text(kTapsSeparatorSemicolon), result);
  EXPECT_EQ(result.suggestedDataFormat, 2u);
  ParseTaps("1,5", Text(kTapsSeparatorSemicolon), result);
  EXPECT_EQ(result.suggestedDataFormat, 3u);
}

TEST(TapsParser, ChoicesAsStoredTexts) {
  // Empty labels fall back to text mode, semicolon, dot and all taps.
  const TapsParseSettings empty = TapsParseSettingsFromLabels({});
  EXPECT_EQ(empty.sourceFormat, kTapsSourceText);
  EXPECT_EQ(empty.separator, kTapsSeparatorSemicolon);
  EXPECT_EQ(empty.decimalPoint, kTapsDecimalDot);
  EXPECT_EQ(empty.available, kTapsAvailableAll);
  const TapsParseSettings stored = TapsParseSettingsFromLabels({"C/C++", "CR or LF", ",", "Half+1"});
  EXPECT_EQ(stored.sourceFormat, kTapsSourceCpp);
  EXPECT_EQ(stored.separator, kTapsSeparatorLine);
  EXPECT_EQ(stored.decimalPoint, kTapsDecimalComma);
  EXPECT_EQ(stored.available, kTapsAvailableHalfPlusOne);
  // An out-of-range decimal choice such as 7 is given the dot label.
  const TapsParseLabels labels = TapsParseLabelsOf({kTapsSourceText, kTapsSeparatorTab, 7, kTapsAvailableHalf});
  EXPECT_EQ(labels.separator, "TAB");
  EXPECT_EQ(labels.decimalPoint, ".");
  EXPECT_EQ(labels.available, "Half");
  // Labels match case-sensitively: lower-case "tab" is unknown, so the separator falls back to
  // semicolon.
  EXPECT_EQ(TapsParseSettingsFromLabels({"c/c++", "tab", "", "half"}).separator, kTapsSeparatorSemicolon);
}

TEST(TapsParser, ScalesByPowersOfTwo) {
  // Format n divides by 2^(n-1): with 16, 16384 / 32768 gives 0.5. Formats 0 and 1 leave values
  // unscaled, and 32 scales by 2^-31.
  ZoneVector<double> source{16384, 32767, -1};
  ZoneVector<double> internal;
  ScaleTaps(source, 16, internal);
  EXPECT_EQ(internal[0], 0.5);
  EXPECT_EQ(internal[1], 32767.0 / 32768.0);
  EXPECT_EQ(internal[2], -1.0 / 32768.0);
  ScaleTaps(source, 0, internal);
  EXPECT_EQ(internal[1], 32767.0);
  ScaleTaps(source, 1, internal);
  EXPECT_EQ(internal[0], 16384.0);
  EXPECT_EQ(TapsScaleFactor(32), std::ldexp(1.0, -31));
}

}  // namespace
}  // namespace tapsmith
