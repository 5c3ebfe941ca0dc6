/*
 * Converts between axis values and pixel positions of a plot area without touching a window, and
 * stacks marker labels. Columns are found by rounding to the nearest pixel and rows by truncating.
 * RowOf holds rows inside the pane, while ColumnOf and UnclampedRowOf pass through HeldPixel,
 * which turns NaN into 0 and limits the magnitude. MapCurveRows applies RowOf to a whole curve,
 * and StackLabels uses only label boxes, not values.
 */
#include "plots/plot_geometry.h"

#include <algorithm>
#include <cmath>

#include "design/response_curve.h"

namespace tapsmith {

namespace {

constexpr double kPixelLimit = 268435456.0;  // 2^28

// Casting a NaN or an out-of-range double to int32_t is undefined, so NaN becomes 0 and other
// values are clamped before the cast.
int32_t HeldPixel(double position) {
  if (std::isnan(position)) return 0;
  return static_cast<int32_t>(std::clamp(position, -kPixelLimit, kPixelLimit));
}

}  // namespace

// The range spans width - 1 intervals: with left 0, right 100 and width 101, the value 50 lands on
// column 50.0.
double ColumnPosition(double value, double left, double right, int32_t width) {
  return (value - left) * (width - 1) / (right - left);
}

double ColumnValue(double column, double left, double right, int32_t width) {
  // A width of 0 or 1 has no interval to divide by, so every column maps to left.
  if (width <= 1) return left;
  return column * (right - left) / (width - 1) + left;
}

int32_t ColumnOf(double value, double left, double right, int32_t width) {
  // Adding 0.5 and flooring rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
  return HeldPixel(std::floor(ColumnPosition(value, left, right, width) + 0.5));
}

double RowPosition(double value, double top, double bottom, int32_t height) {
  // The bottom value maps to row `height`, one past the last row. With top 0, bottom -100 and
  // height 200, the value -50 gives row 100.
  return (value - top) * height / (bottom - top);
}

double RowValue(double row, double top, double bottom, int32_t height) {
  // A pane with no rows maps every row to top.
  if (height <= 0) return top;
  return row * (bottom - top) / height + top;
}

int32_t RowOf(double value, double top, double bottom, int32_t height) {
  const double row = RowPosition(value, top, bottom, height);
  if (std::isnan(row)) return std::max(height - 1, 0);
  // Truncation moves toward zero, so -0.5 lands on row 0. Row 200 of a 200-row pane is held to row
  // 199.
  return static_cast<int32_t>(std::clamp(std::trunc(row), 0.0, static_cast<double>(std::max(height - 1, 0))));
}

int32_t UnclampedRowOf(double value, double top, double bottom, int32_t height) {
  const double row = RowPosition(value, top, bottom, height);
  if (std::isnan(row)) return std::max(height - 1, 0);
  return HeldPixel(std::trunc(row));
}

void MapCurveRows(const float* values, uint32_t count, bool decibels, double top, double bottom, int32_t height,
                  int32_t topRow, int32_t* rows) {
  for (uint32_t i = 0; i < count; ++i) {
    const double v = decibels ? ModuleToDecibels(values[i]) : values[i];
    // `rows` must hold `count` entries, and every entry is offset by `topRow`.
    rows[i] = topRow + RowOf(v, top, bottom, height);
  }
}

void StackLabels(const LabelBox* boxes, uint32_t count, int32_t areaTop, int32_t areaBottom, int32_t* tops) {
  constexpr int32_t kGap = 2;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t top = areaTop;
    if (i > 0) {
      const LabelBox& previous = boxes[i - 1];
      // Boxes meet when they overlap horizontally or come within the gap. Only the immediately
      // preceding label is compared, so a label can meet an earlier one without moving.
      const bool meets = boxes[i].left < previous.left + previous.width + kGap &&
                         previous.left < boxes[i].left + boxes[i].width + kGap;
      if (meets) {
        // For example, a previous label at left 100, width 30, top 0 and height 12, followed by
        // one at left 131, meets it (131 < 132) and moves to top 14.
        top = tops[i - 1] + previous.height + kGap;
        if (top + boxes[i].height > areaBottom) top = areaTop;
      }
    }
    tops[i] = top;
  }
}

}  // namespace tapsmith
