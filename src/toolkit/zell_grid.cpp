// Zell_Grid: counts and sizes, the selection, the scroll bars' layout,
// scrolling, hit testing and painting.
#include "toolkit/zell_grid.h"

#include <algorithm>
#include <cmath>

namespace tapsmith {

namespace {

// Rows moved per wheel step, given only to the vertical bar; the horizontal bar gets no wheel step
// here.
constexpr double kWheelRows = 3;
// The thumb stays at least twice this long, however many rows there are.
constexpr int32_t kThumbEdge = 8;

// Walks the rows (or columns) shown: the frozen ones, then the scrolled ones
// after the `skip` hidden ones.
struct ShownOrder {
  // Number of leading indexes that never scroll; they are always walked first.
  int32_t frozen;
  // Scrolled indexes hidden after the frozen ones, read from a scroll bar when the walk is set up.
  int32_t skip;
  // With no frozen indexes the walk starts straight at the first scrolled one; with frozen 0 and
  // skip 5 it starts at 5.
  int32_t First() const { return frozen > 0 ? 0 : skip; }
  // After the last frozen index the walk jumps over the hidden ones: with frozen 2 and skip 5 it
  // goes 0, 1, 7, 8 and so on. With frozen 0, index + 1 never equals 0, so it simply counts on.
  int32_t Next(int32_t index) const { return index + 1 == frozen ? frozen + skip : index + 1; }
};

}  // namespace

Zell_Grid::Zell_Grid(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t columns,
                     int32_t rows)
    : Zell_Window(parent, x, y, width, height, RepaintOnState) {
  backColour = 0x000000;
  SetFrameStyle(BevelStyle::kSunken);
  SetOptions(Focusable);
  // Negative counts become 0. Each column starts at the default width and each row at the default
  // height.
  columnWidths_.assign(static_cast<size_t>(std::max(columns, 0)), kDefaultColumnWidth);
  rowHeights_.assign(static_cast<size_t>(std::max(rows, 0)), kDefaultRowHeight);
  // Creates and shows the scroll bars at once if the initial cells do not fit the initial size.
  LayOut();
}

Zell_Grid::~Zell_Grid() = default;

// ---- Counts and sizes ----

int32_t Zell_Grid::ColumnCount() const {
  // The mutex is recursive, so methods that already hold it (ColumnWidth, LayOut and others) can
  // call these getters again.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return static_cast<int32_t>(columnWidths_.size());
}

int32_t Zell_Grid::RowCount() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return static_cast<int32_t>(rowHeights_.size());
}

int32_t Zell_Grid::FrozenColumns() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return frozenColumns_;
}

int32_t Zell_Grid::FrozenRows() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return frozenRows_;
}

int32_t Zell_Grid::ColumnWidth(int32_t column) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Negative and too-large indexes both give 0 rather than reading outside the vector.
  return column >= 0 && column < ColumnCount() ? columnWidths_[static_cast<size_t>(column)] : 0;
}

int32_t Zell_Grid::RowHeight(int32_t row) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return row >= 0 && row < RowCount() ? rowHeights_[static_cast<size_t>(row)] : 0;
}

void Zell_Grid::SetColumnCount(int32_t columns) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    columns = std::max(columns, 0);
    // An unchanged count returns before LayOut and before any repaint.
    if (columns == ColumnCount()) return;
    // Existing widths are kept; only the added columns get the default width.
    columnWidths_.resize(static_cast<size_t>(columns), kDefaultColumnWidth);
    // Frozen columns never exceed the columns left.
    frozenColumns_ = std::min(frozenColumns_, columns);
    // Only a set selection is clamped. When the count drops to 0, `columns - 1` is -1, so the
    // whole selection, rows included, is reset to all -1.
    if (selection_.firstColumn >= 0) {
      selection_.firstColumn = std::min(selection_.firstColumn, columns - 1);
      selection_.lastColumn = std::min(selection_.lastColumn, columns - 1);
      if (columns == 0) selection_ = GridSelection{};
    }
    // LayOut runs under the same lock, so the bars are fitted to the new sizes before the repaint.
    LayOut();
  }
  // The repaint is asked for after the lock is released.
  Invalidate(true);
}

