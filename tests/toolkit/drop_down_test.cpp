// Drop-down: selection and text, opening and placing the pop-up list,
// choosing with the mouse and the keyboard, and closing it.
#include <string>

#include "toolkit/zell_drop_down.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

// Fixture of the drop-down tests: a framed top window at screen 100,100 holding one drop-down at
// 10,10, 120 by 19, whose onChange and onOpenList calls are counted in changes_ and opens_. The
// list positions the tests expect are these numbers added up, e.g. its top at 100 + 10 + 19 = 129.
class DropDownTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    MakeTop(100, 100);
  }
  void MakeTop(int32_t x, int32_t y) {
    // Replaces the whole tree, so a test can move the field near a monitor edge; on the first call
    // top_ is null and the delete does nothing.
    delete top_;
    top_ = new ProbeWindow(nullptr, x, y, 300, 200, Zell_Window::NoQuitOnDestroy | Zell_Window::Framed);
    top_->Show();
    FlushMessages();
    dropDown_ = new Zell_DropDown(top_, 10, 10, 120, 19);
    // Captureless lambdas convert to the plain callback type; the fixture is passed as the context
    // pointer and cast back to reach its counters.
    dropDown_->onChange.Set([](void* c, Zell_Window*) { static_cast<DropDownTest*>(c)->changes_++; }, this);
    dropDown_->onOpenList.Set([](void* c, Zell_Window*) { static_cast<DropDownTest*>(c)->opens_++; }, this);
    dropDown_->Show();
    FlushMessages();
  }
  void Fill(int32_t count) {
    // Items are "Choice 0" to "Choice count-1", the texts the tests compare against.
    for (int32_t i = 0; i < count; ++i) dropDown_->AddItem(std::string("Choice ") + std::to_string(i));
  }
  // Each input handled before the next comes, as a user's hand is slower:
  // the release then reaches a list the press opened.
  void Click(int32_t screenX, int32_t screenY) {
    // Each click starts a second later on the headless clock than the input before it, and each
    // step is flushed on its own.
    HeadlessAdvanceClock(1000);
    HeadlessMovePointer(screenX, screenY);
    FlushMessages();
    HeadlessPressButton(PointerButton::kLeft);
    FlushMessages();
    HeadlessReleaseButton(PointerButton::kLeft);
    FlushMessages();
  }
  void ClickField() {
    // A point inside the 120 by 19 field, turned into screen coordinates.
    int32_t x = 20, y = 8;
    dropDown_->ToScreen(x, y);
    Click(x, y);
  }
  // The middle of a row of the open list, on the screen.
  void ListRowPoint(int32_t row, int32_t& x, int32_t& y) {
    Zell_ListBox* list = dropDown_->List();
    ASSERT_NE(list, nullptr);
    // The list is a native window, so its x and y are already screen coordinates; rows are 15
    // pixels tall below a 1-pixel border, so row 3 is aimed at list->y + 1 + 45 + 7 = list->y +
    // 53.
    x = list->x + 20;
    y = list->y + 1 + row * 15 + 7;
  }
  // A press and a release of the key, then the messages they cause.
  void Key(uint32_t key) {
    HeadlessKey(key, true);
    HeadlessKey(key, false);
    FlushMessages();
  }

  ProbeWindow* top_ = nullptr;
  Zell_DropDown* dropDown_ = nullptr;
  int changes_ = 0;
  int opens_ = 0;
};

