// Plot layout: the label margins, the steps in use, the ticks and the labels
// of both axes.
#include <algorithm>
#include <climits>
#include <cmath>

#include "plots/plot.h"
#include "plots/tick_labels.h"

namespace tapsmith {

namespace {

// Between a label and the plot area, and between labels and the edges.
constexpr int32_t kLabelGap = 2;

// The context is the plot that LayOut passes along with this function, so AutomaticHorizontalStep
// can measure each candidate label in the plot's current font.
int32_t MeasureLabel(void* context, const char* text) { return static_cast<Zell_Window*>(context)->MeasureText(text); }

// The vector is cleared first, so it always holds only this walk's ticks. The walk runs from the
// smaller end to the larger, so ticks come out in increasing value whichever way the axis runs,
// and callers pick their own display order.
void WalkTicks(ZoneVector<double>& ticks, double a, double b, double step) {
  ticks.clear();
  for (TickWalk walk(std::min(a, b), std::max(a, b), step); !walk.Done(); walk.Next()) ticks.push_back(walk.Value());
}

}  // namespace

// The steps must run in this order. The bottom strip for horizontal labels comes off before the
// pane height is derived. The vertical labels then take their left margin, and only after that is
// the width measured, so the horizontal step fits the columns that remain. For example, content
// 300 rows high with horizontal labels and a text height of 12 leaves 286 rows.
void Plot::LayOut(const PlatformRect& content) {
  PaintRect(content, backColour);
  FontOf();
  // The font size serves as the height of every label row, both for placing labels and for the
  // overlap tests below.
  textHeight_ = fontSize;
  SelectTextColour(colours_.label);
  PlatformRect area = content;
  const bool horizontalLabels = (plotFlags_ & kPlotHorizontalLabels) != 0;
  if (horizontalLabels) area.bottom -= textHeight_ + kLabelGap;
  // An area shorter than the label strip gives 0, not a negative height. The integer division
  // drops leftover rows: 286 rows in 3 panes gives 95 rows each, with 1 row unused.
  const int32_t paneHeight = std::max(area.bottom - area.top, 0) / static_cast<int32_t>(PanesInUse());
  ChooseVerticalTicks(paneHeight);
  if (plotFlags_ & kPlotVerticalLabels) PaintVerticalLabels(area);

  const int32_t width = area.right - area.left;
  // The fixed step is copied first and kept unless the automatic step replaces it.
  horizontalStepInUse_ = horizontalStep_;
  if (plotFlags_ & kPlotHorizontalAutoStep) {
    horizontalStepInUse_ = AutomaticHorizontalStep(left_, right_, width, horizontalFormat_.CStr(),
                                                   (plotFlags_ & kPlotHorizontalSi) != 0, MeasureLabel, this);
  }
  // The ticks depend only on the range and the step in use, not on the width, and they are walked
  // even when horizontal labels are off.
  WalkTicks(horizontalTicks_, left_, right_, horizontalStepInUse_);
  if (horizontalLabels) PaintHorizontalLabels(area);
  area_ = area;
}

// A positive step walks ticks across the range. A zero or negative step falls through to even
// divisions, and that step is then replaced by the size of one division.
void Plot::ChooseVerticalTicks(int32_t paneHeight) {
  if (plotFlags_ & kPlotVerticalAutoStep) {
    verticalStepInUse_ = AutomaticVerticalStep(top_, bottom_, paneHeight, textHeight_);
  } else {
    verticalStepInUse_ = verticalStep_;
  }
  if (verticalStepInUse_ > 0.0) {
    WalkTicks(verticalTicks_, top_, bottom_, verticalStepInUse_);
    return;
  }
  // No step: the axis is divided evenly from the bottom (5 parts of 20 dB
  // from -100 dB), at most one division per row.
  const uint32_t divisions = LevelDivisions(bottom_, static_cast<uint32_t>(std::max(paneHeight - 2, 1)));
  // The division size becomes the step in use, so the labels are formatted for that spacing.
  verticalStepInUse_ = std::fabs(top_ - bottom_) / divisions;
  verticalTicks_.clear();
  // Each tick is computed from the bottom value as a fraction of the range, so both ends come out
  // exactly rather than by summing steps.
  for (uint32_t i = 0; i <= divisions; ++i) verticalTicks_.push_back(bottom_ + (top_ - bottom_) * i / divisions);
  // When bottom is greater than top the loop produced falling values, so they are reversed to
  // match WalkTicks's increasing order.
  if (bottom_ > top_) std::reverse(verticalTicks_.begin(), verticalTicks_.end());
}

// The box is one pixel wider than the measured text and exactly one text row high, with the text
// anchored at its top left corner.
void Plot::PaintLabel(std::string_view text, int32_t left, int32_t top) {
  const int32_t width = MeasureText(text);
  PaintTextBox(text, TextFlags::kLeft | TextFlags::kTop, PlatformRect{left, top, left + width + 1, top + textHeight_});
}

// The margin is the fixed label width when one is set. Otherwise it is the wider of the two
// range-end labels plus the gap, and labels in between are not measured. The area is narrowed in
// place, which LayOut relies on when it measures the width afterwards.
void Plot::PaintVerticalLabels(PlatformRect& area) {
  const char* format = VerticalFormat();
  // Every label shares the same reference and step, so all of them are formatted alike.
  const double reference = std::max(std::fabs(top_), std::fabs(bottom_));
  const bool si = (plotFlags_ & kPlotVerticalSi) != 0;
  TextString text;
  int32_t shift = verticalLabelWidth_;
  if (shift == 0) {
    const int32_t bottomWidth =
        MeasureText(FormatTickLabel(text, format, bottom_, reference, si, verticalStepInUse_).View());
    const int32_t topWidth = MeasureText(FormatTickLabel(text, format, top_, reference, si, verticalStepInUse_).View());
    shift = std::max(bottomWidth, topWidth) + kLabelGap;
  }
  // Held at area.right, so a margin wider than the area leaves zero width instead of a negative
  // one.
  area.left = std::min(area.left + shift, area.right);
  const int32_t pitch = std::max(area.bottom - area.top, 0) / static_cast<int32_t>(PanesInUse());
  const bool horizontalHidden = (plotFlags_ & kPlotHorizontalLabels) == 0;
  const int32_t extra = horizontalHidden ? extraBottom_ : 0;
  // From the top of the pane down; a label that would overlap the one above
  // it is left out (the top one always shows).
  const bool topIsHigh = top_ >= bottom_;
  // Starting below every possible top lets the first label through.
  int32_t above = INT32_MIN;
  for (size_t k = 0; k < verticalTicks_.size(); ++k) {
    // Ticks are stored in increasing value. When top is the higher value, reading them from the
    // end visits the top of the pane first.
    const double tick = verticalTicks_[topIsHigh ? verticalTicks_.size() - 1 - k : k];
    const int32_t top = VerticalLabelTop(tick, top_, bottom_, pitch, textHeight_, extra);
    if (top < above) continue;
    above = top + textHeight_;
    FormatTickLabel(text, format, tick, reference, si, verticalStepInUse_);
    // The label is right-aligned against the margin, one gap left of the plot area.
    const int32_t left = area.left - kLabelGap - MeasureText(text.View());
    // The same label goes at the same offset in every pane.
    for (uint32_t pane = 0; pane < PanesInUse(); ++pane) {
      PaintLabel(text.View(), left, area.top + static_cast<int32_t>(pane) * pitch + top);
    }
  }
}

void Plot::PaintHorizontalLabels(const PlatformRect& area) {
  const int32_t width = area.right - area.left;
  const int32_t top = area.bottom + kLabelGap;
  const char* format = horizontalFormat_.CStr();
  const double reference = std::max(std::fabs(left_), std::fabs(right_));
  const bool si = (plotFlags_ & kPlotHorizontalSi) != 0;
  TextString text;
  if (horizontalStepInUse_ == 0.0) {
    // Only the ends, and 0 between them when no marker line claims the space
    // and it meets neither end's label.
    FormatTickLabel(text, format, left_, reference, si, 0.0);
    // The left label's right edge and the right label's start bound the room left for a label of
    // 0.
    const int32_t leftEnd = area.left + kLabelGap + MeasureText(text.View());
    PaintLabel(text.View(), area.left + kLabelGap, top);
    FormatTickLabel(text, format, right_, reference, si, 0.0);
    const int32_t rightStart = area.right - kLabelGap - MeasureText(text.View());
    PaintLabel(text.View(), rightStart, top);
    if (std::min(left_, right_) < 0.0 && std::max(left_, right_) > 0.0 && horizontal_.Count() == 0) {
      FormatTickLabel(text, format, 0.0, reference, si, 0.0);
      const int32_t labelWidth = MeasureText(text.View());
      // The 0 label is centred in the width, not placed at 0's column. For example, a width of 400
      // and a label 10 wide give area.left + 195.
      const int32_t left = area.left + (width - labelWidth) / 2;
      // Painted only with a full gap to both end labels.
      if (left >= leftEnd + kLabelGap && left + labelWidth + kLabelGap <= rightStart)
        PaintLabel(text.View(), left, top);
    }
    return;
  }
  // From left to right; a label that would overlap the one before it is left out.
  const bool ascending = right_ >= left_;
  // Starting at INT32_MIN lets the first label through.
  int32_t before = INT32_MIN;
  for (size_t k = 0; k < horizontalTicks_.size(); ++k) {
    // The ticks are read in screen order, left to right, whichever way the axis runs.
    const double tick = horizontalTicks_[ascending ? k : horizontalTicks_.size() - 1 - k];
    FormatTickLabel(text, format, tick, reference, si, horizontalStepInUse_);
    const int32_t labelWidth = MeasureText(text.View());
    const int32_t left = area.left + HorizontalLabelLeft(tick, left_, right_, width, labelWidth);
    if (left < before) continue;
    // A later label must start at or after this label's right edge plus the gap.
    before = left + labelWidth + kLabelGap;
    PaintLabel(text.View(), left, top);
  }
}

}  // namespace tapsmith