void Zell_Grid::SetRowCount(int32_t rows) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    rows = std::max(rows, 0);
    if (rows == RowCount()) return;
    rowHeights_.resize(static_cast<size_t>(rows), kDefaultRowHeight);
    frozenRows_ = std::min(frozenRows_, rows);
    if (selection_.firstRow >= 0) {
      selection_.firstRow = std::min(selection_.firstRow, rows - 1);
      selection_.lastRow = std::min(selection_.lastRow, rows - 1);
      if (rows == 0) selection_ = GridSelection{};
    }
    LayOut();
  }
  Invalidate(true);
}

void Zell_Grid::SetFrozenRows(int32_t rows) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The frozen count is limited to 0 through the row count, so FrozenHeight never reads past the
    // heights.
    rows = std::clamp(rows, 0, RowCount());
    if (rows == frozenRows_) return;
    frozenRows_ = rows;
    LayOut();
  }
  Invalidate(true);
}

void Zell_Grid::SetFrozenColumns(int32_t columns) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    columns = std::clamp(columns, 0, ColumnCount());
    if (columns == frozenColumns_) return;
    frozenColumns_ = columns;
    LayOut();
  }
  Invalidate(true);
}

void Zell_Grid::SetColumnWidth(int32_t column, int32_t width) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (column < 0 || column >= ColumnCount()) return;
    // Stored sizes are at least 1 pixel. Storing an equal size returns without a layout or a
    // repaint.
    width = std::max(width, 1);
    if (columnWidths_[static_cast<size_t>(column)] == width) return;
    columnWidths_[static_cast<size_t>(column)] = width;
    LayOut();
  }
  Invalidate(true);
}

void Zell_Grid::SetRowHeight(int32_t row, int32_t height) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (row < 0 || row >= RowCount()) return;
    height = std::max(height, 1);
    if (rowHeights_[static_cast<size_t>(row)] == height) return;
    rowHeights_[static_cast<size_t>(row)] = height;
    LayOut();
  }
  Invalidate(true);
}

void Zell_Grid::MarkChanged() {
  // The flag stays set until the owner clears it.
  SetWidgetState(kStateChanged);
  Invalidate(true);
}

// ---- Selection ----

void Zell_Grid::SetSelection(int32_t firstColumn, int32_t firstRow, int32_t lastColumn, int32_t lastRow) {
  GridSelection wanted{firstColumn, firstRow, lastColumn, lastRow};
  // onSelecting may destroy the grid; the watch makes sure nothing further touches it after that.
  WindowWatch watch(this);
  // The callback runs outside the lock and may rewrite `wanted` in place.
  onSelecting(this, wanted);
  if (!watch.Alive()) return;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // An unchanged selection (after onSelecting) causes no repaint. The stored corners are not
    // checked against the counts; SelectionInside tells whether they fit.
    if (wanted == selection_) return;
    selection_ = wanted;
  }
  Invalidate(true);
}

GridSelection Zell_Grid::Selection() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return selection_;
}

bool Zell_Grid::IsSelected(GridCell cell) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const GridSelection& s = selection_;
  // min and max make the test hold whichever corner is larger: first row 5 and last row 2 cover
  // rows 2 to 5.
  bool rowIn = cell.row >= std::min(s.firstRow, s.lastRow) && cell.row <= std::max(s.firstRow, s.lastRow);
  // An unset selection (all -1) never marks a cell.
  if (!rowIn || s.firstRow < 0) return false;
  // With whole-row selection the columns are not compared.
  if (HasOption(kGridRowSelect)) return true;
  return cell.column >= std::min(s.firstColumn, s.lastColumn) && cell.column <= std::max(s.firstColumn, s.lastColumn);
}

