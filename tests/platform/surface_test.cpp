/*
 * Checks the Surface raster type against independent expectations: argument checks for Create and
 * Wrap, conversion between the 0x00BBGGRR ColourRef used at the API and the RGB layout in memory,
 * right/bottom-exclusive fills, origin and clip state, hatch and solid brushes, and the copy,
 * blend and stretch transfers. Small results are compared as character pictures from Picture and
 * Rows. Larger ones are checked pixel by pixel against reference models such as HatchInk,
 * AreaAverage or the exact rounding formula. Randomised cases use fixed seeds, so a failing round
 * repeats. The last suite fuzzes every drawing call with extreme coordinates and checks that no
 * pixel outside the clip changes.
 */
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/surface_test_support.h"

namespace tapsmith {
namespace {

using namespace tapsmith::testing;

TEST(Surface, CreateAndWrapRejectBadArguments) {
  Surface surface;
  // Zero width, negative height and one past kMaxSide are each refused, and the surface stays
  // invalid afterwards.
  EXPECT_FALSE(surface.Create(0, 5));
  EXPECT_FALSE(surface.Create(5, -1));
  EXPECT_FALSE(surface.Create(Surface::kMaxSide + 1, 1));
  EXPECT_FALSE(surface.Valid());
  uint32_t pixels[8] = {};
  EXPECT_FALSE(surface.Wrap(nullptr, 2, 2, 2));
  // Width 3 with a stride of 2 is refused because a row would not fit in its stride; the argument
  // order is pixels, width, height, stride, as the padding test below shows.
  EXPECT_FALSE(surface.Wrap(pixels, 3, 2, 2));
  EXPECT_FALSE(surface.Valid());
  // Drawing on an empty surface is harmless.
  surface.FillRect({0, 0, 10, 10}, kWhite);
  surface.DrawLine(0, 0, 5, 5);
  // Reading from a surface without pixels returns the kNoPixel marker.
  EXPECT_EQ(surface.GetPixel(0, 0), Surface::kNoPixel);

  ASSERT_TRUE(surface.Create(3, 2));
  EXPECT_EQ(surface.Width(), 3);
  EXPECT_EQ(surface.Height(), 2);
  // Create zero-fills its buffer; the raw words are read through Pixels(), so no colour conversion
  // is involved.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(surface.Pixels()[i], 0u) << "new surfaces are black";
}

TEST(Surface, ColoursAreConvertedAtTheApiAndStoredAsRgb) {
  Surface surface = Filled(2, 1, 0x00332211);  // red 0x11, green 0x22, blue 0x33
  // Memory holds red in bits 16 to 23 and blue in the low byte, the reverse of ColourRef, while
  // GetPixel converts back to the API order.
  EXPECT_EQ(surface.Pixels()[0], 0x00112233u);
  EXPECT_EQ(surface.GetPixel(1, 0), 0x00332211u);
  surface.SetPixel(0, 0, 0xFF445566);  // the unused top byte never reaches memory
  EXPECT_EQ(surface.Pixels()[0], 0x00665544u);
}

TEST(Surface, WrapDrawsIntoCallerRowsWithinWidthOnly) {
  uint32_t pixels[3 * 4];
  // The whole buffer, including the fourth word of each row, starts with a marker, so any write
  // into the padding shows.
  std::fill(std::begin(pixels), std::end(pixels), 0xABCDEFu);
  Surface surface;
  ASSERT_TRUE(surface.Wrap(pixels, 3, 3, 4));
  // A fill far beyond the surface is clipped to width 3 and height 3; the stride only spaces the
  // rows and adds no drawable column.
  surface.FillRect({0, 0, 100, 100}, kWhite);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(pixels[y * 4 + x], 0xFFFFFFu);
    EXPECT_EQ(pixels[y * 4 + 3], 0xABCDEFu) << "padding of row " << y;
  }
}

TEST(Surface, FillRectIsRightBottomExclusiveAndClipped) {
  Surface surface = Filled(6, 4, kWhite);
  // Right and bottom are exclusive: {1, 1, 4, 3} covers columns 1 to 3 and rows 1 to 2, the '#'
  // block of the picture.
  surface.FillRect({1, 1, 4, 3}, kBlack);
  // Clipped to the buffer, this leaves column 5 of rows 0 and 1, the two 'r' cells.
  surface.FillRect({5, -10, 100, 2}, kRed);  // partly outside the buffer
  surface.FillRect({3, 3, 3, 4}, kRed);      // empty: right == left
  surface.FillRect({4, 3, 2, 4}, kRed);      // empty: right < left
  EXPECT_EQ(Picture(surface, {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}}), Rows({
                                                                           ".....r",
                                                                           ".###.r",
                                                                           ".###..",
                                                                           "......",
                                                                       }));
}

