// Grid: sizes and counts, the scroll bars it makes, hit testing with frozen
// headers and scrolled content, selection by mouse and keyboard, the
// callbacks and what a paint draws.
#include <set>

#include "toolkit/zell_grid.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

// Each Make builds a 202 x 202 grid inside a framed top window. Its press, done and paint
// callbacks are wired to record into the fixture's members.
class GridTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    top_ = new ProbeWindow(nullptr, 100, 100, 500, 400, Zell_Window::NoQuitOnDestroy | Zell_Window::Framed);
    top_->Show();
    FlushMessages();
  }
  // A grid at (10, 10), 202 x 202 with its frame: 200 x 200 inside.
  Zell_Grid* Make(int32_t columns, int32_t rows, uint32_t options = 0) {
    // grid_ always points at the grid made last. An earlier one stays as a child of top_.
    grid_ = new Zell_Grid(top_, 10, 10, 202, 202, columns, rows);
    // Options of 0 leave the grid's own defaults.
    if (options) grid_->SetOptions(options);
    grid_->onCellPress.Set([](void* c, Zell_Window*, GridCell cell) { static_cast<GridTest*>(c)->presses_.push_back(cell); },
                           this);
    grid_->onSelectionDone.Set([](void* c, Zell_Window*) { static_cast<GridTest*>(c)->done_++; }, this);
    grid_->onCellPaint.Set(
        [](void* c, Zell_Window*, GridCell cell, const PlatformRect&) { static_cast<GridTest*>(c)->painted_.push_back(cell); },
        this);
    grid_->Show();
    FlushMessages();
    return grid_;
  }
  // Grid coordinates to the screen.
  void Screen(int32_t& x, int32_t& y) { grid_->ToScreen(x, y); }
  // OnMouse is called directly, skipping the headless pointer and the queue. The coordinates are
  // relative to the grid, and no flush is needed.
  void Press(int32_t x, int32_t y, uint32_t keys = kMouseLeft) {
    grid_->OnMouse(MouseKind::kLeftDown, keys, x, y, 0);
  }
  void Key(uint32_t key) {
    HeadlessKey(key, true);
    HeadlessKey(key, false);
    // Flushing after each key lets the grid handle it before the next check.
    FlushMessages();
  }

  ProbeWindow* top_ = nullptr;
  Zell_Grid* grid_ = nullptr;
  std::vector<GridCell> presses_;
  std::vector<GridCell> painted_;
  int done_ = 0;
};

TEST_F(GridTest, SizesAndCounts) {
  auto* grid = Make(3, 4);
  EXPECT_EQ(grid->ColumnWidth(2), Zell_Grid::kDefaultColumnWidth);
  EXPECT_EQ(grid->RowHeight(3), Zell_Grid::kDefaultRowHeight);
  grid->SetColumnWidth(1, 0);
  EXPECT_EQ(grid->ColumnWidth(1), 1) << "a width of 0 is stored as 1";
  grid->SetRowHeight(0, -7);
  EXPECT_EQ(grid->RowHeight(0), 1);
  // Indexes outside the grid change nothing. Reading a width past the end gives 0.
  grid->SetColumnWidth(3, 99);  // past the end: ignored
  grid->SetRowHeight(-1, 99);
  EXPECT_EQ(grid->ColumnCount(), 3);
  EXPECT_EQ(grid->ColumnWidth(3), 0);
  grid->SetColumnWidth(2, 30);
  // Growing the column count keeps the widths already set and gives new columns the default.
  grid->SetColumnCount(5);
  EXPECT_EQ(grid->ColumnWidth(2), 30);
  EXPECT_EQ(grid->ColumnWidth(4), Zell_Grid::kDefaultColumnWidth);
  grid->SetRowCount(6);
  EXPECT_EQ(grid->RowHeight(5), Zell_Grid::kDefaultRowHeight);
  grid->SetFrozenRows(9);
  EXPECT_EQ(grid->FrozenRows(), 6) << "no more frozen rows than rows";
}