// Programmatic selection clamps: below zero means no selection and empty text, past the end means
// the last item, and none of it calls onChange.
TEST_F(DropDownTest, SelectItemClampsAndSetsTheText) {
  Fill(3);
  dropDown_->SelectItem(1);
  EXPECT_EQ(dropDown_->Text(), "Choice 1");
  dropDown_->SelectItem(-5);
  EXPECT_EQ(dropDown_->Selected(), -1);
  EXPECT_EQ(dropDown_->Text(), "");
  dropDown_->SelectItem(99);
  EXPECT_EQ(dropDown_->Selected(), 2);
  EXPECT_EQ(dropDown_->Text(), "Choice 2");
  EXPECT_EQ(changes_, 0);
  // New items keep the index where it still exists.
  const std::string_view fewer[] = {"A", "B"};
  // Index 1 still exists among two items, so it survives the replacement with "B" as its text.
  dropDown_->SetItems(fewer);
  EXPECT_EQ(dropDown_->Selected(), 1);
  EXPECT_EQ(dropDown_->Text(), "B");
}

// onOpenList runs before the list would open, even with no items, so a handler that adds items
// there gets an open list; with none the call returns with the list closed.
TEST_F(DropDownTest, AnEmptyDropDownDoesNotOpenButItsOwnerMayFillIt) {
  dropDown_->OpenList(true);
  EXPECT_EQ(opens_, 1);
  EXPECT_FALSE(dropDown_->IsOpen());
  ClickField();
  EXPECT_FALSE(dropDown_->IsOpen());
  // The sender is the drop-down itself; the context is unused here.
  dropDown_->onOpenList.Set([](void*, Zell_Window* sender) { static_cast<Zell_DropDown*>(sender)->AddItem("Late"); },
                            nullptr);
  dropDown_->OpenList(true);
  EXPECT_TRUE(dropDown_->IsOpen());
  dropDown_->AddItem("Later still");  // the open list would not show it
  EXPECT_FALSE(dropDown_->IsOpen());
}

// Opening through the arrow button: the list is a native window at the field's bottom-left on
// screen, exactly as wide as the field, one 15-pixel row per item plus 2 pixels, and with no
// scroll bar while every row fits.
TEST_F(DropDownTest, TheListOpensUnderTheFieldAsWideAsIt) {
  Fill(3);
  dropDown_->SelectItem(1);
  Zell_GlyphButton* arrow = dropDown_->ArrowButton();
  EXPECT_EQ(arrow->glyph, 6u);
  EXPECT_EQ(arrow->width, 16);
  int32_t x = arrow->width / 2, y = arrow->height / 2;
  arrow->ToScreen(x, y);
  Click(x, y);
  ASSERT_TRUE(dropDown_->IsOpen());
  Zell_ListBox* list = dropDown_->List();
  EXPECT_TRUE(list->IsNative());
  EXPECT_TRUE(list->IsVisible());
  EXPECT_EQ(list->x, 100 + 10);
  EXPECT_EQ(list->y, 100 + 10 + 19);
  EXPECT_EQ(list->width, 120);
  EXPECT_EQ(list->height, 3 * 15 + 2);
  EXPECT_EQ(list->Selected(), 1);
  EXPECT_EQ(list->ItemText(2), "Choice 2");
  EXPECT_EQ(list->ScrollBar(), nullptr);
  EXPECT_EQ(GetCaptureWindow(), list->NativeHandle()) << "an outside press must reach it";
}

// With maxListRows left as it is, 12 items show in 8 rows: 8 * 15 + 2 = 122 pixels. Below the
// field, from 1029 to 1040, there is no room for that, so the list sits above and ends at the
// field's top, 1010.
TEST_F(DropDownTest, NearTheBottomOfTheMonitorTheListOpensAbove) {
  // The default monitor's work area ends at 1040 (a 40-pixel panel).
  MakeTop(100, 1000);
  Fill(12);
  dropDown_->OpenList(true);
  ASSERT_TRUE(dropDown_->IsOpen());
  Zell_ListBox* list = dropDown_->List();
  EXPECT_EQ(list->height, 8 * 15 + 2);
  EXPECT_EQ(list->y + list->height, 1000 + 10) << "its bottom meets the field's top";
  ASSERT_NE(list->ScrollBar(), nullptr) << "twelve items in eight rows";
  EXPECT_EQ(list->VisibleRows(), 8);
  // With room neither above nor below for every row, the roomier side gets
  // as many rows as fit.
  MonitorInfo small{{0, 0, 800, 200}, {0, 0, 800, 200}, true};
  // One 800 by 200 monitor. With the top at 60 the field spans 70 to 89: above are 70 pixels, room
  // for (70 - 2) / 15 = 4 rows; below are 111, room for 7, so the list goes below with 7 of the 30
  // items in view.
  ASSERT_TRUE(HeadlessSetMonitors(&small, 1));
  MakeTop(100, 60);
  Fill(30);
  dropDown_->maxListRows = 20;
  dropDown_->OpenList(true);
  list = dropDown_->List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->y, 60 + 10 + 19);
  EXPECT_EQ(list->height, 7 * 15 + 2);  // 200 - 89 = 111 pixels below
}