TEST(Surface, OriginAndClipLetAChildPaintInItsOwnCoordinates) {
  Surface surface = Filled(8, 6, kWhite);
  // GetState saves the origin and clip, so SetState below can undo the child's changes in one
  // step.
  Surface::State parent = surface.GetState();
  // A child at (2, 1) of size 4 x 3 in the parent.
  surface.SetOrigin(2, 1);
  // The clip is given in the child's coordinates, and ClipBox reports it the same way: 0 to 4
  // across and 0 to 3 down, not the device 2 to 6 and 1 to 4.
  surface.IntersectClip({0, 0, 4, 3});
  EXPECT_EQ(surface.ClipBox().left, 0);
  EXPECT_EQ(surface.ClipBox().right, 4);
  EXPECT_EQ(surface.ClipBox().bottom, 3);
  // The oversized fill is cut to the child box, which is device columns 2 to 5 and rows 1 to 3.
  surface.FillRect({-5, -5, 50, 50}, kBlack);
  surface.FillRect({1, 1, 2, 2}, kRed);
  // Local (1, 1) plus origin (2, 1) is device (3, 2), the 'r' cell; GetPixel also reads in local
  // coordinates.
  EXPECT_EQ(surface.GetPixel(1, 1), kRed);
  surface.SetState(parent);
  surface.FillRect({0, 5, 1, 6}, kBlue);  // the parent's clip is back
  EXPECT_EQ(Picture(surface, {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kBlue, 'b'}}), Rows({
                                                                                           "........",
                                                                                           "..####..",
                                                                                           "..#r##..",
                                                                                           "..####..",
                                                                                           "........",
                                                                                           "b.......",
                                                                                       }));
}

TEST(Surface, ClipNarrowsAndNeverLeavesTheBuffer) {
  Surface surface = Filled(5, 5, kWhite);
  // SetClip clamps to the buffer: left -10 becomes 0 and bottom 100 becomes 5, giving {0, 0, 3,
  // 5}.
  surface.SetClip({-10, -10, 3, 100});
  EXPECT_EQ(surface.ClipBox().left, 0);
  EXPECT_EQ(surface.ClipBox().bottom, 5);
  // Intersecting {2, 1, 10, 2} with {0, 0, 3, 5} keeps only column 2 of row 1.
  surface.IntersectClip({2, 1, 10, 2});
  PlatformRect clip = surface.ClipBox();
  EXPECT_EQ(clip.left, 2);
  EXPECT_EQ(clip.top, 1);
  EXPECT_EQ(clip.right, 3);
  EXPECT_EQ(clip.bottom, 2);
  surface.IntersectClip({4, 4, 5, 5});  // disjoint: nothing is drawable any more
  EXPECT_TRUE(surface.ClipBox().Empty());
  // With an empty clip neither the fill nor the text may touch a pixel, so the picture stays all
  // white.
  surface.FillRect({0, 0, 5, 5}, kBlack);
  surface.DrawText(0, 0, "x");
  EXPECT_EQ(Picture(surface, {{kWhite, '.'}}), Rows({".....", ".....", ".....", ".....", "....."}));
  // Huge origins and coordinates do not overflow.
  surface.ResetClip();
  // Exact sums put the fill at device columns -1 to 1 but rows -2 to -1, which is above the
  // buffer, so the picture must stay white.
  surface.SetOrigin(INT32_MAX, INT32_MIN);
  surface.FillRect({INT32_MIN, INT32_MAX - 1, INT32_MIN + 2, INT32_MAX}, kBlack);
  EXPECT_EQ(Picture(surface, {{kWhite, '.'}}), Rows({".....", ".....", ".....", ".....", "....."}));
}