bool Zell_Grid::SelectionInside() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const GridSelection& s = selection_;
  // A corner of -1 (nothing selected) fails this, so an empty selection is never inside.
  auto in = [](int32_t value, int32_t count) { return value >= 0 && value < count; };
  return in(s.firstColumn, ColumnCount()) && in(s.lastColumn, ColumnCount()) && in(s.firstRow, RowCount()) &&
         in(s.lastRow, RowCount());
}

// ---- Layout and scrolling ----

PlatformRect Zell_Grid::ContentRect() const {
  // The frame takes `frameWidth` pixels on each side unless the grid has no bevel.
  int32_t inset = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  PlatformRect r{inset, inset, width - inset, height - inset};
  // Only a visible bar narrows the area. Its left edge becomes the content's right edge, so cells
  // are never drawn under it.
  if (Zell_ScrollBar* bar = VerticalBar()) r.right = bar->x;
  if (Zell_ScrollBar* bar = HorizontalBar()) r.bottom = bar->y;
  return r;
}

// A bar is created once and then only hidden, so a hidden bar counts as absent here.
Zell_ScrollBar* Zell_Grid::VerticalBar() const { return vertical_ && vertical_->IsVisible() ? vertical_ : nullptr; }
Zell_ScrollBar* Zell_Grid::HorizontalBar() const {
  return horizontal_ && horizontal_->IsVisible() ? horizontal_ : nullptr;
}

// No lock here: FrozenHeight and FrozenWidth are called only by methods that already hold the
// mutex.
int32_t Zell_Grid::FrozenHeight() const {
  int32_t total = 0;
  for (int32_t r = 0; r < frozenRows_; ++r) total += rowHeights_[static_cast<size_t>(r)];
  return total;
}

int32_t Zell_Grid::FrozenWidth() const {
  int32_t total = 0;
  for (int32_t c = 0; c < frozenColumns_; ++c) total += columnWidths_[static_cast<size_t>(c)];
  return total;
}

namespace {

// How many of `sizes` (from index `from` to the end) fit whole in `room`
// when the last one ends at the end; the largest number of them scrolled away.
int32_t LargestSkip(const ZoneVector<int32_t>& sizes, int32_t frozen, int32_t room) {
  // Walks back from the last item, adding whole sizes while they still fit. With heights of 20,
  // one frozen row, five rows in all and room 50, rows 4 and 3 fit (total 40) and row 2 would make
  // 60. That leaves k at 3, so the largest skip is 2.
  auto count = static_cast<int32_t>(sizes.size());
  int32_t k = count;
  int32_t total = 0;
  while (k > frozen && total + sizes[static_cast<size_t>(k - 1)] <= room) {
    total += sizes[static_cast<size_t>(k - 1)];
    --k;
  }
  // Not even the last one fits whole: it is shown cut.
  if (k == count && count > frozen) --k;
  return k - frozen;
}

int32_t Fitting(const ZoneVector<int32_t>& sizes, int32_t first, int32_t room) {
  int32_t n = 0;
  int32_t total = 0;
  // A negative first index counts from 0.
  for (auto i = static_cast<size_t>(std::max(first, 0)); i < sizes.size(); ++i) {
    total += sizes[i];
    // Counts only whole items, stopping at the first that overflows: with sizes of 20 and room 50
    // the result is 2.
    if (total > room) break;
    ++n;
  }
  return n;
}

}  // namespace

// These wrappers take no lock; their callers hold the mutex.
int32_t Zell_Grid::MaxRowSkip(int32_t room) const { return LargestSkip(rowHeights_, frozenRows_, room); }
int32_t Zell_Grid::MaxColumnSkip(int32_t room) const { return LargestSkip(columnWidths_, frozenColumns_, room); }
int32_t Zell_Grid::RowsFitting(int32_t first, int32_t room) const { return Fitting(rowHeights_, first, room); }
int32_t Zell_Grid::ColumnsFitting(int32_t first, int32_t room) const { return Fitting(columnWidths_, first, room); }

