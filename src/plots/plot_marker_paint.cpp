// Plot markers on screen: the lines on the horizontal axis with their stacked
// labels, the width indicator between two of them, and the level lines
// repeated in every pane.
#include <algorithm>
#include <cmath>

#include "plots/plot.h"
#include "plots/plot_geometry.h"

namespace tapsmith {

namespace {

constexpr int32_t kLabelOffset = 2;          // a label starts this far right of its line
constexpr int32_t kIndicatorRise = 4;        // the width indicator sits this far above the bottom
constexpr int32_t kArrowSize = 4;            // length of an arrow head along each axis
// At or above this column distance between the two lines, the arrows sit between them.
constexpr int32_t kArrowsOutsideBelow = 41;  // closer lines get their arrows outside

// Lines of a label, each measured.
int32_t BlockWidth(Zell_Window& w, std::string_view text) {
  int32_t widest = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    // When no newline remains, substr with npos takes the rest of the text.
    widest = std::max(widest, w.MeasureText(text.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) return widest;
    start = end + 1;
  }
}

int32_t LineCount(std::string_view text) {
  // A trailing newline counts as one more, empty line, and an empty text still counts as one line.
  return 1 + static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

// The sources are tried in order: the marker's text callback, then the list's, then a label built
// from the name and value. The text is cleared before each try, so anything a declining callback
// wrote is discarded.
void Plot::MarkerLabel(MarkerAxis axis, uint32_t index, TextString& out) {
  const MarkerList& list = List(axis);
  const PlotMarker& marker = list.At(index);
  out.Clear();
  if (marker.onText(this, index, out)) return;
  out.Clear();
  if (list.onText(this, index, out)) return;
  out.Clear();
  if (marker.showName) {
    if (marker.name.Empty()) {
      // A marker without a name shows its index through the plot's index format.
      AppendFormatted(out, indexFormat_.CStr(), index);
    } else {
      out.Append(marker.name.View());
    }
  }
  if (marker.showValue) {
    if (!out.Empty()) out.AppendChar('\n');
    // As many digits as one pixel of the axis tells apart.
    double step;
    if (axis == MarkerAxis::kHorizontal) {
      // The step is the value per pixel. Across 0 to 20000 on a 401-column area, that is 50.
      step = std::fabs(right_ - left_) / std::max(area_.right - area_.left - 1, 1);
    } else {
      step = std::fabs(top_ - bottom_) / std::max(PanePitch(), 1);
    }
    out.Append(FormatAxisLabel(axis, marker.value, step).View());
  }
}

// Markers are visited in increasing value, which is the order StackLabels expects. Labels and
// boxes grow together, so their indices stay matched.
void Plot::PaintHorizontalMarkers(const PlatformRect& area) {
  const MarkerList& list = horizontal_;
  const int32_t width = area.right - area.left;
  if (list.Count() == 0 || width < 1) return;
  const double low = std::min(left_, right_), high = std::max(left_, right_);
  struct Label {
    uint32_t index;
    TextString text;
  };
  ZoneVector<Label> labels;
  ZoneVector<LabelBox> boxes;
  for (uint32_t k = 0; k < list.Count(); ++k) {
    const uint32_t index = list.Order()[k];
    const PlotMarker& marker = list.At(index);
    // The negated test also skips NaN values.
    if (!(marker.value >= low && marker.value <= high)) continue;
    // Clamped so rounding can never place a line outside the area.
    const int32_t x = area.left + std::clamp(ColumnOf(marker.value, left_, right_, width), 0, width - 1);
    DrawLine(marker.colour, x, area.top, x, area.bottom);
    // The line is already drawn, so a callback that returns true replaces only the label.
    if (list.onDraw(this, index, x, area.top, PanesInUse(), PanePitch())) continue;
    TextString text;
    MarkerLabel(MarkerAxis::kHorizontal, index, text);
    if (text.Empty()) continue;
    boxes.push_back(LabelBox{x + kLabelOffset, BlockWidth(*this, text.View()), LineCount(text.View()) * textHeight_});
    labels.push_back(Label{index, std::move(text)});
  }
  // One top per box, written by StackLabels.
  ZoneVector<int32_t> tops(boxes.size());
  StackLabels(boxes.data(), static_cast<uint32_t>(boxes.size()), area.top, area.bottom, tops.data());
  for (size_t i = 0; i < labels.size(); ++i) {
    // Each label takes its own marker's colour.
    SelectTextColour(list.At(labels[i].index).colour);
    const LabelBox& box = boxes[i];
    PaintTextBox(labels[i].text.View(), TextFlags::kLeft | TextFlags::kTop,
                 PlatformRect{box.left, tops[i], box.left + box.width + 1, tops[i] + box.height});
  }
}

void Plot::PaintWidthIndicator(const PlatformRect& area) {
  const int32_t width = area.right - area.left;
  // Drawn only when the flag is set and there are exactly two horizontal markers, both inside the
  // range.
  if (!(plotFlags_ & kPlotWidthIndicator) || horizontal_.Count() != 2 || width < 1) return;
  const double low = std::min(left_, right_), high = std::max(left_, right_);
  double a = horizontal_.At(0).value, b = horizontal_.At(1).value;
  if (!(a >= low && a <= high && b >= low && b <= high)) return;
  // After the swap, xa is the left line and xb the right one, and b - a is positive.
  if (a > b) std::swap(a, b);
  const int32_t xa = area.left + std::clamp(ColumnOf(a, left_, right_, width), 0, width - 1);
  const int32_t xb = area.left + std::clamp(ColumnOf(b, left_, right_, width), 0, width - 1);
  const int32_t y = area.bottom - 1 - kIndicatorRise;
  const ColourRef colour = colours_.label;
  const int32_t head = kArrowSize + 1;  // lines end before their last point
  // With room between the lines, the shaft runs from one to the other and each arrow head points
  // outward onto its line.
  if (xb - xa >= kArrowsOutsideBelow) {
    DrawLine(colour, xa, y, xb + 1, y);
    for (int32_t side : {-1, 1}) {
      DrawLine(colour, xa, y, xa + head, y + side * head);
      DrawLine(colour, xb, y, xb - head, y + side * head);
    }
  } else {
    // Too close for arrows between them: they point inwards from outside.
    DrawLine(colour, xa - 2 * kArrowSize, y, xa + 1, y);
    // The shaft between the lines is drawn as well, so the gap stays joined.
    DrawLine(colour, xb, y, xb + 2 * kArrowSize + 1, y);
    DrawLine(colour, xa, y, xb, y);
    for (int32_t side : {-1, 1}) {
      DrawLine(colour, xa, y, xa - head, y + side * head);
      DrawLine(colour, xb, y, xb + head, y + side * head);
    }
  }
  // The width is shown with the digits that one column tells apart, as in MarkerLabel.
  const double step = std::fabs(right_ - left_) / std::max(width - 1, 1);
  TextString text(FormatAxisLabel(MarkerAxis::kHorizontal, b - a, step).View());
  const int32_t textWidth = MeasureText(text.View());
  int32_t left = (xa + xb - textWidth) / 2;
  // For example, lines at 100 and 130 with text 40 wide fail this test (30 < 56), so the text goes
  // to 130 + 8 + 2 + 1 = 141.
  if (xb - xa < textWidth + 4 * kArrowSize) {
    // Beside the lines: right of them, or left where the right has no room.
    left = xb + 2 * kArrowSize + kLabelOffset + 1;
    if (left + textWidth > area.right) left = xa - 2 * kArrowSize - kLabelOffset - textWidth;
  }
  SelectTextColour(colour);
  // The text sits above the arrow heads.
  PaintLabel(text.View(), left, y - kArrowSize - textHeight_);
}

// The row is computed once for the pane pitch and repeated in every pane. The draw callback gets
// the first pane's row with the pane count and pitch, and returning true replaces both line and
// label in all panes.
void Plot::PaintLevelMarkers(const PlatformRect& area) {
  const MarkerList& list = vertical_;
  const int32_t pitch = PanePitch();
  if (list.Count() == 0 || pitch < 1) return;
  const double low = std::min(top_, bottom_), high = std::max(top_, bottom_);
  const uint32_t panes = PanesInUse();
  TextString text;
  for (uint32_t k = 0; k < list.Count(); ++k) {
    const uint32_t index = list.Order()[k];
    const PlotMarker& marker = list.At(index);
    if (!(marker.value >= low && marker.value <= high)) continue;
    const int32_t row = RowOf(marker.value, top_, bottom_, pitch);
    if (list.onDraw(this, index, area.left, area.top + row, panes, pitch)) continue;
    MarkerLabel(MarkerAxis::kVertical, index, text);
    // An empty label takes no width and skips the text painting below.
    const int32_t textWidth = text.Empty() ? 0 : BlockWidth(*this, text.View());
    const int32_t textHeight = LineCount(text.View()) * textHeight_;
    for (uint32_t pane = 0; pane < panes; ++pane) {
      const int32_t paneTop = area.top + static_cast<int32_t>(pane) * pitch;
      const int32_t y = paneTop + row;
      DrawLine(marker.colour, area.left, y, area.right, y);
      if (text.Empty()) continue;
      // Above the line at the right end; below it when the pane has no room above.
      int32_t top = y - textHeight;
      // Below the line starts one row under it.
      if (top < paneTop) top = y + 1;
      SelectTextColour(marker.colour);
      // The box is right-aligned, ending kLabelOffset left of the area's right edge.
      PaintTextBox(
          text.View(), TextFlags::kLeft | TextFlags::kTop,
          PlatformRect{area.right - kLabelOffset - textWidth - 1, top, area.right - kLabelOffset, top + textHeight});
    }
  }
}

}  // namespace tapsmith
