/*
 * Tests Formatted and AppendFormatted, a printf-style formatter that returns or extends a
 * TextString, by comparing whole outputs with expected text. The formatter follows its own rules:
 * the '-' and '#' flags are ignored, and the blank flag applies only to floating values. Floating
 * conversions need an 'l' or 'L' length letter, and exponents have at least three digits. %b
 * prints binary, %p prints uppercase hex of at least 16 digits, and %a prints 16 bytes as a GUID.
 * Decimal separators come from the installed LocaleRecord, which the fixture resets around every
 * test, and a seeded random test checks fixed-point rounding against a plain reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "runtime/locale_record.h"
#include "runtime/text_string.h"

namespace tapsmith {
namespace {

// Every test starts from the English defaults and restores them afterwards,
// whatever locale the machine running the tests has.
class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallLocaleRecord(DefaultLocaleRecord()); }
  void TearDown() override { InstallLocaleRecord(DefaultLocaleRecord()); }
};

// actual is computed when the array is built, so every Formatted call in a test runs before any
// comparison.
struct Case {
  const char* expected;
  const char* call;
  TextString actual;
};

// #__VA_ARGS__ turns the argument list into text, so a failure message shows the exact arguments,
// such as "%x", 255.
#define CASE(expected, ...) Case{expected, #__VA_ARGS__, Formatted(__VA_ARGS__)}

void ExpectCases(const Case* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(std::string(cases[i].actual.View()), cases[i].expected) << "Formatted(" << cases[i].call << ")";
  }
}

TEST_F(FormatTest, Integers) {
  // Width pads with blanks, or with zeros after the sign under the 0 flag, even together with a
  // precision, so %08.4x gives eight digits; a negative * width or precision is ignored, and %.0d
  // still prints 0.
  const Case cases[] = {
      CASE("FFFF", "%04X", 65535),
      CASE("ff", "%x", 255),
      CASE("FF", "%X", 255),
      CASE("101", "%b", 5),
      CASE("0", "%b", 0),
      CASE("17", "%o", 15),
      CASE("-12", "%d", -12),
      CASE("-12", "%i", -12),
      CASE("+005", "%+.3d", 5),
      CASE("-012", "%+.3d", -12),
      CASE("0", "%.0d", 0),
      CASE("   42", "%5d", 42),
      CASE("  -12", "%5d", -12),
      CASE("-12", "%3d", -12),
      CASE("-12", "%2d", -12),
      CASE("  +42", "%+5d", 42),
      CASE("00042", "%05d", 42),
      CASE("-0012", "%05d", -12),
      CASE("+0042", "%+05d", 42),
      CASE("   42", "%-5d", 42),  // never left-justified
      CASE("42", "%#d", 42),     // "#" has no effect
      CASE("5", "% d", 5),       // the blank flag is for floating values only
      CASE("    00ff", "%8.4x", 255),
      CASE("000000ff", "%08.4x", 255),
      CASE("   42", "%*d", 5, 42),
      CASE("42", "%*d", -5, 42),
      CASE("0007", "%.*d", 4, 7),
      CASE("7", "%.*d", -3, 7),
      CASE("5", "%hd", 5),
      CASE("4294967295", "%u", 4294967295u),
      CASE("-2147483648", "%d", std::numeric_limits<int>::min()),
      CASE("-9223372036854775808", "%ld", std::numeric_limits<long long>::min()),
      CASE("18446744073709551615", "%lu", std::numeric_limits<unsigned long long>::max()),
      CASE("123456789abcdef", "%lx", 0x123456789abcdefULL),
      CASE("1111111111111111111111111111111111111111111111111111111111111111", "%lb",
           std::numeric_limits<unsigned long long>::max()),
      CASE("0000000000000000", "%p", static_cast<void*>(nullptr)),
      CASE("0000000000000ABC", "%p", reinterpret_cast<void*>(0xabc)),
      CASE("00000000000000000ABC", "%20p", reinterpret_cast<void*>(0xabc)),
  };
  ExpectCases(cases, std::size(cases));
}

TEST_F(FormatTest, FixedPointRoundsHalvesAwayFromZeroOnTheMagnitude) {
  const Case cases[] = {
      CASE("1.500000", "%lf", 1.5),
      CASE("1.500000", "%Lf", 1.5),
      CASE(" 0.5000000000000000", "% .16lf", 0.5),
      CASE("0.13", "%.2lf", 0.125),
      CASE("-0.13", "%.2lf", -0.125),
      CASE("1", "%.0lf", 0.5),
      CASE("3", "%.0lf", 2.5),
      CASE("1.00", "%.2lf", 1.005),  // 1.005 * 100 is just below 100.5
      CASE("0.000000", "%lf", -0.0),
      CASE("-0.00", "%.2lf", -0.001),
      CASE("+1.5", "%+.1lf", 1.5),
      CASE("+0.0", "%+.1lf", 0.0),
      CASE(" 1.5", "% .1lf", 1.5),
      CASE("-1.5", "% .1lf", -1.5),
      CASE("    -1.500", "%10.3lf", -1.5),
      CASE("-00001.500", "%010.3lf", -1.5),
      CASE(" 00001.500", "% 010.3lf", 1.5),
      CASE("000001.500", "%010.3lf", 1.5),
      CASE("  1.5", "% 5.1lf", 1.5),
      CASE("0.1000000000000000", "%.16lf", 0.1),
      CASE("0.1234567890123457", "%.16lf", 0.12345678901234568),
      CASE("1.0049999999999998", "%.16lf", 1.005),
      CASE("-0.0123456789000000", "%.16lf", -0.0123456789),
      CASE("10000000000000000000000", "%.0lf", 1e22),
      CASE("1.5", "%.1lF", 1.5),
      CASE("3", "%.0lF", 2.5),
  };
  ExpectCases(cases, std::size(cases));
}

// The fixed-point rules written out plainly: v = floor(|x| * 10^p + 0.5) with
// 10^p by repeated squaring, digits from the last as floor(v mod 10) with
// v = floor(v * 0.1).
std::string FixedByTheRules(double x, int p) {
  // Trace for x = 0.125, p = 2: the loop leaves power = 100, v = floor(12.5 + 0.5) = 13, the
  // fraction loop emits 3 and then 1, and the integer loop emits 0, giving "0.13".
  double power = 1.0;
  double base = 10.0;
  for (int e = p; e > 0; e >>= 1, base *= base) {
    if (e & 1) power *= base;
  }
  double v = std::floor(std::fabs(x) * power + 0.5);
  std::string digits;
  // Fraction digits are taken from the last one upward, and v is reduced by multiplying by 0.1 as
  // the stated rules require, so the reference rounds in the same places as the formatter.
  for (int i = 0; i < p; ++i, v = std::floor(v * 0.1)) digits.insert(digits.begin(), char('0' + std::floor(std::fmod(v, 10.0))));
  if (p > 0) digits.insert(digits.begin(), '.');
  // do-while gives at least one integer digit, so values below one start with 0.
  do {
    digits.insert(digits.begin(), char('0' + std::floor(std::fmod(v, 10.0))));
    v = std::floor(v * 0.1);
  } while (v > 0);
  // The sign depends only on x, so -0.001 at precision 2 gives "-0.00" while -0.0 gives no sign.
  return (x < 0 ? "-" : "") + digits;
}

TEST_F(FormatTest, FixedPointFollowsTheRoundingRulesOverManyValues) {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 20000; ++i) {
    // The top 53 bits divided by 2^53 give a mantissa in [0, 1); exponents from -30 to 9 and
    // precisions from 0 to 19 cover values that round to zero as well as ones with several integer
    // digits.
    const double mantissa = static_cast<double>(next() >> 11) / 9007199254740992.0;  // [0, 1)
    const int exponent = static_cast<int>(next() % 40) - 30;
    const double x = (next() & 1 ? -1.0 : 1.0) * std::ldexp(mantissa, exponent);
    const int precision = static_cast<int>(next() % 20);
    ASSERT_EQ(std::string(Formatted("%.*lf", precision, x).View()), FixedByTheRules(x, precision))
        << "x=" << x << " precision=" << precision;
  }
}

TEST_F(FormatTest, FixedGDropsTrailingZerosAndNeverUsesExponents) {
  // Precision counts fraction digits as in %lf, then trailing zeros and a bare point are removed:
  // 0.0001 at precision 3 becomes 0.000 and prints as "0", and 1.0005 gives "1.001".
  const Case cases[] = {
      CASE("2.5", "%.3lg", 2.5),
      CASE("2", "%.3lg", 2.0),
      CASE("100", "%lg", 100.0),
      CASE("0", "%lg", 0.0),
      CASE("0", "%.3lg", 0.0001),
      CASE("1.001", "%.3lg", 1.0005),
      CASE("123456789012", "%lg", 123456789012.0),
      CASE("0.000001", "%lg", 0.000001),
      CASE("-0.25", "%lg", -0.25),
      CASE("  2.5", "%5.3lg", 2.5),
  };
  ExpectCases(cases, std::size(cases));
}

TEST_F(FormatTest, ExponentialFormatsTheMantissaAsFixed) {
  // The mantissa is printed by the fixed rules and followed by a signed exponent of at least three
  // digits; the 0 flag pads between the sign and the mantissa, as in -001.50e+000.
  const Case cases[] = {
      CASE(" 5.0000000000000000e-001", "% .16le", 0.5),
      CASE("0.000000e+000", "%le", 0.0),
      CASE("1.23e+004", "%.2le", 12345.678),
      CASE("-2.5E-004", "%.1lE", -0.00025),
      CASE("1.0e+100", "%.1le", 1e100),
      CASE("4.9e-324", "%.1le", 4.9406564584124654e-324),
      CASE("   1.50e+000", "%12.2le", 1.5),
      CASE("1.50e+000", "%3.2le", 1.5),
      CASE("-001.50e+000", "%012.2le", -1.5),
      // The rules' own rounding, which differs from the C library in the last digits.
      CASE("1.2345678901234566e-001", "%.16le", 0.12345678901234568),
      CASE("-1.2345678900000002e-002", "%.16le", -0.0123456789),
      CASE("6.6666666666666674e-001", "%.16le", 2.0 / 3.0),
      CASE("1.0000000000000000e-001", "%.16le", 0.1),
  };
  ExpectCases(cases, std::size(cases));
}

TEST_F(FormatTest, FloatingWithoutLengthLetterPrintsZeroAndConsumesNothing) {
  // Without a length letter the floating conversions print zero and take no argument, so the 7 and
  // the 9 go to %d.
  EXPECT_EQ(Formatted("%f %d", 7), "0.000000 7");
  EXPECT_EQ(Formatted("%.2e|%g|%hf|%d", 9), "0.00e+000|0|0.000000|9");
}

TEST_F(FormatTest, NotANumberAndInfinity) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Width still pads NaN and Inf, and infinities keep their sign.
  const Case cases[] = {
      CASE("NaN", "%lf", nan),
      CASE("  NaN", "%5lf", nan),
      CASE("NaN", "%le", nan),
      CASE("NaN", "%lg", nan),
      CASE("Inf", "%lf", inf),
      CASE("-Inf", "%.3lF", -inf),
      CASE("-Inf", "%le", -inf),
      CASE("Inf", "%.16lg", inf),
  };
  ExpectCases(cases, std::size(cases));
}

TEST_F(FormatTest, PrecisionsBeyondTheDoubleRangeStillGiveEveryDigit) {
  // 402 characters are "1." followed by 400 digits.
  TextString text = Formatted("%.400lf", 1.0);
  ASSERT_EQ(text.Length(), 402u);
  EXPECT_EQ(text.View().substr(0, 2), "1.");
  EXPECT_EQ(text.View().find_first_not_of("0123456789", 2), std::string_view::npos);
  EXPECT_EQ(text.View().substr(310), std::string(92, '0'));  // past 10^308 only zeros are added
  EXPECT_EQ(Formatted("%.400lg", 0.0), "0");
  // A width or precision far beyond any use is clamped rather than honoured.
  EXPECT_LT(Formatted("%999999999d", 1).Length(), 100000u);
  EXPECT_LT(Formatted("%.*lf", 2000000000, 1.0).Length(), 100000u);
  // A text's precision only limits what exists, so it is never clamped.
  const std::string longText(6000, 't');
  EXPECT_EQ(Formatted("%.*s", 5000, longText.c_str()).Length(), 5000u);
  EXPECT_EQ(Formatted("%.5999s|", longText.c_str()).Length(), 6000u);
  EXPECT_EQ(Formatted("%.*s", 2000000000, longText.c_str()).Length(), 6000u);
}

TEST_F(FormatTest, StringsAndCharacters) {
  const char16_t wide[] = u"h\u00e9llo \U0001F600";
  const char16_t broken[] = {u'a', 0xD800, u'b', 0};
  // Width and precision for %s count characters rather than bytes, and a null pointer prints
  // "(null)", which precision cuts like any other text.
  const Case cases[] = {
      CASE("(null)", "%s", static_cast<const char*>(nullptr)),
      CASE("(null)", "%ls", static_cast<const char16_t*>(nullptr)),
      CASE("   ab", "%5s", "ab"),
      CASE("ab", "%1s", "ab"),
      CASE("   ab", "%-5s", "ab"),
      CASE("ab", "%.2s", "abcdef"),
      CASE("(nu", "%.3s", static_cast<const char*>(nullptr)),
      CASE("a\xC3\xA9" "b", "%.3s", "a\xC3\xA9" "bc"),  // precision counts characters
      CASE("\xC3\xA9", "%.1s", "\xC3\xA9" "a"),
      CASE("   \xC3\xA9", "%4s", "\xC3\xA9"),
      CASE("h\xC3\xA9llo \xF0\x9F\x98\x80", "%ls", wide),
      CASE("a\xEF\xBF\xBD" "b", "%ls", broken),  // an unpaired surrogate becomes U+FFFD
      CASE("A", "%c", 'A'),
      CASE("A", "%c", 0x141),  // low byte only
      CASE("  x", "%3c", 'x'),
  };
  ExpectCases(cases, std::size(cases));
}

TEST_F(FormatTest, ScanningRules) {
  // A trailing or incomplete specification is dropped, and so is an unknown letter together with
  // its '%'.
  const Case cases[] = {
      CASE("100%", "100%%"),
      CASE("ab", "ab%"),
      CASE("ab", "ab%5"),
      CASE("ab", "ab%.3l"),
      CASE("ab", "a%yb"),
      CASE("5", "%k%d", 5),  // an unknown letter reads no argument
      CASE("", "%n", static_cast<int*>(nullptr)),
      CASE("d", "%lld", 5LL),  // one length letter; the second "l" is an unknown letter
      CASE("a\nb\r\n", "a\nb\r\n"),
      CASE("x=3 y=ff z=2.50", "x=%d y=%x z=%.2lf", 3, 255, 2.5),
  };
  ExpectCases(cases, std::size(cases));
}

TEST_F(FormatTest, Guids) {
  // The expected text reads the first four bytes and the next two 2-byte groups little-endian, and
  // the last eight bytes in order.
  const unsigned char guid[16] = {0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0x78, 0x56,
                                  0x9a, 0xbc, 0xde, 0xf0, 0x01, 0x02, 0x03, 0x04};
  EXPECT_EQ(Formatted("%a", guid), "12345678-1234-5678-9abc-def001020304");
  EXPECT_EQ(Formatted("{%A}", guid), "{12345678-1234-5678-9ABC-DEF001020304}");
  EXPECT_EQ(Formatted("%a", static_cast<const void*>(nullptr)), "(null)");
}

TEST_F(FormatTest, AppendsToExistingText) {
  TextString text("taps: ");
  // AppendFormatted writes after the existing text rather than replacing it.
  AppendFormatted(text, "%d", 31);
  AppendFormatted(text, ", gain %.1lf", 1.0);
  EXPECT_EQ(text, "taps: 31, gain 1.0");
  // Long output grows the string through many capacity steps.
  TextString many;
  // 1000 lines of five bytes give 5000 bytes, with the last line at offset 4995.
  for (int i = 0; i < 1000; ++i) AppendFormatted(many, "%04d\n", i);
  ASSERT_EQ(many.Length(), 5000u);
  EXPECT_EQ(many.View().substr(4995), "0999\n");
  // The text stays NUL-terminated after growing.
  EXPECT_EQ(many.CStr()[many.Length()], '\0');
}

TEST_F(FormatTest, ArgumentsMayPointIntoTheStringBeingAppendedTo) {
  TextString text("abc");
  // Both arguments point into text itself; the expected result shows them read as "abc", the text
  // before the append, even though the append grows the buffer.
  AppendFormatted(text, "%40s|%s", text.CStr(), text.CStr());
  EXPECT_EQ(text, "abc" + std::string(37, ' ') + "abc|abc");
  TextString format("<%d>");
  // The format string is itself the text being appended to, and it is expected to be read as it
  // was before the append.
  AppendFormatted(format, format.CStr(), 1234567);
  EXPECT_EQ(format, "<%d><1234567>");
  // A cleared string keeps its memory: its own (empty) text must still read
  // as empty, and not as what the formatter has written so far.
  TextString cleared("previous text");
  cleared.Clear();
  AppendFormatted(cleared, "abc%s|%s", cleared.CStr(), cleared.CStr());
  EXPECT_EQ(cleared, "abc|");
}

TEST_F(FormatTest, LocaleDecimalSeparatorForFGAndEButNotCapitalF) {
  LocaleRecord comma = DefaultLocaleRecord();
  comma.decimalSeparator = TextString(",");
  InstallLocaleRecord(comma);
  EXPECT_EQ(Formatted("%.1lf", 1.5), "1,5");
  EXPECT_EQ(Formatted("%.1lF", 1.5), "1.5");
  EXPECT_EQ(Formatted("%.3lg", 2.5), "2,5");
  EXPECT_EQ(Formatted("% .16le", 0.5), " 5,0000000000000000e-001");
  // With precision 0 no separator is printed, so the locale makes no difference.
  EXPECT_EQ(Formatted("%.0lf", 2.0), "2");

  // Only the first byte of a separator is used, and never a partial character.
  comma.decimalSeparator = TextString(",.");
  InstallLocaleRecord(comma);
  EXPECT_EQ(Formatted("%.1lf", 1.5), "1,5");
  comma.decimalSeparator = TextString("\xD9\xAB");  // ARABIC DECIMAL SEPARATOR
  InstallLocaleRecord(comma);
  // The first byte of this two-byte separator is not a whole character, so '.' is used instead.
  EXPECT_EQ(Formatted("%.1lf", 1.5), "1.5");
}

}  // namespace
}  // namespace tapsmith