TEST_F(GridTest, ScrollBarsAppearWhenNeeded) {
  // The content is 3 x 50 = 150 wide and 5 x 20 = 100 high.
  auto* grid = Make(3, 5);  // 150 x 100 in 200 x 200
  EXPECT_EQ(grid->VerticalBar(), nullptr);
  EXPECT_EQ(grid->HorizontalBar(), nullptr);
  // 10 rows x 20 = 200, exactly the inner height.
  grid->SetRowCount(10);  // exactly 200 high: still fits
  EXPECT_EQ(grid->VerticalBar(), nullptr);
  grid->SetRowCount(11);
  ASSERT_NE(grid->VerticalBar(), nullptr);
  // The content's right edge is the 1-pixel frame plus 200, less the bar's width.
  EXPECT_EQ(grid->ContentRect().right, 1 + 200 - Zell_Grid::kScrollBarSize);
  EXPECT_EQ(grid->HorizontalBar(), nullptr) << "150 wide still fits beside the bar";
  // The largest skip leaves the last rows whole at the bottom: 200 / 20 = 10 rows.
  EXPECT_EQ(grid->VerticalBar()->Max(), 1.0);
  EXPECT_EQ(grid->VerticalBar()->Position(), 1.0) << "at the top";
  // 50 + 50 + 90 = 190 is wider than the 200 - 16 = 184 left beside the vertical bar.
  grid->SetColumnWidth(2, 90);  // 190 wide: too wide beside the vertical bar
  ASSERT_NE(grid->HorizontalBar(), nullptr);
  // The horizontal bar takes 16 rows of pixels: 9 rows fit, 2 may scroll away.
  EXPECT_EQ(grid->VerticalBar()->Max(), 2.0);
  EXPECT_EQ(grid->ContentRect().bottom, 1 + 200 - Zell_Grid::kScrollBarSize);
  // 3 rows need only 60 pixels. With no vertical bar, the full 200 is free and 190 fits.
  grid->SetRowCount(3);  // the rows fit again: then so do the columns
  EXPECT_EQ(grid->VerticalBar(), nullptr);
  EXPECT_EQ(grid->HorizontalBar(), nullptr);
}

TEST_F(GridTest, HitTestingWithFrozenHeadersAndScrolledContent) {
  auto* grid = Make(8, 1000);
  grid->SetFrozenRows(1);
  grid->SetFrozenColumns(1);
  grid->SetColumnWidth(0, 30);
  // This scrolls until cell (6, 500) is in view. The skips are read back rather than assumed.
  grid->ScrollToCell(6, 500);
  int32_t rowSkip = grid->ScrolledRows();
  int32_t columnSkip = grid->ScrolledColumns();
  ASSERT_GT(rowSkip, 0);
  ASSERT_GT(columnSkip, 0);
  struct Case {
    int32_t x, y;
    bool found;
    GridCell cell;
  };
  // These are grid coordinates, with the frozen column 30 wide and the frozen row 20 high. In the
  // fourth case, x = 86 lies in the second scrolled column (81..130) and y = 64 in the third
  // scrolled row (61..80).
  const Case cases[] = {
      {5, 5, true, {0, 0}},                                        // the corner header
      {35, 5, true, {1 + columnSkip, 0}},                          // a column header, scrolled
      {5, 25, true, {0, 1 + rowSkip}},                             // a row header, scrolled
      {35 + 50 + 1, 21 + 20 * 2 + 3, true, {2 + columnSkip, 3 + rowSkip}},
      {0, 5, false, {}},                                           // the frame
      {1 + 200 - 8, 50, false, {}},                                // the vertical bar
  };
  for (const Case& c : cases) {
    // -9 catches a CellAt that reports a hit without writing the cell.
    GridCell cell{-9, -9};
    EXPECT_EQ(grid->CellAt(c.x, c.y, cell), c.found) << c.x << "," << c.y;
    if (c.found) {
      EXPECT_EQ(cell.column, c.cell.column) << c.x << "," << c.y;
      EXPECT_EQ(cell.row, c.cell.row) << c.x << "," << c.y;
    }
  }
  // The scrolled cell asked for is shown whole.
  GridCell last;
  ASSERT_TRUE(grid->CellAt(grid->ContentRect().right - 1, grid->ContentRect().bottom - 1, last));
  EXPECT_GE(last.row, 500);
  EXPECT_GE(last.column, 6);
  // Below the last row there is no cell.
  auto* small = Make(2, 2);
  GridCell none;
  // The 2 x 2 grid is only 100 wide and 40 high, so both points miss every cell.
  EXPECT_FALSE(small->CellAt(20, 100, none));
  EXPECT_FALSE(small->CellAt(150, 10, none));
}