// Each round compares every pixel with a direct model: a pixel turns black only when its local
// position lies in both the rectangle and the clip. This covers empty, inverted and partly outside
// rectangles alike.
TEST(Surface, RandomRectangleFillsCoverExactlyTheirClippedArea) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-8, 24), originShift(-4, 4);
  Surface surface;
  ASSERT_TRUE(surface.Create(16, 12));
  for (int round = 0; round < 300; ++round) {
    // ResetState clears the previous round's origin and clip; otherwise the white refill on the
    // next line would itself be clipped and stale black could survive.
    surface.ResetState();
    surface.FillRect({0, 0, 16, 12}, kWhite);
    int ox = originShift(random), oy = originShift(random);
    // Coordinates run from -8 to 24, past both edges of the 16 x 12 buffer, and right may fall
    // below left, which the model treats as empty.
    PlatformRect clip{coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
    PlatformRect rect{coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
    surface.SetOrigin(ox, oy);
    surface.SetClip(clip);
    surface.FillRect(rect, kBlack);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Clip and rectangle are both in local coordinates, so the device pixel is moved back by
        // the origin before testing.
        int lx = x - ox, ly = y - oy;
        bool inside = lx >= rect.left && lx < rect.right && ly >= rect.top && ly < rect.bottom &&
                      lx >= clip.left && lx < clip.right && ly >= clip.top && ly < clip.bottom;
        ASSERT_EQ(PixelColour(surface, x, y), inside ? kBlack : kWhite) << "round " << round << " at " << x << "," << y;
      }
    }
  }
}

// The hatch patterns described independently: whether pixel (x, y) of the
// buffer carries the hatch line.
bool HatchInk(HatchStyle style, int x, int y) {
  // Positions are taken modulo 8 in buffer coordinates; the only caller passes non-negative x and
  // y, so no remainder is negative.
  int cx = x % 8, cy = y % 8;
  switch (style) {
    case HatchStyle::kHorizontal: return cy == 3;
    case HatchStyle::kVertical: return cx == 4;
    case HatchStyle::kForwardDiagonal: return cx == cy;
    case HatchStyle::kBackwardDiagonal: return cx + cy == 7;
    case HatchStyle::kCross: return cy == 3 || cx == 4;
    case HatchStyle::kDiagonalCross: return cx == cy || cx + cy == 7;
  }
  // Reached only for a value outside the listed styles.
  return false;
}

TEST(Surface, HatchBrushesFollowTheBufferGridInBothBackgroundModes) {
  const HatchStyle styles[] = {HatchStyle::kHorizontal,       HatchStyle::kVertical, HatchStyle::kForwardDiagonal,
                               HatchStyle::kBackwardDiagonal, HatchStyle::kCross,    HatchStyle::kDiagonalCross};
  for (HatchStyle style : styles) {
    for (bool opaque : {true, false}) {
      Surface surface = Filled(20, 19, kWhite);
      // Painting through an origin must not move the pattern.
      surface.SetOrigin(3, 5);
      surface.SetBrush(Brush::Hatched(style, kBlack));
      surface.SetBackgroundColour(kRed);
      // Opaque mode fills the gaps between hatch lines with the red background, while transparent
      // mode leaves the white beneath.
      surface.SetBackgroundMode(opaque ? BackgroundMode::kOpaque : BackgroundMode::kTransparent);
      // Origin (3, 5) moves {-3, -5, 17, 14} onto device {0, 0, 20, 19}, the whole buffer.
      // HatchInk is evaluated at device positions, so any shift of the pattern by the origin
      // fails.
      surface.FillRectWithBrush({-3, -5, 17, 14});
      for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 20; ++x)
          ASSERT_EQ(PixelColour(surface, x, y), HatchInk(style, x, y) ? kBlack : (opaque ? kRed : kWhite))
              << "style " << int(style) << (opaque ? " opaque" : " transparent") << " at " << x << "," << y;
    }
  }
}

