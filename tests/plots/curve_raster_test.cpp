// The curve rasteriser: segments, edge runs, dots, vertical runs and colour
// ranges, and a property test of random segments.
#include "plots/curve_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "toolkit/zell_window.h"

namespace tapsmith::testing {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ResizeImage(image_, kWidth, kHeight));
    ImageFill(image_, 0);
    area_ = RasterArea{&image_, 0, kHeight - 1};
  }
  void TearDown() override { FreeImage(image_); }

  uint32_t At(int32_t x, int32_t y) const { return image_.pixels[y * image_.width + x]; }
  std::set<std::pair<int32_t, int32_t>> Touched() const {
    std::set<std::pair<int32_t, int32_t>> touched;
    for (int32_t y = 0; y < image_.height; ++y) {
      for (int32_t x = 0; x < image_.width; ++x) {
        if (At(x, y) != 0) touched.insert({x, y});
      }
    }
    return touched;
  }

  PixelImage image_;
  RasterArea area_;
  CurvePen pen_{kWhite};
};

TEST_F(RasterTest, PointSizeZeroDrawsOnePixelPerStep) {
  RasterSegment(area_, 0, 0, 10, 4, pen_);
  auto touched = Touched();
  EXPECT_EQ(touched.size(), 11u);  // one per column of the longer axis
  EXPECT_TRUE(touched.count({0, 0}));
  EXPECT_TRUE(touched.count({10, 4}));
  EXPECT_TRUE(touched.count({5, 2}));  // the line passes exactly through (5, 2)
}

TEST_F(RasterTest, CurveAboveTheRangeRunsAlongTheTopEdge) {
  RasterSegment(area_, 5, -20, 40, -5, pen_);
  for (int32_t x = 5; x <= 40; ++x) EXPECT_EQ(At(x, 0), kWhite) << x;
  EXPECT_EQ(Touched().size(), 36u);
  // Below the range: along the bottom row.
  ImageFill(image_, 0);
  RasterSegment(area_, 0, 100, 3, 60, pen_);
  for (int32_t x = 0; x <= 3; ++x) EXPECT_EQ(At(x, kHeight - 1), kWhite);
}

TEST_F(RasterTest, SteepSegmentEntersFromTheEdge) {
  // From far above to row 20 over two columns: the part above the area runs
  // along row 0, then every row 0 ... 20 has its pixel.
  RasterSegment(area_, 10, -100, 12, 20, pen_);
  EXPECT_EQ(At(10, 0), kWhite);
  for (int32_t y = 0; y <= 20; ++y) {
    bool any = At(10, y) || At(11, y) || At(12, y);
    EXPECT_TRUE(any) << y;
  }
  EXPECT_EQ(At(12, 20), kWhite);
  // A vertical segment wholly above: one pixel on the top row.
  ImageFill(image_, 0);
  RasterSegment(area_, 7, -30, 7, -2, pen_);
  EXPECT_EQ(Touched(), (std::set<std::pair<int32_t, int32_t>>{{7, 0}}));
}

TEST_F(RasterTest, HorizontalClipKeepsThePixelsOfTheWholeLine) {
  // The clipped part must be exactly the unclipped line's pixels inside.
  PixelImage wide;
  ASSERT_TRUE(ResizeImage(wide, 200, kHeight));
  ImageFill(wide, 0);
  RasterSegment(RasterArea{&wide, 0, kHeight - 1}, 0, 3, 199, 41, pen_);
  RasterSegment(area_, -70, 3, 129, 41, pen_);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) EXPECT_EQ(At(x, y), wide.pixels[y * 200 + x + 70]) << x << "," << y;
  }
  FreeImage(wide);
}

TEST_F(RasterTest, DotsAndTheirFadedRing) {
  // Radius 2 at (20, 20): d^2 <= 4 takes the colour; d^2 < 9 fades.
  RasterDot(image_, 20, 20, 2.0, kWhite);
  EXPECT_EQ(At(22, 20), kWhite);
  EXPECT_EQ(At(21, 21), kWhite);
  uint32_t ring = At(22, 21);  // d = sqrt 5: t = trunc(0.236 * 127) = 29
  EXPECT_EQ(ring, Blend(kWhite, 0, 127, 29));
  EXPECT_NE(ring, 0u);
  EXPECT_NE(ring, kWhite);
  EXPECT_EQ(At(23, 20), 0u);  // d^2 = 9 is outside
}