TEST_F(GridTest, PressAndDragSelect) {
  auto* grid = Make(4, 8, kGridExtendSelection);
  // The selection comes by reference before it is applied, so the owner can narrow it.
  grid->onSelecting.Set(
      [](void*, Zell_Window*, GridSelection& s) {
        // The owner keeps the selection off column 3.
        s.lastColumn = std::min(s.lastColumn, 2);
      },
      nullptr);
  // 1 for the frame, plus one 50-wide column and one 20-high row, plus 10 lands inside cell (1,
  // 1).
  int32_t x = 1 + 50 + 10, y = 1 + 20 + 10;  // cell (1, 1)
  Screen(x, y);
  HeadlessMovePointer(x, y);
  // A real press through the back end is used so the grid takes the pointer capture.
  HeadlessPressButton(PointerButton::kLeft);
  FlushMessages();
  ASSERT_EQ(presses_.size(), 1u);
  EXPECT_EQ(presses_[0], (GridCell{1, 1}));
  EXPECT_EQ(grid->Selection(), (GridSelection{1, 1, 1, 1}));
  EXPECT_TRUE(grid->HoldsCapture());
  HeadlessMovePointer(x + 150, y + 60);  // over cell (4?) no: column 3 is the last
  FlushMessages();
  // y = 31 + 60 = 91 is row 4. The column, past column 2, is cut back to 2 by the callback. The
  // first cell stays the anchor.
  EXPECT_EQ(grid->Selection(), (GridSelection{1, 1, 2, 4})) << "extended from the first cell, then limited";
  HeadlessMovePointer(x - 60, y - 25);
  FlushMessages();
  // The pointer is back at (1, 6), cell (0, 0). The last corner may come before the first, as the
  // selection is not reordered.
  EXPECT_EQ(grid->Selection(), (GridSelection{1, 1, 0, 0}));
  EXPECT_EQ(done_, 0);
  HeadlessReleaseButton(PointerButton::kLeft);
  FlushMessages();
  EXPECT_EQ(done_, 1);
  EXPECT_FALSE(grid->HoldsCapture());
  EXPECT_TRUE(grid->IsSelected({0, 1}));
  EXPECT_FALSE(grid->IsSelected({2, 1}));
}

// Without kGridExtendSelection, the moves below carry the single cell with the pointer.
TEST_F(GridTest, WithoutExtendingADragMovesTheSingleCell) {
  auto* grid = Make(4, 8);
  Press(1 + 10, 1 + 10);
  // (111, 71) is column 110 / 50 = 2 and row 70 / 20 = 3.
  grid->OnMouse(MouseKind::kMove, kMouseLeft, 1 + 110, 1 + 70, 0);
  EXPECT_EQ(grid->Selection(), (GridSelection{2, 3, 2, 3}));
  grid->OnMouse(MouseKind::kLeftUp, 0, 1 + 110, 1 + 70, 0);
  EXPECT_EQ(done_, 1);
}

TEST_F(GridTest, DraggingPastTheBottomScrolls) {
  auto* grid = Make(3, 100, kGridExtendSelection);
  Press(1 + 10, 1 + 10);
  // y = 251 is below the 200 inside, so one row scrolls away.
  grid->OnMouse(MouseKind::kMove, kMouseLeft, 1 + 10, 1 + 250, 0);
  EXPECT_EQ(grid->ScrolledRows(), 1);
  GridSelection s = grid->Selection();
  EXPECT_EQ(s.firstRow, 0);
  EXPECT_EQ(s.lastRow, 9 + 1) << "the row now at the bottom edge";
}