// A full click on the field opens the list and leaves it open; a full click on a row chooses it,
// closes the list, calls onChange once and gives up the capture.
TEST_F(DropDownTest, ClickingAnItemChoosesItAndClosesTheList) {
  Fill(5);
  dropDown_->SelectItem(0);
  ClickField();  // a press on the field opens the list; its release keeps it open
  ASSERT_TRUE(dropDown_->IsOpen());
  int32_t x, y;
  ListRowPoint(3, x, y);
  // Plain motion with no button down already moves the hover to the row under the pointer.
  HeadlessMovePointer(x, y);
  FlushMessages();
  EXPECT_EQ(dropDown_->List()->Hovered(), 3);
  Click(x, y);
  EXPECT_FALSE(dropDown_->IsOpen());
  EXPECT_EQ(dropDown_->Selected(), 3);
  EXPECT_EQ(dropDown_->Text(), "Choice 3");
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(GetCaptureWindow(), 0u);
  // The same item again: no change.
  ClickField();
  ListRowPoint(3, x, y);
  Click(x, y);
  EXPECT_FALSE(dropDown_->IsOpen());
  EXPECT_EQ(changes_, 1);
}

TEST_F(DropDownTest, APressOutsideClosesWithoutAChoice) {
  Fill(5);
  dropDown_->SelectItem(2);
  ClickField();
  ASSERT_TRUE(dropDown_->IsOpen());
  Click(100 + 250, 100 + 150);  // elsewhere in the window
  EXPECT_FALSE(dropDown_->IsOpen());
  // Closing from outside keeps selection 2 and calls no onChange.
  EXPECT_EQ(dropDown_->Selected(), 2);
  EXPECT_EQ(changes_, 0);
  ClickField();  // a press on the field while open also only closes it
  ASSERT_TRUE(dropDown_->IsOpen());
  ClickField();
  EXPECT_FALSE(dropDown_->IsOpen());
  FlushMessages();
  EXPECT_EQ(dropDown_->FirstNativeChild(), nullptr) << "the closed list is destroyed";
}

// The press alone opens the list; the move and the release are queued together and handled in one
// flush, so the release over row 4 chooses it without a separate click.
TEST_F(DropDownTest, PressDragReleaseChooses) {
  Fill(5);
  int32_t x = 20, y = 8;
  dropDown_->ToScreen(x, y);
  HeadlessMovePointer(x, y);
  HeadlessPressButton(PointerButton::kLeft);
  FlushMessages();
  ASSERT_TRUE(dropDown_->IsOpen());
  ListRowPoint(4, x, y);
  HeadlessMovePointer(x, y);
  HeadlessReleaseButton(PointerButton::kLeft);
  FlushMessages();
  EXPECT_FALSE(dropDown_->IsOpen());
  EXPECT_EQ(dropDown_->Selected(), 4);
}

