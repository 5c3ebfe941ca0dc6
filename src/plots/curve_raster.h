// The integer rasteriser of the plots: curves drawn into a plot's pixel
// buffer as connected line segments, points as single pixels or soft-edged
// dots, and vertical runs. Coordinates are buffer pixels (x columns, y rows).
//
// A curve never disappears off the plot: the parts of a segment above the top
// row or below the bottom row of its area are drawn as a run along that edge.
// Horizontally a segment is clipped to the buffer's columns, each pixel kept
// exactly where the unclipped line would have put it. Coordinates beyond
// +-2^28 are held there.
#pragma once

#include <cstdint>

#include "toolkit/pixel_image.h"

namespace tapsmith {

// Points drawn in columns first ... last (both included) take `colour`
// instead of the curve's colour; among several matching ranges the last wins.
struct ColourRange {
  int32_t first = 0;
  int32_t last = 0;
  uint32_t colour = 0;  // pixel value 0x00RRGGBB
};

// How points are drawn.
struct CurvePen {
  uint32_t colour = 0;     // pixel value 0x00RRGGBB
  double pointSize = 0.0;  // 0: single pixels; > 0: dots of that radius
  const ColourRange* ranges = nullptr;
  uint32_t rangeCount = 0;

  uint32_t ColourAt(int32_t column) const;
};

// Where a curve lives in the buffer: all columns, rows top ... bottom (both
// included; one pane of a stacked plot).
struct RasterArea {
  PixelImage* image = nullptr;
  int32_t top = 0;
  int32_t bottom = 0;
};

// A dot of radius r centred on pixel (cx, cy): pixels with d^2 <= r^2 take the
// colour, those with r^2 < d^2 < (r + 1)^2 fade from it towards the existing
// pixel over one pixel. The part inside the buffer is drawn, wherever the
// centre lies.
void RasterDot(PixelImage& image, int32_t cx, int32_t cy, double radius, uint32_t colour);

// One point of a curve: a pixel, or a dot with a positive point size; its
// colour from the pen's ranges. Clipped to the buffer.
void RasterPoint(PixelImage& image, int32_t x, int32_t y, const CurvePen& pen);

// The segment from (x0, y0) to (x1, y1), both end points included, one point
// per step along its longer axis. Parts above the area's top row or below its
// bottom row run along that row.
void RasterSegment(const RasterArea& area, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CurvePen& pen);

// The pixels of column x from y0 to y1 (either order) within the area's rows,
// in the pen's colour for that column. When both ends lie beyond the same edge
// a single pixel is set on that edge row.
void RasterVerticalRun(const RasterArea& area, int32_t x, int32_t y0, int32_t y1, const CurvePen& pen);

}  // namespace tapsmith
