/*
 * Checks TextString, a byte string, and WideString, a 16-bit-unit string. It covers empty and
 * moved-from states, capacity rounding, growth through many appends, appending a view of the
 * string's own text, truncate, clear, copy and move, and conversion between the two forms. In
 * conversion each malformed place becomes U+FFFD. Most checks also confirm a terminator at
 * CStr()[Length()].
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "runtime/text_string.h"

namespace tapsmith {
namespace {

TEST(TextStringTest, EmptyStringsReadAsEmptyText) {
  TextString text;
  EXPECT_STREQ(text.CStr(), "");
  EXPECT_TRUE(text.Empty());
  WideString wide;
  EXPECT_EQ(wide.CStr()[0], u'\0');
  TextString moved(std::move(text));
  EXPECT_STREQ(text.CStr(), "");  // a moved-from string is empty, not dangling
}

TEST(TextStringTest, CapacityIsTheSmallestMultipleOf32AboveTheLength) {
  struct Case {
    std::size_t length;
    std::size_t capacity;
  } const cases[] = {{1, 32}, {31, 32}, {32, 64}, {63, 64}, {64, 96}, {100, 128}};
  for (const Case& c : cases) {
    TextString text(std::string(c.length, 'x'));
    // Capacity is the smallest multiple of 32 strictly above the length, leaving room for the
    // terminator: 32 gives 64 and 100 gives 128; Reserve of the same length gives the same
    // capacity.
    EXPECT_EQ(text.Capacity(), c.capacity) << c.length;
    EXPECT_EQ(text.CStr()[c.length], '\0');
    TextString reserved;
    reserved.Reserve(c.length);
    EXPECT_EQ(reserved.Capacity(), c.capacity) << c.length;
  }
  // For the wide form the tested values, 16 units giving 32 and 3 giving 16, fit the same rule in
  // steps of 16 units.
  WideString wide(std::u16string(16, u'x'));
  EXPECT_EQ(wide.Capacity(), 32u);
  WideString shortWide(u"abc");
  EXPECT_EQ(shortWide.Capacity(), 16u);
}

TEST(TextStringTest, GrowingByAppendsKeepsContentAndTerminator) {
  TextString text;
  std::string expected;
  // 3000 steps alternate one-byte and three-byte appends, and the capacity rule is checked after
  // every step, so each growth is caught as it happens.
  for (int i = 0; i < 3000; ++i) {
    const char byte = static_cast<char>('a' + i % 26);
    if (i % 3 == 0) {
      text.AppendChar(byte);
      expected += byte;
    } else {
      text.Append("xyz");
      expected += "xyz";
    }
    ASSERT_EQ(text.Capacity() % 32, 0u);
    ASSERT_GT(text.Capacity(), text.Length());
  }
  EXPECT_EQ(text.View(), expected);
  EXPECT_EQ(text.CStr()[text.Length()], '\0');
}

TEST(TextStringTest, AppendingItsOwnText) {
  // At 31 bytes the capacity is 32, so appending 31 more must grow the buffer while the appended
  // view still points into the old one.
  TextString text("0123456789abcdefghijklmnopqrstu");  // 31 bytes: the append must grow
  text.Append(text.View());
  EXPECT_EQ(text, "0123456789abcdefghijklmnopqrstu0123456789abcdefghijklmnopqrstu");
  // substr(60) of the 62-byte text is "tu", again a view into the string itself, giving "tutu" at
  // offset 60.
  text.Append(text.View().substr(60));
  EXPECT_EQ(text.View().substr(60), "tutu");
}

TEST(TextStringTest, TruncateClearCopyAndMove) {
  TextString text("hello world");
  text.Truncate(20);
  EXPECT_EQ(text, "hello world");
  text.Truncate(5);
  EXPECT_EQ(text, "hello");
  EXPECT_STREQ(text.CStr(), "hello");
  TextString copy(text);
  copy.AppendChar('!');
  EXPECT_EQ(text, "hello");
  EXPECT_EQ(copy, "hello!");
  text = copy;
  EXPECT_EQ(text, "hello!");
  TextString moved = std::move(copy);
  EXPECT_EQ(moved, "hello!");
  text.Clear();
  EXPECT_TRUE(text.Empty());
  EXPECT_STREQ(text.CStr(), "");
  TextString& same = moved;
  moved = same;  // self-assignment keeps the text
  EXPECT_EQ(moved, "hello!");
  text.AppendRepeated('-', 3);
  EXPECT_EQ(text, "---");
}

TEST(TextStringTest, ConversionsBetweenTheTwoForms) {
  TextString text("x=");
  text.AppendWide(u"\u00e9\u20ac\U0001F600");
  EXPECT_EQ(text, "x=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  const char16_t broken[] = {u'o', u'k', 0xDC00, u'z'};
  text.AppendWide(std::u16string_view(broken, 4));
  // "x=" plus the 2-, 3- and 4-byte encodings makes 11 bytes; after it the lone low surrogate
  // 0xDC00 becomes the three-byte replacement character.
  EXPECT_EQ(text.View().substr(11), "ok\xEF\xBF\xBDz");

  WideString wide(u"[");
  wide.AppendUtf8("\xC3\xA9\xF0\x9F\x98\x80\xC3");  // ends with a truncated sequence
  wide.AppendUnit(u']');
  EXPECT_EQ(wide.View(), u"[\u00e9\U0001F600\uFFFD]");
  EXPECT_EQ(wide.CStr()[wide.Length()], u'\0');
  WideString copy(wide);
  wide.Truncate(2);
  EXPECT_TRUE(wide == u"[\u00e9");
  EXPECT_EQ(wide.CStr()[2], u'\0');
  wide.Clear();
  // The copy keeps six units: '[', é, a surrogate pair, U+FFFD for the truncated byte, and ']'.
  EXPECT_EQ(copy.Length(), 6u);
  EXPECT_EQ(wide.Length(), 0u);
}

}  // namespace
}  // namespace tapsmith