TEST_F(RasterTest, DotJustOutsideTheBufferColoursItsInsidePart) {
  RasterDot(image_, -1, 10, 2.0, kWhite);
  EXPECT_EQ(At(0, 10), kWhite);
  EXPECT_EQ(At(1, 10), kWhite);
  EXPECT_NE(At(0, 12), 0u);  // the faded ring
  // Wholly outside: nothing.
  ImageFill(image_, 0);
  RasterDot(image_, -5, 10, 2.0, kWhite);
  RasterDot(image_, 10, kHeight + 3, 2.0, kWhite);
  EXPECT_TRUE(Touched().empty());
}

TEST_F(RasterTest, VerticalRuns) {
  RasterArea pane{&image_, 10, 29};
  RasterVerticalRun(pane, 5, 40, 15, pen_);  // either order, clipped to the pane
  for (int32_t y = 0; y < kHeight; ++y) EXPECT_EQ(At(5, y) != 0, y >= 15 && y <= 29) << y;
  RasterVerticalRun(pane, 6, -4, -1, pen_);      // both above: one pixel on the top row
  RasterVerticalRun(pane, 7, 35, 45, pen_);      // both below: one pixel on the bottom row
  RasterVerticalRun(pane, 8, 0, 47, pen_);       // across the whole pane
  RasterVerticalRun(pane, kWidth, 0, 47, pen_);  // outside the buffer: nothing
  int32_t count6 = 0, count7 = 0, count8 = 0;
  for (int32_t y = 0; y < kHeight; ++y) {
    count6 += At(6, y) != 0;
    count7 += At(7, y) != 0;
    count8 += At(8, y) != 0;
  }
  EXPECT_EQ(count6, 1);
  EXPECT_EQ(At(6, 10), kWhite);
  EXPECT_EQ(count7, 1);
  EXPECT_EQ(At(7, 29), kWhite);
  EXPECT_EQ(count8, 20);
}

TEST_F(RasterTest, ColourRangesTakeOverTheirColumnsLastOneWins) {
  const ColourRange ranges[] = {{10, 20, 0x0000FF}, {15, 30, 0x00FF00}};
  CurvePen pen{kWhite, 0.0, ranges, 2};
  RasterSegment(area_, 0, 5, 40, 5, pen);
  EXPECT_EQ(At(9, 5), kWhite);
  EXPECT_EQ(At(12, 5), 0x0000FFu);
  EXPECT_EQ(At(15, 5), 0x00FF00u);
  EXPECT_EQ(At(30, 5), 0x00FF00u);
  EXPECT_EQ(At(31, 5), kWhite);
}

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length = dx * dx + dy * dy;
  const double t = length > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0, 1.0) : 0.0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Distance from a pixel centre to the ideal segment with its rows held within
// the area (the curve that the edge runs stand for), over the buffer's columns
// (pixel x covers x - 0.5 ... x + 0.5): the pieces above and below the area
// lie on its edge rows.
double DistanceToIdeal(double px, double py, double x0, double y0, double x1, double y1, int32_t width,
                       int32_t height) {
  const double bottom = height - 1.0;
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (x0 == x1) {
    return DistanceToSegment(px, py, x0, std::clamp(std::min(y0, y1), 0.0, bottom), x0,
                             std::clamp(std::max(y0, y1), 0.0, bottom));
  }
  auto yAt = [&](double x) { return y0 + (y1 - y0) * (x - x0) / (x1 - x0); };
  const double from = std::max(x0, -0.5), to = std::min(x1, width - 0.5);
  std::vector<double> breaks{from, to};
  if (y1 != y0) {
    for (double edge : {0.0, bottom}) {
      const double x = x0 + (edge - y0) * (x1 - x0) / (y1 - y0);
      if (x > from && x < to) breaks.push_back(x);
    }
  }
  std::sort(breaks.begin(), breaks.end());
  double best = 1e30;
  for (size_t i = 0; i + 1 < breaks.size(); ++i) {
    const double a = breaks[i], b = breaks[i + 1];
    const double middle = yAt((a + b) / 2);
    const double ya = middle < 0 ? 0.0 : middle > bottom ? bottom : yAt(a);
    const double yb = middle < 0 ? 0.0 : middle > bottom ? bottom : yAt(b);
    best = std::min(best, DistanceToSegment(px, py, a, ya, b, yb));
  }
  return best;
}

