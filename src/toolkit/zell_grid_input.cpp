// Zell_Grid: the mouse (presses, selection by dragging, double and right
// clicks, the wheel) and the keyboard (moving the selection).
#include <algorithm>

#include "toolkit/zell_grid.h"

namespace tapsmith {

// Used while dragging: maps a point, which may lie outside the cells, to the cell the drag should
// reach, and scrolls one step when needed.
GridCell Zell_Grid::CellTowards(int32_t px, int32_t py) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  PlatformRect content = ContentRect();
  int32_t rowSkip = ScrolledRows();
  int32_t columnSkip = ScrolledColumns();
  // Over the frozen headers or past an edge: one step of scrolling that way,
  // and the cell at the edge of the scrolled part.
  int32_t scrolledTop = content.top + FrozenHeight();
  int32_t scrolledLeft = content.left + FrozenWidth();
  // A point above the scrolled part (over the frozen rows or beyond) scrolls back one row, never
  // below 0, and is moved onto the first scrolled row.
  if (py < scrolledTop) {
    rowSkip = std::max(rowSkip - 1, 0);
    py = scrolledTop;
  } else if (py >= content.bottom) {
    // A point at or below the bottom asks for one more row. The point moves to the content's last
    // pixel row.
    ++rowSkip;
    py = content.bottom - 1;
  }
  if (px < scrolledLeft) {
    columnSkip = std::max(columnSkip - 1, 0);
    px = scrolledLeft;
  } else if (px >= content.right) {
    ++columnSkip;
    px = content.right - 1;
  }
  // SetScroll runs only when a skip changed, so a drag inside the cells causes no extra repaint.
  if (rowSkip != ScrolledRows() || columnSkip != ScrolledColumns()) SetScroll(rowSkip, columnSkip);
  GridCell cell{ColumnAtOffset(px - content.left), RowAtOffset(py - content.top)};
  // With the scroll at its end the edge may lie past the last row or column.
  if (rowSkip > ScrolledRows() && cell.row < RowCount() - 1) cell.row = RowCount() - 1;
  if (columnSkip > ScrolledColumns() && cell.column < ColumnCount() - 1) cell.column = ColumnCount() - 1;
  return cell;
}

void Zell_Grid::OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  WindowWatch watch(this);
  switch (kind) {
    case MouseKind::kLeftDown:
    case MouseKind::kLeftDouble: {
      GridCell cell;
      // Presses outside every cell, over the bars or the empty area, do nothing. Header cells are
      // still cells.
      if (!CellAt(mx, my, cell)) return;
      onCellPress(this, cell);
      if (!watch.Alive()) return;
      // The mouse is captured, so moves and the release still arrive when the pointer leaves the
      // grid.
      CaptureMouse();
      dragging_ = true;
      GridSelection s = Selection();
      // Shift extends from the selection's first cell only with kGridExtendSelection and an
      // existing selection.
      if (HasOption(kGridExtendSelection) && (keys & kMouseShift) && s.firstRow >= 0) {
        SetSelection(s.firstColumn, s.firstRow, cell.column, cell.row);
      } else {
        SetSelection(cell.column, cell.row, cell.column, cell.row);
      }
      if (!watch.Alive()) return;
      // A double click reaches onDoubleClick only after the cell is selected and only when the
      // selection lies inside the grid.
      if (kind == MouseKind::kLeftDouble && SelectionInside()) onDoubleClick(this);
      return;
    }
    case MouseKind::kMove:
      if (dragging_ && (keys & kMouseLeft)) {
        GridCell cell = CellTowards(mx, my);
        // A row or column of -1 means nothing is shown in that direction, so the selection stays
        // as it is.
        if (cell.row < 0 || cell.column < 0) return;
        GridSelection s = Selection();
        if (HasOption(kGridExtendSelection) && s.firstRow >= 0) {
          SetSelection(s.firstColumn, s.firstRow, cell.column, cell.row);
        } else {
          SetSelection(cell.column, cell.row, cell.column, cell.row);
        }
        return;
      }
      // A move while dragging without the left button held means the release was missed; dragging
      // ends without onSelectionDone.
      dragging_ = false;  // a release that went elsewhere
      Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
      return;
    case MouseKind::kLeftUp:
      if (!dragging_) return;
      dragging_ = false;
      ReleaseMouse();
      // onSelectionDone runs once per drag, at the release, and only when all corners lie inside
      // the grid.
      if (watch.Alive() && SelectionInside()) onSelectionDone(this);
      return;
    case MouseKind::kRightDown: {
      // A right press on a cell outside the selection selects it first.
      GridCell cell;
      if (CellAt(mx, my, cell) && !IsSelected(cell)) SetSelection(cell.column, cell.row, cell.column, cell.row);
      if (watch.Alive()) onRightPress(this, mx, my);
      return;
    }
    case MouseKind::kWheel:
      // Shift turns the wheel sideways.
      if (Zell_ScrollBar* bar = (keys & kMouseShift) ? HorizontalBar() : VerticalBar()) {
        bar->OnMouse(kind, keys, 0, 0, wheelDelta);
      }
      return;
    default:
      Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
      return;
  }
}

