/*
 * Opens fonts by face name, pixel size and bold and italic flags through OpenFont, which resolves
 * the face via fontconfig and returns shared FontRef handles. The tests check the fallback family,
 * the pixel metrics, that MeasureText sums per-character advances, the glyph drawn for code points
 * a face lacks, and UTF-8 decoding that gives one replacement per bad byte. The last test
 * exercises GlyphCache alone: it keeps copies of glyph bitmaps by code point and holds at most
 * kMaxGlyphs of them.
 */
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/glyph_cache.h"

namespace tapsmith {
namespace {

// What fontconfig itself names as the machine's sans-serif family.
std::string SystemSansFamily() {
  // Runs fontconfig's usual match: parse the generic name, apply the configuration and default
  // substitutions, then pick the best installed font; its family is what OpenFont's fallback is
  // compared with.
  FcInit();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string family;
  FcChar8* name = nullptr;
  // name points into match, so it is copied into the std::string before match is destroyed; with
  // no match the result stays empty.
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) family = reinterpret_cast<char*>(name);
  if (match) FcPatternDestroy(match);
  return family;
}

TEST(Font, UnknownFaceResolvesToTheSystemSansFace) {
  FontRef font = OpenFont("Tahoma", 11, false, false);
  ASSERT_TRUE(font);
  std::string sans = SystemSansFamily();
  ASSERT_FALSE(sans.empty());
  // Tahoma is not installed on the build machines; where it is, it is used,
  // else its width-compatible stand-in, else the sans face.
  std::string family = font->Family();
  EXPECT_TRUE(family == sans || family == "Tahoma" || family == "Liberation Sans") << family << " vs " << sans;
  // The resolved face must name a font file this process can read.
  EXPECT_EQ(access(font->File(), R_OK), 0) << font->File();
  // A face name fontconfig cannot find and an empty name both land on the sans family itself.
  FontRef other = OpenFont("No Such Face", 11, false, false);
  ASSERT_TRUE(other);
  EXPECT_STREQ(other->Family(), sans.c_str());
  FontRef unnamed = OpenFont("", 11, false, false);
  ASSERT_TRUE(unnamed);
  EXPECT_STREQ(unnamed->Family(), sans.c_str());
}

TEST(Font, MetricsArePlausibleAndGrowWithSize) {
  int previousAscent = 0;
  for (int size : {8, 11, 16, 32, 64}) {
    FontRef font = OpenFont("Tahoma", size, false, false);
    ASSERT_TRUE(font);
    const FontMetrics& m = font->Metrics();
    EXPECT_EQ(m.pixelHeight, size);
    // Bounds scale with the size by integer division: at 11 pixels the ascent must lie within
    // 6..14 and the descent within 1..5, the height is their sum, and the ascent must rise with
    // each size.
    EXPECT_GE(m.ascent, size * 6 / 10) << size;
    EXPECT_LE(m.ascent, size * 12 / 10 + 1) << size;
    EXPECT_GE(m.descent, size / 10) << size;
    EXPECT_LE(m.descent, size * 4 / 10 + 1) << size;
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GT(m.ascent, previousAscent);
    previousAscent = m.ascent;
  }
  // Out-of-range sizes are limited, not refused.
  EXPECT_EQ(OpenFont("Tahoma", 0, false, false)->Metrics().pixelHeight, 1);
  EXPECT_EQ(OpenFont("Tahoma", 100000, false, false)->Metrics().pixelHeight, 1024);
}

TEST(Font, EqualRequestsShareOneFontAndIdleFontsAreKept) {
  FontRef a = OpenFont("Tahoma", 13, false, false);
  FontRef b = OpenFont("Tahoma", 13, false, false);
  FontRef c = OpenFont("Tahoma", 13, true, false);
  // The same face, size and style yield one Font object; bold alone makes a distinct one.
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_NE(a.Get(), c.Get());
  Font* first = a.Get();
  // Assigning an empty FontRef drops each handle; with both gone the font is still kept and
  // returned by the next equal request.
  a = FontRef();
  b = FontRef();
  EXPECT_EQ(OpenFont("Tahoma", 13, false, false).Get(), first) << "reopened from the idle fonts";
}

TEST(Font, TextWidthIsTheSumOfItsParts) {
  FontRef font = OpenFont("Tahoma", 11, false, false);
  ASSERT_TRUE(font);
  const std::string text = "Sampling rate 8000 Hz";
  int sum = 0;
  // Each byte of this ASCII text is one code point, so advances are summed per char; the cast
  // keeps bytes above 0x7F from turning negative.
  for (char c : text) sum += font->Advance(static_cast<unsigned char>(c));
  EXPECT_EQ(font->MeasureText(text), sum);
  // MeasureText adds advances with no adjustment between neighbours, so a split string measures as
  // the sum of its parts.
  EXPECT_EQ(font->MeasureText("Sampling "), font->MeasureText("Sampling") + font->MeasureText(" "));
  EXPECT_EQ(font->MeasureText(""), 0);
  EXPECT_LT(font->MeasureText("iiii"), font->MeasureText("WWWW"));
  EXPECT_GT(font->MeasureText("x"), 0);
  // Bold is at least as wide; both styles resolve.
  FontRef bold = OpenFont("Tahoma", 11, true, false);
  FontRef italic = OpenFont("Tahoma", 11, false, true);
  ASSERT_TRUE(bold && italic);
  EXPECT_GE(bold->MeasureText(text), font->MeasureText(text));
  EXPECT_GT(italic->MeasureText(text), 0);
}

TEST(Font, MissingCodePointsGetTheMissingGlyphShape) {
  FontRef font = OpenFont("Tahoma", 16, false, false);
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->HasGlyph(U'A'));
  EXPECT_FALSE(font->HasGlyph(0x10FFFD));  // private use, plane 16
  const Glyph& missing = font->GlyphOf(0x10FFFD);
  int width = missing.width, height = missing.height, advance = missing.advance;
  // The coverage bytes are copied so the second missing glyph can be compared by content.
  std::vector<uint8_t> shape(missing.coverage, missing.coverage + width * height);
  EXPECT_GT(advance, 0);
  EXPECT_GT(width * height, 0) << "the missing glyph is visible";
  // Another code point the face lacks gives the same advance, size and coverage: one shared
  // missing-glyph shape.
  const Glyph& other = font->GlyphOf(0xF0000);  // another unassigned code point
  EXPECT_EQ(other.advance, advance);
  ASSERT_EQ(other.width * other.height, width * height);
  EXPECT_EQ(std::vector<uint8_t>(other.coverage, other.coverage + width * height), shape);
}

