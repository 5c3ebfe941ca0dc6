#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "runtime/utf.h"

namespace tapsmith {
namespace {

// A copy of `bytes` in a heap block of exactly its size, so that a read past
// the end is caught by the address sanitizer.
template <typename Unit>
std::unique_ptr<Unit[]> ExactCopy(std::basic_string_view<Unit> text) {
  auto copy = std::make_unique<Unit[]>(text.size() ? text.size() : 1);
  std::copy(text.begin(), text.end(), copy.get());
  return copy;
}

std::u16string Utf16Of(std::string_view bytes, std::size_t& replaced) {
  auto copy = ExactCopy(bytes);
  const std::string_view exact(copy.get(), bytes.size());
  const UtfExtent extent = MeasureUtf8AsUtf16(exact);
  std::u16string out(extent.produced, u'\0');
  EXPECT_EQ(ConvertUtf8ToUtf16(exact, out.data()), extent.produced);
  replaced = extent.replaced;
  return out;
}

std::string Utf8Of(std::u16string_view units, std::size_t& replaced) {
  auto copy = ExactCopy(units);
  const std::u16string_view exact(copy.get(), units.size());
  const UtfExtent extent = MeasureUtf16AsUtf8(exact);
  std::string out(extent.produced, '\0');
  EXPECT_EQ(ConvertUtf16ToUtf8(exact, out.data()), extent.produced);
  replaced = extent.replaced;
  return out;
}

// Each malformed place becomes one U+FFFD (its maximal part: the longest
// start of a well-formed sequence, else one byte) and the text goes on.
TEST(UtfTest, Utf8ReplacesEachInvalidPlaceAndGoesOn) {
  struct Case {
    std::string_view bytes;
    std::u16string_view expected;
    std::size_t replaced;
  } const cases[] = {
      {"", u"", 0},
      {"abc", u"abc", 0},
      {"a\x80" "b", u"a\uFFFDb", 1},                        // stray continuation byte
      {"\xC3", u"\uFFFD", 1},                               // truncated at the end
      {"ab\xE2\x82", u"ab\uFFFD", 1},                       // truncated three-byte sequence: one place
      {"\xF0\x9F\x98" "x", u"\uFFFDx", 1},                  // truncated four-byte sequence
      {"\xC3(", u"\uFFFD(", 1},                              // continuation missing
      {"\xC0\xAF", u"\uFFFD\uFFFD", 2},                      // overlong "/": never a character
      {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD", 3},             // overlong NUL
      {"\xF0\x82\x82\xAC", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},    // overlong euro sign
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", 3},             // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},    // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 5},  // five-byte form
      {"\xFF", u"\uFFFD", 1},
      {"x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80y", u"x\u00e9\u20ac\U0001F600y", 0},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF", 0},               // the last code point
      {std::string_view("a\0b", 3), std::u16string_view(u"a\0b", 3), 0},  // NUL is an ordinary character
      // Pasted taps with one stray byte keep every later tap.
      {"0.25\n\xB5" "0.5\n-0.125\n", u"0.25\n\uFFFD0.5\n-0.125\n", 1},
  };
  for (const Case& c : cases) {
    std::size_t replaced = 99;
    EXPECT_EQ(Utf16Of(c.bytes, replaced), c.expected) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(replaced, c.replaced) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(UtfTest, Utf16ReplacesUnpairedSurrogatesAndGoesOn) {
  struct Case {
    std::u16string_view units;
    std::string_view expected;
    std::size_t replaced;
  } const cases[] = {
      {u"", "", 0},
      {u"a\u00e9\u20ac", "a\xC3\xA9\xE2\x82\xAC", 0},
      {u"\U0001F600", "\xF0\x9F\x98\x80", 0},
      {std::u16string_view(u"a\xD83D", 2), "a\xEF\xBF\xBD", 1},             // high surrogate at the end
      {std::u16string_view(u"a\xD83D" "b", 3), "a\xEF\xBF\xBD" "b", 1},     // high surrogate before a non-surrogate
      {std::u16string_view(u"\xDE00" "a", 2), "\xEF\xBF\xBD" "a", 1},       // lone low surrogate
      {std::u16string_view(u"\xD83D\xD83D\xDE00", 3), "\xEF\xBF\xBD\xF0\x9F\x98\x80", 1},
  };
  for (const Case& c : cases) {
    std::size_t replaced = 99;
    EXPECT_EQ(Utf8Of(c.units, replaced), c.expected) << c.units.size();
    EXPECT_EQ(replaced, c.replaced) << c.units.size();
  }
}

// Decoding one character still refuses what is not one: overlong forms,
// encoded and lone surrogates are never taken for characters.
TEST(UtfTest, StrictDecodingRefusesInvalidPlaces) {
  for (std::string_view bytes : {"\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"}) {
    std::size_t position = 0;
    char32_t codePoint = 0;
    EXPECT_FALSE(DecodeUtf8(bytes, position, codePoint)) << testing::PrintToString(std::string(bytes));
    EXPECT_EQ(position, 0u);
    EXPECT_TRUE(DecodeUtf8Replacing(bytes, position, codePoint));
    EXPECT_EQ(codePoint, kReplacementCharacter);
  }
  const char16_t lone[] = {0xDC00, u'a'};
  std::size_t position = 0;
  char32_t codePoint = 0;
  EXPECT_FALSE(DecodeUtf16(std::u16string_view(lone, 2), position, codePoint));
  EXPECT_TRUE(DecodeUtf16Replacing(std::u16string_view(lone, 2), position, codePoint));
  EXPECT_EQ(codePoint, kReplacementCharacter);
  EXPECT_EQ(position, 1u);
}

TEST(UtfTest, KnownEncodings) {
  char bytes[4];
  char16_t units[2];
  ASSERT_EQ(EncodeUtf8(0x20AC, bytes), 3u);
  EXPECT_EQ(std::string_view(bytes, 3), "\xE2\x82\xAC");
  ASSERT_EQ(EncodeUtf8(0x1F600, bytes), 4u);
  EXPECT_EQ(std::string_view(bytes, 4), "\xF0\x9F\x98\x80");
  ASSERT_EQ(EncodeUtf16(0x1F600, units), 2u);
  EXPECT_EQ(units[0], 0xD83D);
  EXPECT_EQ(units[1], 0xDE00);
  EXPECT_TRUE(IsHighSurrogate(units[0]) && IsLowSurrogate(units[1]));
  EXPECT_FALSE(IsHighSurrogate(units[1]) || IsLowSurrogate(units[0]));
  EXPECT_EQ(CombineSurrogates(units[0], units[1]), 0x1F600u);
  EXPECT_EQ(EncodeUtf8(0xD800, bytes), 0u);
  EXPECT_EQ(EncodeUtf8(0x110000, bytes), 0u);
  EXPECT_EQ(EncodeUtf16(0xDFFF, units), 0u);
}

TEST(UtfTest, EveryCodePointRoundTripsThroughBothForms) {
  for (char32_t codePoint = 0; codePoint <= kMaxCodePoint; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
    char bytes[4];
    char16_t units[2];
    const std::size_t byteCount = EncodeUtf8(codePoint, bytes);
    const std::size_t unitCount = EncodeUtf16(codePoint, units);
    std::size_t position = 0;
    char32_t decoded = 0;
    ASSERT_TRUE(DecodeUtf8(std::string_view(bytes, byteCount), position, decoded)) << static_cast<unsigned>(codePoint);
    ASSERT_EQ(decoded, codePoint);
    ASSERT_EQ(position, byteCount);
    position = 0;
    ASSERT_TRUE(DecodeUtf16(std::u16string_view(units, unitCount), position, decoded)) << static_cast<unsigned>(codePoint);
    ASSERT_EQ(decoded, codePoint);
    ASSERT_EQ(position, unitCount);
  }
}

TEST(UtfTest, CharacterCounting) {
  const std::string_view text("a\xC3\xA9\xF0\x9F\x98\x80z");
  EXPECT_EQ(CountUtf8Characters(text), 4u);
  EXPECT_EQ(Utf8PrefixBytes(text, 0), 0u);
  EXPECT_EQ(Utf8PrefixBytes(text, 2), 3u);
  EXPECT_EQ(Utf8PrefixBytes(text, 3), 7u);
  EXPECT_EQ(Utf8PrefixBytes(text, 9), text.size());
}

}  // namespace
}  // namespace tapsmith
