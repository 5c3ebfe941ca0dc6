// Where the main window puts its controls, and how they follow a resize.
#include "app/main_window.h"

#include "app/aliasing_page.h"
#include "app/app_icon_pixels.h"
#include "app/frequency_page.h"
#include "app/main_menu.h"
#include "app/main_window_test_support.h"
#include "app/parameter_column.h"
#include "app/time_domain_page.h"
#include "plots/response_view.h"
#include "plots/taps_views.h"
#include "toolkit/zell_button.h"
#include "toolkit/zell_drop_down.h"
#include "toolkit/zell_grid.h"
#include "toolkit/zell_integer_field.h"
#include "toolkit/zell_group_frame.h"
#include "toolkit/zell_label.h"
#include "toolkit/zell_menu.h"
#include "toolkit/zell_number_field.h"
#include "toolkit/zell_scroll_bar.h"
#include "toolkit/zell_tab_control.h"

namespace tapsmith {
namespace {

using testing::Bounds;
using testing::BoundsOf;
using Column = ParameterColumn;

// The fixture adds nothing to MainWindowTest; the tests only open the window and read positions.
class MainWindowLayout : public testing::MainWindowTest {};

// The label a group frame shows at (4, 2).
const Zell_Window* FirstLabelOf(const Zell_Window* frame) {
  // The children are walked in order and the first one placed at (4, 2) is returned; if none is
  // found, the result is nullptr and the caller's assertion names the group.
  for (const Zell_Window* child = frame->FirstChild(); child; child = child->NextSibling()) {
    if (child->x == 4 && child->y == 2) return child;
  }
  return nullptr;
}

// The window opens at 100, 100 with a size of 600 x 400, and that size is also its minimum.
TEST_F(MainWindowLayout, TheWindowOpensAtItsBuiltInPlace) {
  MainWindow& window = Open();
  EXPECT_EQ(BoundsOf(&window), (Bounds{100, 100, 600, 400}));
  EXPECT_EQ(HeadlessWindowTitle(window.NativeHandle()), "Tapsmith");
  int iconWidth = 0, iconHeight = 0;
  HeadlessWindowIconSize(window.NativeHandle(), iconWidth, iconHeight);
  // The icon size reported is that of the largest image, 64 wide, and every image is handed to the
  // window.
  EXPECT_EQ(iconWidth, 64) << "the largest picture drawn for the window";
  EXPECT_EQ(HeadlessWindowIconCount(window.NativeHandle()), kAppIconImageCount);
  // Since the minimum equals the opening size, a first run starts as small as the window can be.
  EXPECT_EQ(window.minWidth, 600);
  EXPECT_EQ(window.minHeight, 400);
}

TEST_F(MainWindowLayout, TheLeftColumnHasEveryGroupInPlace) {
  MainWindow& window = Open();
  Column& column = window.Column();
  struct Expected {
    Column::Group group;
    Bounds frame;
    const char* label;
    int32_t labelWidth;
  };
  // The frames tile a column 246 wide, starting under the 18-pixel menu bar: half groups are 123
  // wide, side by side; rows are 40 high from y 80 to 240; and the 160-high taps group ends at the
  // window bottom, 400. The FIR and CIC frames together also make 88 + 158 = 246.
  const Expected groups[] = {
      {Column::kShapeGroup, {0, 18, 246, 62}, "Filter shape", 80},
      {Column::kFirSizeGroup, {0, 80, 88, 40}, "FIR size", 80},
      {Column::kCicGroup, {88, 80, 158, 40}, "CIC order", 73},
      {Column::kSamplingRateGroup, {0, 120, 123, 40}, "Sampling rate", 90},
      {Column::kLowerCutoffGroup, {123, 120, 123, 40}, "Lower cutoff", 90},
      {Column::kRampGroup, {0, 160, 123, 40}, "Ramp", 90},
      {Column::kUpperCutoffGroup, {123, 160, 123, 40}, "Upper cutoff", 90},
      {Column::kGainGroup, {0, 200, 123, 40}, "Filter gain", 90},
      {Column::kDataFormatGroup, {123, 200, 123, 40}, "Data format", 90},
      {Column::kTapsGroup, {0, 240, 246, 160}, "FIR taps values", 90},
  };
  // For each group the test checks the frame bounds, the label at (4, 2) that is 14 high, and the
  // label's text and width.
  for (const Expected& expected : groups) {
    const Zell_Window* frame = column.Frame(expected.group);
    ASSERT_NE(frame, nullptr) << expected.label;
    EXPECT_EQ(BoundsOf(frame), expected.frame) << expected.label;
    const Zell_Window* label = FirstLabelOf(frame);
    ASSERT_NE(label, nullptr) << expected.label;
    EXPECT_EQ(label->Text(), expected.label);
    EXPECT_EQ(BoundsOf(label), (Bounds{4, 2, expected.labelWidth, 14})) << expected.label;
  }
  // Full-width controls leave 4 pixels on each side of the frame: 4 + 238 + 4 = 246.
  EXPECT_EQ(BoundsOf(column.ShapeSelector()), (Bounds{4, 18, 238, 18}));
  EXPECT_EQ(BoundsOf(column.WindowLabel()), (Bounds{4, 40, 90, 18}));
  EXPECT_EQ(column.WindowLabel()->Text(), "Window function");
  // The window selector follows its label: 98 + 144 = 242, leaving the same 4-pixel margin.
  EXPECT_EQ(BoundsOf(column.WindowSelector()), (Bounds{98, 40, 144, 18}));
  EXPECT_EQ(BoundsOf(column.FirSizeField()), (Bounds{4, 18, 80, 18}));
  EXPECT_EQ(BoundsOf(column.CicOrderField()), (Bounds{4, 18, 73, 18}));
  // The decimation field sits 4 pixels after the CIC order field (4 + 73 + 4 = 81) and ends at
  // 154, leaving 4 pixels in the 158-wide frame.
  EXPECT_EQ(BoundsOf(column.DecimationField()), (Bounds{81, 18, 73, 18}));
  for (const Zell_Window* field : {static_cast<const Zell_Window*>(column.SamplingRateField()),
                                   static_cast<const Zell_Window*>(column.LowerCutoffField()),
                                   static_cast<const Zell_Window*>(column.RampField()),
                                   static_cast<const Zell_Window*>(column.UpperCutoffField()),
                                   static_cast<const Zell_Window*>(column.DataFormatSelector())}) {
    // Each half-width group holds one field from 4 to 119, leaving 4 pixels inside its 123-wide
    // frame.
    EXPECT_EQ(BoundsOf(field), (Bounds{4, 18, 115, 18}));
  }
  // The gain group splits into a linear field from 4 to 56 and a dB field from 60 to 119.
  EXPECT_EQ(BoundsOf(column.GainLinearField()), (Bounds{4, 18, 52, 18}));
  EXPECT_EQ(BoundsOf(column.GainDecibelsField()), (Bounds{60, 18, 59, 18}));
  EXPECT_EQ(column.SamplingRateField()->Unit(), "Hz");
  EXPECT_EQ(column.RampField()->Unit(), "dB/oct");
  EXPECT_EQ(column.GainDecibelsField()->Unit(), "dB");
  EXPECT_EQ(column.FirSizeField()->Unit(), "taps");
  EXPECT_EQ(column.ShapeSelector()->ItemCount(), 12);
  EXPECT_EQ(column.WindowSelector()->ItemCount(), 9);
  EXPECT_EQ(column.DataFormatSelector()->ItemCount(), 33);
  // Entry 16 is the 16-bit integer format that the behaviour test selects by index.
  EXPECT_EQ(column.DataFormatSelector()->ItemText(16), "16-bit integer");

  const Zell_Grid* grid = column.TapsGrid();
  EXPECT_EQ(grid->x, 4);
  EXPECT_EQ(grid->y, 18);
  EXPECT_EQ(grid->width, 238);
  // The three column widths, 35 + 92 + 92 = 219, fit within the grid's width of 238.
  EXPECT_EQ(grid->ColumnCount(), 3);
  EXPECT_EQ(grid->ColumnWidth(0), 35);
  EXPECT_EQ(grid->ColumnWidth(1), 92);
  EXPECT_EQ(grid->ColumnWidth(2), 92);
  EXPECT_EQ(grid->RowCount(), 32);  // a header and 31 taps
  // The single header row is frozen, so it stays in place while the taps scroll.
  EXPECT_EQ(grid->FrozenRows(), 1);
}

// The tab pages fill the space right of the column, and each page's controls sit in rows at y 4
// and 26 with 4-pixel gaps between them.
TEST_F(MainWindowLayout, PagesAndTheirControls) {
  MainWindow& window = Open();
  const Zell_TabControl& pages = window.Pages();
  // The tab control starts right of the 246-wide column and below the 18-pixel menu bar, and
  // extends to the window's right and bottom edges.
  EXPECT_EQ(pages.x, 246);
  EXPECT_EQ(pages.y, 18);
  EXPECT_EQ(pages.x + pages.width, 600);
  EXPECT_EQ(pages.y + pages.height, 400);
  // The page order matters: the behaviour tests select the time-domain page as 1 and the aliasing
  // page as 2.
  ASSERT_EQ(pages.PageCount(), 3);
  EXPECT_EQ(pages.Page(0)->Text(), "Frequency domain");
  EXPECT_EQ(pages.Page(1)->Text(), "Time domain");
  EXPECT_EQ(pages.Page(2)->Text(), "Aliasing");

  FrequencyPage& frequency = window.Frequency();
  // Top row, left to right: check box 4 to 54, lower field 58 to 123, separator 127 to 145, upper
  // field 149 to 214, linear box 218 to 268.
  EXPECT_EQ(BoundsOf(frequency.ModuleBox()), (Bounds{4, 4, 50, 18}));
  EXPECT_EQ(frequency.ModuleBox()->Text(), "Module");
  EXPECT_EQ(BoundsOf(frequency.ModuleLimits().LowerField()), (Bounds{58, 4, 65, 18}));
  EXPECT_EQ(BoundsOf(frequency.ModuleLimits().Separator()), (Bounds{127, 4, 18, 18}));
  EXPECT_EQ(frequency.ModuleLimits().Separator()->Text(), "<->");
  EXPECT_EQ(BoundsOf(frequency.ModuleLimits().UpperField()), (Bounds{149, 4, 65, 18}));
  EXPECT_EQ(BoundsOf(frequency.LinearBox()), (Bounds{218, 4, 50, 18}));
  EXPECT_EQ(BoundsOf(frequency.PhaseBox()), (Bounds{4, 26, 50, 18}));
  EXPECT_EQ(BoundsOf(frequency.PhaseLimits().LowerField()), (Bounds{58, 26, 65, 18}));
  EXPECT_EQ(BoundsOf(frequency.PhaseLimits().UpperField()), (Bounds{149, 26, 65, 18}));
  EXPECT_EQ(frequency.View(kModuleView)->y, 48);
  // At start only the module view is shown, in dB.
  EXPECT_TRUE(frequency.ModuleBox()->Checked());
  EXPECT_FALSE(frequency.PhaseBox()->Checked());
  EXPECT_FALSE(frequency.LinearBox()->Checked());
  EXPECT_FALSE(frequency.View(kPhaseView)->IsVisible());
  // The zoom buttons sit at the right of the top row, in their order.
  const Zell_Window* zoomIn = frequency.Zoom().ZoomInButton();
  const Zell_Window* zoomOut = frequency.Zoom().ZoomOutButton();
  const Zell_Window* whole = frequency.Zoom().WholeRangeButton();
  EXPECT_EQ(zoomIn->y, 4);
  EXPECT_EQ(zoomIn->width, 18);
  EXPECT_LT(zoomIn->x, zoomOut->x);
  EXPECT_LT(zoomOut->x, whole->x);
  EXPECT_LE(whole->x + whole->width, frequency.width);
  EXPECT_FALSE(frequency.Zoom().ScrollBar()->IsVisible());
  // At zoom level 0 there is nothing to zoom out of, so zoom out and whole range are both
  // disabled.
  EXPECT_FALSE(zoomOut->IsEnabled());
  EXPECT_FALSE(whole->IsEnabled());

  TimeDomainPage& time = window.TimeDomain();
  EXPECT_EQ(BoundsOf(time.Limits().LowerField()), (Bounds{4, 4, 60, 18}));
  EXPECT_EQ(time.Limits().Separator()->x, 68);
  EXPECT_EQ(BoundsOf(time.Limits().UpperField()), (Bounds{90, 4, 60, 18}));

  AliasingPage& aliasing = window.Aliasing();
  // The aliasing page's limits start at 48, and its decimation field is on the second row.
  EXPECT_EQ(BoundsOf(aliasing.Limits().LowerField()), (Bounds{48, 4, 65, 18}));
  EXPECT_EQ(aliasing.Limits().Separator()->x, 117);
  EXPECT_EQ(BoundsOf(aliasing.Limits().UpperField()), (Bounds{139, 4, 65, 18}));
  EXPECT_EQ(BoundsOf(aliasing.LinearBox()), (Bounds{208, 4, 50, 18}));
  EXPECT_EQ(BoundsOf(aliasing.DecimationField()), (Bounds{68, 26, 40, 18}));
  EXPECT_EQ(aliasing.View()->y, 48);
}

// Growing the window widens the pages and lengthens the taps group, but the column keeps its width
// and the zoom buttons keep their distance from the right edge.
TEST_F(MainWindowLayout, ControlsFollowTheWindowWhenItGrows) {
  MainWindow& window = Open();
  FrequencyPage& frequency = window.Frequency();
  // This distance from the page's right edge to the whole-range button must be the same after the
  // resize.
  const int32_t zoomRight = frequency.width - frequency.Zoom().WholeRangeButton()->x;
  // Messages are flushed so that the resize is handled before the bounds are read.
  window.SetBounds(window.x, window.y, 1000, 700);
  FlushMessages();
  EXPECT_EQ(window.width, 1000);
  const Zell_TabControl& pages = window.Pages();
  EXPECT_EQ(pages.x + pages.width, 1000);
  EXPECT_EQ(pages.y + pages.height, 700);
  const Zell_Window* taps = window.Column().Frame(ParameterColumn::kTapsGroup);
  // The taps group reaches down to the new bottom, 700, while the column stays 246 wide.
  EXPECT_EQ(taps->y + taps->height, 700);
  EXPECT_EQ(taps->width, 246);
  const Zell_Grid* grid = window.Column().TapsGrid();
  // The grid fills its frame down to 4 pixels above the frame's bottom.
  EXPECT_EQ(grid->y + grid->height, taps->height - 4);
  EXPECT_EQ(frequency.width - frequency.Zoom().WholeRangeButton()->x, zoomRight);
  const ResponseView* module = frequency.View(kModuleView);
  // At zoom level 0 the module view reaches the page's right and bottom edges, because no scroll
  // bar is shown.
  EXPECT_EQ(module->x + module->width, frequency.width);
  EXPECT_EQ(module->y + module->height, frequency.height);
}

// The menu bar has three menus, and each menu's items are checked for kind, label and enabled
// state.
TEST_F(MainWindowLayout, TheMenuBarHasEveryItem) {
  MainWindow& window = Open();
  const MainMenu& menu = window.Menu();
  EXPECT_EQ(menu.Bar()->y, 0);
  // The bar is 18 high, the same 18 at which the column and the pages start.
  EXPECT_EQ(menu.Bar()->height, 18);
  ASSERT_EQ(menu.Bar()->ItemCount(), 3);
  EXPECT_EQ(menu.Bar()->Item(0)->label, "File");
  EXPECT_EQ(menu.Bar()->Item(1)->label, "Options");
  EXPECT_EQ(menu.Bar()->Item(2)->label, "Help");
  struct Item {
    const Zell_Menu* menu;
    int32_t index;
    MenuItemKind kind;
    const char* label;
    bool enabled;
  };
  // Separators have empty labels and are checked as enabled like the commands.
  const Item items[] = {
      {menu.FileMenu(), 0, MenuItemKind::kCommand, "Load taps...", true},
      {menu.FileMenu(), 1, MenuItemKind::kCommand, "Save taps as...", true},
      {menu.FileMenu(), 2, MenuItemKind::kSeparator, "", true},
      {menu.FileMenu(), 3, MenuItemKind::kCommand, "Export filter...", true},
      {menu.FileMenu(), 4, MenuItemKind::kCommand, "Import filter...", true},
      {menu.FileMenu(), 5, MenuItemKind::kSeparator, "", true},
      {menu.FileMenu(), 6, MenuItemKind::kCommand, "Exit", true},
      {menu.OptionsMenu(), 0, MenuItemKind::kCheck, "Exponential floating-point format", true},
      {menu.HelpMenu(), 0, MenuItemKind::kCommand, "Help", true},
      {menu.HelpMenu(), 1, MenuItemKind::kCommand, "Visit web page", true},
      {menu.HelpMenu(), 2, MenuItemKind::kSeparator, "", true},
      {menu.HelpMenu(), 3, MenuItemKind::kCommand, "About...", true},
  };
  for (const Item& item : items) {
    const MenuItem* record = item.menu->Item(item.index);
    ASSERT_NE(record, nullptr) << item.label;
    EXPECT_EQ(record->itemKind, item.kind) << item.label;
    EXPECT_EQ(record->label, item.label);
    // itemEnabled is compared as nonzero or zero, not as an exact value.
    EXPECT_EQ(record->itemEnabled != 0, item.enabled) << item.label;
  }
  // The item counts make sure that no items exist beyond those in the table.
  EXPECT_EQ(menu.FileMenu()->ItemCount(), 7);
  EXPECT_EQ(menu.HelpMenu()->ItemCount(), 4);
}

}  // namespace
}  // namespace tapsmith