void Zell_Grid::MoveCursor(int32_t column, int32_t row, bool extend) {
  WindowWatch watch(this);
  GridSelection s = Selection();
  if (extend && s.firstRow >= 0) {
    SetSelection(s.firstColumn, s.firstRow, column, row);
  } else {
    SetSelection(column, row, column, row);
  }
  if (!watch.Alive()) return;
  // The keyboard always brings the moved-to cell into view; the mouse does not.
  ScrollToCell(column, row);
  if (SelectionInside()) onSelectionDone(this);
}

bool Zell_Grid::OnKey(KeyKind kind, uint32_t key) {
  if (kind != KeyKind::kDown) return Zell_Window::OnKey(kind, key);
  int32_t rows = RowCount();
  int32_t columns = ColumnCount();
  int32_t firstRow = FrozenRows();
  int32_t firstColumn = FrozenColumns();
  // Without any scrolled row or column there is no cell for the keyboard, and the key is left
  // unhandled.
  if (rows <= firstRow || columns <= firstColumn) return false;
  GridSelection s = Selection();
  bool none = s.lastRow < 0 || s.lastColumn < 0;
  int32_t column = none ? firstColumn : s.lastColumn;
  int32_t row = none ? firstRow : s.lastRow;
  bool control = IsKeyDown(kKeyControl);
  bool rowSelect = HasOption(kGridRowSelect);
  int32_t page;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int32_t room = ContentRect().Height() - FrozenHeight();
    // A page is the number of rows shown whole, less one, and at least 1. With room 100 and
    // heights of 20, five rows fit, so a page is 4 rows.
    page = std::max(RowsFitting(firstRow + ScrolledRows(), room) - 1, 1);
  }
  // From no selection, the first move selects the first cell.
  int32_t step = none ? 0 : 1;
  switch (key) {
    case kKeyUp: row -= step; break;
    case kKeyDown: row += step; break;
    case kKeyLeft: column -= step; break;
    case kKeyRight: column += step; break;
    case kKeyPageUp: row -= step * page; break;
    case kKeyPageDown: row += step * page; break;
    // Home and End move along the row normally, along the column with whole-row selection, and
    // both ways with Control.
    case kKeyHome:
      if (control || rowSelect) row = firstRow;
      if (control || !rowSelect) column = firstColumn;
      break;
    case kKeyEnd:
      if (control || rowSelect) row = rows - 1;
      if (control || !rowSelect) column = columns - 1;
      break;
    default:
      return Zell_Window::OnKey(kind, key);
  }
  // The cursor is kept within the scrolled part, so a header cell never becomes the keyboard's
  // cell.
  row = std::clamp(row, firstRow, rows - 1);
  column = std::clamp(column, firstColumn, columns - 1);
  MoveCursor(column, row, HasOption(kGridExtendSelection) && IsKeyDown(kKeyShift));
  return true;
}

}  // namespace tapsmith