TEST(Surface, NullBrushFillsNothingAndSolidBrushFillsAll) {
  Surface surface = Filled(3, 3, kWhite);
  // No brush has been set yet, and the default brush is expected to fill nothing.
  surface.FillRectWithBrush({0, 0, 3, 3});
  EXPECT_EQ(PixelColour(surface, 1, 1), kWhite);
  surface.SetBrush(Brush::Solid(kBlue));
  // {1, 0, 3, 2}, with exclusive right and bottom, covers columns 1 to 2 of rows 0 to 1.
  surface.FillRectWithBrush({1, 0, 3, 2});
  EXPECT_EQ(Picture(surface, {{kWhite, '.'}, {kBlue, 'b'}}), Rows({".bb", ".bb", "..."}));
}

// ---------------------------------------------------------------------------
// Transfers

Surface Gradient(int width, int height) {
  Surface surface;
  EXPECT_TRUE(surface.Create(width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) surface.SetPixel(x, y, static_cast<ColourRef>(0x010000 * x + 0x000100 * y + 7));
  return surface;
}

TEST(SurfaceTransfer, CopyClipsToSourceAndDestination) {
  Surface source = Gradient(4, 3);
  Surface target = Filled(5, 4, kWhite);
  target.SetClip({0, 0, 4, 4});
  // Source starts at (-1, 1): the missing column and the rows below the source are left out.
  target.CopyFrom(source.View(), 1, 0, 10, 10, -1, 1);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      int sx = x - 1 - 1, sy = y + 1;  // destination (x, y) shows source (x - 2, y + 1)
      bool copied = x >= 2 && x < 4 && sy < 3;
      ColourRef expected = copied ? static_cast<ColourRef>(0x010000 * sx + 0x000100 * sy + 7) : kWhite;
      EXPECT_EQ(PixelColour(target, x, y), expected) << x << "," << y;
    }
  }
}

TEST(SurfaceTransfer, CopyWithinOneSurfaceScrollsBothWays) {
  for (int shift : {-2, 2}) {
    Surface surface = Gradient(6, 6);
    Surface reference = Gradient(6, 6);
    // Source and destination overlap in one buffer; for both signs of the shift, every moved pixel
    // must show the value from the unchanged reference.
    surface.CopyFrom(surface.View(), shift, shift, 6, 6, 0, 0);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) {
        int sx = x - shift, sy = y - shift;
        bool moved = sx >= 0 && sx < 6 && sy >= 0 && sy < 6;
        // Pixels whose source lies outside 0 to 5 were not written and keep their own gradient
        // value.
        ColourRef expected = moved ? PixelColour(reference, sx, sy) : PixelColour(reference, x, y);
        ASSERT_EQ(PixelColour(surface, x, y), expected) << "shift " << shift << " at " << x << "," << y;
      }
    }
  }
}

TEST(SurfaceTransfer, BlendRoundsTheExactMixToNearest) {
  struct Case {
    uint8_t source, destination;
    int alpha;
  };
  const Case cases[] = {{255, 0, 127}, {255, 0, 128}, {0, 255, 127}, {200, 100, 1},  {10, 250, 254},
                        {77, 77, 99},  {255, 0, 0},   {255, 0, 255}, {13, 240, 300}, {13, 240, -5}};
  for (const Case& c : cases) {
    Surface source = Filled(1, 1, 0x010101u * c.source);
    Surface target = Filled(1, 1, 0x010101u * c.destination);
    target.BlendFrom(source.View(), 0, 0, 1, 1, 0, 0, c.alpha);
    double a = std::clamp(c.alpha, 0, 255);
    // This is the exact mix rounded to nearest. For example, 200 over 100 at alpha 1 gives 200/255
    // + 100*254/255 = 100.39, so 100.
    long expected = std::lround(c.source * a / 255.0 + c.destination * (255.0 - a) / 255.0);
    EXPECT_EQ(PixelColour(target, 0, 0), 0x010101u * static_cast<uint32_t>(expected))
        << int(c.source) << " over " << int(c.destination) << " alpha " << c.alpha;
  }
}

