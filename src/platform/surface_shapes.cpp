// Filled and outlined shapes: rectangles, ellipses, rounded rectangles and
// polygons. Interiors use the brush, outlines the pen.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/surface.h"
#include "platform/surface_raster.h"

namespace tapsmith {
namespace {

constexpr double kSlack = 1e-9;

// A rectangle with elliptic corners in continuous coordinates (the pixel x
// covers [x, x + 1)); a pixel belongs to it when its centre lies inside or on
// the border. Ellipses are the case of corner radii equal to half the size.
struct RoundedBox {
  double left, top, right, bottom;
  double radiusX, radiusY;
};

RoundedBox MakeBox(double left, double top, double right, double bottom, double radiusX, double radiusY) {
  radiusX = std::clamp(radiusX, 0.0, std::max(0.0, (right - left) / 2));
  radiusY = std::clamp(radiusY, 0.0, std::max(0.0, (bottom - top) / 2));
  return {left, top, right, bottom, radiusX, radiusY};
}

// Inclusive pixel range [x0, x1] of row y; false when the row misses the box.
// Computed for one half and mirrored, so shapes are exactly symmetric.
bool RowSpan(const RoundedBox& box, int64_t y, int64_t& x0, int64_t& x1) {
  if (box.right <= box.left || box.bottom <= box.top) return false;
  double centreY = (box.top + box.bottom) / 2;
  double dy = std::fabs(static_cast<double>(y) + 0.5 - centreY);
  double halfHeight = (box.bottom - box.top) / 2;
  if (dy > halfHeight + kSlack) return false;
  double halfWidth = (box.right - box.left) / 2;
  double straight = halfHeight - box.radiusY;
  if (dy > straight && box.radiusY > 0) {
    double t = std::min(1.0, (dy - straight) / box.radiusY);
    halfWidth = halfWidth - box.radiusX + box.radiusX * std::sqrt(std::max(0.0, 1 - t * t));
  }
  double centreX = (box.left + box.right) / 2;
  x0 = static_cast<int64_t>(std::ceil(centreX - halfWidth - 0.5 - kSlack));
  x1 = std::llround(box.left + box.right) - 1 - x0;
  return x0 <= x1;
}

// Interval [a0, a1] minus [b0, b1] (inclusive ranges) painted as up to two spans.
template <typename Paint>
void SpanMinus(int64_t a0, int64_t a1, bool haveB, int64_t b0, int64_t b1, Paint paint) {
  if (!haveB || b0 > b1 || b1 < a0 || b0 > a1) {
    paint(a0, a1 + 1);
    return;
  }
  if (a0 < b0) paint(a0, b0);
  if (b1 < a1) paint(b1 + 1, a1 + 1);
}

// The one-pixel outline of a row: the shape's boundary pixels (those with a
// 4-neighbour outside) form a left run and a right run (one of them empty when
// the row has no interior), the rest is interior.
struct OutlineRow {
  int64_t left0 = 0, left1 = -1;
  int64_t right0 = 0, right1 = -1;
  int64_t interior0 = 0, interior1 = -1;
};

bool OutlineOf(const RoundedBox& box, int64_t y, OutlineRow& out) {
  int64_t x0, x1, a0 = 0, a1 = -1, b0 = 0, b1 = -1;
  if (!RowSpan(box, y, x0, x1)) return false;
  bool hasInterior = RowSpan(box, y - 1, a0, a1) && RowSpan(box, y + 1, b0, b1);
  int64_t i0 = std::max({x0 + 1, a0, b0}), i1 = std::min({x1 - 1, a1, b1});
  out = OutlineRow{};
  if (!hasInterior || i0 > i1) {
    out.right0 = x0;
    out.right1 = x1;
    return true;
  }
  out.left0 = x0;
  out.left1 = i0 - 1;
  out.right0 = i1 + 1;
  out.right1 = x1;
  out.interior0 = i0;
  out.interior1 = i1;
  return true;
}

// Visits a run of pixels from the end nearer to the previous pixel.
template <typename Visit>
void WalkRun(int64_t y, int64_t x0, int64_t x1, int64_t& previousX, Visit visit) {
  if (x0 > x1) return;
  bool forward = std::llabs(x0 - previousX) <= std::llabs(x1 - previousX);
  for (int64_t i = 0; i <= x1 - x0; ++i) visit(forward ? x0 + i : x1 - i, y);
  previousX = forward ? x1 : x0;
}

// Walks the whole outline clockwise from the left end of the top row (top
// row, right side down, bottom row, left side up) so that a dash pattern runs
// on round the shape; pixels outside the clip still move the pattern.
void TraceDashedOutline(const RoundedBox& box, int64_t top, int64_t bottom, LinePainter& dashes) {
  auto dot = [&](int64_t x, int64_t y) { dashes.Dot(x, y); };
  int64_t first = top - 1, last = bottom;
  OutlineRow row;
  while (first <= last && !OutlineOf(box, first, row)) ++first;
  while (last >= first && !OutlineOf(box, last, row)) --last;
  if (first > last) return;
  int64_t previousX = INT64_MIN / 2;
  OutlineOf(box, first, row);
  WalkRun(first, row.right0, row.right1, previousX, dot);
  for (int64_t y = first + 1; y < last; ++y) {
    OutlineOf(box, y, row);
    WalkRun(y, row.right0, row.right1, previousX, dot);
  }
  if (last > first) {
    OutlineOf(box, last, row);
    previousX = INT64_MAX / 2;
    WalkRun(last, row.right0, row.right1, previousX, dot);
  }
  for (int64_t y = last - 1; y > first; --y) {
    OutlineOf(box, y, row);
    WalkRun(y, row.left0, row.left1, previousX, dot);
  }
}

PlatformRect Normalised(const PlatformRect& rect) {
  return PlatformRect{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                      std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
}

// Ellipses and rounded rectangles: a null pen fills the box one pixel smaller
// at the right and bottom; a one-pixel pen draws the shape's boundary pixels
// (those with a 4-neighbour outside) and fills the rest; a wider pen draws the
// band between the box grown and shrunk by about half the width.
void PaintRoundedShape(Surface& surface, SurfaceRaster& raster, const PlatformRect& logical, double radiusX,
                       double radiusY) {
  if (raster.ClipEmpty()) return;
  PlatformRect rect = Normalised(logical);
  double left = static_cast<double>(raster.DeviceX(rect.left)), top = static_cast<double>(raster.DeviceY(rect.top));
  double right = static_cast<double>(raster.DeviceX(rect.right));
  double bottom = static_cast<double>(raster.DeviceY(rect.bottom));
  const Pen& pen = surface.GetPen();
  uint32_t ink = PixelFromColour(pen.colour);
  int64_t firstRow = std::max<int64_t>(raster.ClipTop(), static_cast<int64_t>(top) - pen.width);
  int64_t lastRow = std::min<int64_t>(raster.ClipBottom() - 1, static_cast<int64_t>(bottom) + pen.width);

  if (pen.style == PenStyle::kNull) {
    RoundedBox box = MakeBox(left, top, right - 1, bottom - 1, radiusX, radiusY);
    int64_t x0, x1;
    for (int64_t y = firstRow; y <= lastRow; ++y)
      if (RowSpan(box, y, x0, x1)) raster.BrushSpan(y, x0, x1 + 1);
    return;
  }

  if (pen.width <= 1) {
    RoundedBox box = MakeBox(left, top, right, bottom, radiusX, radiusY);
    LinePainter dashes(raster, pen);
    bool dashed = dashes.Dashed() && bottom - top <= Surface::kMaxDashedShapeRows;
    for (int64_t y = firstRow; y <= lastRow; ++y) {
      OutlineRow row;
      if (!OutlineOf(box, y, row)) continue;
      if (row.interior0 <= row.interior1) raster.BrushSpan(y, row.interior0, row.interior1 + 1);
      if (dashed) continue;
      raster.SolidSpan(y, row.left0, row.left1 + 1, ink);
      raster.SolidSpan(y, row.right0, row.right1 + 1, ink);
    }
    if (dashed) TraceDashedOutline(box, static_cast<int64_t>(top), static_cast<int64_t>(bottom), dashes);
    return;
  }

  double grow = (pen.width - 1) / 2.0, shrink = (pen.width + 1) / 2.0;
  RoundedBox outer = MakeBox(left - grow, top - grow, right + grow, bottom + grow,
                             radiusX > 0 ? radiusX + grow : 0, radiusY > 0 ? radiusY + grow : 0);
  RoundedBox inner = MakeBox(left + shrink, top + shrink, right - shrink, bottom - shrink, radiusX - shrink,
                             radiusY - shrink);
  for (int64_t y = firstRow; y <= lastRow; ++y) {
    int64_t x0, x1, i0 = 0, i1 = -1;
    bool haveInner = RowSpan(inner, y, i0, i1);
    if (haveInner) raster.BrushSpan(y, i0, i1 + 1);
    if (RowSpan(outer, y, x0, x1))
      SpanMinus(x0, x1, haveInner, i0, i1, [&](int64_t s0, int64_t s1) { raster.SolidSpan(y, s0, s1, ink); });
  }
}

struct PolygonEdge {
  int64_t xa, ya, xb, yb;  // device coordinates, ya < yb
  int32_t direction;       // +1 when the polygon runs downward along it
};

struct Crossing {
  int64_t boundary;  // first pixel right of the crossing
  int32_t direction;
};

}  // namespace

void Surface::DrawRectangle(const PlatformRect& logical) {
  SurfaceRaster raster(*this);
  if (raster.ClipEmpty()) return;
  PlatformRect rect = Normalised(logical);
  int64_t left = raster.DeviceX(rect.left), top = raster.DeviceY(rect.top);
  int64_t right = raster.DeviceX(rect.right), bottom = raster.DeviceY(rect.bottom);
  if (left >= right || top >= bottom) return;
  const Pen& pen = state_.pen;
  // The outline covers the outermost ring, so the brush fills what is inside
  // it; without an outline the brush stops one pixel short on the right and
  // bottom as well.
  int64_t inset = pen.style == PenStyle::kNull ? 0 : 1;
  for (int64_t y = std::max(top + inset, raster.ClipTop()); y < std::min(bottom - 1, raster.ClipBottom()); ++y)
    raster.BrushSpan(y, left + inset, right - 1);
  if (pen.style == PenStyle::kNull) return;
  if (right - left == 1 && bottom - top == 1 && pen.width <= 1) {
    // A closed path of zero length: the single pixel is the whole outline.
    raster.Plot(left, top, PixelFromColour(pen.colour));
    return;
  }
  LinePainter painter(raster, pen);
  painter.Segment(left, top, right - 1, top);
  painter.Segment(right - 1, top, right - 1, bottom - 1);
  painter.Segment(right - 1, bottom - 1, left, bottom - 1);
  painter.Segment(left, bottom - 1, left, top);
}

void Surface::DrawEllipse(const PlatformRect& rect) {
  SurfaceRaster raster(*this);
  double width = std::fabs(static_cast<double>(rect.right) - rect.left);
  double height = std::fabs(static_cast<double>(rect.bottom) - rect.top);
  PaintRoundedShape(*this, raster, rect, width / 2, height / 2);
}

void Surface::DrawRoundRect(const PlatformRect& rect, int32_t cornerWidth, int32_t cornerHeight) {
  SurfaceRaster raster(*this);
  PaintRoundedShape(*this, raster, rect, std::fabs(static_cast<double>(cornerWidth)) / 2,
                    std::fabs(static_cast<double>(cornerHeight)) / 2);
}

void Surface::DrawPolygon(const PixelPoint* points, int32_t count, FillRule rule) {
  if (!points || count < 2) return;
  SurfaceRaster raster(*this);
  if (raster.ClipEmpty()) return;

  if (state_.brush.kind != BrushKind::kNull && count >= 3) {
    // Non-horizontal edges, top end first, sorted by their top row; row y
    // samples the centre line y + 0.5, which an edge crosses for ya <= y < yb.
    ZoneVector<PolygonEdge> edges;
    for (int32_t i = 0; i < count; ++i) {
      const PixelPoint& a = points[i];
      const PixelPoint& b = points[(i + 1) % count];
      PolygonEdge edge{raster.DeviceX(a.x), raster.DeviceY(a.y), raster.DeviceX(b.x), raster.DeviceY(b.y), 1};
      if (edge.ya == edge.yb) continue;
      if (edge.ya > edge.yb) {
        std::swap(edge.xa, edge.xb);
        std::swap(edge.ya, edge.yb);
        edge.direction = -1;
      }
      edges.push_back(edge);
    }
    std::sort(edges.begin(), edges.end(), [](const PolygonEdge& p, const PolygonEdge& q) { return p.ya < q.ya; });
    int64_t bottom = raster.ClipTop();
    for (const PolygonEdge& edge : edges) bottom = std::max(bottom, edge.yb);
    bottom = std::min(bottom, raster.ClipBottom());
    ZoneVector<std::size_t> active;
    ZoneVector<Crossing> crossings;
    std::size_t next = 0;
    for (int64_t y = edges.empty() ? bottom : std::max(edges.front().ya, raster.ClipTop()); y < bottom; ++y) {
      while (next < edges.size() && edges[next].ya <= y) active.push_back(next++);
      crossings.clear();
      for (std::size_t i = 0; i < active.size();) {
        const PolygonEdge& e = edges[active[i]];
        if (e.yb <= y) {  // finished
          active[i] = active.back();
          active.pop_back();
          continue;
        }
        ++i;
        // Pixel x is right of the crossing when x + 0.5 >= xc, i.e.
        // x >= ceil(xc - 0.5) = ceil(n / d) with n, d as below.
        __int128 d = 2 * static_cast<__int128>(e.yb - e.ya);
        __int128 n = static_cast<__int128>(2 * e.xa - 1) * (e.yb - e.ya) +
                     static_cast<__int128>(2 * (y - e.ya) + 1) * (e.xb - e.xa);
        __int128 q = n / d;
        if (n % d != 0 && n > 0) ++q;
        crossings.push_back({static_cast<int64_t>(q), e.direction});
      }
      std::sort(crossings.begin(), crossings.end(),
                [](const Crossing& p, const Crossing& q) { return p.boundary < q.boundary; });
      int32_t winding = 0;
      int64_t start = 0;
      for (const Crossing& c : crossings) {
        bool wasInside = rule == FillRule::kAlternate ? (winding & 1) != 0 : winding != 0;
        winding += rule == FillRule::kAlternate ? 1 : c.direction;
        bool isInside = rule == FillRule::kAlternate ? (winding & 1) != 0 : winding != 0;
        if (!wasInside && isInside) start = c.boundary;
        else if (wasInside && !isInside) raster.BrushSpan(y, start, c.boundary);
      }
    }
  }

  LinePainter painter(raster, state_.pen);
  for (int32_t i = 0; i < count; ++i) {
    const PixelPoint& a = points[i];
    const PixelPoint& b = points[(i + 1) % count];
    painter.Segment(raster.DeviceX(a.x), raster.DeviceY(a.y), raster.DeviceX(b.x), raster.DeviceY(b.y));
  }
}

}  // namespace tapsmith
