/*
 * Checks text drawn on a Surface with an opened font. Glyph pixels must stay inside the measured
 * cell and lie between the background and text colours, and coverage values must blend exactly
 * with rounding to nearest. Every anchor must place the same image, opaque mode must fill the text
 * cell, and an extra clip rectangle must confine the output. Malformed or far-off input must draw
 * without harm. TextCanvas builds the white surface with font, kText colour and transparent
 * background that most cases share; Picture compares shapes, while raw Pixels() vectors compare
 * exact values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/surface.h"
#include "platform/surface_test_support.h"

namespace tapsmith {
namespace {

using namespace tapsmith::testing;

constexpr ColourRef kText = 0x204080;  // red 0x80, green 0x40, blue 0x20

Surface TextCanvas(int width, int height, int size = 16) {
  Surface surface = Filled(width, height, kWhite);
  surface.SetFont(OpenFont("Tahoma", size, false, false));
  surface.SetTextColour(kText);
  surface.SetBackgroundMode(BackgroundMode::kTransparent);
  return surface;
}

// True when the channel at shift in c lies between the same channel of a and b, in either order,
// as any mix of the two must.
bool ChannelBetween(ColourRef c, ColourRef a, ColourRef b, int shift) {
  int v = (c >> shift) & 0xFF, x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
  return v >= std::min(x, y) && v <= std::max(x, y);
}

TEST(SurfaceText, GlyphDarkensOnlyInsideItsCellWithCoverageBlending) {
  Surface surface = TextCanvas(40, 30);
  ASSERT_TRUE(surface.GetFont());
  const FontMetrics& m = surface.GetFont()->Metrics();
  // The advance of "H" bounds the cell horizontally, and the ascent bounds it vertically.
  int advance = surface.MeasureText("H");
  // The default anchor is expected to be top-left, so nothing may change left of x 10 or above y
  // 5.
  surface.DrawText(10, 5, "H");
  int changed = 0, full = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      ColourRef c = PixelColour(surface, x, y);
      if (c == kWhite) continue;
      ++changed;
      // Pixels equal to kText are fully covered; every other changed pixel must be a mix of white
      // and kText in each channel.
      full += c == kText;
      EXPECT_GE(x, 10) << "left of the cell";
      EXPECT_LT(x, 10 + advance) << "right of the cell";
      EXPECT_GE(y, 5) << "above the cell";
      EXPECT_LT(y, 5 + m.ascent) << "an H has no descender";
      for (int shift : {0, 8, 16}) EXPECT_TRUE(ChannelBetween(c, kWhite, kText, shift)) << x << "," << y;
    }
  }
  EXPECT_GT(changed, 10);
  EXPECT_GT(full, 0) << "the stems are fully covered";
}

TEST(SurfaceText, CoverageBlendsTheTextColourExactly) {
  const ColourRef background = 0x70A0D0;
  Surface surface = Filled(40, 40, background);
  surface.SetFont(OpenFont("Tahoma", 24, false, false));
  surface.SetTextColour(kText);
  surface.SetBackgroundMode(BackgroundMode::kTransparent);
  // With the baseline anchor, the glyph's top row is the baseline 30 minus glyph.top, and its left
  // column is 8 plus glyph.left.
  surface.SetTextAnchor(kTextBaseline);
  surface.DrawText(8, 30, "&");
  const Glyph& glyph = surface.GetFont()->GlyphOf(U'&');
  ASSERT_GT(glyph.width * glyph.height, 0);
  int partial = 0;
  for (int j = 0; j < glyph.height; ++j)
    for (int i = 0; i < glyph.width; ++i) {
      int c = glyph.coverage[j * glyph.width + i];
      partial += c > 0 && c < 255;
      ColourRef expected = 0;
      for (int shift : {0, 8, 16}) {
        // The text colour and background are mixed exactly by coverage c out of 255 and rounded
        // per channel. For example, c 128 on red gives (128*128 + 208*127)/255 = 167.8, so 168.
        double mixed = (((kText >> shift) & 0xFF) * c + ((background >> shift) & 0xFF) * (255.0 - c)) / 255.0;
        expected |= static_cast<ColourRef>(std::lround(mixed)) << shift;
      }
      ASSERT_EQ(PixelColour(surface, 8 + glyph.left + i, 30 - glyph.top + j), expected) << i << "," << j;
    }
  EXPECT_GT(partial, 0) << "anti-aliased edges";
}

TEST(SurfaceText, AnchorsPlaceTheSameImage) {
  Surface reference = TextCanvas(120, 40);
  reference.DrawText(10, 8, "Taps 31");
  int width = reference.MeasureText("Taps 31");
  int ascent = reference.GetFont()->Metrics().ascent, descent = reference.GetFont()->Metrics().descent;
  struct Case {
    uint32_t anchor;
    int x, y;
  };
  // Each position is the reference top-left shifted by the anchor: by the width for right, width /
  // 2 for centre, the ascent for the baseline, and ascent + descent for the bottom.
  const Case cases[] = {{kTextRight | kTextTop, 10 + width, 8},
                        {kTextCentre | kTextTop, 10 + width / 2, 8},
                        {kTextLeft | kTextBaseline, 10, 8 + ascent},
                        {kTextRight | kTextBottom, 10 + width, 8 + ascent + descent}};
  for (const Case& c : cases) {
    Surface surface = TextCanvas(120, 40);
    surface.SetTextAnchor(c.anchor);
    surface.DrawText(c.x, c.y, "Taps 31");
    // Picture compares the shape, and the pixel vectors then compare the exact blended values.
    EXPECT_EQ(Picture(surface, {{kWhite, '.'}}), Picture(reference, {{kWhite, '.'}})) << "anchor " << c.anchor;
    EXPECT_EQ(std::vector<uint32_t>(surface.Pixels(), surface.Pixels() + 120 * 40),
              std::vector<uint32_t>(reference.Pixels(), reference.Pixels() + 120 * 40))
        << "anchor " << c.anchor;
  }
}

TEST(SurfaceText, OpaqueModeFillsTheTextCell) {
  Surface surface = TextCanvas(60, 30);
  surface.SetBackgroundMode(BackgroundMode::kOpaque);
  surface.SetBackgroundColour(kBlue);
  surface.DrawText(5, 4, "ab");
  // The cell spans the measured width and the font height, starting at the drawing point.
  int width = surface.MeasureText("ab"), height = surface.GetFont()->Metrics().height;
  EXPECT_EQ(PixelColour(surface, 5, 4), kBlue);
  // Both corners of the cell are blue, while one pixel past the right edge, past the bottom edge
  // and to the left stay white.
  EXPECT_EQ(PixelColour(surface, 5 + width - 1, 4 + height - 1), kBlue);
  EXPECT_EQ(PixelColour(surface, 5 + width, 4), kWhite);
  EXPECT_EQ(PixelColour(surface, 5, 4 + height), kWhite);
  EXPECT_EQ(PixelColour(surface, 4, 4), kWhite);
}

TEST(SurfaceText, ClippedTextLeavesTheOutsideAlone) {
  Surface whole = TextCanvas(80, 30), clipped = TextCanvas(80, 30);
  whole.DrawText(2, 2, "Window");
  // Inside the given rectangle the output must equal the unclipped drawing; outside it the canvas
  // stays white.
  clipped.DrawTextClipped(2, 2, "Window", {10, 0, 30, 12});
  bool any = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) {
      bool inside = x >= 10 && x < 30 && y < 12;
      ColourRef expected = inside ? PixelColour(whole, x, y) : kWhite;
      ASSERT_EQ(PixelColour(clipped, x, y), expected) << x << "," << y;
      // any ensures that the clipped region actually held some ink, so the comparison is not
      // trivially white.
      any |= inside && expected != kWhite;
    }
  EXPECT_TRUE(any);
}

TEST(SurfaceText, AnyInputDrawsSafely) {
  Surface surface = TextCanvas(40, 20);
  // Malformed UTF-8, a code point beyond the font, text far off the surface.
  surface.DrawText(0, 0, "\xF4\x90\x80\x80\xC0\xAF\xED\xA0\x80\xE2\x82");
  surface.DrawText(0, 0, "\xF3\xBF\xBF\xBD");  // U+FFFFD
  // Positions near the limits of the int range must not wrap into the buffer.
  surface.DrawText(INT32_MAX - 3, INT32_MIN + 2, "overflow?");
  // 5000 glyphs starting at x -1000000 make a long run that must be handled without harm.
  surface.DrawText(-1000000, 5, std::string(5000, 'W'));
  bool drawn = false;
  for (int i = 0; i < 40 * 20; ++i) drawn |= (surface.Pixels()[i] & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_TRUE(drawn) << "replacement glyphs are visible";
  // Without a font nothing is drawn and widths are 0.
  Surface bare = Filled(10, 10, kWhite);
  bare.DrawText(0, 0, "abc");
  EXPECT_EQ(bare.MeasureText("abc"), 0);
  EXPECT_EQ(PixelColour(bare, 1, 5), kWhite);
}

}  // namespace
}  // namespace tapsmith
