/*
 * Checks line drawing on Surface by painting onto white surfaces and comparing ASCII pictures or
 * single pixel colours with expected results. The cases cover the excluded end point, polylines
 * and MoveTo/LineTo, rounding on sloped lines, clipping with huge coordinates, dash patterns in
 * opaque and transparent background modes, null pens and wide pens. Filled, Picture, Rows and
 * PixelColour come from the test support header, while Draw wraps one surface, one paint callback
 * and a three-colour legend.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/surface.h"
#include "platform/surface_test_support.h"

namespace tapsmith {
namespace {

using namespace tapsmith::testing;

// paint is a plain function pointer, so only lambdas without captures can be passed. The legend
// maps white, black and red to '.', '#' and 'r'.
std::string Draw(int width, int height, void (*paint)(Surface&)) {
  Surface surface = Filled(width, height, kWhite);
  paint(surface);
  return Picture(surface, {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}});
}

TEST(SurfaceLines, EndPointIsLeftOutInEveryDirection) {
  // The start point is always drawn and the end point never, whatever the direction. (1,1) to
  // (5,1) inks x 1 to 4, and the reverse inks x 5 to 2. A zero-length line draws nothing.
  EXPECT_EQ(Draw(6, 3, [](Surface& s) { s.DrawLine(1, 1, 5, 1); }), Rows({"......", ".####.", "......"}));
  EXPECT_EQ(Draw(6, 3, [](Surface& s) { s.DrawLine(5, 1, 1, 1); }), Rows({"......", "..####", "......"}));
  EXPECT_EQ(Draw(3, 5, [](Surface& s) { s.DrawLine(1, 4, 1, 0); }), Rows({"...", ".#.", ".#.", ".#.", ".#."}));
  EXPECT_EQ(Draw(4, 4, [](Surface& s) { s.DrawLine(0, 0, 3, 3); }), Rows({"#...", ".#..", "..#.", "...."}));
  EXPECT_EQ(Draw(4, 4, [](Surface& s) { s.DrawLine(3, 0, 0, 3); }), Rows({"...#", "..#.", ".#..", "...."}));
  EXPECT_EQ(Draw(3, 3, [](Surface& s) { s.DrawLine(1, 1, 1, 1); }), Rows({"...", "...", "..."}));
}

TEST(SurfaceLines, PolylineDrawsEachVertexOnceAndLeavesTheLastOut) {
  EXPECT_EQ(Draw(6, 5,
                 [](Surface& s) {
                   // The inner vertices (4,0) and (4,3) are each inked once, as the start of the
                   // next segment. The final vertex (1,3) is left out, so row 3 covers only x 2 to
                   // 4.
                   const PixelPoint path[] = {{0, 0}, {4, 0}, {4, 3}, {1, 3}};
                   s.DrawPolyline(path, 4);
                 }),
            Rows({"#####.", "....#.", "....#.", "..###.", "......"}));
  EXPECT_EQ(Draw(3, 3,
                 [](Surface& s) {
                   // MoveTo only sets the current position. Each LineTo draws from there and then
                   // moves the position, giving (0,2), (1,2), then (2,2), (2,1), with the final
                   // (2,0) left out.
                   s.MoveTo(0, 2);
                   s.LineTo(2, 2);
                   s.LineTo(2, 0);
                 }),
            Rows({"...", "..#", "###"}));
}

TEST(SurfaceLines, SlopedLinesTakeTheNearestPixelWithHalvesRoundedForward) {
  // Ideal line y = k * dy / dx from the start; step k takes floor(value + 1/2).
  struct Case {
    int x1, y1;
  };
  for (Case c : {Case{8, 2}, Case{8, 3}, Case{7, 5}, Case{9, 9}, Case{12, 1}}) {
    Surface surface = Filled(14, 12, kWhite);
    surface.DrawLine(1, 1, 1 + c.x1, 1 + c.y1);
    for (int k = 0; k < c.x1; ++k) {
      // With (8, 2), column 2 lies exactly half-way: 2 × 2 / 8 + 0.5 = 1.0, so its pixel must be
      // in row 1 + 1 = 2, not row 1. Every other row in each column must stay white.
      int expectedRow = 1 + static_cast<int>(std::floor(k * static_cast<double>(c.y1) / c.x1 + 0.5));
      for (int y = 0; y < 12; ++y)
        ASSERT_EQ(PixelColour(surface, 1 + k, y), y == expectedRow ? kBlack : kWhite)
            << "to (" << c.x1 << "," << c.y1 << ") column " << k << " row " << y;
    }
    // Steep lines are the same with the axes exchanged.
    Surface steep = Filled(12, 14, kWhite);
    // Exchanging the end-point offsets makes the line mostly vertical. Only the expected pixel in
    // each row is checked, not that the rest of the row is white.
    steep.DrawLine(1, 1, 1 + c.y1, 1 + c.x1);
    for (int k = 0; k < c.x1; ++k) {
      int expectedColumn = 1 + static_cast<int>(std::floor(k * static_cast<double>(c.y1) / c.x1 + 0.5));
      EXPECT_EQ(PixelColour(steep, expectedColumn, 1 + k), kBlack) << "steep, row " << k;
    }
  }
}

TEST(SurfaceLines, ClippedLinesKeepTheirPixelsAndHugeCoordinatesAreCheap) {
  Surface surface = Filled(10, 10, kWhite);
  // Both lines run far outside the surface on either side, yet only the visible diagonal x == y
  // and row 7 may be inked, with no gaps or shifted pixels.
  surface.DrawLine(-1000000000, -1000000000, 1000000000, 1000000000);
  surface.DrawLine(-2000000000, 7, 2000000000, 7);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(PixelColour(surface, x, y), (x == y || y == 7) ? kBlack : kWhite) << x << "," << y;

  // A line clipped away at its start continues exactly as the whole line.
  Surface whole = Filled(20, 8, kWhite), clipped = Filled(20, 8, kWhite);
  whole.DrawLine(0, 0, 19, 7);
  // Clipping away columns 0 to 5 must not change where the line steps. Each visible column must
  // match the unclipped drawing, so the clipped line continues the whole line's stepping instead
  // of restarting at the clip edge.
  clipped.SetClip({6, 0, 20, 8});
  clipped.DrawLine(0, 0, 19, 7);
  for (int y = 0; y < 8; ++y)
    for (int x = 6; x < 20; ++x) ASSERT_EQ(PixelColour(clipped, x, y), PixelColour(whole, x, y)) << x << "," << y;
}

// The on/off sequence of a dash style, from its documented run lengths.
std::vector<bool> DashSequence(std::initializer_list<int> runs, int length) {
  // One period is built from alternating runs that start with on, so {3, 3} gives three on and
  // three off. The period is then repeated by index modulo its size.
  std::vector<bool> period;
  bool on = true;
  for (int run : runs) {
    period.insert(period.end(), static_cast<size_t>(run), on);
    on = !on;
  }
  std::vector<bool> out;
  for (int i = 0; i < length; ++i) out.push_back(period[static_cast<size_t>(i) % period.size()]);
  return out;
}

TEST(SurfaceLines, DashStylesFollowTheirPatternsAndBackgroundMode) {
  struct Case {
    PenStyle style;
    std::initializer_list<int> runs;
  };
  // The periods are 24, 6, 24 and 24 pixels long. A 60-pixel line therefore shows the pattern
  // continuing past the first period.
  const Case cases[] = {{PenStyle::kDash, {18, 6}},
                        {PenStyle::kDot, {3, 3}},
                        {PenStyle::kDashDot, {9, 6, 3, 6}},
                        {PenStyle::kDashDotDot, {9, 3, 3, 3, 3, 3}}};
  for (const Case& c : cases) {
    for (bool opaque : {false, true}) {
      Surface surface = Filled(60, 1, kWhite);
      surface.SetPen({c.style, 1, kBlack});
      surface.SetBackgroundColour(kRed);
      surface.SetBackgroundMode(opaque ? BackgroundMode::kOpaque : BackgroundMode::kTransparent);
      // Ending at x 60 inks pixels 0 to 59, since the end is excluded, and the pattern starts with
      // an on run at x 0. Opaque mode paints the gaps in the red background; transparent mode
      // leaves them white.
      surface.DrawLine(0, 0, 60, 0);
      std::vector<bool> expected = DashSequence(c.runs, 60);
      for (int x = 0; x < 60; ++x)
        ASSERT_EQ(PixelColour(surface, x, 0), expected[x] ? kBlack : (opaque ? kRed : kWhite))
            << "style " << int(c.style) << " at " << x;
    }
  }
}

TEST(SurfaceLines, DashPatternRunsOnAlongAPolyline) {
  Surface surface = Filled(6, 6, kWhite);
  surface.SetPen({PenStyle::kDot, 1, kBlack});
  surface.SetBackgroundMode(BackgroundMode::kTransparent);
  const PixelPoint path[] = {{0, 0}, {5, 0}, {5, 5}};
  // The pattern carries on across the corner: step 5 is (5,0), which is off, steps 6 to 8 are
  // (5,1) to (5,3), which are on, and step 9 is off. If the pattern restarted at each vertex,
  // (5,0) to (5,2) would be inked instead.
  surface.DrawPolyline(path, 3);
  // Pixels along the path: (0..4, 0) are steps 0-4, (5, 0..4) steps 5-9 of
  // the 3 on, 3 off pattern.
  EXPECT_EQ(Picture(surface, {{kWhite, '.'}, {kBlack, '#'}}),
            Rows({"###...", ".....#", ".....#", ".....#", "......", "......"}));
}

TEST(SurfaceLines, NullPenDrawsNothing) {
  EXPECT_EQ(Draw(4, 2,
                 [](Surface& s) {
                   // A null pen inks nothing for either call, and the picture has no red, so no
                   // background is painted either.
                   s.SetPen({PenStyle::kNull, 1, kBlack});
                   s.DrawLine(0, 0, 4, 0);
                   const PixelPoint path[] = {{0, 1}, {3, 1}};
                   s.DrawPolyline(path, 2);
                 }),
            Rows({"....", "...."}));
}

TEST(SurfaceLines, WidePensCoverTheirWidthWithRoundEnds) {
  for (int width = 2; width <= 7; ++width) {
    Surface surface = Filled(30, 30, kWhite);
    surface.SetPen({PenStyle::kSolid, width, kBlack});
    surface.DrawLine(10, 15, 20, 15);  // horizontal
    surface.DrawLine(5, 2, 5, 27);     // vertical
    int rows = 0, columns = 0;
    // Column 15 crosses the horizontal line and row 22 crosses the vertical one, which spans rows
    // 2 to 27. The counts must equal the pen width exactly, including even widths.
    for (int y = 0; y < 30; ++y) rows += PixelColour(surface, 15, y) == kBlack;
    for (int x = 0; x < 30; ++x) columns += PixelColour(surface, x, 22) == kBlack;
    EXPECT_EQ(rows, width) << "horizontal line of width " << width;
    EXPECT_EQ(columns, width) << "vertical line of width " << width;
    // Round ends reach about half the width beyond the end points, no further.
    int reach = 0;
    // reach counts the inked pixels from x 20, the line's excluded end point, to the right. For
    // width 5 it must be 2, 3 or 4.
    for (int x = 20; x < 30 && PixelColour(surface, x, 15) == kBlack; ++x) ++reach;
    EXPECT_GE(reach, width / 2) << width;
    EXPECT_LE(reach, (width + 1) / 2 + 1) << width;
  }
}

TEST(SurfaceLines, WidePenDiagonalStaysWithinHalfWidthOfTheLine) {
  Surface surface = Filled(40, 40, kWhite);
  surface.SetPen({PenStyle::kSolid, 5, kBlack});
  surface.DrawLine(8, 10, 30, 25);
  // The direction is (30 − 8, 25 − 10) = (22, 15), and the length is √709 ≈ 26.6. Distances are
  // measured from pixel corners, not centres.
  double ex = 22, ey = 15, length = std::sqrt(ex * ex + ey * ey);
  int inked = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      // Distance from the pixel to the segment.
      double t = std::clamp(((x - 8) * ex + (y - 10) * ey) / (length * length), 0.0, 1.0);
      double distance = std::hypot(x - 8 - t * ex, y - 10 - t * ey);
      bool black = PixelColour(surface, x, y) == kBlack;
      inked += black;
      if (distance < 2.4) {
        EXPECT_TRUE(black) << x << "," << y;
      }
      if (distance > 2.6) {
        EXPECT_FALSE(black) << x << "," << y;
      }
    }
  }
  // A 5-wide stroke about 26.6 pixels long must ink more than 5 × 26 = 130 pixels in total.
  EXPECT_GT(inked, 5 * 26);
}

}  // namespace
}  // namespace tapsmith