int32_t Zell_Grid::ScrolledRows() const {
  Zell_ScrollBar* bar = VerticalBar();
  if (!bar) return 0;
  // The vertical bar runs inverted, so position equal to the maximum means the top. With maximum
  // 10 and position 7, 3 rows are hidden. The position is a double, so it is rounded to whole rows
  // and kept at 0 or more.
  return std::max(static_cast<int32_t>(std::lround(bar->Max() - bar->Position())), 0);
}

int32_t Zell_Grid::ScrolledColumns() const {
  Zell_ScrollBar* bar = HorizontalBar();
  // The horizontal bar is not inverted: its rounded position is the number of hidden columns.
  // Without a visible bar nothing is scrolled.
  return bar ? std::max(static_cast<int32_t>(std::lround(bar->Position())), 0) : 0;
}

void Zell_Grid::OnBarScroll(void* context, Zell_Window*, double) {
  // The bars hold the scroll state themselves, so a scroll only needs a repaint; Paint reads the
  // new skips back from them.
  static_cast<Zell_Grid*>(context)->Invalidate(true);
}

void Zell_Grid::LayOut() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The current skips are read before the bars are changed, so a relayout keeps the view where it
  // was, as far as the new limits allow.
  int32_t rowSkip = ScrolledRows();
  int32_t columnSkip = ScrolledColumns();
  int32_t inset = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  int32_t innerWidth = width - 2 * inset;
  int32_t innerHeight = height - 2 * inset;
  int32_t frozenHeight = FrozenHeight();
  int32_t frozenWidth = FrozenWidth();
  bool needVertical = false, needHorizontal = false;
  // Each bar takes room from the other direction: settle in a few rounds.
  for (int round = 0; round < 3; ++round) {
    bool vertical = MaxRowSkip(innerHeight - (needHorizontal ? kScrollBarSize : 0) - frozenHeight) > 0;
    bool horizontal = MaxColumnSkip(innerWidth - (vertical ? kScrollBarSize : 0) - frozenWidth) > 0;
    if (vertical == needVertical && horizontal == needHorizontal) break;
    needVertical = vertical;
    needHorizontal = horizontal;
  }
  // The room left for scrolled rows and columns once both bars are settled.
  int32_t rowRoom = innerHeight - (needHorizontal ? kScrollBarSize : 0) - frozenHeight;
  int32_t columnRoom = innerWidth - (needVertical ? kScrollBarSize : 0) - frozenWidth;
  if (needVertical) {
    if (!vertical_) {
      // Bars are created lazily with the grid as their parent and are reused afterwards. They are
      // hidden when not needed, never deleted here.
      vertical_ = new Zell_ScrollBar(this, 0, 0, kScrollBarSize, kScrollBarSize, kScrollArrows);
      vertical_->SetArrowStep(1);
      vertical_->SetWheelStep(kWheelRows);
      vertical_->SetThumbEdge(kThumbEdge);
      vertical_->onScroll.Set(OnBarScroll, this);
    }
    int32_t maxSkip = MaxRowSkip(rowRoom);
    // needVertical is set only when some row scrolls, so `scrollable` is at least 1 in the thumb
    // fraction below.
    int32_t scrollable = RowCount() - frozenRows_;
    // `fit` is the number of scrolled rows shown whole at the end. With 4 scrolled rows and a
    // largest skip of 2, fit is 2: a page of 1 and a thumb half the track.
    int32_t fit = std::max(scrollable - maxSkip, 1);
    vertical_->SetBounds(inset + innerWidth - kScrollBarSize, inset, kScrollBarSize,
                         innerHeight - (needHorizontal ? kScrollBarSize : 0));
    vertical_->SetRange(0, maxSkip);
    vertical_->SetPage(std::max(fit - 1, 1));
    vertical_->SetThumbFraction(static_cast<float>(fit) / static_cast<float>(scrollable));
    // The position is stored inverted. A skip larger than the new limit is cut to it: with a
    // largest skip of 2 and rowSkip 5 after a resize, the skip becomes 2 and the position 0.
    vertical_->SetPosition(maxSkip - std::min(rowSkip, maxSkip));
    // Show is called only when the bar is hidden.
    if (!vertical_->IsVisible()) vertical_->Show();
  } else if (vertical_ && vertical_->IsVisible()) {
    vertical_->Hide();
  }
  if (needHorizontal) {
    if (!horizontal_) {
      horizontal_ = new Zell_ScrollBar(this, 0, 0, kScrollBarSize, kScrollBarSize, kScrollArrows | kScrollHorizontal);
      horizontal_->SetArrowStep(1);
      horizontal_->SetThumbEdge(kThumbEdge);
      horizontal_->onScroll.Set(OnBarScroll, this);
    }
    int32_t maxSkip = MaxColumnSkip(columnRoom);
    int32_t scrollable = ColumnCount() - frozenColumns_;
    int32_t fit = std::max(scrollable - maxSkip, 1);
    horizontal_->SetBounds(inset, inset + innerHeight - kScrollBarSize,
                           innerWidth - (needVertical ? kScrollBarSize : 0), kScrollBarSize);
    horizontal_->SetRange(0, maxSkip);
    horizontal_->SetPage(std::max(fit - 1, 1));
    horizontal_->SetThumbFraction(static_cast<float>(fit) / static_cast<float>(scrollable));
    // Columns keep their skip, cut to the new largest skip, with no inversion.
    horizontal_->SetPosition(std::min(columnSkip, maxSkip));
    if (!horizontal_->IsVisible()) horizontal_->Show();
  } else if (horizontal_ && horizontal_->IsVisible()) {
    horizontal_->Hide();
  }
}

