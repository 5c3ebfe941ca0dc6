// Plot: state, setters, the paint order and the dragging of markers.
#include "plots/plot.h"

#include <algorithm>
#include <cmath>

#include "plots/plot_geometry.h"
#include "plots/tick_labels.h"

namespace tapsmith {

namespace {

// The default for all three label formats, and the vertical one in force whenever kPlotLinearLevel
// is set.
constexpr const char* kPlainLabelFormat = "%.*lf%s";

// The pointer position a marker is compared with, per axis and pane.
struct HitContext {
  const Plot* plot;
  MarkerAxis axis;
  uint32_t pane;
};

}  // namespace

// The layout mark makes the first paint lay out the labels and plot area.
Plot::Plot(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : Zell_Window(parent, x, y, width, height, 0),
      horizontalFormat_(kPlainLabelFormat),
      verticalFormat_(kPlainLabelFormat),
      indexFormat_("%u") {
  SetState(kStateLayout);
}

Plot::~Plot() = default;

// Content changes repaint the area but keep the labels, steps and plot area of the last layout.
void Plot::Changed() {
  SetState(kStateContent);
  Invalidate(true);
}

// Marks both, so the next paint lays out again and then redraws the content.
void Plot::Relayout() {
  SetState(kStateLayout | kStateContent);
  Invalidate(true);
}

void Plot::SetHorizontalRange(double left, double right) {
  {
    auto lock = Lock();
    if (left == left_ && right == right_) return;
    left_ = left;
    right_ = right;
  }
  // Relayout runs after the lock block ends, so invalidation never happens with the lock held; the
  // same pattern is used by every setter below.
  Relayout();
}

void Plot::SetVerticalRange(double top, double bottom) {
  {
    auto lock = Lock();
    if (top == top_ && bottom == bottom_) return;
    top_ = top;
    bottom_ = bottom;
    // A level the user drags stays within reach.
    const double low = std::min(top, bottom), high = std::max(top, bottom);
    // For a new range top 0, bottom -100, a draggable level at 6 moves to 0; a fixed level at 6
    // stays where it is.
    for (uint32_t i = 0; i < vertical_.Count(); ++i) {
      const double value = vertical_.At(i).value;
      if (vertical_.At(i).draggable && (value < low || value > high))
        vertical_.SetValue(i, std::clamp(value, low, high));
    }
  }
  Relayout();
}

void Plot::SetHorizontalStep(double step) {
  {
    auto lock = Lock();
    if (step == horizontalStep_) return;
    horizontalStep_ = step;
  }
  Relayout();
}

void Plot::SetVerticalStep(double step) {
  {
    auto lock = Lock();
    if (step == verticalStep_) return;
    verticalStep_ = step;
  }
  Relayout();
}

void Plot::SetHorizontalLabelFormat(std::string_view format) {
  {
    auto lock = Lock();
    if (horizontalFormat_ == format) return;
    horizontalFormat_ = TextString(format);
  }
  Relayout();
}

void Plot::SetVerticalLabelFormat(std::string_view format) {
  {
    auto lock = Lock();
    if (verticalFormat_ == format) return;
    verticalFormat_ = TextString(format);
  }
  Relayout();
}

void Plot::SetIndexFormat(std::string_view format) {
  {
    auto lock = Lock();
    if (indexFormat_ == format) return;
    indexFormat_ = TextString(format);
  }
  Relayout();
}

void Plot::AddPlotFlags(uint32_t bits) {
  {
    auto lock = Lock();
    // True when every bit is already set: flags 0b101 with bits 0b100 changes nothing and causes
    // no relayout.
    if ((plotFlags_ | bits) == plotFlags_) return;
    plotFlags_ |= bits;
  }
  Relayout();
}

void Plot::RemovePlotFlags(uint32_t bits) {
  {
    auto lock = Lock();
    // True when none of the bits is set, so removing absent flags causes no relayout.
    if ((plotFlags_ & ~bits) == plotFlags_) return;
    plotFlags_ &= ~bits;
  }
  Relayout();
}

void Plot::SetVerticalLabelWidth(int32_t pixels) {
  {
    auto lock = Lock();
    // Negative widths become 0, the automatic width.
    pixels = std::max(pixels, 0);
    if (pixels == verticalLabelWidth_) return;
    verticalLabelWidth_ = pixels;
  }
  Relayout();
}

void Plot::SetPaneCount(uint32_t panes) {
  {
    auto lock = Lock();
    // Zero panes become one, so PanesInUse never returns 0 and PanePitch never divides by it.
    panes = std::max<uint32_t>(panes, 1);
    if (panes == paneCount_) return;
    paneCount_ = panes;
  }
  Relayout();
}

void Plot::SetExtraBottomMargin(int32_t pixels) {
  {
    auto lock = Lock();
    pixels = std::max(pixels, 0);
    if (pixels == extraBottom_) return;
    extraBottom_ = pixels;
  }
  Relayout();
}

void Plot::SetColours(const PlotColours& colours) {
  {
    auto lock = Lock();
    // No comparison is made: every call relayouts, even with the same colours.
    colours_ = colours;
  }
  Relayout();
}

const char* Plot::VerticalFormat() const {
  return (plotFlags_ & kPlotLinearLevel) ? kPlainLabelFormat : verticalFormat_.CStr();
}

const TextString& Plot::FormatAxisLabel(MarkerAxis axis, double value, double step) {
  auto lock = Lock();
  if (axis == MarkerAxis::kHorizontal) {
    // The reference magnitude is the larger absolute end of the range, e.g. 5512.5 for 0 ...
    // 5512.5; the label is written into label_, whose reference is returned.
    return FormatTickLabel(label_, horizontalFormat_.CStr(), value, std::max(std::fabs(left_), std::fabs(right_)),
                           (plotFlags_ & kPlotHorizontalSi) != 0, step);
  }
  return FormatTickLabel(label_, VerticalFormat(), value, std::max(std::fabs(top_), std::fabs(bottom_)),
                         (plotFlags_ & kPlotVerticalSi) != 0, step);
}

// ---- Markers ----

void Plot::SetMarkerCount(MarkerAxis axis, uint32_t count) {
  {
    auto lock = Lock();
    if (count == List(axis).Count()) return;
    List(axis).SetCount(count);
    // A drag on a marker removed by a shorter list stops, so later pointer moves do not address
    // it.
    if (dragging_ && dragAxis_ == axis && dragIndex_ >= static_cast<int32_t>(count)) dragging_ = false;
  }
  // The label of 0 on the horizontal axis depends on whether markers exist.
  Relayout();
}

void Plot::SetMarker(MarkerAxis axis, uint32_t index, double value, ColourRef colour, bool draggable, bool showValue) {
  {
    auto lock = Lock();
    // Set reports whether it stored anything; when it returns false the plot is not invalidated.
    if (!List(axis).Set(index, value, colour, draggable, showValue)) return;
  }
  Changed();
}

void Plot::SetMarkerValue(MarkerAxis axis, uint32_t index, double value) {
  {
    auto lock = Lock();
    // An index past the end or an unchanged value is ignored without a repaint.
    if (index >= List(axis).Count() || List(axis).At(index).value == value) return;
    List(axis).SetValue(index, value);
  }
  Changed();
}

void Plot::SetMarkerName(MarkerAxis axis, uint32_t index, std::string_view name, bool showName) {
  {
    auto lock = Lock();
    if (index >= List(axis).Count()) return;
    PlotMarker& marker = List(axis).At(index);
    marker.name = TextString(name);
    marker.showName = showName ? 1 : 0;
  }
  Changed();
}

void Plot::SetMarkerCallbacks(MarkerAxis axis, uint32_t index, WindowCallback<uint32_t>::Function onChange,
                              void* changeContext, MarkerTextCallback::Function onText, void* textContext) {
  {
    auto lock = Lock();
    if (index >= List(axis).Count()) return;
    PlotMarker& marker = List(axis).At(index);
    marker.onChange.Set(onChange, changeContext);
    marker.onText.Set(onText, textContext);
  }
  Changed();
}

void Plot::SetMarkerListCallbacks(MarkerAxis axis, WindowCallback<uint32_t>::Function onChange, void* changeContext,
                                  MarkerTextCallback::Function onText, void* textContext,
                                  MarkerDrawCallback::Function onDraw, void* drawContext) {
  {
    auto lock = Lock();
    MarkerList& list = List(axis);
    list.onChange.Set(onChange, changeContext);
    list.onText.Set(onText, textContext);
    list.onDraw.Set(onDraw, drawContext);
  }
  Changed();
}

double Plot::MarkerValue(MarkerAxis axis, uint32_t index) const {
  auto lock = Lock();
  // An index past the end reads as 0.
  return index < List(axis).Count() ? List(axis).At(index).value : 0.0;
}

// ---- Geometry ----

int32_t Plot::PanePitch() const {
  const int32_t height = area_.bottom - area_.top;
  // For a 301-row area and 4 panes each pane is 75 rows and the last row belongs to none; an
  // inverted area gives 0.
  return std::max(height / static_cast<int32_t>(PanesInUse()), 0);
}

double Plot::ColumnOfValue(double value) const {
  return area_.left + ColumnPosition(value, left_, right_, area_.right - area_.left);
}

double Plot::RowOfLevel(double value, uint32_t pane) const {
  const int32_t pitch = PanePitch();
  // Pane 2 of a plot whose area starts at row 200 with pitch 75 starts at row 350; the level's
  // position within that pitch is added to it.
  return area_.top + static_cast<int32_t>(pane) * pitch + RowPosition(value, top_, bottom_, pitch);
}

void Plot::DrawLine(ColourRef colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  SetPenLook(colour, PenStyle::kSolid, 1);
  PaintLine(x0, y0, x1, y1);
}

// ---- Painting ----

bool Plot::SameLook(const PlatformRect& content, bool enabled) const {
  const PlatformRect& last = look_.content;
  // Compares everything Paint stored in look_ when it last laid out; any difference forces a new
  // layout.
  return content.left == last.left && content.top == last.top && content.right == last.right &&
         content.bottom == last.bottom && enabled == look_.enabled && backColour == look_.back &&
         fontSize == look_.fontSize && fontStyle == look_.fontStyle && FontFace() == look_.fontFace.View();
}

void Plot::Paint() {
  // The lock is held for the whole paint, so no setter can change the plot between layout and
  // drawing.
  auto lock = Lock();
  const PlatformRect content = clipRect;  // inside the frame
  // Both marks are cleared here; a setter called after this point marks them again and causes
  // another paint.
  const uint32_t marks = ClearState(kStateLayout | kStateContent);
  const bool layout = (marks & kStateLayout) != 0;
  const bool enabled = IsEnabledChain();
  const bool sameLook = SameLook(content, enabled);
  // A new back buffer holds nothing of the last paint.
  const bool newBuffer = HasState(kStateNewBuffer);
  // Nothing changed since the last paint: the back buffer already holds the right image.
  if (!layout && !newBuffer && sameLook && !(marks & kStateContent) && !ContentOutOfDate()) return;
  if (layout || newBuffer || !sameLook) {
    LayOut(content);
    // Drawing derived from the area and ticks compares this count to know it is out of date.
    ++layoutVersion_;
    look_.content = content;
    look_.enabled = enabled;
    look_.back = backColour;
    look_.fontSize = fontSize;
    look_.fontStyle = fontStyle;
    look_.fontFace = TextString(FontFace());
  }
  // A plot too small for any area paints only what LayOut drew.
  if (area_.right <= area_.left || area_.bottom <= area_.top) return;
  // Curves and markers are clipped to the plot area so they never cover the labels; the full clip
  // is restored at the end.
  clipRect = IntersectRects(area_, content);
  PaintArea(area_);
  PaintHorizontalMarkers(area_);
  PaintWidthIndicator(area_);
  PaintLevelMarkers(area_);
  clipRect = content;
}

void Plot::PaintArea(const PlatformRect& area) { PaintRect(area, colours_.area); }

void Plot::Resize(int32_t newWidth, int32_t newHeight) {
  // The layout mark is set before the base resize, whose repaint then lays out for the new size.
  SetState(kStateLayout);
  Zell_Window::Resize(newWidth, newHeight);
}

// ---- Dragging ----

double Plot::PositionForHit(const void* context, double value) {
  // Turns a marker value into the pixel position HitMarker compares with the pointer: a column, or
  // a row within the pane in the context.
  const auto* hit = static_cast<const HitContext*>(context);
  return hit->axis == MarkerAxis::kHorizontal ? hit->plot->ColumnOfValue(value)
                                              : hit->plot->RowOfLevel(value, hit->pane);
}

bool Plot::HitTest(int32_t mx, int32_t my, MarkerAxis& axis, int32_t& index) const {
  auto lock = Lock();
  // Only the plot area can hit a marker.
  if (mx < area_.left || mx >= area_.right || my < area_.top || my >= area_.bottom) return false;
  HitContext context{this, MarkerAxis::kHorizontal, 0};
  // Horizontal markers are tested first, so where a vertical marker line crosses a level line the
  // vertical line wins.
  index = HitMarker(horizontal_, mx, left_, right_, PositionForHit, &context);
  if (index >= 0) {
    axis = MarkerAxis::kHorizontal;
    return true;
  }
  const int32_t pitch = PanePitch();
  if (pitch <= 0) return false;
  context.axis = MarkerAxis::kVertical;
  // The pane under the pointer: with pitch 75, an offset of 310 rows gives pane 4, held to the
  // last pane, 3, when four are in use.
  context.pane = std::min<uint32_t>(static_cast<uint32_t>((my - area_.top) / pitch), PanesInUse() - 1);
  index = HitMarker(vertical_, my, top_, bottom_, PositionForHit, &context);
  axis = MarkerAxis::kVertical;
  return index >= 0;
}

void Plot::OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  MarkerAxis axis = MarkerAxis::kHorizontal;
  int32_t index = -1;
  switch (kind) {
    case MouseKind::kMove:
      if (dragging_) {
        if (keys & kMouseLeft) {
          DragTo(mx, my);
          return;
        }
        EndDrag();  // the release went elsewhere
      }
      if (HitTest(mx, my, axis, index)) {
        SetCursorShape(axis == MarkerAxis::kHorizontal ? CursorShape::kSizeWe : CursorShape::kSizeNs);
        return;
      }
      break;
    case MouseKind::kLeftDown:
    case MouseKind::kLeftDouble:
      // A double click starts a drag as well; a press during a drag is passed on.
      if (!dragging_ && HitTest(mx, my, axis, index)) {
        dragging_ = true;
        dragAxis_ = axis;
        dragIndex_ = index;
        const int32_t pitch = PanePitch();
        // The pane is fixed at the press, so a level stays in its own pane however far the pointer
        // moves.
        dragPane_ =
            pitch > 0 ? std::min<uint32_t>(static_cast<uint32_t>(std::max(my - area_.top, 0) / pitch), PanesInUse() - 1)
                      : 0;
        SetCursorShape(axis == MarkerAxis::kHorizontal ? CursorShape::kSizeWe : CursorShape::kSizeNs);
        // Captured so moves and the release keep coming while the pointer is outside the plot.
        CaptureMouse();
        return;
      }
      break;
    case MouseKind::kLeftUp:
      if (dragging_) {
        EndDrag();
        return;
      }
      break;
    default:
      break;
  }
  // Events the markers do not use go to the window's own handling.
  Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
}

void Plot::DragTo(int32_t mx, int32_t my) {
  const MarkerAxis axis = dragAxis_;
  // An index of -1 becomes a huge unsigned value that the count check below rejects.
  const auto index = static_cast<uint32_t>(dragIndex_);
  {
    auto lock = Lock();
    if (index >= List(axis).Count()) return;
    double value;
    if (axis == MarkerAxis::kHorizontal) {
      // The pointer's column becomes a value, clamped so a marker dragged past either end stops at
      // it.
      value = ColumnValue(mx - area_.left, left_, right_, area_.right - area_.left);
      value = std::clamp(value, std::min(left_, right_), std::max(left_, right_));
    } else {
      const int32_t paneTop = area_.top + static_cast<int32_t>(dragPane_) * PanePitch();
      // The row is measured from the top of the pane where the drag began.
      value = RowValue(my - paneTop, top_, bottom_, PanePitch());
      value = std::clamp(value, std::min(top_, bottom_), std::max(top_, bottom_));
    }
    // An unchanged value raises no callback and no tooltip.
    if (value == List(axis).At(index).value) return;
    List(axis).SetValue(index, value);
  }
  Changed();
  // The change callback may destroy the plot or end the drag; the watch detects the first,
  // dragging_ the second.
  WindowWatch watch(this);
  RaiseMarkerChange(axis, index);
  if (!watch.Alive() || !dragging_) return;
  TextString text;
  {
    auto lock = Lock();
    // The callback may have changed the list, so the index is checked again before its label is
    // read.
    if (index < List(axis).Count()) MarkerLabel(axis, index, text);
  }
  onDragTip(this, text.View(), mx, my);
}

void Plot::RaiseMarkerChange(MarkerAxis axis, uint32_t index) {
  WindowCallback<uint32_t> callback;
  {
    auto lock = Lock();
    const MarkerList& list = List(axis);
    // The marker's own callback comes before the list's; it is copied under the lock and called
    // after the lock is released.
    callback = list.At(index).onChange.function ? list.At(index).onChange : list.onChange;
  }
  callback(this, index);
}

void Plot::EndDrag() {
  // The drag state is cleared before the mouse is released.
  dragging_ = false;
  dragIndex_ = -1;
  WindowWatch watch(this);
  ReleaseMouse();
  // The empty text tells the tooltip's owner to hide it; it is sent only if releasing the mouse
  // left the plot alive.
  if (watch.Alive()) onDragTip(this, std::string_view(), 0, 0);
}

}  // namespace tapsmith