TEST_F(GridTest, DoubleAndRightClicks) {
  auto* grid = Make(4, 8);
  // These are statics because the captureless callbacks get no context. They are reset for each
  // run.
  static int doubles = 0;
  static int rightPresses = 0;
  doubles = rightPresses = 0;
  grid->onDoubleClick.Set([](void*, Zell_Window*) { ++doubles; }, nullptr);
  grid->onRightPress.Set([](void*, Zell_Window*, int32_t, int32_t) { ++rightPresses; }, nullptr);
  // (61, 31) is cell (1, 1).
  grid->OnMouse(MouseKind::kLeftDouble, kMouseLeft, 1 + 60, 1 + 30, 0);
  EXPECT_EQ(doubles, 1);
  grid->OnMouse(MouseKind::kLeftUp, 0, 1 + 60, 1 + 30, 0);
  grid->SetSelection(0, 0, 2, 2);
  grid->OnMouse(MouseKind::kRightDown, kMouseRight, 1 + 60, 1 + 30, 0);
  EXPECT_EQ(grid->Selection(), (GridSelection{0, 0, 2, 2})) << "inside the selection it stays";
  // (161, 131) is cell (3, 6), outside the selection, so the selection moves there.
  grid->OnMouse(MouseKind::kRightDown, kMouseRight, 1 + 160, 1 + 130, 0);
  EXPECT_EQ(grid->Selection(), (GridSelection{3, 6, 3, 6}));
  EXPECT_EQ(rightPresses, 2);
  // A double click off the cells does nothing.
  grid->OnMouse(MouseKind::kLeftDouble, kMouseLeft, 0, 0, 0);
  EXPECT_EQ(doubles, 1);
}

TEST_F(GridTest, WheelScrollsTheVerticalBarAndShiftTheHorizontal) {
  auto* grid = Make(10, 100);
  int32_t x = 50, y = 50;
  Screen(x, y);
  HeadlessMovePointer(x, y);
  // Two notches down skip 6 rows.
  HeadlessWheel(-2);
  FlushMessages();
  EXPECT_EQ(grid->ScrolledRows(), 6);
  HeadlessKey(kKeyShift, true);
  // With Shift held, one notch moves one column and the rows stay put.
  HeadlessWheel(-1);
  HeadlessKey(kKeyShift, false);
  FlushMessages();
  EXPECT_EQ(grid->ScrolledColumns(), 1);
  EXPECT_EQ(grid->ScrolledRows(), 6);
}

TEST_F(GridTest, KeysMoveTheSelectionAndScrollItIntoView) {
  auto* grid = Make(6, 100, kGridExtendSelection);
  grid->SetFrozenRows(1);
  grid->SetFrozenColumns(1);
  grid->Focus();
  FlushMessages();
  // The first cell after the headers is (1, 1), because one row and one column are frozen.
  Key(kKeyDown);  // from nothing: the first cell after the headers
  EXPECT_EQ(grid->Selection(), (GridSelection{1, 1, 1, 1}));
  Key(kKeyUp);
  EXPECT_EQ(grid->Selection(), (GridSelection{1, 1, 1, 1})) << "the headers are not reached";
  Key(kKeyPageDown);
  GridSelection s = grid->Selection();
  EXPECT_GT(s.lastRow, 5);
  HeadlessKey(kKeyControl, true);
  Key(kKeyEnd);
  HeadlessKey(kKeyControl, false);
  FlushMessages();
  EXPECT_EQ(grid->Selection(), (GridSelection{5, 99, 5, 99}));
  // Scrolled into view, whole at the bottom right: 184 - 20 pixels hold 8
  // rows, 184 - 50 hold 2 columns of 50.
  EXPECT_EQ(grid->ScrolledRows(), 99 - 7 - 1);
  EXPECT_EQ(grid->ScrolledColumns(), 5 - 1 - 1);
  GridCell corner;
  PlatformRect content = grid->ContentRect();
  // The frozen column plus two 50-wide columns, less 1, and the header plus 8 rows, less 1, gives
  // the bottom right pixel, which must hold (5, 99).
  ASSERT_TRUE(grid->CellAt(content.left + 50 + 50 + 49, content.top + 20 + 8 * 20 - 1, corner));
  EXPECT_EQ(corner, (GridCell{5, 99}));
  HeadlessKey(kKeyShift, true);
  // With Shift held, only the last corner moves. The anchor stays at (5, 99).
  Key(kKeyLeft);
  Key(kKeyUp);
  HeadlessKey(kKeyShift, false);
  FlushMessages();
  EXPECT_EQ(grid->Selection(), (GridSelection{5, 99, 4, 98}));
  // Home without Shift goes to the first column after the frozen one, in the row of the last
  // corner, and scrolls the columns back.
  Key(kKeyHome);
  EXPECT_EQ(grid->Selection(), (GridSelection{1, 98, 1, 98}));
  EXPECT_EQ(grid->ScrolledColumns(), 0);
  // There are seven selection keys in all, Down, Up, PageDown, End, Left, Up and Home, including
  // the Up that could not move.
  EXPECT_EQ(done_, 7);
}