// Fill selects nothing, so the first Down gives item 0. onChange counts each step that moves the
// selection: 0, 1, 2, back to 1, End to 11 makes 5 calls; Down on the last item moves nothing.
TEST_F(DropDownTest, KeysOnTheClosedField) {
  Fill(12);
  dropDown_->Focus();
  FlushMessages();
  ASSERT_TRUE(dropDown_->HasFocus());
  Key(kKeyDown);
  EXPECT_EQ(dropDown_->Selected(), 0);
  Key(kKeyDown);
  Key(kKeyDown);
  EXPECT_EQ(dropDown_->Selected(), 2);
  Key(kKeyUp);
  EXPECT_EQ(dropDown_->Selected(), 1);
  Key(kKeyEnd);
  Key(kKeyDown);  // already the last
  EXPECT_EQ(dropDown_->Selected(), 11);
  EXPECT_EQ(changes_, 5);
  EXPECT_FALSE(dropDown_->IsOpen());

  // Alt is held across the Down key's press and release so the pair reads as Alt+Down.
  HeadlessKey(kKeyAlt, true);
  Key(kKeyDown);
  HeadlessKey(kKeyAlt, false);
  FlushMessages();
  EXPECT_TRUE(dropDown_->IsOpen()) << "Alt+Down";
  Key(kKeyEscape);
  EXPECT_FALSE(dropDown_->IsOpen());
  Key(kKeyF1 + 3);
  EXPECT_TRUE(dropDown_->IsOpen()) << "F4";
  Key(kKeyEscape);
  // Space goes in as a typed character rather than a key code.
  HeadlessType(' ');
  FlushMessages();
  EXPECT_TRUE(dropDown_->IsOpen()) << "Space";
  // Opening by key never changes the choice.
  EXPECT_EQ(changes_, 5);
}

// The list opens with selection 6 in view; moving inside it changes only the list's own selection
// until Enter.
TEST_F(DropDownTest, KeysOnTheOpenList) {
  Fill(12);
  dropDown_->SelectItem(6);
  dropDown_->Focus();
  dropDown_->OpenList(true);
  FlushMessages();
  Zell_ListBox* list = dropDown_->List();
  ASSERT_NE(list, nullptr);
  EXPECT_LE(list->TopItem(), 6);
  EXPECT_GT(list->TopItem() + list->VisibleRows(), 6) << "the selection is in view";
  Key(kKeyDown);
  Key(kKeyDown);
  EXPECT_EQ(list->Selected(), 8);
  EXPECT_EQ(dropDown_->Selected(), 6) << "moving in the list chooses nothing yet";
  Key(kKeyEnd);
  // End goes to item 11 and scrolls so it is the last of 8 visible rows: 11 - 8 + 1 = 4.
  EXPECT_EQ(list->TopItem(), 4);
  Key(kKeyEnter);
  EXPECT_FALSE(dropDown_->IsOpen());
  EXPECT_EQ(dropDown_->Selected(), 11);
  EXPECT_EQ(changes_, 1);
  // Escape leaves the choice as it was.
  dropDown_->OpenList(true);
  Key(kKeyHome);
  Key(kKeyEscape);
  EXPECT_EQ(dropDown_->Selected(), 11);
  EXPECT_EQ(changes_, 1);
  // Tab closes the list and goes on to the next field.
  auto* next = new ProbeWindow(top_, 200, 10, 50, 20);
  next->SetOptions(Zell_Window::Focusable);
  next->tabIndex = 2;
  next->Show();
  dropDown_->tabIndex = 1;
  dropDown_->OpenList(true);
  FlushMessages();
  // Tab goes in both as a key and as a typed character; after both, the list is closed and the
  // focus is on the field with the next tabIndex.
  Key(kKeyTab);
  HeadlessType('\t');
  FlushMessages();
  EXPECT_FALSE(dropDown_->IsOpen());
  EXPECT_TRUE(next->HasFocus());
  EXPECT_EQ(changes_, 1);
}