void Zell_Grid::Resize(int32_t newWidth, int32_t newHeight) {
  Zell_Window::Resize(newWidth, newHeight);
  // The base class applies the new size first, because LayOut reads `width` and `height`.
  LayOut();
}

void Zell_Grid::SetScroll(int32_t rowSkip, int32_t columnSkip) {
  // A row skip becomes an inverted position. A direction without a visible bar keeps its scroll
  // unchanged, yet the grid repaints anyway.
  if (Zell_ScrollBar* bar = VerticalBar()) bar->SetPosition(bar->Max() - rowSkip);
  if (Zell_ScrollBar* bar = HorizontalBar()) bar->SetPosition(columnSkip);
  Invalidate(true);
}

void Zell_Grid::ScrollToCell(int32_t column, int32_t row) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  PlatformRect content = ContentRect();
  int32_t rowSkip = ScrolledRows();
  int32_t columnSkip = ScrolledColumns();
  // Frozen rows and out-of-range rows leave the row scroll as it is.
  if (row >= frozenRows_ && row < RowCount()) {
    int32_t room = content.Height() - FrozenHeight();
    int32_t index = row - frozenRows_;
    // A row hidden above becomes the first scrolled row.
    if (index < rowSkip) {
      rowSkip = index;
    } else if (row >= frozenRows_ + rowSkip + std::max(RowsFitting(frozenRows_ + rowSkip, room), 1)) {
      // The fewest rows hidden that bring this one whole to the bottom.
      int32_t first = row;
      int32_t total = rowHeights_[static_cast<size_t>(row)];
      // With heights of 20, room 50, no frozen rows and row 7 wanted while rowSkip is 0,
      // RowsFitting gives 2, so row 7 lies below. Walking back adds row 6 (total 40) and stops at
      // row 5 (total 60), so rowSkip becomes 6 and rows 6 and 7 show whole. The max of 1 counts a
      // row taller than the room as shown when it comes first.
      while (first - 1 >= frozenRows_ && total + rowHeights_[static_cast<size_t>(first - 1)] <= room) {
        total += rowHeights_[static_cast<size_t>(--first)];
      }
      rowSkip = first - frozenRows_;
    }
  }
  if (column >= frozenColumns_ && column < ColumnCount()) {
    int32_t room = content.Width() - FrozenWidth();
    int32_t index = column - frozenColumns_;
    if (index < columnSkip) {
      columnSkip = index;
    } else if (column >= frozenColumns_ + columnSkip + std::max(ColumnsFitting(frozenColumns_ + columnSkip, room), 1)) {
      int32_t first = column;
      int32_t total = columnWidths_[static_cast<size_t>(column)];
      while (first - 1 >= frozenColumns_ && total + columnWidths_[static_cast<size_t>(first - 1)] <= room) {
        total += columnWidths_[static_cast<size_t>(--first)];
      }
      columnSkip = first - frozenColumns_;
    }
  }
  // Both directions are applied together, followed by one repaint.
  SetScroll(rowSkip, columnSkip);
}