TEST(SurfaceTransfer, BlendIsExactForEveryPairOfLevels) {
  // Every source level against every destination level in one 256 x 256 blend.
  Surface source, target;
  ASSERT_TRUE(source.Create(256, 256));
  for (int alpha : {1, 77, 127, 128, 200, 254}) {
    ASSERT_TRUE(target.Create(256, 256));
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        // Channels differ so that a mix-up between them shows.
        source.SetPixel(x, y, static_cast<ColourRef>(x | (255 - x) << 8 | y << 16));
        target.SetPixel(x, y, static_cast<ColourRef>(y | (255 - y) << 8 | x << 16));
      }
    target.BlendFrom(source.View(), 0, 0, 256, 256, 0, 0, alpha);
    const auto mix = [alpha](int s, int d) {
      // This is the same exact-mix rule as the single-pixel cases, applied to each channel.
      return static_cast<uint32_t>(std::lround((s * alpha + d * (255.0 - alpha)) / 255.0));
    };
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        ColourRef expected = mix(x, y) | mix(255 - x, 255 - y) << 8 | mix(y, x) << 16;
        ASSERT_EQ(PixelColour(target, x, y), expected) << "alpha " << alpha << " at " << x << "," << y;
      }
  }
}

TEST(SurfaceTransfer, BlendMixesChannelsSeparatelyAndHonoursTheClip) {
  Surface source = Filled(2, 1, 0x00FF8000);  // blue 255, green 128, red 0
  Surface target = Filled(2, 1, 0x000000FF);  // red 255
  target.SetClip({1, 0, 2, 1});
  target.BlendFrom(source.View(), 0, 0, 2, 1, 0, 0, 51);  // 20 %
  // Column 0 is outside the clip and keeps pure red.
  EXPECT_EQ(PixelColour(target, 0, 0), 0x0000FFu);
  // red 255 * 0.8 = 204, green 128 * 0.2 = 25.6 -> 26, blue 255 * 0.2 = 51
  EXPECT_EQ(PixelColour(target, 1, 0), 0x331ACCu);
}

ColourRef Grey(int level) { return 0x010101u * static_cast<uint32_t>(level); }

TEST(SurfaceTransfer, StretchAveragesCoveredAreas) {
  struct Case {
    std::vector<int> source;  // one row of grey levels
    int destinationWidth;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{0, 100, 200, 50}, 2, {50, 125}},      // halves: pairs averaged
      {{0, 90, 180}, 2, {30, 150}},           // 1.5 pixels each: (0 + 45) / 1.5, (45 + 180) / 1.5
      {{10, 200}, 4, {10, 10, 200, 200}},     // doubling repeats
      {{10, 200}, 3, {10, 105, 200}},         // the middle one straddles both halves
      {{0, 0, 1}, 1, {0}},                    // 1/3 rounds down
      {{0, 1}, 1, {1}},                       // exact half rounds up
  };
  for (const Case& c : cases) {
    int sw = static_cast<int>(c.source.size());
    Surface source = Filled(sw, 1, 0);
    for (int x = 0; x < sw; ++x) source.SetPixel(x, 0, Grey(c.source[x]));
    // The red fill exposes any destination pixel that the stretch leaves unwritten.
    Surface target = Filled(c.destinationWidth, 1, kRed);
    // The arguments are destination x, y, width, height, then source x, y, width, height; only the
    // widths differ here.
    target.StretchFrom(source.View(), 0, 0, c.destinationWidth, 1, 0, 0, sw, 1);
    for (int x = 0; x < c.destinationWidth; ++x)
      EXPECT_EQ(PixelColour(target, x, 0), Grey(c.expected[x])) << sw << " -> " << c.destinationWidth << " at " << x;
  }
}

