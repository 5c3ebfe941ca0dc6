// Mapping between axis values and the pixels of a plot area, free of
// windows. One mapping per axis serves ticks, grid, curves and markers alike:
//   horizontal: value `left` at column 0, `right` at column W - 1;
//   vertical:   row trunc((v - top) * H / (bottom - top)) of a pane H rows
//               high, held within 0 ... H - 1 (a value above the range on
//               the top row, below it on the bottom row).
#pragma once

#include <cstdint>

namespace tapsmith {

// The exact column of a value, relative to the plot's left edge.
double ColumnPosition(double value, double left, double right, int32_t width);
// The value at a (possibly fractional) column: the inverse of ColumnPosition.
double ColumnValue(double column, double left, double right, int32_t width);
// The pixel column a value is drawn in (nearest to its exact position),
// held within +-2^28 so that it can be handed to the rasteriser.
int32_t ColumnOf(double value, double left, double right, int32_t width);

// The exact row of a value in a pane, (v - top) * H / (bottom - top).
double RowPosition(double value, double top, double bottom, int32_t height);
// The value at a row: the inverse of RowPosition.
double RowValue(double row, double top, double bottom, int32_t height);
// The row a value is drawn in: trunc of RowPosition, held within 0 ... H - 1
// (NaN: the bottom row).
int32_t RowOf(double value, double top, double bottom, int32_t height);
// The same without holding it to the pane (within +-2^28): curves keep their
// slope up to the edge, where the rasteriser runs them along it.
int32_t UnclampedRowOf(double value, double top, double bottom, int32_t height);

// The rows of a response curve, one per column: each value is shown in dB,
// 20 log10(v + 1e-30), when `decibels` (a module view not in linear mode),
// else as it is (phase, linear module), and mapped by RowOf onto a pane of
// `height` rows starting at `topRow`.
void MapCurveRows(const float* values, uint32_t count, bool decibels, double top, double bottom, int32_t height,
                  int32_t topRow, int32_t* rows);

// Label boxes of the marker lines, in display order (by value): each label
// goes at the top of the area; one that would meet the previous label moves
// down by its height plus 2 pixels, back to the top when it would leave the
// area. Writes the top of each label.
struct LabelBox {
  int32_t left = 0;
  int32_t width = 0;
  int32_t height = 0;
};
void StackLabels(const LabelBox* boxes, uint32_t count, int32_t areaTop, int32_t areaBottom, int32_t* tops);

}  // namespace tapsmith