bool Connected(const std::set<std::pair<int32_t, int32_t>>& pixels) {
  if (pixels.empty()) return true;
  std::set<std::pair<int32_t, int32_t>> seen{*pixels.begin()};
  std::vector<std::pair<int32_t, int32_t>> stack{*pixels.begin()};
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    for (int32_t dy = -1; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        std::pair<int32_t, int32_t> next{x + dx, y + dy};
        if (pixels.count(next) && seen.insert(next).second) stack.push_back(next);
      }
    }
  }
  return seen.size() == pixels.size();
}

TEST_F(RasterTest, RandomSegmentsStayWithinAPixelAndConnected) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int32_t> xs(-80, kWidth + 80), ys(-200, kHeight + 200);
  int drawn = 0;
  for (int round = 0; round < 2000; ++round) {
    ImageFill(image_, 0);
    const int32_t x0 = xs(random), y0 = ys(random), x1 = xs(random), y1 = ys(random);
    RasterSegment(area_, x0, y0, x1, y1, pen_);
    auto touched = Touched();
    const bool meets = std::max(x0, x1) >= 0 && std::min(x0, x1) < kWidth;
    ASSERT_EQ(touched.empty(), !meets) << x0 << "," << y0 << " " << x1 << "," << y1;
    if (!meets) continue;
    ++drawn;
    for (auto [px, py] : touched) {
      ASSERT_LE(DistanceToIdeal(px, py, x0, y0, x1, y1, kWidth, kHeight), 1.0 + 1e-9)
          << "pixel " << px << "," << py << " of " << x0 << "," << y0 << " " << x1 << "," << y1;
    }
    ASSERT_TRUE(Connected(touched)) << x0 << "," << y0 << " " << x1 << "," << y1;
    // The run spans the clipped columns.
    const int32_t first = std::max(std::min(x0, x1), 0), last = std::min(std::max(x0, x1), kWidth - 1);
    int32_t low = kWidth, high = -1;
    for (auto [px, py] : touched) {
      low = std::min(low, px);
      high = std::max(high, px);
    }
    EXPECT_EQ(low, first);
    EXPECT_EQ(high, last);
  }
  EXPECT_GT(drawn, 700);
}

TEST(ColourOperationsTest, ScaleAndBlend) {
  // Scale by 2 and 1 doubles every channel, capped at 255.
  EXPECT_EQ(Scale(0x00407F80u, 2, 1), 0x0080FEFFu);
  EXPECT_EQ(Scale(0x00204060u, 1, 2), 0x00102030u);
  // Blend over 127 steps, k = 65535 div 127 = 516: t = 0 keeps c0; t = 127
  // gives c0 + (255 * 127 * 516) >> 16 = 254 from 0 towards 255.
  EXPECT_EQ(Blend(0x00102030u, 0x00FFFFFFu, 127, 0), 0x00102030u);
  EXPECT_EQ(Blend(0x00000000u, 0x00FFFFFFu, 127, 127), 0x00FEFEFEu);
  // Downwards: 255 + (-255 * 64 * 516) >> 16 = 255 - 129 = 126 (arithmetic shift).
  EXPECT_EQ(Blend(0x00FFFFFFu, 0x00000000u, 127, 64), 0x007E7E7Eu);
  // Halfway (2 and 1), the disabled curve colour.
  EXPECT_EQ(Blend(0x00000000u, 0x0000FF00u, 2, 1), 0x00007F00u);
}

}  // namespace
}  // namespace tapsmith::testing
