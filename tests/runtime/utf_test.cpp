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

TEST(UtfTest, Utf8StopsAtTheFirstInvalidPlace) {
  struct Case {
    std::string_view bytes;
    std::size_t consumed;
    std::size_t produced;  // UTF-16 units
  } const cases[] = {
      {"", 0, 0},
      {"abc", 3, 3},
      {"a\x80" "b", 1, 1},                  // stray continuation byte
      {"\xC3", 0, 0},                       // truncated at the end
      {"ab\xE2\x82", 2, 2},                 // truncated three-byte sequence
      {"\xC3(", 0, 0},                      // continuation missing
      {"\xC0\xAF", 0, 0},                   // overlong "/"
      {"\xE0\x80\x80", 0, 0},               // overlong NUL
      {"\xF0\x82\x82\xAC", 0, 0},           // overlong euro sign
      {"\xED\xA0\x80", 0, 0},               // encoded surrogate
      {"\xF4\x90\x80\x80", 0, 0},           // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", 0, 0},       // five-byte form
      {"\xFF", 0, 0},
      {"x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80y", 11, 6},  // x é € 😀 y
      {"\xF4\x8F\xBF\xBF", 4, 2},           // U+10FFFF, the last code point
      {std::string_view("a\0b", 3), 3, 3},  // NUL is an ordinary character
  };
  for (const Case& c : cases) {
    auto copy = ExactCopy(c.bytes);
    const std::string_view exact(copy.get(), c.bytes.size());
    const UtfExtent extent = MeasureUtf8AsUtf16(exact);
    EXPECT_EQ(extent.consumed, c.consumed) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(extent.produced, c.produced) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(UtfTest, Utf16StopsAtUnpairedSurrogates) {
  struct Case {
    std::u16string_view units;
    std::size_t consumed;
    std::size_t produced;  // UTF-8 bytes
  } const cases[] = {
      {u"", 0, 0},
      {u"a\u00e9\u20ac", 3, 6},
      {u"\U0001F600", 2, 4},
      {std::u16string_view(u"a\xD83D", 2), 1, 1},         // high surrogate at the end
      {std::u16string_view(u"a\xD83D" "b", 3), 1, 1},     // high surrogate before a non-surrogate
      {std::u16string_view(u"\xDE00" "a", 2), 0, 0},      // lone low surrogate
      {std::u16string_view(u"\xD83D\xD83D\xDE00", 3), 0, 0},
  };
  for (const Case& c : cases) {
    auto copy = ExactCopy(c.units);
    const std::u16string_view exact(copy.get(), c.units.size());
    const UtfExtent extent = MeasureUtf16AsUtf8(exact);
    EXPECT_EQ(extent.consumed, c.consumed) << c.units.size();
    EXPECT_EQ(extent.produced, c.produced) << c.units.size();
  }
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

TEST(UtfTest, ConvertsTheValidPrefix) {
  const std::string_view text("\xC3\xA9t\xC3\xA9\xF0\x9F\x98\x80\xFF" "after");
  const UtfExtent extent = MeasureUtf8AsUtf16(text);
  std::u16string wide(extent.produced, u'\0');
  EXPECT_EQ(ConvertUtf8ToUtf16(text, wide.data()), extent.produced);
  EXPECT_EQ(wide, u"\u00e9t\u00e9\U0001F600");
  std::string back(MeasureUtf16AsUtf8(wide).produced, '\0');
  EXPECT_EQ(ConvertUtf16ToUtf8(wide, back.data()), back.size());
  EXPECT_EQ(back, text.substr(0, 9));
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
