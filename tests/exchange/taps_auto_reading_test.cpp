/*
 * Checks ReadTapsAuto, which reads a text of any of several kinds (C arrays and lists, plain text
 * and tables, coefficient files) into a TapsAutoReading holding candidates, the chosen one, its
 * values and messages with severity and line. Each test feeds a fixture file or inline text and
 * then compares the chosen candidate's name, values and suggested data format, whether the reading
 * failed, and one message found by severity and a fragment of its text. The second argument can
 * name the wanted sequence or give its index; left empty, the reader chooses.
 */
#include "exchange/taps_auto_reading.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tapsmith {
namespace {

// Reads the file as raw bytes; a missing file gives an empty string, which the fixture test
// rejects before reading.
std::string Fixture(const char* name) {
  std::ifstream file(std::string(TAPSMITH_FIXTURES_DIR) + "/exchange/auto/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::vector<double> ChosenValues(const TapsAutoReading& reading) {
  const TapsAutoCandidate* chosen = reading.Chosen();
  // A failed reading yields no values even when a candidate was chosen, so error cases compare
  // against an empty vector.
  if (!chosen || reading.Failed()) return {};
  return {chosen->values.begin(), chosen->values.end()};
}

// The first message of `severity` holding `fragment`; null when none.
const TapsAutoMessage* FindMessage(const TapsAutoReading& reading, TapsAutoSeverity severity,
                                   const std::string& fragment) {
  // Matches by substring, so a case only needs a distinctive fragment rather than the message's
  // full text.
  for (const TapsAutoMessage& message : reading.messages) {
    if (message.severity == severity && std::string(message.text.View()).find(fragment) != std::string::npos) {
      return &message;
    }
  }
  return nullptr;
}

// Every message with its line, streamed beside a failing expectation so the whole reading is
// visible.
std::string Messages(const TapsAutoReading& reading) {
  std::string text;
  for (const TapsAutoMessage& message : reading.messages) {
    text += "line " + std::to_string(message.line) + ": " + std::string(message.text.View()) + "\n";
  }
  return text;
}

// Rounds through float and back, giving the double a float element holds; expected values of float
// arrays use it, so F(0.1) is not 0.1.
double F(double value) { return static_cast<float>(value); }

// One fixture and what its reading must give; dataFormat is compared with suggestedDataFormat only
// when a chosen name is given.
struct FixtureCase {
  const char* file;
  TapsAutoSource source;
  const char* chosen;  // name of the candidate taken; null when none
  std::vector<double> values;
  std::uint32_t dataFormat;
  // One message the reading must give: its severity, line and a fragment.
  TapsAutoSeverity severity;
  // Compared exactly with the found message's line; the comments_only.txt case expects 0.
  std::uint32_t line;
  const char* message;
};

// Files of every kind the Auto format reads, with the values a reader of
// each file sees in it.
TEST(TapsAuto, ReadsEveryKindOfCoefficientFile) {
  using S = TapsAutoSeverity;
  using K = TapsAutoSource;
  // Only cases whose message is an error expect Failed(); undefined_macro.h still names a chosen
  // candidate but expects no values, since ChosenValues drops them on failure.
  const FixtureCase cases[] = {
      // The digits in the generated comments ("7 taps", "1.42", "<S1>") are not taps.
      {"generated_header.c",
       K::kCArrays,
       "lowpass_Coefficients",
       {F(0.0123), F(0.1), F(0.25), F(0.3), F(0.25), F(0.1), F(0.0123)},
       0,
       S::kNote,
       12,
       "element type real32_T suggests \"Floating point\""},
      // Casts of any name; hex words converted to the element type; the
      // cast truncates 16383.5 as C does.
      {"q15_casts.h",
       K::kCArrays,
       "fir_q15",
       {18, -128, -1024, 16383, 32767, 16383, -1024, -128, 18},
       16,
       S::kNote,
       8,
       "element type q15_t suggests \"16-bit integer\""},
      {"struct_configs.c",
       K::kCArrays,
       "configs[1].coeffs",
       {-1200, 48000, 1048576, 1048576, 48000, -1200},
       32,
       S::kNote,
       14,
       "the largest of 2"},
      {"two_filters.h",
       K::kCArrays,
       "lowpass",
       {0.01, 0.05, 0.12, 0.2, 0.24, 0.2, 0.12, 0.05, 0.01},
       0,
       S::kNote,
       9,
       "\"halfband\" (line 5, 7 values)"},
      {"literals.cpp",
       K::kCArrays,
       "taps",
       {16, 8, 10, 10, 15, 5, 1000, 5},
       11,
       S::kNote,
       2,
       "long long has no fixed width"},
      {"undefined_macro.h", K::kCArrays, "taps", {}, 16, S::kError, 5, "\"COEF_B\" is not a number"},
      // The "#if 0" branch is not code.
      {"disabled_branch.h", K::kCArrays, "taps", {4096, 8192, 8192, 4096, 0}, 16, S::kNote, 6, "element type short"},
      // The element type, not the values (which need 4 bits), gives the format.
      {"int8_taps.h", K::kCArrays, "smoothing", {1, -3, 7, -3, 1}, 8, S::kNote, 1, "int8_t suggests"},
      {"polyphase.c",
       K::kCArrays,
       "bank[0]",
       {0.5, 0.25, 0.25, 0.5},
       0,
       S::kWarning,
       3,
       "\"bank[0]\", \"bank[1]\" hold 4 values each; took the first"},
      {"included_values.inc",
       K::kCList,
       "values",
       {0.0625, 0.25, 0.375, 0.25, 0.0625},
       0,
       S::kNote,
       2,
       "read the list \"values\": 5 values"},
      {"one_per_line.txt",
       K::kText,
       "lines 3-7",
       {-0.0123, 0.25, 0.5, 0.25, -0.0123},
       0,
       S::kNote,
       1,
       "2 comment lines with numbers were skipped"},
      {"index_value.csv",
       K::kText,
       "coefficient",
       {-0.0123, 0.25, 0.5, 0.25, -0.0123},
       0,
       S::kNote,
       2,
       "first column counts the taps from 0 to 4"},
      {"wrapped.txt",
       K::kText,
       "lines 1-3",
       {-12, 45, -130, 411, 1024, 411, -130, 45, -12},
       12,
       S::kNote,
       1,
       "largest needs \"12-bit integer\""},
      {"decimal_comma.csv",
       K::kText,
       "lines 1-2",
       {0.5, -0.25, 0.125, 0.0625, 0, -0.5},
       0,
       S::kNote,
       1,
       "decimal commas, as in \"0,5\""},
      {"tool_export.txt",
       K::kText,
       "Numerator",
       {-0.0123, 0.25, 0.5, 0.25, -0.0123},
       0,
       S::kNote,
       8,
       "\"Denominator\" (line 14, 1 value)"},
      {"decimal.coe",
       K::kCoefficientFile,
       "coefdata",
       {-120, 0, 4096, 8191, 4096, 0, -120},
       14,
       S::kNote,
       3,
       "read the vector \"coefdata\": 7 values"},
      {"hex_words.coe",
       K::kCoefficientFile,
       "memory_initialization_vector",
       {18, -13, 32767, -32768, -1},
       16,
       S::kNote,
       3,
       "radix-16 words of 4 digits are read as 16-bit two's complement"},
      {"vector.m", K::kText, "b", {-0.0123, 0.25, 0.5, 0.25, -0.0123}, 0, S::kNote, 3, "\"a\" (line 5, 1 value)"},
      {"json_taps.json", K::kText, "taps", {0.125, 0.25, 0.25, 0.125}, 0, S::kNote, 1, "read the vector \"taps\""},
      {"indexed.txt", K::kText, "h", {-0.0123, 0.25, 0.5, 0.25, -0.0123}, 0, S::kNote, 1, "read the array \"h\""},
      {"comment_styles.dat",
       K::kText,
       "lines 4-6",
       {1024, 2048, 1024},
       13,
       S::kNote,
       1,
       "3 comment lines with numbers were skipped"},
      {"comments_only.txt", K::kText, nullptr, {}, 2, S::kWarning, 0, "holds no values"},
      // Ambiguous readings are made and said.
      {"two_integers.txt",
       K::kText,
       "lines 1-2",
       {12, 5, 13, 5},
       5,
       S::kWarning,
       1,
       "\"12,5\" is read as two values; with a decimal comma it would be one"},
      {"narrow_table.txt",
       K::kText,
       "lines 1-3",
       {0.5, 0.1, 0.25, 0.2, 0.125, 0.3},
       0,
       S::kWarning,
       1,
       "may be columns; they are read row by row"},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = Fixture(c.file);
    ASSERT_FALSE(text.empty());
    TapsAutoReading reading;
    // An empty request leaves the choice of sequence to the reader.
    ReadTapsAuto(text, {}, reading);
    EXPECT_EQ(reading.source, c.source);
    const TapsAutoCandidate* chosen = reading.Chosen();
    if (c.chosen) {
      ASSERT_NE(chosen, nullptr) << Messages(reading);
      EXPECT_EQ(chosen->name.View(), c.chosen);
      EXPECT_EQ(chosen->suggestedDataFormat, c.dataFormat);
    } else {
      // A null name means no candidate may be chosen, as for a file holding no values.
      EXPECT_EQ(chosen, nullptr);
    }
    EXPECT_EQ(ChosenValues(reading), c.values) << Messages(reading);
    // The case's severity decides failure: exactly the error cases must fail.
    EXPECT_EQ(reading.Failed(), c.severity == S::kError);
    const TapsAutoMessage* message = FindMessage(reading, c.severity, c.message);
    ASSERT_NE(message, nullptr) << Messages(reading);
    EXPECT_EQ(message->line, c.line) << Messages(reading);
  }
}

TEST(TapsAuto, TakesTheSequenceAskedFor) {
  const std::string header = Fixture("two_filters.h");
  TapsAutoReading reading;
  // A name with index -1 selects by name; {{}, 1} below selects by index with no name.
  ReadTapsAuto(header, {"halfband", -1}, reading);
  EXPECT_EQ(ChosenValues(reading), (std::vector<double>{-0.03125, 0, 0.28125, 0.5, 0.28125, 0, -0.03125}));
  EXPECT_NE(FindMessage(reading, TapsAutoSeverity::kNote, "as asked"), nullptr) << Messages(reading);

  // By the index of an earlier reading, as a selector of the dialog gives it.
  ReadTapsAuto(header, {{}, 1}, reading);
  // Index 1 gives lowpass, the candidate the reader also takes for this file when nothing is
  // asked.
  ASSERT_NE(reading.Chosen(), nullptr);
  EXPECT_EQ(reading.Chosen()->name.View(), "lowpass");

  // A struct's declaration names its only list; several need a full name.
  ReadTapsAuto("const cfg_t cfg = { 3, { 1, 2, 3 } };", {"cfg", -1}, reading);
  // The declaration's one braced list is taken; the 3 outside it is not a value of the list.
  EXPECT_EQ(ChosenValues(reading), (std::vector<double>{1, 2, 3}));
  ReadTapsAuto(Fixture("polyphase.c"), {"bank", -1}, reading);
  // The bare name bank matches two lists, so the request fails and the error names both in full.
  EXPECT_TRUE(reading.Failed());
  EXPECT_NE(FindMessage(reading, TapsAutoSeverity::kError, "\"bank\" holds 2 lists: \"bank[0]\", \"bank[1]\""), nullptr)
      << Messages(reading);
  ReadTapsAuto(Fixture("polyphase.c"), {"bank[1]", -1}, reading);
  EXPECT_EQ(ChosenValues(reading), (std::vector<double>{0.125, 0.375, 0.375, 0.125}));

  // A table's column by its header word or its number; a text block by its
  // keyword in any case.
  ReadTapsAuto(Fixture("narrow_table.txt"), {"column 2", -1}, reading);
  // Column 2 takes every second value of the row-by-row reading 0.5, 0.1, 0.25, 0.2, 0.125, 0.3,
  // which gives 0.1, 0.2, 0.3.
  EXPECT_EQ(ChosenValues(reading), (std::vector<double>{0.1, 0.2, 0.3}));
  // The keyword is asked for in lower case; the block it selects holds the single value 1.
  ReadTapsAuto(Fixture("tool_export.txt"), {"denominator", -1}, reading);
  EXPECT_EQ(ChosenValues(reading), (std::vector<double>{1}));

  // An unknown name lists the names there are.
  ReadTapsAuto(header, {"bandpass", -1}, reading);
  // The request fails with nothing chosen, and the error lists the names that exist.
  EXPECT_TRUE(reading.Failed());
  EXPECT_EQ(reading.Chosen(), nullptr);
  EXPECT_NE(FindMessage(reading, TapsAutoSeverity::kError,
                        "nothing in the text is named \"bandpass\"; the names are \"halfband\", \"lowpass\""),
            nullptr)
      << Messages(reading);
}

// One C initialiser per case: "x[] = { <item> };" with no element type, so
// the item's own value is what is read.
TEST(TapsAuto, EvaluatesConstantExpressionsAsC) {
  struct Case {
    const char* declarations;
    const char* item;
    double value;
  };
  // Integer division truncates toward zero (-7 / 2 is -3); casts wrap to the target width, so
  // (short)70000 is 70000 - 65536 = 4464 and (coef_t)0x18000 is 98304 - 65536 = 32768, which is
  // -32768 in 16 bits; the unknown type MyType leaves -5 as it is.
  const Case cases[] = {
      {"", "7 / 2", 3},
      {"", "7.0 / 2", 3.5},
      {"", "-7 / 2", -3},
      {"", "10 % 3", 1},
      {"", "-(1 << 15)", -32768},
      {"", "(0x10 | 0x01) ^ 3", 18},
      {"", "((((2))))*+3", 6},
      {"", "(short)70000", 4464},
      {"", "(unsigned char)-1", 255},
      {"", "(int)-2.9", -2},
      {"", "(float)0.1", F(0.1)},
      {"", "static_cast<int16_t>(40000)", -25536},
      {"", "int16_t(3.9)", 3},
      {"", "(MyType)-5", -5},
      {"", "1.5e1f", 15},
      {"", "0x1.8p1", 3},
      {"#define SCALE (1 << 15)\n", "(int)(0.25 * SCALE)", 8192},
      {"#define A B\n#define B 4\n", "A * A", 16},
      {"enum { N = 5, M };\n", "N * M", 30},
      {"static const int16_t K = 40000;\n", "K", -25536},
      {"typedef short coef_t;\n", "(coef_t)0x18000", -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The declarations come first so that their macros, enums, constants and typedefs are known
    // when the initialiser uses them.
    const std::string text = std::string(c.declarations) + "x[] = { " + c.item + " };";
    TapsAutoReading reading;
    ReadTapsAuto(text, {}, reading);
    EXPECT_EQ(ChosenValues(reading), std::vector<double>{c.value}) << Messages(reading);
  }
}

TEST(TapsAuto, ValuesThatAreNotNumbersAreErrorsNamingTheLine) {
  struct Case {
    const char* text;
    std::uint32_t line;
    const char* message;
  };
  const Case cases[] = {
      {"float h[] = {\n 0.5,\n sin(0.5),\n 0.25 };", 3, "\"sin(...)\" is a function call, not a number"},
      {"float h[] = {\n 0.5,\n UNKNOWN };", 3, "\"UNKNOWN\" is not a number, and the text does not define it"},
      {"int h[] = { 1, 2 3 };", 1, "unexpected \"3\" after a value (a comma missing?)"},
      {"int h[] = { 1, 1 / 0 };", 1, "division by zero"},
      {"int h[] = { 1,\n\n 09 };", 3, "\"09\" is not a valid number"},
      {"int h[] = { 1, 12ab };", 1, "\"12ab\" is not a valid number"},
      {"int h[] = { 1, 0x7FFFFFFFFFFFFFFF + 1 };", 1, "overflows 64 bits"},
      {"int h[] = { 1, 99999999999999999999 };", 1, "is too large"},
      {"float h[] = { 1, 1e999 };", 1, "is too large"},
      {"double h[] = { 1, 1e300f };", 1, "\"1e300f\" is too large for a float"},
      {"float h[] = { 1, 1e300 };", 1, "\"1e300\" does not fit float"},
      {"#define A B\n#define B A\nint h[] = { 1, A };", 2, "is defined by itself"},
      {"int h[] = { 1, (int*)0 };", 1, "a cast to a pointer is not a number"},
      {"int h[] = { 1, 'a' };", 1, "a character constant ('a') is not a number"},
      {"0.5\n0.25 dB\n", 2, "\"dB\" is not a number"},
      {"radix=16;\ncoefdata=00FF,\n0G12;", 3, "\"0G12\" is not a number of radix 16"},
      {"radix=7;\ncoefdata=1,2;", 1, "the radix \"7;\" is none of 2, 8, 10 and 16"},
      {"radix = -6;\ncoefdata=1,2;", 1, "the radix \"-6;\" is none of 2, 8, 10 and 16"},
      {"h(0) = 1\nh(1) = 2\nh(1) = 3\n", 3, "index 1 of \"h\" is given twice, also at line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TapsAutoReading reading;
    ReadTapsAuto(c.text, {}, reading);
    EXPECT_TRUE(reading.Failed());
    // One bad value spoils the whole reading, so no values come back.
    EXPECT_TRUE(ChosenValues(reading).empty());
    const TapsAutoMessage* error = FindMessage(reading, TapsAutoSeverity::kError, c.message);
    ASSERT_NE(error, nullptr) << Messages(reading);
    EXPECT_EQ(error->line, c.line);
  }
}

// The C tokenizer keeps comments, strings and the preprocessor apart from
// the values.
TEST(TapsAuto, CommentsStringsAndThePreprocessorAreNotValues) {
  struct Case {
    const char* text;
    std::vector<double> values;
  };
  // The nested #if 1 inside #if 0 stays skipped, so g never appears; LONG_LIST's braced list of
  // four wins over h's single value; the designated items fill index 1 with zero.
  const Case cases[] = {
      {"/* 12, 13 */ int h[] = { 1, /* 99 */ 2 // 98 {\n , 3 };", {1, 2, 3}},
      {"const char* s = \"{9, 9}\"; int h[] = { 4, 5 };", {4, 5}},
      {"#if 1\nint h[] = { 1, 2 };\n#else\nint h[] = { 7, 8, 9 };\n#endif", {1, 2}},
      {"#if 0\n#if 1\nint g[] = { 7, 8, 9 };\n#endif\n#elif X\nint h[] = { 3 };\n#endif", {3}},
      {"#define LONG_LIST { 1, 2, \\\n 3, 4 }\nint h[] = { 5 };", {1, 2, 3, 4}},
      {"#define Q15(x) ((short)((x) * 32768))\nint h[] = { 1, 2 };", {1, 2}},
      {"void f(void) { static const short h[] = { 6, 7 }; if (x) { y = 1; } }", {6, 7}},
      {"namespace dsp { constexpr std::array<float, 3> taps{ 0.5f, 0.25f, 0.5f }; }", {0.5, 0.25, 0.5}},
      {"float h[] = { [2] = 3, [0] = 1 };", {1, 0, 3}},
      {"\xEF\xBB\xBFshort h[] = { 1 };", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TapsAutoReading reading;
    ReadTapsAuto(c.text, {}, reading);
    EXPECT_EQ(ChosenValues(reading), c.values) << Messages(reading);
  }
}

TEST(TapsAuto, ConversionsToTheElementTypeAreReported) {
  TapsAutoReading reading;
  ReadTapsAuto("int16_t h[] = { 0.5, 40000, 2 };", {}, reading);
  // 0.5 truncates to 0 and 40000 wraps to 40000 - 65536 = -25536, each with its own warning.
  EXPECT_EQ(ChosenValues(reading), (std::vector<double>{0, -25536, 2}));
  EXPECT_NE(FindMessage(reading, TapsAutoSeverity::kWarning, "\"0.5\" becomes 0 in int16_t"), nullptr)
      << Messages(reading);
  EXPECT_NE(FindMessage(reading, TapsAutoSeverity::kWarning, "\"40000\" is -25536 as int16_t"), nullptr)
      << Messages(reading);

  // Hex words of an unsigned array are two's complement taps.
  ReadTapsAuto("const uint16_t h[4] = { 0x0012, 0xFFF3, 0x8000, 100 };", {}, reading);
  // 0xFFF3 is 65523, read as 65523 - 65536 = -13, and 0x8000 as -32768; the plain 100 keeps its
  // value.
  EXPECT_EQ(ChosenValues(reading), (std::vector<double>{18, -13, -32768, 100}));
  EXPECT_NE(FindMessage(reading, TapsAutoSeverity::kNote, "\"0xFFF3\" is read as -13"), nullptr) << Messages(reading);
  EXPECT_EQ(reading.Chosen()->suggestedDataFormat, 16u);

  // A declared size the list does not fill.
  ReadTapsAuto("float h[8] = { 1, 2, 3 };", {}, reading);
  EXPECT_NE(FindMessage(reading, TapsAutoSeverity::kWarning, "declared with 8 elements but lists 3"), nullptr)
      << Messages(reading);

  // Values filled in by an #include.
  ReadTapsAuto("static const float taps[] = {\n#include \"taps.inc\"\n};\n", {}, reading);
  const TapsAutoMessage* included = FindMessage(reading, TapsAutoSeverity::kWarning, "come from a file included here");
  ASSERT_NE(included, nullptr) << Messages(reading);
  EXPECT_EQ(included->line, 2u);

  // A text that says how long the filter is; a count is no tap.
  ReadTapsAuto("Filter Length : 4\nNumerator:\n0.5\n0.25\n0.5\n", {}, reading);
  const TapsAutoMessage* count = FindMessage(reading, TapsAutoSeverity::kWarning, "promises 4 values, but 3");
  ASSERT_NE(count, nullptr) << Messages(reading);
  EXPECT_EQ(count->line, 1u);
  ReadTapsAuto("Taps: 3\nCreated:\nCoefficients:\n0.5\n0.25\n0.5\n", {}, reading);
  // Here the stated 3 matches the three values, so the count is no candidate of its own and no
  // promise warning is given.
  EXPECT_EQ(ChosenValues(reading), (std::vector<double>{0.5, 0.25, 0.5}));
  EXPECT_EQ(reading.candidates.size(), 1u) << Messages(reading);
  EXPECT_EQ(FindMessage(reading, TapsAutoSeverity::kWarning, "promises"), nullptr) << Messages(reading);
}

TEST(TapsAuto, SurvivesHostileInput) {
  // Deep nesting of every kind ends in a message or a reading, not a crash.
  const std::string parentheses = "int h[] = { " + std::string(100000, '(') + "1" + std::string(100000, ')') + " };";
  const std::string braces = "int h[] = " + std::string(100000, '{') + "1" + std::string(100000, '}') + ";";
  const std::string blocks = std::string(100000, '{') + "int h[] = { 2 };";
  const std::string unary = "int h[] = { " + std::string(100000, '-') + "1 };";
  for (const std::string* text : {&parentheses, &braces, &blocks, &unary}) {
    TapsAutoReading reading;
    ReadTapsAuto(*text, {}, reading);
    EXPECT_FALSE(reading.messages.empty());
  }
  TapsAutoReading reading;
  // The explicit length keeps the NUL bytes that a constructor from a C string would stop at.
  ReadTapsAuto(std::string("int h[] = { 1, \0, 2 };", 23), {}, reading);
  EXPECT_TRUE(reading.Failed());
  // The unclosed comment runs to the end of the text, so the array inside it gives no values.
  ReadTapsAuto("/* never closed\nint h[] = { 1 };", {}, reading);
  EXPECT_TRUE(ChosenValues(reading).empty());
  // UTF-16 with its byte order mark, as some editors save "Unicode".
  const std::string utf16(
      "\xFF\xFE"
      "0\0.\0"
      "5\0\n\0"
      "-\0"
      "1\0",
      14);
  ReadTapsAuto(utf16, {}, reading);
  EXPECT_EQ(ChosenValues(reading), (std::vector<double>{0.5, -1})) << Messages(reading);
  // A stray brace in a list without braces ends (it once did not).
  ReadTapsAuto("#define L 1, }, 2\n", {}, reading);
  // The macro is the whole text, and the reading must end in failure.
  EXPECT_TRUE(reading.Failed());
}

}  // namespace
}  // namespace tapsmith
