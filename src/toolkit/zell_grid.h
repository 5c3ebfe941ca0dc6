// Zell_Grid: a table of cells with per-column widths and per-row heights,
// frozen header rows and columns, a rectangular (or whole-row) selection,
// and the scroll bars it needs. The owner draws every cell's content through
// onCellPaint; the grid draws the lines, the headers and the selection.
//
// Scrolling is by whole rows and columns: the vertical bar's maximum less its
// position is the number of rows hidden above the first scrolled row, the
// horizontal bar's position the number of columns hidden left of the first
// scrolled column. Painting and hit testing walk only the rows and columns
// shown, so a grid of ten thousand rows paints as fast as one of forty.
//
// Threads: the content (sizes, counts, selection) is guarded by a recursive
// mutex; an owner that changes the data its onCellPaint draws from another
// thread holds Mutex() meanwhile. Counts and sizes change on the GUI thread
// (the scroll bars are created and laid out then).
#pragma once

#include <mutex>

#include "toolkit/zell_scroll_bar.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

// Options of a grid (option bits of 64 and above).
enum GridOption : uint32_t {
  kGridRowSelect = 0x40,        // the selection covers whole rows
  kGridExtendSelection = 0x80,  // dragging (and Shift) extends the selection from its first cell
};

struct GridCell {
  int32_t column = 0;
  int32_t row = 0;
  bool operator==(const GridCell&) const = default;
};

// The selected rectangle as set: the first cell is where it started (a drag
// or Shift extends from it), the last one where it ends; either may be the
// larger. All -1: nothing selected.
struct GridSelection {
  int32_t firstColumn = -1;
  int32_t firstRow = -1;
  int32_t lastColumn = -1;
  int32_t lastRow = -1;
  bool operator==(const GridSelection&) const = default;
};

class Zell_Grid : public Zell_Window {
 public:
  static constexpr int32_t kDefaultColumnWidth = 50;
  static constexpr int32_t kDefaultRowHeight = 20;
  static constexpr int32_t kScrollBarSize = 16;
  // Set by MarkChanged; the owner clears it (ClearWidgetState) when it has
  // taken note.
  static constexpr uint32_t kStateChanged = kStateFirstWidget;

  Zell_Grid(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t columns,
            int32_t rows);
  ~Zell_Grid() override;

  void OnMouse(MouseKind kind, uint32_t keys, int32_t x, int32_t y, int32_t wheelDelta) override;
  bool OnKey(KeyKind kind, uint32_t key) override;
  void Paint() override;
  void Resize(int32_t newWidth, int32_t newHeight) override;

  std::recursive_mutex& Mutex() const { return mutex_; }

  int32_t ColumnCount() const;
  int32_t RowCount() const;
  int32_t FrozenColumns() const;
  int32_t FrozenRows() const;
  // 0 for an index out of range.
  int32_t ColumnWidth(int32_t column) const;
  int32_t RowHeight(int32_t row) const;

  // New columns get the default width, new rows the default height; the
  // selection is limited to what is left.
  void SetColumnCount(int32_t columns);
  void SetRowCount(int32_t rows);
  // Header rows and columns that never scroll (limited to the counts).
  void SetFrozenRows(int32_t rows);
  void SetFrozenColumns(int32_t columns);
  // Widths and heights below 1 are stored as 1; indexes out of range are ignored.
  void SetColumnWidth(int32_t column, int32_t width);
  void SetRowHeight(int32_t row, int32_t height);

  // Passes the rectangle through onSelecting, stores it and repaints.
  void SetSelection(int32_t firstColumn, int32_t firstRow, int32_t lastColumn, int32_t lastRow);
  GridSelection Selection() const;
  // The selection drawn: inside the rectangle, or its rows with kGridRowSelect.
  bool IsSelected(GridCell cell) const;
  // Every corner of the selection is a cell of the grid.
  bool SelectionInside() const;
  // Sets kStateChanged and repaints.
  void MarkChanged();

  // Rows hidden above the first scrolled row, columns left of the first
  // scrolled column.
  int32_t ScrolledRows() const;
  int32_t ScrolledColumns() const;
  // Scrolls the least needed to show the cell whole (frozen parts never scroll).
  void ScrollToCell(int32_t column, int32_t row);
  // The cell under a point of the grid; false outside the cells.
  bool CellAt(int32_t x, int32_t y, GridCell& cell) const;
  // The area the cells are drawn in: inside the frame, without the bars.
  PlatformRect ContentRect() const;

  // Null while everything fits that way.
  Zell_ScrollBar* VerticalBar() const;
  Zell_ScrollBar* HorizontalBar() const;

  // A left press on a cell.
  WindowCallback<GridCell> onCellPress;
  // Draws a cell's content into `cell` (inside its lines or header bevel);
  // drawing is clipped to the part of the cell shown.
  WindowCallback<GridCell, const PlatformRect&> onCellPaint;
  // After a left release or a keyboard move, when the selection lies inside the grid.
  WindowCallback<> onSelectionDone;
  // May change a new selection before it is stored.
  WindowCallback<GridSelection&> onSelecting;

  ColourRef headerColour = 0x806060;
  ColourRef gridLineColour = 0x808080;
  ColourRef gridSelectColour = 0x702020;

 private:
  // Shows, hides and sizes the scroll bars for the current content and size.
  void LayOut();
  // The rows (columns) from the first scrolled one on that fit whole into
  // `room` pixels when the last one is at the end: the largest skip.
  int32_t MaxRowSkip(int32_t room) const;
  int32_t MaxColumnSkip(int32_t room) const;
  int32_t FrozenHeight() const;
  int32_t FrozenWidth() const;
  // Rows (columns) shown whole from `first` on in `room` pixels.
  int32_t RowsFitting(int32_t first, int32_t room) const;
  int32_t ColumnsFitting(int32_t first, int32_t room) const;
  void SetScroll(int32_t rowSkip, int32_t columnSkip);
  // The shown row (column) at a distance from the content's top (left), or
  // the last one shown when the distance lies past them; -1 when none is shown.
  int32_t RowAtOffset(int32_t offset) const;
  int32_t ColumnAtOffset(int32_t offset) const;
  void PaintCell(GridCell cell, const PlatformRect& box, const PlatformRect& content);
  // The keyboard's place (the selection's last cell, or its row): a dotted outline.
  void PaintFocusMark(GridCell cell, const PlatformRect& inner);
  // The cell under a point, with points outside the content moved onto its
  // edge (dragging a selection past the edge scrolls one step).
  GridCell CellTowards(int32_t x, int32_t y);
  // Moves the selection's last cell (or the only cell) as a key does.
  void MoveCursor(int32_t column, int32_t row, bool extend);
  static void OnBarScroll(void* context, Zell_Window* sender, double position);

  mutable std::recursive_mutex mutex_;
  ZoneVector<int32_t> columnWidths_;
  ZoneVector<int32_t> rowHeights_;
  int32_t frozenColumns_ = 0;
  int32_t frozenRows_ = 0;
  GridSelection selection_;
  Zell_ScrollBar* vertical_ = nullptr;
  Zell_ScrollBar* horizontal_ = nullptr;
  bool dragging_ = false;  // a left press on a cell not yet released
};

}  // namespace tapsmith
