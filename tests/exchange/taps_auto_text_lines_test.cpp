/*
 * Checks the helpers that decide how loosely formatted tap text is read. Commas splits a text into
 * lines and asks DecideCommas whether its commas are decimal points. The second test drives the
 * keyword, vector-opening, key-normalising and token-splitting helpers with single strings.
 */
#include "exchange/taps_auto_text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tapsmith {
namespace {

// DecideCommas sees every line of the text at once, so its verdict covers the whole text rather
// than one value.
CommaReading Commas(std::string_view text) {
  ZoneVector<TextLine> lines;
  SplitTextLines(text, lines);
  return DecideCommas(lines);
}

TEST(TapsAutoTextLines, DecimalCommasOnlyWhenTheFileHasNoOtherUseForCommas) {
  struct Case {
    const char* text;
    bool decimal;
    bool ambiguous;
  };
  // decimal means commas are read as decimal points. ambiguous flags a text where both readings
  // fit, as "12,5" on each line could be one value or two integers.
  const Case cases[] = {
      {"0,5;-0,25\n", true, false},  // semicolons separate: European CSV
      {"0,5\t0,25\n", true, false},
      {"0,5 0,25\n", true, false},
      {"0,5\n-0,25\n", true, false},  // taps below one, one per line
      {"12,5\n13,5\n", false, true},  // two integers a line, or one value: said
      {"1,2,3\n", false, false},      // a list
      {"1, 2\n", false, false},       // a blank after the comma
      {"0.5,0,25\n", false, false},   // decimal points are in use
      {"12,\n-34;\n", false, false},  // commas end the values
      {"# 0,5 in a comment\n1\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CommaReading reading = Commas(c.text);
    EXPECT_EQ(reading.decimal, c.decimal);
    EXPECT_EQ(reading.ambiguous, c.ambiguous);
  }
}

TEST(TapsAutoTextLines, KeywordsAndVectors) {
  std::string_view key;
  std::string_view value;
  // Keys lose the padding before the colon and their quotes, but keep inner blanks and an index
  // like h(3). A leading number, a "::" scope or "==" is not a keyword.
  ASSERT_TRUE(SplitKeyword("Filter Length     : 51", key, value));
  EXPECT_EQ(key, "Filter Length");
  EXPECT_EQ(value, "51");
  ASSERT_TRUE(SplitKeyword("\"taps\": [1, 2]", key, value));
  EXPECT_EQ(key, "taps");
  ASSERT_TRUE(SplitKeyword("h(3) = 0.5", key, value));
  EXPECT_EQ(key, "h(3)");
  EXPECT_FALSE(SplitKeyword("0.5 = x", key, value));
  EXPECT_FALSE(SplitKeyword("std::vector", key, value));
  EXPECT_FALSE(SplitKeyword("a == b", key, value));

  std::size_t bracket = 0;
  ASSERT_TRUE(FindVectorOpening("taps = np.array([1, 2])", key, bracket));
  EXPECT_EQ(key, "taps");
  ASSERT_TRUE(FindVectorOpening("{\"fs\": 8000, \"band pass\": [1", key, bracket));
  EXPECT_EQ(key, "band pass");
  EXPECT_FALSE(FindVectorOpening("[1, 2, 3]", key, bracket));

  ZoneVector<char> normalised;
  NormaliseKey("Memory_Initialization  Radix", normalised);
  EXPECT_EQ(std::string(normalised.begin(), normalised.end()), "memory_initialization_radix");

  ZoneVector<std::string_view> tokens;
  SplitTextTokens("  1;;2\t\"3\" [4] 5 # 6", false, tokens);
  EXPECT_EQ(std::vector<std::string_view>(tokens.begin(), tokens.end()),
            (std::vector<std::string_view>{"1", "2", "3", "4", "5"}));
}

}  // namespace
}  // namespace tapsmith
