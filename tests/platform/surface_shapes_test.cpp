/*
 * Tests filled shapes on Surface: rectangles, ellipses, rounded rectangles and polygons. Each is
 * drawn with a pen for the outline and a brush for the interior onto white paper. Expectations
 * come from ASCII pictures, from the ellipse equation evaluated at pixel centres, from comparisons
 * between equivalent calls, and from an integer winding-number reference applied to random
 * polygons. Canvas prepares a surface with the given pen and brush, and Show renders ink, fill,
 * red gaps and paper as '#', 'o', 'r' and '.', so the colour constants must stay distinct.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/surface.h"
#include "platform/surface_test_support.h"

namespace tapsmith {
namespace {

using namespace tapsmith::testing;

constexpr ColourRef kInk = kBlack;    // pen
constexpr ColourRef kFill = kBlue;    // brush
constexpr ColourRef kPaper = kWhite;  // untouched

// Only the pen and brush are set, and everything else keeps the Surface defaults. The dashed
// round-rectangle test relies on the default background mode being opaque.
Surface Canvas(int width, int height, Pen pen, Brush brush) {
  Surface surface = Filled(width, height, kPaper);
  surface.SetPen(pen);
  surface.SetBrush(brush);
  return surface;
}

std::string Show(const Surface& surface) {
  return Picture(surface, {{kPaper, '.'}, {kInk, '#'}, {kFill, 'o'}, {kRed, 'r'}});
}

TEST(SurfaceShapes, RectangleOutlineIsTheOuterRingAndTheBrushFillsInside) {
  Surface surface = Canvas(7, 6, {PenStyle::kSolid, 1, kInk}, Brush::Solid(kFill));
  // For {1, 1, 6, 5} the outline occupies columns 1 and 5 and rows 1 and 4. The right and bottom
  // edges are exclusive, and the fill covers the 3 × 2 interior.
  surface.DrawRectangle({1, 1, 6, 5});
  EXPECT_EQ(Show(surface), Rows({".......", ".#####.", ".#ooo#.", ".#ooo#.", ".#####.", "......."}));
}

TEST(SurfaceShapes, RectangleVariants) {
  struct Case {
    const char* name;
    Pen pen;
    Brush brush;
    PlatformRect rect;
    std::string expected;
  };
  // Notes on the cases: without a pen, {1, 1, 5, 4} fills only columns 1 to 3 and rows 1 to 2. {4,
  // 3, 1, 0} is drawn as {1, 0, 4, 3}. A one-pixel box has no room for fill. A zero-width box
  // draws nothing, even with a pen.
  const Case cases[] = {
      {"null pen: the fill stops one pixel short right and bottom", {PenStyle::kNull, 1, kInk}, Brush::Solid(kFill),
       {1, 1, 5, 4}, Rows({"......", ".ooo..", ".ooo..", "......", "......"})},
      {"null brush keeps the inside", {PenStyle::kSolid, 1, kInk}, Brush{}, {0, 0, 4, 4},
       Rows({"####..", "#..#..", "#..#..", "####..", "......"})},
      {"corners given in any order", {PenStyle::kSolid, 1, kInk}, Brush::Solid(kFill), {4, 3, 1, 0},
       Rows({".###..", ".#o#..", ".###..", "......", "......"})},
      {"one pixel", {PenStyle::kSolid, 1, kInk}, Brush::Solid(kFill), {2, 2, 3, 3},
       Rows({"......", "......", "..#...", "......", "......"})},
      {"one column", {PenStyle::kSolid, 1, kInk}, Brush::Solid(kFill), {2, 1, 3, 4},
       Rows({"......", "..#...", "..#...", "..#...", "......"})},
      {"empty", {PenStyle::kSolid, 1, kInk}, Brush::Solid(kFill), {2, 2, 2, 4},
       Rows({"......", "......", "......", "......", "......"})},
  };
  for (const Case& c : cases) {
    Surface surface = Canvas(6, 5, c.pen, c.brush);
    surface.DrawRectangle(c.rect);
    EXPECT_EQ(Show(surface), c.expected) << c.name;
  }
}

TEST(SurfaceShapes, DottedRectangleOutlineRunsRoundTheRing) {
  Surface surface = Canvas(6, 6, {PenStyle::kDot, 1, kInk}, Brush{});
  surface.SetBackgroundMode(BackgroundMode::kTransparent);
  // (5,0) stays blank even though it starts the right side, because it is step 5 of the ring. The
  // pattern is not restarted at the corners.
  surface.DrawRectangle({0, 0, 6, 6});
  // Clockwise from the top-left the ring's 20 pixels are steps 0-19 of the
  // 3 on, 3 off pattern: top x 0-4, right y 0-4, bottom x 5-1, left y 5-1.
  EXPECT_EQ(Show(surface), Rows({"###...", "#....#", "#....#", ".....#", "......", ".###.."}));
}

// Pixels of a shape drawn with a pen and a brush, as a set of inked or filled.
std::vector<bool> Covered(const Surface& surface) {
  // Ink and fill both count as covered. This lets a pen-less shape be compared with an outlined
  // one pixel by pixel.
  std::vector<bool> out;
  for (int y = 0; y < surface.Height(); ++y)
    for (int x = 0; x < surface.Width(); ++x) out.push_back(PixelColour(surface, x, y) != kPaper);
  return out;
}

TEST(SurfaceShapes, EllipseFitsItsBoxAndMatchesTheEllipseEquation) {
  struct Box {
    int left, top, right, bottom;
  };
  for (Box b : {Box{2, 2, 22, 14}, Box{1, 3, 18, 20}, Box{4, 4, 9, 9}, Box{3, 2, 4, 12}, Box{0, 0, 24, 24}}) {
    Surface surface = Canvas(24, 24, {PenStyle::kSolid, 1, kInk}, Brush::Solid(kFill));
    surface.DrawEllipse({b.left, b.top, b.right, b.bottom});
    // Centre and radii are in pixel-edge coordinates, and each pixel is sampled at its centre, x +
    // 0.5. For box {4, 4, 9, 9}, the centre is 6.5 and the radius 2.5. Pixel (4,6) then gives u =
    // −0.8, v = 0 and e = 0.64, so it must be covered.
    double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
    double rx = (b.right - b.left) / 2.0, ry = (b.bottom - b.top) / 2.0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        ColourRef colour = PixelColour(surface, x, y);
        double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
        double e = u * u + v * v;
        // Pixels within 0.1% of the ideal boundary may go either way.
        if (e < 0.999) {
          EXPECT_NE(colour, kPaper) << "inside " << x << "," << y;
        }
        if (e > 1.001) {
          EXPECT_EQ(colour, kPaper) << "outside " << x << "," << y;
        }
        if (colour == kFill) {
          // The fill is enclosed: its 4-neighbours are fill or outline.
          for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}})
            EXPECT_NE(PixelColour(surface, nx, ny), kPaper) << "fill leaks at " << x << "," << y;
        }
        if (colour == kInk) {
          // Outline pixels border the outside.
          bool bordersOutside = false;
          for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}})
            bordersOutside |= nx < 0 || ny < 0 || nx >= 24 || ny >= 24 || PixelColour(surface, nx, ny) == kPaper;
          EXPECT_TRUE(bordersOutside) << "thick outline at " << x << "," << y;
        }
        // Mirror symmetry about both axes of the box.
        int mx = b.left + b.right - 1 - x, my = b.top + b.bottom - 1 - y;
        if (mx >= 0 && mx < 24 && my >= 0 && my < 24) {
          EXPECT_EQ(colour, PixelColour(surface, mx, y)) << x << "," << y;
          EXPECT_EQ(colour, PixelColour(surface, x, my)) << x << "," << y;
        }
      }
    }
  }
}

TEST(SurfaceShapes, DashedCurvedOutlinesFollowTheSolidOutline) {
  for (PenStyle style : {PenStyle::kDot, PenStyle::kDash, PenStyle::kDashDotDot}) {
    Surface solid = Canvas(24, 14, {PenStyle::kSolid, 1, kInk}, Brush::Solid(kFill));
    Surface dashed = Canvas(24, 14, {style, 1, kInk}, Brush::Solid(kFill));
    dashed.SetBackgroundColour(kRed);  // opaque mode: gaps in red
    // Corners 14 × 10 on a 20 × 12 box. Every pixel the solid pen inks must be ink or a red gap in
    // the dashed version, and all fill and paper pixels must match exactly. Nonzero ink and gap
    // counts show that the pattern really alternates along the curve.
    solid.DrawRoundRect({0, 0, 20, 12}, 14, 10);
    dashed.DrawRoundRect({0, 0, 20, 12}, 14, 10);
    int ink = 0, gaps = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 24; ++x) {
        ColourRef want = PixelColour(solid, x, y), got = PixelColour(dashed, x, y);
        if (want == kInk) {
          EXPECT_TRUE(got == kInk || got == kRed) << x << "," << y;
          ink += got == kInk;
          gaps += got == kRed;
        } else {
          EXPECT_EQ(got, want) << x << "," << y;
        }
      }
    EXPECT_GT(ink, 0);
    EXPECT_GT(gaps, 0);
  }
  // The pattern starts at the left end of the top row: an ellipse 20 wide and
  // 12 high has its top row at x 6..13; dots are 3 on, 3 off.
  Surface dotted = Canvas(20, 12, {PenStyle::kDot, 1, kInk}, Brush{});
  dotted.SetBackgroundMode(BackgroundMode::kTransparent);
  dotted.DrawEllipse({0, 0, 20, 12});
  // The first 21 characters are the top row plus its newline. That row's 8 outline pixels at x 6
  // to 13 show on at 6 to 8, off at 9 to 11, and on again at 12 and 13.
  EXPECT_EQ(Show(dotted).substr(0, 21), "......###...##......\n");
}

TEST(SurfaceShapes, RoundRectSpansRectangleAndEllipse) {
  const PlatformRect box{2, 1, 17, 12};
  Pen pen{PenStyle::kSolid, 1, kInk};
  Surface square = Canvas(20, 14, pen, Brush::Solid(kFill));
  Surface rectangle = Canvas(20, 14, pen, Brush::Solid(kFill));
  // Zero corner sizes must reproduce DrawRectangle exactly. Corner sizes larger than the box are
  // limited to the box, so the result must equal DrawEllipse.
  square.DrawRoundRect(box, 0, 0);
  rectangle.DrawRectangle(box);
  EXPECT_EQ(Show(square), Show(rectangle));

  Surface full = Canvas(20, 14, pen, Brush::Solid(kFill));
  Surface ellipse = Canvas(20, 14, pen, Brush::Solid(kFill));
  full.DrawRoundRect(box, 100, 100);  // corners limited to the box
  ellipse.DrawEllipse(box);
  EXPECT_EQ(Show(full), Show(ellipse));

  // Small corners: the straight edges stay, only the corner pixels go.
  Surface rounded = Canvas(20, 14, pen, Brush::Solid(kFill));
  rounded.DrawRoundRect(box, 6, 6);
  // In box {2, 1, 17, 12} the last column and row inside are 16 and 11. The corner pixels (2,1)
  // and (16,11) are cut away, while (9,1) on the top edge and (2,6) on the left edge keep their
  // ink.
  EXPECT_EQ(PixelColour(rounded, 2, 1), kPaper);
  EXPECT_EQ(PixelColour(rounded, 9, 1), kInk);
  EXPECT_EQ(PixelColour(rounded, 2, 6), kInk);
  EXPECT_EQ(PixelColour(rounded, 16, 11), kPaper);
  EXPECT_EQ(PixelColour(rounded, 9, 6), kFill);
}

TEST(SurfaceShapes, WideOutlinesHaveThePenWidth) {
  for (int width = 2; width <= 5; ++width) {
    Surface surface = Canvas(40, 40, {PenStyle::kSolid, width, kInk}, Brush::Solid(kFill));
    surface.DrawEllipse({5, 5, 35, 35});
    int run = 0;
    // Row 20 is the middle of box 5 to 35 and crosses the outline twice. Exactly 2 × width inked
    // pixels means each side is width pixels thick.
    for (int x = 0; x < 40; ++x) run += PixelColour(surface, x, 20) == kInk;
    EXPECT_EQ(run, 2 * width) << "both sides of the middle row, width " << width;
    EXPECT_EQ(PixelColour(surface, 20, 20), kFill);

    Surface rect = Canvas(40, 40, {PenStyle::kSolid, width, kInk}, Brush::Solid(kFill));
    rect.DrawRectangle({5, 5, 35, 35});
    int columns = 0;
    for (int x = 0; x < 40; ++x) columns += PixelColour(rect, x, 20) == kInk;
    EXPECT_EQ(columns, 2 * width) << "rectangle, width " << width;
  }
}

TEST(SurfaceShapes, NullPenEllipseIsOnePixelSmaller) {
  Surface outlined = Canvas(12, 12, {PenStyle::kSolid, 1, kInk}, Brush::Solid(kFill));
  Surface filled = Canvas(12, 12, {PenStyle::kNull, 1, kInk}, Brush::Solid(kFill));
  // An outlined ellipse in {1, 1, 10, 10} must cover the same pixels as a pen-less one in {1, 1,
  // 11, 11}. Without a pen the fill ends one pixel short at the right and bottom, as it does for
  // rectangles.
  outlined.DrawEllipse({1, 1, 10, 10});
  filled.DrawEllipse({1, 1, 11, 11});
  EXPECT_EQ(Covered(outlined), Covered(filled));
}

TEST(SurfaceShapes, PolygonFillSamplesPixelCentresAndPenCoversVertices) {
  // The vertices lie on pixel corners, and the fill takes pixels whose centre is inside: columns 1
  // to 4 and rows 1 to 3. With a pen, the outline also inks column 5 and row 4, matching the
  // DrawRectangle result for {1, 1, 6, 5}.
  const PixelPoint square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  Surface filled = Canvas(7, 6, {PenStyle::kNull, 1, kInk}, Brush::Solid(kFill));
  filled.DrawPolygon(square, 4);
  EXPECT_EQ(Show(filled), Rows({".......", ".oooo..", ".oooo..", ".oooo..", ".......", "......."}));
  Surface outlined = Canvas(7, 6, {PenStyle::kSolid, 1, kInk}, Brush::Solid(kFill));
  outlined.DrawPolygon(square, 4);
  EXPECT_EQ(Show(outlined), Rows({".......", ".#####.", ".#ooo#.", ".#ooo#.", ".#####.", "......."}));
}

TEST(SurfaceShapes, PolygonFillRules) {
  // A five-pointed star drawn in one stroke: its centre is wound twice.
  const PixelPoint star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  for (FillRule rule : {FillRule::kAlternate, FillRule::kWinding}) {
    Surface surface = Canvas(21, 21, {PenStyle::kNull, 1, kInk}, Brush::Solid(kFill));
    surface.DrawPolygon(star, 5, rule);
    EXPECT_EQ(PixelColour(surface, 10, 10), rule == FillRule::kWinding ? kFill : kPaper);
    EXPECT_EQ(PixelColour(surface, 10, 3), kFill);  // a point
  }
}

// Independent reference: exact winding number of the point (x + 1/2, y + 1/2)
// (scaled by 2 to stay in integers), or "on an edge" when it lies on one.
struct Sample {
  int winding;
  bool onEdge;
};

// Doubling every coordinate turns the pixel centre (x + ½, y + ½) into the odd integers (2x + 1,
// 2y + 1), so all arithmetic stays exact in long long. Doubled vertex coordinates are even, so a
// centre is never level with a vertex.
Sample WindingAt(const std::vector<PixelPoint>& polygon, int x, int y) {
  long long px = 2 * x + 1, py = 2 * y + 1;
  Sample sample{0, false};
  for (size_t i = 0; i < polygon.size(); ++i) {
    long long ax = 2LL * polygon[i].x, ay = 2LL * polygon[i].y;
    long long bx = 2LL * polygon[(i + 1) % polygon.size()].x, by = 2LL * polygon[(i + 1) % polygon.size()].y;
    // side is the cross product of the edge a→b with the vector a→point. Its sign tells which side
    // of the edge's line the centre is on, and zero with the point inside the edge's bounding box
    // means the centre lies on the edge.
    long long side = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
    if (side == 0 && std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py &&
        py <= std::max(ay, by))
      sample.onEdge = true;
    // An edge that crosses the centre's row with increasing y adds one when the centre is on its
    // positive side. An edge crossing with decreasing y subtracts one when the centre is on its
    // negative side. The half-open test ay <= py < by counts a shared endpoint once.
    if (ay <= py && by > py && side > 0) ++sample.winding;
    else if (by <= py && ay > py && side < 0) --sample.winding;
  }
  return sample;
}

TEST(SurfaceShapes, RandomPolygonsCoverExactlyThePixelCentresInside) {
  // The fixed seed makes every round reproducible, and the round number in a failure message
  // identifies the polygon. Coordinates from −6 to 38 reach past the 32 × 32 canvas, so clipping
  // is exercised as well.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> coordinate(-6, 38), vertexCount(3, 12), originShift(-3, 3);
  for (int round = 0; round < 400; ++round) {
    std::vector<PixelPoint> polygon(static_cast<size_t>(vertexCount(random)));
    for (PixelPoint& p : polygon) p = {coordinate(random), coordinate(random)};
    FillRule rule = round % 2 ? FillRule::kWinding : FillRule::kAlternate;
    int ox = originShift(random), oy = originShift(random);
    Surface surface = Canvas(32, 32, {PenStyle::kNull, 1, kInk}, Brush::Solid(kFill));
    surface.SetOrigin(ox, oy);
    surface.DrawPolygon(polygon.data(), static_cast<int32_t>(polygon.size()), rule);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // Drawing is expected to place logical point p at pixel p + origin, so the reference
        // samples the logical point x − ox, y − oy.
        Sample s = WindingAt(polygon, x - ox, y - oy);
        if (s.onEdge) continue;  // boundary ties: either side is acceptable
        // In C++ the remainder of a negative odd winding number is −1, which is still nonzero, so
        // negative windings count as inside under the alternate rule.
        bool inside = rule == FillRule::kWinding ? s.winding != 0 : (s.winding % 2) != 0;
        ASSERT_EQ(PixelColour(surface, x, y), inside ? kFill : kPaper)
            << "round " << round << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(SurfaceShapes, PolygonWithHugeCoordinatesIsClippedExactly) {
  // A half-plane triangle whose far vertices lie billions of pixels away.
  const PixelPoint triangle[] = {{0, 0}, {2000000000, 2000000000}, {-2000000000, 2000000000}};
  Surface surface = Canvas(9, 9, {PenStyle::kNull, 1, kInk}, Brush::Solid(kFill));
  surface.SetOrigin(4, 0);
  surface.DrawPolygon(triangle, 3);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      double cx = x - 4 + 0.5, cy = y + 0.5;
      // Centres exactly on an edge are skipped. For example, pixel (4,0) has centre (0.5, 0.5),
      // which lies on y = x.
      if (std::fabs(std::fabs(cx) - cy) < 1e-9) continue;
      EXPECT_EQ(PixelColour(surface, x, y), std::fabs(cx) < cy ? kFill : kPaper) << x << "," << y;
    }
}

}  // namespace
}  // namespace tapsmith
