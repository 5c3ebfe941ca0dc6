// The tab control: pages and the selection through SetPageCount, InsertPage
// and SelectPage, hover and clicks on the tabs, vertical and hidden tabs.
#include "toolkit/zell_tab_control.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

class TabControlTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    top_ = MakeTopWindow(0, 0, 500, 300);
    tabs_ = new Zell_TabControl(top_, 20, 30, 400, 200, 3);
    const char* titles[] = {"Frequency domain", "Time domain", "Aliasing"};
    for (int32_t i = 0; i < 3; ++i) tabs_->SetPageTitle(i, titles[i]);
    tabs_->onSelect.Set([](void* context, Zell_Window*) { ++*static_cast<int*>(context); }, &selections_);
    tabs_->Show();
    FlushMessages();
  }
  void Move(int32_t x, int32_t y) {
    tabs_->ToScreen(x, y);
    HeadlessMovePointer(x, y);
    FlushMessages();
  }
  // Moves onto the tab's title and clicks there.
  void ClickTab(int32_t index) {
    PlatformRect tab = tabs_->TabRect(index);
    Move(tab.left + 2, tab.top + tab.Height() / 2);
    int32_t x = tab.left + 2, y = tab.top + tab.Height() / 2;
    tabs_->ToScreen(x, y);
    HeadlessClick(x, y);
    FlushMessages();
  }
  // Exactly one page is shown, the selected one.
  void ExpectShown(int32_t index) {
    EXPECT_EQ(tabs_->SelectedPage(), index);
    for (int32_t i = 0; i < tabs_->PageCount(); ++i) EXPECT_EQ(tabs_->Page(i)->IsVisible(), i == index) << i;
  }

  ProbeWindow* top_ = nullptr;
  Zell_TabControl* tabs_ = nullptr;
  int selections_ = 0;
};

TEST_F(TabControlTest, FirstPageShowsAndPagesFillTheAreaUnderTheTabs) {
  ExpectShown(0);
  PlatformRect first = tabs_->TabRect(0);
  PlatformRect second = tabs_->TabRect(1);
  EXPECT_EQ(first.top, 2);
  EXPECT_GT(first.Height(), 0);
  // Each tab as wide as its title, after a gap of two thirds of the band's height.
  EXPECT_EQ(first.Width(), tabs_->MeasureText("Frequency domain"));
  EXPECT_EQ(first.left, first.Height() * 2 / 3);
  EXPECT_EQ(second.left, first.right + first.Height() * 2 / 3);
  for (int32_t i = 0; i < 3; ++i) {
    const Zell_Window* page = tabs_->Page(i);
    EXPECT_EQ(page->y, first.bottom + 1) << i;  // inside the page frame
    EXPECT_EQ(page->x, 1) << i;
    EXPECT_EQ(page->x + page->width, 399) << i;
    EXPECT_EQ(page->y + page->height, 199) << i;
  }
  // Pages follow the control's size.
  tabs_->SetBounds(20, 30, 300, 150);
  FlushMessages();
  EXPECT_EQ(tabs_->Page(0)->width, 298);
  EXPECT_EQ(tabs_->Page(2)->y + tabs_->Page(2)->height, 149);
}

TEST_F(TabControlTest, PageCountBelowTheSelectedPageSelectsTheLastOneLeft) {
  tabs_->SelectPage(2);
  ExpectShown(2);
  Zell_Window* kept = tabs_->Page(1);
  tabs_->SetPageCount(2);
  EXPECT_EQ(tabs_->PageCount(), 2);
  ExpectShown(1);
  EXPECT_EQ(tabs_->Page(1), kept);
  // More pages: hidden and added at the end; the selection stays.
  tabs_->SetPageCount(4);
  EXPECT_EQ(tabs_->PageCount(), 4);
  ExpectShown(1);
  tabs_->SetPageCount(0);
  EXPECT_EQ(tabs_->SelectedPage(), -1);
  tabs_->SetPageCount(-3);
  EXPECT_EQ(tabs_->PageCount(), 0);
  tabs_->SetPageCount(1);
  ExpectShown(0);
  EXPECT_EQ(selections_, 0);  // only clicks report a selection
}

TEST_F(TabControlTest, SelectPageClampsAndInsertingKeepsTheSelectedPage) {
  struct Case {
    int32_t asked;
    int32_t selected;
  };
  for (const Case& c : {Case{1, 1}, Case{99, 2}, Case{-5, 0}}) {
    tabs_->SelectPage(c.asked);
    ExpectShown(c.selected);
  }
  tabs_->SelectPage(1);
  Zell_Window* selected = tabs_->Page(1);
  Zell_Window* inserted = tabs_->InsertPage(0);
  EXPECT_EQ(tabs_->Page(0), inserted);
  EXPECT_EQ(tabs_->SelectedPage(), 2);
  EXPECT_EQ(tabs_->Page(2), selected);
  EXPECT_FALSE(inserted->IsVisible());
  tabs_->InsertPage(99);
  EXPECT_EQ(tabs_->PageCount(), 5);
  EXPECT_EQ(tabs_->SelectedPage(), 2);
}

