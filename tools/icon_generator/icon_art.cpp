#include "icon_art.h"

#include <algorithm>
#include <cmath>

#include "icon_canvas.h"

namespace tapsmith::icon {
namespace {

// The plot's own colours (the area, grid, curve and marker of the response views).
constexpr uint32_t kTileTop = 0x23284A;
constexpr uint32_t kTileBottom = 0x101020;
constexpr uint32_t kRim = 0x4A5382;
constexpr uint32_t kGrid = 0x484860;
constexpr uint32_t kCurve = 0x40FF40;
constexpr uint32_t kMarker = 0xE07010;

// Where everything goes at one size, in pixels.
struct Layout {
  int size;
  double tileInset;     // transparent margin around the tile
  double tileRadius;
  double rimWidth;      // lighter band along the tile's edge
  double plotLeft;      // 0 Hz
  double plotRight;     // half the sampling rate
  double passY;         // centre line of the pass band (0 dB)
  double floorY;        // centre line of the stop band's nulls
  double curveWidth;
  double markerWidth;
  double gridWidth;     // 0: no grid
  int gridColumns;      // vertical grid lines inside the plot
  int gridRows;         // horizontal grid lines between pass band and floor
  int lobes;            // stop-band side lobes drawn
};

// Lines of odd width are centred on half pixels, even widths on whole ones.
// At 16 pixels the plot is placed pixel by pixel instead (kPlot16).
constexpr Layout kLayouts[] = {
    //  size inset radius rim  left right  passY floorY curve marker grid cols rows lobes
    {16, 0, 3, 1, 2, 14, 4.5, 11.5, 1, 1, 0, 0, 0, 2},
    {32, 1, 6, 1, 4, 28, 9, 23, 2, 1, 1, 3, 1, 2},
    {48, 2, 8, 1, 7, 41, 13.5, 34.5, 3, 1, 1, 3, 2, 2},
    {64, 3, 11, 1, 10, 54, 17.5, 45.5, 3, 2, 1, 3, 2, 3},
    {128, 6, 22, 2, 20, 108, 35, 91, 6, 3, 2, 3, 2, 3},
    {256, 12, 44, 4, 40, 216, 70.5, 182.5, 11, 6, 2, 3, 2, 3},
};

// The curve, in fractions of the plot's width: the pass band ends at the
// knee, the response falls through the cut-off to the first null, then the
// side lobes follow, each lower than the one before.
constexpr double kKnee = 0.30;
constexpr double kFirstNull = 0.44;
constexpr double kLobeHeights[] = {0.42, 0.31, 0.23, 0.17};  // of the pass band's height
constexpr double kLobeShape = 0.65;  // below 1 the lobes are round on top with sharp nulls

// Height above the floor at `t` (0..1 across the plot), 1 at the pass band.
double Response(double t, int lobes) {
  if (t <= kKnee) return 1.0;
  if (t < kFirstNull) {
    const double u = (t - kKnee) / (kFirstNull - kKnee);
    return std::cos(M_PI / 2 * std::pow(u, 1.6));
  }
  const double lobeWidth = (1.0 - kFirstNull) / lobes;
  const int lobe = std::min(lobes - 1, static_cast<int>((t - kFirstNull) / lobeWidth));
  const double u = (t - kFirstNull - lobe * lobeWidth) / lobeWidth;
  return kLobeHeights[lobe] * std::pow(std::sin(M_PI * u), kLobeShape);
}

// The fraction of the plot's width where the response has fallen by a
// twentieth of the plot's depth: about -6 dB on a plot 100 dB deep.
double CutOff() {
  double low = kKnee, high = kFirstNull;
  for (int i = 0; i < 60; ++i) {
    const double middle = (low + high) / 2;
    (Response(middle, 1) > 0.95 ? low : high) = middle;
  }
  return low;
}

// The centre of a line `width` wide nearest `x` that keeps its edges on whole pixels.
double SnapLine(double x, double width) {
  const double halfOffset = std::fmod(width, 2.0) == 1.0 ? 0.5 : 0.0;
  return std::round(x - halfOffset) + halfOffset;
}

struct Point {
  double x, y;
};

// Points along the curve, about a quarter pixel apart along its length.
std::vector<Point> CurvePoints(const Layout& layout) {
  auto at = [&](double t) {
    return Point{layout.plotLeft + t * (layout.plotRight - layout.plotLeft),
                 layout.floorY - Response(t, layout.lobes) * (layout.floorY - layout.passY)};
  };
  constexpr double kSpacing = 0.25;
  const int steps = 400 * layout.size;
  std::vector<Point> points{at(0.0)};
  for (int i = 1; i <= steps; ++i) {
    const Point p = at(static_cast<double>(i) / steps);
    if (i == steps || std::hypot(p.x - points.back().x, p.y - points.back().y) >= kSpacing) points.push_back(p);
  }
  return points;
}

// Distance to the polyline, looking only at segments near `x` (the points
// run left to right).
double CurveDistance(const std::vector<Point>& points, double reach, double x, double y) {
  auto first = std::lower_bound(points.begin(), points.end(), x - reach,
                                [](const Point& p, double value) { return p.x < value; });
  if (first != points.begin()) --first;
  double best = 1e9;
  for (auto p = first; p + 1 != points.end() && p->x <= x + reach; ++p) {
    best = std::min(best, SegmentDistance(x, y, p->x, p->y, (p + 1)->x, (p + 1)->y));
  }
  return best;
}

// The curve's height (pixel y) at `x`, by interpolation between points.
double CurveY(const std::vector<Point>& points, double x) {
  auto after = std::lower_bound(points.begin(), points.end(), x,
                                [](const Point& p, double value) { return p.x < value; });
  if (after == points.begin()) return after->y;
  if (after == points.end()) return points.back().y;
  const Point& before = *(after - 1);
  const double t = (x - before.x) / (after->x - before.x);
  return before.y + t * (after->y - before.y);
}

// The plot at 16 pixels, over the tile: G curve, g curve's edge, f the wash
// under the curve, M the cut-off marker; anything else leaves the tile.
constexpr const char* kPlot16[16] = {
    "................",
    "................",
    "......M.........",
    "......M.........",
    "..GGGGGg........",
    "..ffffMG........",
    "..ffffMG........",
    "..ffffMG........",
    "..ffffMG........",
    "..ffffMG.G......",
    "..ffffMGGfG.G...",
    "..ffffMGfffGfG..",
    "................",
    "................",
    "................",
    "................",
};

void DrawPixelPlot(IconCanvas& canvas, const char* const* rows) {
  for (int y = 0; y < canvas.Size(); ++y) {
    for (int x = 0; x < canvas.Size(); ++x) {
      const Colour curve = ColourFromRgb(kCurve);
      switch (rows[y][x]) {
        case 'G': canvas.Fill(x, y, curve, 1.0); break;
        case 'g': canvas.Fill(x, y, curve, 0.5); break;
        case 'f': canvas.Fill(x, y, curve, 0.22); break;
        case 'M': canvas.Fill(x, y, ColourFromRgb(kMarker), 1.0); break;
        default: break;
      }
    }
  }
}

ColourAt Solid(uint32_t rgb) {
  const Colour colour = ColourFromRgb(rgb);
  return [colour](double, double) { return colour; };
}

void DrawTile(IconCanvas& canvas, const Layout& layout) {
  const double low = layout.tileInset;
  const double high = layout.size - layout.tileInset;
  const Colour top = ColourFromRgb(kTileTop);
  const Colour bottom = ColourFromRgb(kTileBottom);
  auto outer = [&](double x, double y) { return RoundedBoxDistance(x, y, low, low, high, high, layout.tileRadius); };
  canvas.Paint(outer, Solid(kRim), 1.0, low, low, high, high);
  const double inset = low + layout.rimWidth;
  const double innerRadius = std::max(layout.tileRadius - layout.rimWidth, 0.0);
  auto inner = [&](double x, double y) {
    return RoundedBoxDistance(x, y, inset, inset, layout.size - inset, layout.size - inset, innerRadius);
  };
  auto gradient = [&](double, double y) { return MixColours(top, bottom, (y - inset) / (layout.size - 2 * inset)); };
  canvas.Paint(inner, gradient, 1.0, low, low, high, high);
}

void DrawGrid(IconCanvas& canvas, const Layout& layout) {
  if (layout.gridWidth <= 0.0) return;
  const double half = layout.gridWidth / 2;
  const double top = std::round(layout.passY - (layout.floorY - layout.passY) * 0.12);
  const double bottom = std::round(layout.floorY + layout.curveWidth / 2);
  for (int column = 1; column <= layout.gridColumns; ++column) {
    const double wanted = layout.plotLeft + (layout.plotRight - layout.plotLeft) * column / (layout.gridColumns + 1);
    const double x = SnapLine(wanted, layout.gridWidth);
    auto line = [&](double px, double py) { return RoundedBoxDistance(px, py, x - half, top, x + half, bottom, 0); };
    canvas.Paint(line, Solid(kGrid), 1.0, x - half, top, x + half, bottom);
  }
  for (int row = 1; row <= layout.gridRows; ++row) {
    const double wanted = layout.passY + (layout.floorY - layout.passY) * row / (layout.gridRows + 1);
    const double y = SnapLine(wanted, layout.gridWidth);
    auto line = [&](double px, double py) {
      return RoundedBoxDistance(px, py, layout.plotLeft, y - half, layout.plotRight, y + half, 0);
    };
    canvas.Paint(line, Solid(kGrid), 1.0, layout.plotLeft, y - half, layout.plotRight, y + half);
  }
}

void DrawResponse(IconCanvas& canvas, const Layout& layout) {
  const std::vector<Point> points = CurvePoints(layout);
  const double half = layout.curveWidth / 2;
  const double bottom = std::round(layout.floorY + half);

  // A faint wash under the curve makes the pass band read as a block at small sizes.
  auto under = [&](double x, double y) {
    if (x < layout.plotLeft || x > layout.plotRight) return 1.0;
    return std::max(CurveY(points, x) - y, y - bottom);
  };
  canvas.Paint(under, Solid(kCurve), 0.22, layout.plotLeft, layout.passY, layout.plotRight, bottom);

  // The cut-off marker, from above the pass band to the floor.
  const double markerX = SnapLine(layout.plotLeft + CutOff() * (layout.plotRight - layout.plotLeft), layout.markerWidth);
  const double markerHalf = layout.markerWidth / 2;
  const double markerTop = std::round(layout.passY - (layout.floorY - layout.passY) * 0.2);
  auto marker = [&](double x, double y) {
    return RoundedBoxDistance(x, y, markerX - markerHalf, markerTop, markerX + markerHalf, bottom, 0);
  };
  canvas.Paint(marker, Solid(kMarker), 1.0, markerX - markerHalf, markerTop, markerX + markerHalf, bottom);

  const double reach = half + 1.0;
  auto curve = [&](double x, double y) { return CurveDistance(points, reach, x, y) - half; };
  canvas.Paint(curve, Solid(kCurve), 1.0, layout.plotLeft - reach, layout.passY - reach, layout.plotRight + reach,
               bottom + 1.0);
}

}  // namespace

std::vector<uint32_t> DrawIcon(int size) {
  for (const Layout& layout : kLayouts) {
    if (layout.size != size) continue;
    IconCanvas canvas(size);
    DrawTile(canvas, layout);
    if (size == 16) {
      DrawPixelPlot(canvas, kPlot16);
    } else {
      DrawGrid(canvas, layout);
      DrawResponse(canvas, layout);
    }
    return canvas.ToArgb();
  }
  return {};
}

}  // namespace tapsmith::icon