// Both focus loss and disabling close an open list, and a disabled drop-down also refuses to open.
TEST_F(DropDownTest, LosingTheFocusOrBeingDisabledClosesTheList) {
  Fill(4);
  auto* other = new ProbeWindow(top_, 200, 10, 50, 20);
  other->SetOptions(Zell_Window::Focusable);
  other->Show();
  dropDown_->Focus();
  dropDown_->OpenList(true);
  FlushMessages();
  ASSERT_TRUE(dropDown_->IsOpen());
  other->Focus();
  EXPECT_FALSE(dropDown_->IsOpen());
  dropDown_->OpenList(true);
  ASSERT_TRUE(dropDown_->IsOpen());
  dropDown_->SetEnabled(false);
  EXPECT_FALSE(dropDown_->IsOpen());
  dropDown_->OpenList(true);
  EXPECT_FALSE(dropDown_->IsOpen()) << "a disabled drop-down does not open";
}

// While open the list grabs the pointer and takes the keys; when another program takes the focus
// the list closes without choosing, Selected stays 1 and the grab is released.
TEST_F(DropDownTest, TheOpenListGrabsThePointerAndClosesWhenTheProgramLosesTheFocus) {
  Fill(4);
  dropDown_->SelectItem(1);
  dropDown_->Focus();
  FlushMessages();
  dropDown_->OpenList(true);
  FlushMessages();
  ASSERT_TRUE(dropDown_->IsOpen());
  EXPECT_TRUE(HeadlessPointerGrabbed()) << "a press in another program must reach it";
  Key(kKeyDown);  // keys reach the list while it is open
  EXPECT_EQ(dropDown_->List()->Selected(), 2);
  HeadlessFocusOtherProgram();
  FlushMessages();
  EXPECT_FALSE(dropDown_->IsOpen());
  EXPECT_EQ(dropDown_->Selected(), 1);
  EXPECT_EQ(changes_, 0);
  EXPECT_FALSE(HeadlessPointerGrabbed());
}

// When the headless back end refuses the grab, the opened list closes again; once grabs are
// allowed the same call opens it.
TEST_F(DropDownTest, AListThatCannotGrabThePointerDoesNotStayOpen) {
  Fill(4);
  HeadlessRefuseGrabs(true);
  dropDown_->OpenList(true);
  FlushMessages();
  EXPECT_FALSE(dropDown_->IsOpen());
  HeadlessRefuseGrabs(false);
  dropDown_->OpenList(true);
  // IsOpen is true without a flush, so OpenList opens the list at once.
  EXPECT_TRUE(dropDown_->IsOpen());
}

// Twenty items in eight rows. One wheel notch of -1 over row 1 moves the top item to 3; the
// pointer, still on screen row 1, now hovers item 3 + 1 = 4, which the click then chooses.
TEST_F(DropDownTest, WheelOverALongListScrollsIt) {
  Fill(20);
  ClickField();
  Zell_ListBox* list = dropDown_->List();
  ASSERT_NE(list, nullptr);
  int32_t x, y;
  ListRowPoint(1, x, y);
  HeadlessMovePointer(x, y);
  HeadlessWheel(-1);
  FlushMessages();
  EXPECT_EQ(list->TopItem(), 3);
  EXPECT_EQ(list->Hovered(), 4);
  Click(x, y);
  EXPECT_EQ(dropDown_->Selected(), 4);
}

// Deleting the drop-down with its list open also releases the capture and destroys the list
// window, leaving top_ with no native child.
TEST_F(DropDownTest, DestroyingTheDropDownWithItsListOpen) {
  Fill(4);
  dropDown_->OpenList(true);
  ASSERT_TRUE(dropDown_->IsOpen());
  delete dropDown_;
  FlushMessages();
  EXPECT_EQ(GetCaptureWindow(), 0u);
  EXPECT_EQ(top_->FirstNativeChild(), nullptr);
}

}  // namespace
}  // namespace tapsmith::testing
