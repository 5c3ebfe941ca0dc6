#include "plots/curve_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/zell_window.h"

namespace tapsmith {

namespace {

constexpr int32_t kCoordinateLimit = 1 << 28;

inline void PutPixel(PixelImage& image, int32_t x, int32_t y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] = colour;
}

// How the segment walks set their points, all of them inside the buffer:
// single pixels of one colour straight into the buffer, or anything else
// (dots, colour ranges) through RasterPoint.
struct PixelPut {
  uint32_t* pixels;
  size_t width;
  uint32_t colour;
  void operator()(int32_t x, int32_t y) const {
    pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = colour;
  }
};
struct PointPut {
  PixelImage* image;
  const CurvePen* pen;
  void operator()(int32_t x, int32_t y) const { RasterPoint(*image, x, y, *pen); }
};

// Points of a run along an edge row, one per column.
template <typename Put>
void EdgeRun(int32_t fromColumn, int32_t toColumn, int32_t row, const Put& put) {
  for (int32_t x = fromColumn; x <= toColumn; ++x) put(x, row);
}

// ceil(a / b) for b > 0.
int64_t CeilDivide(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// A segment whose rows change faster than its columns (|dy| > dx, x0 <= x1):
// walked row by row, step j = |y - y0| having column
// x(j) = x0 + floor((2 j dx + ady) / (2 ady)), the nearest column to the line.
template <typename Put>
void SteepSegment(const RasterArea& area, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Put& put) {
  const int64_t dx = int64_t{x1} - x0;
  const int64_t ady = std::llabs(int64_t{y1} - y0);
  const int64_t direction = y1 < y0 ? -1 : 1;
  const int32_t lastColumn = area.image->width - 1;
  // Steps whose column lies inside the buffer.
  int64_t firstStep = 0, lastStep = ady;
  if (x0 < 0) firstStep = CeilDivide(2 * ady * (-int64_t{x0}) - ady, 2 * dx);
  if (x1 > lastColumn) lastStep = CeilDivide(2 * ady * (int64_t{lastColumn} - x0 + 1) - ady, 2 * dx) - 1;
  if (firstStep > lastStep) return;
  // Steps whose row lies inside the area.
  int64_t visibleFirst, visibleLast;
  if (direction > 0) {
    visibleFirst = int64_t{area.top} - y0;
    visibleLast = int64_t{area.bottom} - y0;
  } else {
    visibleFirst = int64_t{y0} - area.bottom;
    visibleLast = int64_t{y0} - area.top;
  }
  visibleFirst = std::max(visibleFirst, firstStep);
  visibleLast = std::min(visibleLast, lastStep);
  auto columnAt = [&](int64_t j) { return static_cast<int32_t>(x0 + (2 * j * dx + ady) / (2 * ady)); };
  auto rowAt = [&](int64_t j) { return y0 + direction * j; };
  auto edgeOf = [&](int64_t row) { return static_cast<int32_t>(std::clamp<int64_t>(row, area.top, area.bottom)); };
  if (visibleFirst > visibleLast) {
    // Wholly beyond one edge within these columns.
    EdgeRun(columnAt(firstStep), columnAt(lastStep), edgeOf(rowAt(firstStep)), put);
    return;
  }
  if (firstStep < visibleFirst) {
    EdgeRun(columnAt(firstStep), columnAt(visibleFirst - 1), edgeOf(rowAt(firstStep)), put);
  }
  int64_t numerator = 2 * visibleFirst * dx + ady;
  const int64_t denominator = 2 * ady;
  int64_t column = x0 + numerator / denominator;
  int64_t remainder = numerator % denominator;
  for (int64_t j = visibleFirst; j <= visibleLast; ++j) {
    put(static_cast<int32_t>(column), static_cast<int32_t>(rowAt(j)));
    remainder += 2 * dx;
    if (remainder >= denominator) {
      remainder -= denominator;
      ++column;
    }
  }
  if (visibleLast < lastStep) {
    EdgeRun(columnAt(visibleLast + 1), columnAt(lastStep), edgeOf(rowAt(lastStep)), put);
  }
}

}  // namespace

uint32_t CurvePen::ColourAt(int32_t column) const {
  for (uint32_t i = rangeCount; i-- > 0;) {
    if (column >= ranges[i].first && column <= ranges[i].last) return ranges[i].colour;
  }
  return colour;
}

void RasterDot(PixelImage& image, int32_t cx, int32_t cy, double radius, uint32_t colour) {
  if (!image.pixels || !(radius > 0.0)) return;
  const double outer = (radius + 1.0) * (radius + 1.0);
  const double inner = radius * radius;
  const auto reach = static_cast<int64_t>(std::ceil(radius + 1.0));
  const int64_t top = std::max<int64_t>(int64_t{cy} - reach, 0);
  const int64_t bottom = std::min<int64_t>(int64_t{cy} + reach, image.height - 1);
  const int64_t left = std::max<int64_t>(int64_t{cx} - reach, 0);
  const int64_t right = std::min<int64_t>(int64_t{cx} + reach, image.width - 1);
  for (int64_t y = top; y <= bottom; ++y) {
    uint32_t* row = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.width);
    const double dy = static_cast<double>(y - cy);
    for (int64_t x = left; x <= right; ++x) {
      const double dx = static_cast<double>(x - cx);
      const double d2 = dx * dx + dy * dy;
      if (d2 >= outer) continue;
      if (d2 <= inner) {
        row[x] = colour;
      } else {
        const auto fade = static_cast<int32_t>((std::sqrt(d2) - radius) * 127.0);
        row[x] = Blend(colour, row[x], 127, fade);
      }
    }
  }
}