// Area average of the source over destination pixel (x, y), computed in
// floating point from the geometry.
double AreaAverage(const Surface& source, int shift, int sw, int sh, int dw, int dh, int x, int y) {
  // Destination pixel x spans source [x * sw / dw, (x + 1) * sw / dw). For sw 3 and dw 2, pixel 1
  // spans 1.5 to 3: half of source pixel 1 and all of pixel 2.
  double x0 = x * double(sw) / dw, x1 = (x + 1) * double(sw) / dw;
  double y0 = y * double(sh) / dh, y1 = (y + 1) * double(sh) / dh;
  double sum = 0, area = 0;
  for (int j = 0; j < sh; ++j)
    for (int i = 0; i < sw; ++i) {
      // The weight is the overlap of source pixel (i, j) with that span in both axes; the weights
      // add up to (sw / dw) * (sh / dh).
      double w = std::max(0.0, std::min(x1, i + 1.0) - std::max(x0, double(i))) *
                 std::max(0.0, std::min(y1, j + 1.0) - std::max(y0, double(j)));
      sum += w * ((PixelColour(source, i, j) >> shift) & 0xFF);
      area += w;
    }
  return sum / area;
}

TEST(SurfaceTransfer, RandomStretchesMatchTheAreaAverage) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> size(1, 13), level(0, 255);
  for (int round = 0; round < 60; ++round) {
    int sw = size(random), sh = size(random), dw = size(random), dh = size(random);
    Surface source;
    ASSERT_TRUE(source.Create(sw, sh));
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x)
        source.SetPixel(x, y, static_cast<ColourRef>(level(random) | level(random) << 8 | level(random) << 16));
    Surface target = Filled(dw, dh, kBlack);
    target.StretchFrom(source.View(), 0, 0, dw, dh, 0, 0, sw, sh);
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x)
        for (int shift : {0, 8, 16}) {
          double exact = AreaAverage(source, shift, sw, sh, dw, dh, x, y);
          double fraction = exact - std::floor(exact);
          // Within 1e-6 of a half, floating error could favour either neighbour, so such values
          // are left to the exact-half case of StretchAveragesCoveredAreas.
          if (std::fabs(fraction - 0.5) < 1e-6) continue;  // a tie: the rule is checked elsewhere
          ASSERT_EQ(static_cast<long>((PixelColour(target, x, y) >> shift) & 0xFF), std::lround(exact))
              << sw << "x" << sh << " -> " << dw << "x" << dh << " at " << x << "," << y;
        }
  }
}

TEST(SurfaceTransfer, StretchIsTwoDimensionalAndClipped) {
  Surface source = Filled(4, 4, 0);
  // Top-left 2x2 block: 0, 40, 80, 120; the rest 255.
  source.FillRect({0, 0, 4, 4}, Grey(255));
  source.SetPixel(0, 0, Grey(0));
  source.SetPixel(1, 0, Grey(40));
  source.SetPixel(0, 1, Grey(80));
  source.SetPixel(1, 1, Grey(120));
  Surface target = Filled(3, 3, kRed);
  target.SetClip({0, 0, 2, 1});
  target.SetOrigin(0, 0);
  // Halving 4 x 4 to 2 x 2 averages 2 x 2 blocks: (0 + 40 + 80 + 120) / 4 = 60 for the top-left,
  // and 255 for its neighbour. The clip {0, 0, 2, 1} leaves row 1 red.
  target.StretchFrom(source.View(), 0, 0, 2, 2, 0, 0, 4, 4);
  EXPECT_EQ(PixelColour(target, 0, 0), Grey(60));
  EXPECT_EQ(PixelColour(target, 1, 0), Grey(255));
  EXPECT_EQ(PixelColour(target, 0, 1), kRed) << "outside the clip";
  // A source rectangle leaving the source draws nothing.
  target.ResetClip();
  // A 3 x 3 source read from (2, 2) needs rows and columns 2 to 4, one past the edge of the 4 x 4
  // source.
  target.StretchFrom(source.View(), 0, 0, 3, 3, 2, 2, 3, 3);
  EXPECT_EQ(PixelColour(target, 2, 2), kRed);
}

}  // namespace
}  // namespace tapsmith