TEST_F(TabControlTest, HoverAndClickSelectOtherTabs) {
  PlatformRect second = tabs_->TabRect(1);
  int32_t middle = second.top + second.Height() / 2;
  Move(second.left + 3, middle);
  EXPECT_EQ(tabs_->HoveredTab(), 1);
  EXPECT_TRUE(tabs_->HoldsCapture());
  // The gap beside a title (under the sloping side) is no tab; neither is the band's bottom.
  Move(second.left - 3, middle);
  EXPECT_EQ(tabs_->HoveredTab(), -1);
  EXPECT_FALSE(tabs_->HoldsCapture());
  Move(second.left + 3, second.bottom + 1);
  EXPECT_EQ(tabs_->HoveredTab(), -1);
  // The selected tab is never hovered, and a click on it reports nothing.
  ClickTab(0);
  EXPECT_EQ(tabs_->HoveredTab(), -1);
  EXPECT_EQ(selections_, 0);
  ClickTab(1);
  ExpectShown(1);
  EXPECT_EQ(selections_, 1);
  EXPECT_EQ(tabs_->HoveredTab(), -1);
  EXPECT_FALSE(tabs_->HoldsCapture());
  ClickTab(0);
  ExpectShown(0);
  EXPECT_EQ(selections_, 2);
}

TEST_F(TabControlTest, APressWithNoMotionBeforeItSelectsTheTab) {
  PlatformRect third = tabs_->TabRect(2);
  EXPECT_EQ(tabs_->HoveredTab(), -1);
  tabs_->OnMouse(MouseKind::kLeftDown, 0, third.left + 3, third.top + third.Height() / 2, 0);
  ExpectShown(2);
  EXPECT_EQ(selections_, 1);
  EXPECT_FALSE(tabs_->HoldsCapture());
}

TEST_F(TabControlTest, VerticalTabsAreStackedAndHitAsWholeRectangles) {
  tabs_->SetOptions(Zell_TabControl::kVerticalTabs);
  FlushMessages();
  PlatformRect first = tabs_->TabRect(0), second = tabs_->TabRect(1), third = tabs_->TabRect(2);
  EXPECT_EQ(first.left, second.left);
  EXPECT_EQ(first.Width(), second.Width());
  EXPECT_EQ(second.top, first.bottom);
  EXPECT_EQ(third.top, second.bottom);
  EXPECT_GE(first.Width(), tabs_->MeasureText("Frequency domain"));
  EXPECT_GE(tabs_->Page(0)->x, first.right);
  // A point near a short title's edge is still on its tab.
  Move(third.right - 2, third.top + 1);
  EXPECT_EQ(tabs_->HoveredTab(), 2);
  ClickTab(2);
  ExpectShown(2);
  EXPECT_EQ(selections_, 1);
}

TEST_F(TabControlTest, HiddenTabsLeaveThePagesTheWholeControl) {
  tabs_->SetOptions(Zell_TabControl::kHideTabs);
  FlushMessages();
  const Zell_Window* page = tabs_->Page(0);
  EXPECT_EQ(page->x, 0);
  EXPECT_EQ(page->y, 0);
  EXPECT_EQ(page->width, 400);
  EXPECT_EQ(page->height, 200);
  Move(tabs_->TabRect(1).left + 3, tabs_->TabRect(1).top + 3);
  EXPECT_EQ(tabs_->HoveredTab(), -1);
  tabs_->SelectPage(2);
  ExpectShown(2);
}

TEST_F(TabControlTest, PaintsTheSelectedTabInThePageColourAndTheHoveredOneLighter) {
  auto at = [&](int32_t index) {
    PlatformRect tab = tabs_->TabRect(index);
    int32_t x = tab.left + 1, y = tab.top + 2;  // face, left of the title's first letter
    tabs_->ToScreen(x, y);
    return ColourAt(top_, x, y);
  };
  EXPECT_EQ(at(0), tabs_->backColour);
  EXPECT_EQ(at(1), tabs_->tabColour);
  PlatformRect third = tabs_->TabRect(2);
  Move(third.left + 3, third.top + 3);
  EXPECT_EQ(at(2), tabs_->hoverColour);
  EXPECT_EQ(at(1), tabs_->tabColour);
}

}  // namespace
}  // namespace tapsmith::testing