namespace {

// The index shown at `offset` pixels from the start, or the last one shown
// (`inside` false) when the offset lies past them all; -1 when none is shown.
int32_t IndexAtOffset(const ZoneVector<int32_t>& sizes, ShownOrder order, int32_t offset, bool& inside) {
  auto count = static_cast<int32_t>(sizes.size());
  int32_t last = -1;
  int32_t end = 0;
  inside = false;
  // The walk follows ShownOrder, so hidden rows add no pixels to the running end.
  for (int32_t index = order.First(); index < count; index = order.Next(index)) {
    last = index;
    end += sizes[static_cast<size_t>(index)];
    // A negative offset lands in the first index shown.
    if (offset < end) {
      inside = true;
      break;
    }
  }
  // If the loop ends without a match, `inside` stays false and the last index shown is returned.
  // It is -1 when no index was visited. With one frozen row, skip 3, heights of 20 and offset 30,
  // row 0 ends at 20 and row 4 ends at 40, so the result is 4.
  return last;
}

}  // namespace

int32_t Zell_Grid::RowAtOffset(int32_t offset) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  bool inside;
  // `inside` is ignored, so an offset past the last row yields the last row shown; CellTowards
  // relies on this while dragging past the edge.
  return IndexAtOffset(rowHeights_, ShownOrder{frozenRows_, ScrolledRows()}, offset, inside);
}

int32_t Zell_Grid::ColumnAtOffset(int32_t offset) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  bool inside;
  return IndexAtOffset(columnWidths_, ShownOrder{frozenColumns_, ScrolledColumns()}, offset, inside);
}

bool Zell_Grid::CellAt(int32_t px, int32_t py, GridCell& cell) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  PlatformRect content = ContentRect();
  // Points over the frame, the bars or the corner are not cells.
  if (!content.Contains(px, py)) return false;
  bool rowInside, columnInside;
  int32_t row = IndexAtOffset(rowHeights_, ShownOrder{frozenRows_, ScrolledRows()}, py - content.top, rowInside);
  int32_t column =
      IndexAtOffset(columnWidths_, ShownOrder{frozenColumns_, ScrolledColumns()}, px - content.left, columnInside);
  // A point in the content but below the last row or right of the last column (the area painted
  // with the back colour) is no cell.
  if (!rowInside || !columnInside) return false;
  cell = GridCell{column, row};
  return true;
}

// ---- Face ----

void Zell_Grid::PaintCell(GridCell cell, const PlatformRect& box, const PlatformRect& content) {
  PlatformRect inner = box;
  // Any cell in a frozen row or a frozen column is drawn as a header, with a raised bevel and no
  // grid lines.
  if (cell.row < frozenRows_ || cell.column < frozenColumns_) {
    PaintBevel(BevelStyle::kRaised, 1, headerColour, inner);
    PaintRect(inner, headerColour);
  } else {
    // The right and bottom lines; the left and top ones are the neighbours'.
    inner.right = box.right - 1;
    inner.bottom = box.bottom - 1;
    // The body cell gives up its last pixel column and row to grid lines. The fill shows the
    // selection colour when IsSelected holds.
    PaintRect(inner, IsSelected(cell) ? gridSelectColour : backColour);
    PaintRect(PlatformRect{inner.right, box.top, box.right, box.bottom}, gridLineColour);
    PaintRect(PlatformRect{box.left, inner.bottom, inner.right, box.bottom}, gridLineColour);
  }
  PlatformRect saved = clipRect;
  // Drawing is clipped to the cell's inner part, within both the content and the clip already in
  // force, so the owner cannot draw over the bars or into neighbouring cells.
  clipRect = IntersectRects(IntersectRects(inner, content), saved);
  if (!clipRect.Empty()) {
    // The callback and the focus mark run only when part of the cell shows.
    onCellPaint(this, cell, inner);
    PaintFocusMark(cell, inner);
  }
  // The previous clip is restored for the next cell.
  clipRect = saved;
}