namespace tapsmith {
namespace {

using namespace tapsmith::testing;

// Every operation with coordinates from tiny to extreme: nothing may be
// written outside the clip (and sanitizer builds check every access).
TEST(SurfaceRobustness, NoOperationWritesOutsideTheClip) {
  std::mt19937 random(4242);
  const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1000000, -40, -1, 0, 1, 7, 23, 24, 25, 1000000,
                              INT32_MAX - 1, INT32_MAX};
  // One coordinate in three is drawn from the extremes; the rest fall between -8 and 31, around
  // the 24 x 24 buffer.
  auto coordinate = [&]() -> int32_t {
    if (random() % 3 == 0) return extremes[random() % std::size(extremes)];
    return static_cast<int32_t>(random() % 40) - 8;
  };
  FontRef font = OpenFont("Tahoma", 11, false, false);
  Surface other = Filled(9, 7, 0x123456);
  for (int round = 0; round < 600; ++round) {
    Surface surface = Filled(24, 24, kWhite);
    surface.SetOrigin(static_cast<int32_t>(random() % 9) - 4, static_cast<int32_t>(random() % 9) - 4);
    PlatformRect clip{coordinate(), coordinate(), coordinate(), coordinate()};
    surface.SetClip(clip);
    // ClipBox is local; adding the origin gives the device rectangle that every write must stay
    // inside, already clamped to the buffer by SetClip.
    PlatformRect device = surface.ClipBox();
    device = {device.left + surface.Origin().x, device.top + surface.Origin().y, device.right + surface.Origin().x,
              device.bottom + surface.Origin().y};
    // Pen style is 0 to 5 and width 0 to 4, so zero-width pens occur too.
    surface.SetPen({static_cast<PenStyle>(random() % 6), static_cast<int32_t>(random() % 5), kBlack});
    surface.SetBrush(random() % 2 ? Brush::Solid(kRed) : Brush::Hatched(static_cast<HatchStyle>(random() % 6), kRed));
    surface.SetFont(font);
    PlatformRect rect{coordinate(), coordinate(), coordinate(), coordinate()};
    PixelPoint points[5];
    for (PixelPoint& p : points) p = {coordinate(), coordinate()};
    // The values run from 0 to 11; 11 falls to the default stretch case.
    int op = static_cast<int>(random() % 12);
    switch (op) {
      case 0: surface.FillRect(rect, kBlack); break;
      case 1: surface.FillRectWithBrush(rect); break;
      case 2: surface.DrawLine(points[0].x, points[0].y, points[1].x, points[1].y); break;
      case 3: surface.DrawPolyline(points, 5); break;
      case 4: surface.DrawRectangle(rect); break;
      case 5: surface.DrawEllipse(rect); break;
      case 6: surface.DrawRoundRect(rect, coordinate(), coordinate()); break;
      case 7: surface.DrawPolygon(points, 5, random() % 2 ? FillRule::kWinding : FillRule::kAlternate); break;
      case 8: surface.DrawText(points[0].x, points[0].y, "Wg\xE2\x82\xAC\xFF"); break;
      case 9:
        // The rectangle fields are reused as width, height and source position, so negative and
        // huge extents reach CopyFrom and BlendFrom.
        surface.CopyFrom(other.View(), points[0].x, points[0].y, rect.right, rect.bottom, rect.left, rect.top);
        break;
      case 10:
        surface.BlendFrom(other.View(), points[0].x, points[0].y, rect.right, rect.bottom, rect.left, rect.top, 100);
        break;
      default:
        // Stretch sizes stay small, while the destination position may be extreme.
        surface.StretchFrom(other.View(), points[0].x, points[0].y, static_cast<int32_t>(random() % 50),
                            static_cast<int32_t>(random() % 50), static_cast<int32_t>(random() % 9),
                            static_cast<int32_t>(random() % 7), static_cast<int32_t>(random() % 9),
                            static_cast<int32_t>(random() % 7));
        break;
    }
    // Only pixels outside the device clip are checked; inside it any result is accepted.
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        bool inside = x >= device.left && x < device.right && y >= device.top && y < device.bottom;
        if (!inside) {
          ASSERT_EQ(PixelColour(surface, x, y), kWhite) << "round " << round << " op " << op << " at " << x << "," << y;
        }
      }
  }
}

}  // namespace
}  // namespace tapsmith