TEST(Font, Utf8DecodingReplacesEachBadByte) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  };
  const char32_t r = 0xFFFD;
  // Each byte that cannot belong to a valid sequence yields its own U+FFFD. So overlong, surrogate
  // and above-range forms give one replacement per byte, as does a truncated sequence, and a lead
  // byte followed by ASCII gives one replacement and keeps the ASCII character.
  const Case cases[] = {
      {"A\xC3\xA9", U"A\u00E9"},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u20AC\U0001F600"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"\xC0\xAF", {r, r}},                 // overlong '/'
      {"\xE0\x80\xAF", {r, r, r}},          // overlong three-byte form
      {"\xED\xA0\x80", {r, r, r}},          // encoded surrogate
      {"\xF4\x90\x80\x80", {r, r, r, r}},   // above U+10FFFF
      {"\xE2\x82", {r, r}},                 // truncated at the end
      {"\x80x", {r, U'x'}},                 // lone continuation byte
      {"\xFF\xFE", {r, r}},
      {"\xC3(", {r, U'('}},                 // lead byte followed by ASCII
      {std::string("a\0b", 3), {U'a', 0, U'b'}},
  };
  for (const Case& c : cases) {
    std::u32string decoded;
    std::size_t position = 0;
    char32_t codePoint;
    while (NextCodePoint(c.bytes, position, codePoint)) decoded += codePoint;
    EXPECT_EQ(decoded, c.expected) << "input of " << c.bytes.size() << " bytes";
    // After the last code point, position must equal the input length, the embedded NUL included.
    EXPECT_EQ(position, c.bytes.size());
  }
}

TEST(Font, MalformedTextMeasuresAsReplacementGlyphs) {
  FontRef font = OpenFont("Tahoma", 11, false, false);
  ASSERT_TRUE(font);
  int replacement = font->Advance(0xFFFD);
  // Each bad byte measures as one replacement advance: "\xFF\xC0" gives two, and the truncated
  // "\xE2\x82" after 'a' gives two more.
  EXPECT_EQ(font->MeasureText("\xFF\xC0"), 2 * replacement);
  EXPECT_EQ(font->MeasureText("a\xE2\x82"), font->Advance('a') + 2 * replacement);
}

TEST(GlyphCache, FindsStoredGlyphsAndStaysBounded) {
  GlyphCache cache;
  uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
  // Six coverage bytes for a 3 × 2 bitmap; the fourth and last values read back as left and
  // advance.
  Glyph glyph{pixels, 3, 2, -1, 7, 9};
  EXPECT_EQ(cache.Find('a'), nullptr);
  cache.Insert('a', glyph);
  cache.Insert(0x4E2D, Glyph{pixels + 1, 1, 1, 0, 0, 5});
  const Glyph* a = cache.Find('a');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->advance, 9);
  EXPECT_EQ(a->left, -1);
  EXPECT_NE(a->coverage, pixels) << "the cache keeps its own copy";
  EXPECT_EQ(std::vector<uint8_t>(a->coverage, a->coverage + 6), std::vector<uint8_t>(pixels, pixels + 6));
  ASSERT_NE(cache.Find(0x4E2D), nullptr);
  EXPECT_EQ(cache.Find(0x4E2D)->coverage[0], 2);
  EXPECT_EQ(cache.Find(0x4E2E), nullptr);

  // Many distinct code points: lookups stay right, the size stays bounded.
  for (char32_t c = 0x10000; c < 0x10000 + 3 * GlyphCache::kMaxGlyphs; ++c) {
    Glyph g{pixels, 2, 3, 0, 0, static_cast<int32_t>(c & 0xFF)};
    const Glyph* stored = cache.Insert(c, g);
    ASSERT_EQ(stored->advance, static_cast<int32_t>(c & 0xFF));
    ASSERT_EQ(cache.Find(c), stored);
    ASSERT_LE(cache.Count(), GlyphCache::kMaxGlyphs);
  }
  // The first code point inserted in the loop is gone by its end.
  EXPECT_EQ(cache.Find(0x10000), nullptr) << "evicted";
}

}  // namespace
}  // namespace tapsmith