void Zell_Grid::PaintFocusMark(GridCell cell, const PlatformRect& inner) {
  // The mark appears only while the grid has focus, only on the selection's last row, and never on
  // a header cell.
  if (!HasFocus() || cell.row != selection_.lastRow || cell.row < frozenRows_ || cell.column < frozenColumns_) return;
  bool rowSelect = HasOption(kGridRowSelect);
  if (!rowSelect && cell.column != selection_.lastColumn) return;
  // The dotted pen uses the selection colour blended toward white.
  SetPenLook(Blend(gridSelectColour, 0xFFFFFF, 3, 2), PenStyle::kDot, 1);
  // Lines are not clipped by clipRect: each edge is drawn only where it is shown.
  PlatformRect shown = clipRect;
  // The edges are limited to the part of the cell inside the clip; a cell with nothing shown draws
  // no mark.
  int32_t l = std::max(inner.left, shown.left), r = std::min(inner.right, shown.right);
  int32_t t = std::max(inner.top, shown.top), b = std::min(inner.bottom, shown.bottom);
  if (l >= r || t >= b) return;
  // An edge is drawn only when it lies within the shown area, so a cell cut by the content's edge
  // keeps its outline open on that side.
  if (inner.top >= shown.top) PaintLine(l, inner.top, r, inner.top);
  if (inner.bottom <= shown.bottom) PaintLine(l, inner.bottom - 1, r, inner.bottom - 1);
  // With whole-row selection each cell in the row gets only top and bottom lines, which makes one
  // unbroken band across the row.
  if (rowSelect) return;
  if (inner.left >= shown.left) PaintLine(inner.left, t, inner.left, b);
  if (inner.right <= shown.right) PaintLine(inner.right - 1, t, inner.right - 1, b);
}

void Zell_Grid::Paint() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Intersecting with the clip keeps the walk from drawing rows outside the area being repainted.
  PlatformRect content = IntersectRects(ContentRect(), clipRect);
  // The corner between the two bars.
  if (VerticalBar() && HorizontalBar()) {
    PaintRect(PlatformRect{vertical_->x, horizontal_->y, vertical_->x + vertical_->width,
                           horizontal_->y + horizontal_->height},
              headerColour);
  }
  // Cells past the content's edges lie under the bars and the corner.
  PlatformRect saved = clipRect;
  clipRect = content;
  ShownOrder rows{frozenRows_, ScrolledRows()};
  ShownOrder columns{frozenColumns_, ScrolledColumns()};
  int32_t rowCount = RowCount();
  int32_t columnCount = ColumnCount();
  int32_t top = content.top;
  // Only the rows shown are walked, and the walk stops at the content's bottom, so painting time
  // does not grow with the row count.
  for (int32_t row = rows.First(); row < rowCount && top < content.bottom; row = rows.Next(row)) {
    int32_t rowHeight = rowHeights_[static_cast<size_t>(row)];
    int32_t left = content.left;
    for (int32_t column = columns.First(); column < columnCount && left < content.right;
         column = columns.Next(column)) {
      int32_t columnWidth = columnWidths_[static_cast<size_t>(column)];
      PaintCell(GridCell{column, row}, PlatformRect{left, top, left + columnWidth, top + rowHeight}, content);
      left += columnWidth;
    }
    // The strip right of the last column is filled with the back colour.
    if (left < content.right) PaintRect(PlatformRect{left, top, content.right, top + rowHeight}, backColour);
    top += rowHeight;
  }
  // The area below the last row is filled the same way.
  if (top < content.bottom) PaintRect(PlatformRect{content.left, top, content.right, content.bottom}, backColour);
  clipRect = saved;
}

}  // namespace tapsmith