void RasterPoint(PixelImage& image, int32_t x, int32_t y, const CurvePen& pen) {
  const uint32_t colour = pen.ColourAt(x);
  if (pen.pointSize > 0.0) {
    RasterDot(image, x, y, pen.pointSize, colour);
  } else {
    PutPixel(image, x, y, colour);
  }
}

namespace {

// Column by column: y(x) = y0 +- floor((2 (x - x0) ady + dx) / (2 dx)), the
// nearest row to the line, held within the area's rows (x0 <= x1).
template <typename Put>
void ShallowSegment(const RasterArea& area, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Put& put) {
  const int64_t dx = int64_t{x1} - x0;
  const int64_t dy = int64_t{y1} - y0;
  const int64_t ady = std::llabs(dy);
  const int32_t first = std::max(x0, 0);
  const int32_t last = std::min(x1, area.image->width - 1);
  const int64_t direction = dy < 0 ? -1 : 1;
  const int64_t denominator = 2 * std::max<int64_t>(dx, 1);
  const int64_t numerator = 2 * (int64_t{first} - x0) * ady + dx;
  int64_t offset = numerator / denominator;
  int64_t remainder = numerator % denominator;
  for (int32_t x = first; x <= last; ++x) {
    put(x, static_cast<int32_t>(std::clamp<int64_t>(y0 + direction * offset, area.top, area.bottom)));
    remainder += 2 * ady;
    if (remainder >= denominator) {
      remainder -= denominator;
      ++offset;
    }
  }
}

template <typename Put>
void Segment(const RasterArea& area, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Put& put) {
  if (std::llabs(int64_t{y1} - y0) > int64_t{x1} - x0) {
    SteepSegment(area, x0, y0, x1, y1, put);
  } else {
    ShallowSegment(area, x0, y0, x1, y1, put);
  }
}

}  // namespace

void RasterSegment(const RasterArea& area, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CurvePen& pen) {
  if (!area.image || !area.image->pixels) return;
  // The area's rows within the buffer, so that every point set is inside it.
  RasterArea held = area;
  held.top = std::max(area.top, 0);
  held.bottom = std::min(area.bottom, area.image->height - 1);
  if (held.top > held.bottom) return;
  // Far beyond any buffer; keeps the products of the stepping within 64 bits.
  x0 = std::clamp(x0, -kCoordinateLimit, kCoordinateLimit);
  x1 = std::clamp(x1, -kCoordinateLimit, kCoordinateLimit);
  y0 = std::clamp(y0, -kCoordinateLimit, kCoordinateLimit);
  y1 = std::clamp(y1, -kCoordinateLimit, kCoordinateLimit);
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (x1 < 0 || x0 > area.image->width - 1) return;
  if (pen.pointSize > 0.0 || pen.rangeCount > 0) {
    Segment(held, x0, y0, x1, y1, PointPut{area.image, &pen});
  } else {
    Segment(held, x0, y0, x1, y1, PixelPut{area.image->pixels, static_cast<size_t>(area.image->width), pen.colour});
  }
}

void RasterVerticalRun(const RasterArea& area, int32_t x, int32_t y0, int32_t y1, const CurvePen& pen) {
  if (!area.image || !area.image->pixels || area.top > area.bottom) return;
  if (x < 0 || x >= area.image->width) return;
  if (y0 > y1) std::swap(y0, y1);
  const int32_t from = std::clamp(y0, area.top, area.bottom);
  const int32_t to = std::clamp(y1, area.top, area.bottom);
  const uint32_t colour = pen.ColourAt(x);
  for (int32_t y = from; y <= to; ++y) PutPixel(*area.image, x, y, colour);
}

}  // namespace tapsmith
