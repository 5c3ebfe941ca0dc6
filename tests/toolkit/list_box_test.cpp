// List box: selection rules, hover, picks by mouse and keyboard, check
// boxes, multiple selection, scrolling and the face.
#include <array>
#include <string>

#include "toolkit/zell_list_box.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

// Each test builds its list with Make, which keeps the newest list in list_; picks_ counts onPick
// calls and activated_ records the item of each onActivate call.
class ListBoxTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // Shown and flushed before any list exists, so the lists' screen positions are settled when
    // RowPoint converts points.
    top_ = new ProbeWindow(nullptr, 100, 100, 300, 250, Zell_Window::NoQuitOnDestroy | Zell_Window::Framed);
    top_->Show();
    FlushMessages();
  }

  // A list of `count` items "Item 0".. at (10, 10) of the top window, 10 rows high.
  Zell_ListBox* Make(int32_t count, uint32_t options = 0) {
    // Ten 15-pixel rows plus one pixel above and below, which is why RowPoint adds 1 before the
    // row offset.
    list_ = new Zell_ListBox(top_, 10, 10, 150, 15 * 10 + 2);
    if (options) list_->SetOptions(options);
    for (int32_t i = 0; i < count; ++i) list_->AddItem(std::string("Item ") + std::to_string(i));
    list_->onPick.Set([](void* c, Zell_Window*) { static_cast<ListBoxTest*>(c)->picks_++; }, this);
    list_->onActivate.Set([](void* c, Zell_Window*, int32_t item) { static_cast<ListBoxTest*>(c)->activated_.push_back(item); },
                          this);
    list_->Show();
    FlushMessages();
    return list_;
  }
  // Screen point of the middle of item row `row` (counted from the top row shown).
  void RowPoint(int32_t row, int32_t& x, int32_t& y) {
    x = 30;
    // Example: row 2 gives y = 1 + 30 + 7 = 38 in list coordinates, the middle of the third
    // visible row; x = 30 lies over the text.
    y = 1 + row * 15 + 7;
    list_->ToScreen(x, y);
  }
  // A single click: later than a double click's second press would come.
  void ClickRow(int32_t row) {
    int32_t x, y;
    RowPoint(row, x, y);
    // Moving the clock a second ahead keeps two ClickRow calls in a row from counting as a double
    // click, which the check-box test depends on.
    HeadlessAdvanceClock(1000);
    HeadlessClick(x, y);
    FlushMessages();
  }
  void Key(uint32_t key) {
    HeadlessKey(key, true);
    HeadlessKey(key, false);
    FlushMessages();
  }

  ProbeWindow* top_ = nullptr;
  Zell_ListBox* list_ = nullptr;
  int picks_ = 0;
  std::vector<int32_t> activated_;
};

TEST_F(ListBoxTest, SelectItemClampsAndScrollsIntoView) {
  auto* list = Make(30);
  // -5 leaves nothing selected; 99 is clamped to item 29, and with ten rows shown the top becomes
  // 29 - 10 + 1 = 20.
  list->SelectItem(-5);
  EXPECT_EQ(list->Selected(), -1);
  list->SelectItem(99);
  EXPECT_EQ(list->Selected(), 29);
  EXPECT_EQ(list->TopItem(), 20) << "the last item shows at the bottom";
  list->SelectItem(3);
  EXPECT_EQ(list->TopItem(), 3);
  EXPECT_EQ(picks_, 0) << "programmatic selection picks nothing";
}

TEST_F(ListBoxTest, HoverFollowsThePointerAndAClickPicks) {
  auto* list = Make(5);
  int32_t x, y;
  RowPoint(2, x, y);
  HeadlessMovePointer(x, y);
  FlushMessages();
  EXPECT_EQ(list->Hovered(), 2);
  // Row 7 lies below the five items, so no item is hovered.
  RowPoint(7, x, y);  // below the last item
  HeadlessMovePointer(x, y);
  FlushMessages();
  EXPECT_EQ(list->Hovered(), -1);
  HeadlessMovePointer(5, 5);  // away: the hover capture goes
  FlushMessages();
  EXPECT_FALSE(list->HoldsCapture());
  ClickRow(3);
  EXPECT_EQ(list->Selected(), 3);
  EXPECT_EQ(picks_, 1);
  EXPECT_EQ(top_->FocusChild(), list);
}

TEST_F(ListBoxTest, CheckBoxesToggleOnReleaseAndSpace) {
  auto* list = Make(4, kListCheckBoxes);
  ClickRow(1);
  EXPECT_TRUE(list->ItemChecked(1));
  EXPECT_EQ(picks_, 1);
  ClickRow(1);
  EXPECT_FALSE(list->ItemChecked(1));
  HeadlessType(' ');
  FlushMessages();
  EXPECT_TRUE(list->ItemChecked(1));
  // Two clicks and one Space, each a pick: 3.
  EXPECT_EQ(picks_, 3);
  // Without the option a click only selects.
  auto* plain = Make(4);
  ClickRow(2);
  EXPECT_FALSE(plain->ItemChecked(2));
}