TEST_F(GridTest, RowSelectionKeysHomeAndEndGoThroughRows) {
  auto* grid = Make(3, 50, kGridRowSelect);
  grid->Focus();
  FlushMessages();
  Key(kKeyEnd);
  EXPECT_EQ(grid->Selection().lastRow, 49);
  // Without frozen rows, Home reaches row 0.
  Key(kKeyHome);
  EXPECT_EQ(grid->Selection().lastRow, 0);
  EXPECT_TRUE(grid->IsSelected({2, 0})) << "the whole row";
}

TEST_F(GridTest, ShrinkingTheRowsLimitsTheSelection) {
  auto* grid = Make(3, 50);
  // This covers columns 0 to 2 and rows 40 to 45.
  grid->SetSelection(0, 40, 2, 45);
  grid->SetRowCount(10);
  // Both rows are cut to the last row left, 9.
  EXPECT_EQ(grid->Selection(), (GridSelection{0, 9, 2, 9}));
  EXPECT_TRUE(grid->SelectionInside());
  // With no rows left, the selection can lie in no cell.
  grid->SetRowCount(0);
  EXPECT_FALSE(grid->SelectionInside());
}

TEST_F(GridTest, APaintDrawsOnlyTheCellsShown) {
  auto* grid = Make(3, 10002, kGridRowSelect);
  grid->SetFrozenRows(1);
  grid->ScrollToCell(0, 5000);
  grid->SetSelection(1, 5000, 1, 5000);
  painted_.clear();
  grid->Invalidate(true);
  FlushMessages();
  std::set<int32_t> rows;
  for (const GridCell& cell : painted_) rows.insert(cell.row);
  // 200 pixels: the header and nine rows.
  EXPECT_EQ(painted_.size(), 3u * 10u);
  EXPECT_EQ(*rows.begin(), 0);
  EXPECT_TRUE(rows.count(5000));
  // The header in its colour, a selected row (all of it), the lines.
  int32_t gx = 10, gy = 10;  // the grid in the top window
  // The point is inside cell (0, 0), the frozen header.
  EXPECT_EQ(ColourAt(top_, gx + 1 + 25, gy + 1 + 10), grid->headerColour);
  GridCell cell;
  int32_t selectedY = -1;
  // The selected row's place on screen is found through CellAt, since the scroll position is read
  // back rather than assumed.
  for (int32_t y = 30; y < 200; y += 20) {
    if (grid->CellAt(10, y, cell) && cell.row == 5000) selectedY = y;
  }
  ASSERT_GE(selectedY, 0);
  EXPECT_EQ(ColourAt(top_, gx + 10, gy + selectedY), grid->gridSelectColour);
  // Pixel 49 of the first column is where the grid line is drawn.
  EXPECT_EQ(ColourAt(top_, gx + 1 + 49, gy + selectedY), grid->gridLineColour);
  // x = 121 is in the third column, which is also selected because kGridRowSelect selects the
  // whole row.
  EXPECT_EQ(ColourAt(top_, gx + 1 + 120, gy + selectedY), grid->gridSelectColour);
}

TEST_F(GridTest, CellPaintersMayUseTheGridAndItsLock) {
  auto* grid = Make(2, 3);
  grid->onCellPaint.Set(
      [](void*, Zell_Window* sender, GridCell cell, const PlatformRect& r) {
        auto* g = static_cast<Zell_Grid*>(sender);
        // A recursive mutex may be locked again by the thread that holds it.
        std::lock_guard<std::recursive_mutex> lock(g->Mutex());  // the same thread: no deadlock
        // The rectangle is 5 pixels wider than the cell on each side, to test clipping.
        if (cell.row == 1 && cell.column == 1) g->PaintRect(PlatformRect{r.left - 5, r.top, r.right + 5, r.bottom}, 0x00FF00);
      },
      nullptr);
  grid->Invalidate(true);
  FlushMessages();
  int32_t gx = 10 + 1, gy = 10 + 1;
  // (60, 30) inside the frame is column 1, row 1, the cell painted green.
  EXPECT_EQ(ColourAt(top_, gx + 60, gy + 30), 0x00FF00u);
  // x = 47 is in column 0. The widened rectangle reached it, but clipping kept it unpainted.
  EXPECT_EQ(ColourAt(top_, gx + 47, gy + 30), 0u) << "drawing is clipped to its cell";
}

}  // namespace
}  // namespace tapsmith::testing