TEST_F(ListBoxTest, ScrollBarAppearsWhenItemsDoNotFitAndTheWheelScrolls) {
  auto* list = Make(10);
  // Ten items fill the ten rows exactly; the eleventh brings the scroll bar, which narrows the
  // item area by its width plus the frame pixel.
  EXPECT_EQ(list->ScrollBar(), nullptr);
  list->AddItem("Item 10");
  ASSERT_NE(list->ScrollBar(), nullptr);
  EXPECT_EQ(list->ItemArea().right, 150 - 1 - Zell_ListBox::kScrollBarWidth);
  for (int i = 11; i < 40; ++i) list->AddItem("more");
  FlushMessages();
  int32_t x, y;
  RowPoint(0, x, y);
  HeadlessMovePointer(x, y);
  HeadlessWheel(-1);  // toward the user: down the list, three rows a notch
  FlushMessages();
  // One notch scrolls three rows, so the pointer still at row 0 is over item 3, and ItemAt at y =
  // 31 (row 2) gives 3 + 2 = 5.
  EXPECT_EQ(list->TopItem(), 3);
  EXPECT_EQ(list->Hovered(), 3) << "the hover is corrected by the scroll position";
  EXPECT_EQ(list->ItemAt(30, 1 + 2 * 15), 5);
  HeadlessWheel(-100);
  FlushMessages();
  // 40 items with ten rows shown: the last page starts at 40 - 10 = 30.
  EXPECT_EQ(list->TopItem(), 30) << "no further than the last page";
  EXPECT_EQ(list->ScrollBar()->Position(), 0.0);
  list->SetItems({});
  EXPECT_EQ(list->ScrollBar(), nullptr);
  EXPECT_EQ(list->TopItem(), 0);
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndPick) {
  auto* list = Make(25);
  list->Focus();
  FlushMessages();
  struct Step {
    uint32_t key;
    int32_t selected;
    int32_t top;
  };
  // From no selection, Down selects 0; PageDown moves nine rows (1 to 10) and scrolls so 10 is the
  // bottom row, top 10 - 9 = 1; Down at 24 and Up at 0 change nothing.
  const Step steps[] = {
      {kKeyDown, 0, 0},  {kKeyDown, 1, 0},      {kKeyPageDown, 10, 1}, {kKeyPageDown, 19, 10},
      {kKeyEnd, 24, 15}, {kKeyDown, 24, 15},    {kKeyPageUp, 15, 15},  {kKeyUp, 14, 14},
      {kKeyHome, 0, 0},  {kKeyUp, 0, 0},
  };
  int expectedPicks = 0;
  int32_t before = -1;
  for (const Step& s : steps) {
    Key(s.key);
    // A pick is expected only for a step whose selection differs from the one before.
    if (s.selected != before) ++expectedPicks;
    before = s.selected;
    EXPECT_EQ(list->Selected(), s.selected) << s.key;
    EXPECT_EQ(list->TopItem(), s.top) << s.key;
  }
  EXPECT_EQ(picks_, expectedPicks) << "a key that moves nothing picks nothing";
  Key(kKeyEnter);
  EXPECT_EQ(activated_, std::vector<int32_t>{0});
  // From item 0 the next item starting with i is item 1.
  HeadlessType('i');  // the next item starting with the letter
  FlushMessages();
  EXPECT_EQ(list->Selected(), 1);
}

TEST_F(ListBoxTest, DoubleClickActivatesOnce) {
  auto* list = Make(5);
  int32_t x, y;
  RowPoint(2, x, y);
  // No clock advance between the presses, so the second click completes a double click.
  HeadlessClick(x, y);
  HeadlessClick(x, y);
  FlushMessages();
  EXPECT_EQ(activated_, std::vector<int32_t>{2});
  EXPECT_EQ(picks_, 1) << "the release after the double click picks nothing more";
  (void)list;
}

TEST_F(ListBoxTest, MultipleSelectionWithControlShiftAndKeys) {
  auto* list = Make(8, kListMultiSelect);
  // The click on row 1 is the anchor that the Shift-click extends to 4, giving 1 through 4.
  ClickRow(1);
  int32_t x, y;
  RowPoint(4, x, y);
  HeadlessKey(kKeyShift, true);
  HeadlessClick(x, y);
  HeadlessKey(kKeyShift, false);
  FlushMessages();
  EXPECT_EQ(list->MarkedItems(), (ZoneVector<int32_t>{1, 2, 3, 4}));
  RowPoint(2, x, y);
  // Control toggles single items: 2 leaves the marks, 6 joins them.
  HeadlessKey(kKeyControl, true);
  HeadlessClick(x, y);
  RowPoint(6, x, y);
  HeadlessClick(x, y);
  HeadlessKey(kKeyControl, false);
  FlushMessages();
  EXPECT_EQ(list->MarkedItems(), (ZoneVector<int32_t>{1, 3, 4, 6}));
  // Shift+Down extends from the last item clicked.
  HeadlessKey(kKeyShift, true);
  Key(kKeyDown);
  HeadlessKey(kKeyShift, false);
  FlushMessages();
  // Shift+Down replaces the marks with the range from the last clicked item 6 to the new item 7.
  EXPECT_EQ(list->MarkedItems(), (ZoneVector<int32_t>{6, 7}));
  Key(kKeyHome);
  EXPECT_EQ(list->MarkedItems(), ZoneVector<int32_t>{0});
}

TEST_F(ListBoxTest, FaceShowsSelectionAndHover) {
  auto* list = Make(5);
  list->SelectItem(1);
  int32_t x, y;
  RowPoint(3, x, y);
  HeadlessMovePointer(x, y);
  FlushMessages();
  // Right of the text, inside each row.
  int32_t px = 10 + 140;
  EXPECT_EQ(ColourAt(top_, px, 10 + 1 + 15 * 1 + 7), list->selectColour);
  EXPECT_EQ(ColourAt(top_, px, 10 + 1 + 15 * 3 + 7), list->hoverColour);
  // Row 2 is neither selected nor hovered, so it shows the plain face.
  EXPECT_EQ(ColourAt(top_, px, 10 + 1 + 15 * 2 + 7), 0u);
  EXPECT_EQ(list->hoverColour, Blend(0, 0x006080, 2, 1));
}

}  // namespace
}  // namespace tapsmith::testing
