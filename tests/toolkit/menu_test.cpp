// Menus: the bar's rows, opening and choosing with the mouse, check and radio
// items, closing on an outside press, Escape and focus loss, keyboard
// navigation, placement on the monitor's work area, the delayed submenu and
// the painted items.
#include <mutex>

#include "fake_repeat_clock.h"
#include "toolkit/repeat_timer.h"
#include "toolkit/zell_menu.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

constexpr uint32_t kKeyF10 = kKeyF1 + 9;

// A main window that hands the keys its controls leave to its menu bar, so
// that F10 reaches the bar wherever the focus is.
class MainWindow : public ProbeWindow {
 public:
  using ProbeWindow::ProbeWindow;
  bool OnKey(KeyKind kind, uint32_t key) override {
    if (ProbeWindow::OnKey(kind, key)) return true;
    return bar && bar->OnKey(kind, key);
  }
  Zell_Menu* bar = nullptr;
};

struct Chosen {
  Zell_Window* menu;
  int32_t index;
};

class MenuTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    SetRepeatClock(&clock_);
    top_ = new MainWindow(nullptr, 100, 100, 400, 300, Zell_Window::Framed | Zell_Window::NoQuitOnDestroy);
    top_->Show();
    field_ = new ProbeWindow(top_, 10, 60, 100, 20);
    field_->SetOptions(Zell_Window::Focusable);
    field_->Show();
    bar_ = new Zell_Menu(top_, 0, 0, 400, 18, 0);
    top_->bar = bar_;
    file_ = Popup();
    recent_ = Popup();
    options_ = Popup();
    help_ = Popup();
    // File: Load, Save, Recent >, separator, Disabled, Hidden, Exit.
    Command(file_, "Load taps...");
    Command(file_, "Save taps as...");
    file_->AddSubmenu("Recent", recent_);
    Command(recent_, "one.flt");
    Command(recent_, "two.flt");
    file_->AddSeparator();
    Command(file_, "Disabled")->itemEnabled = 0;
    Command(file_, "Hidden")->itemVisible = 0;
    Command(file_, "Exit");
    // Options: a check item and radio items in two groups.
    Watch(options_->AddCheck("Exponential floating-point format"));
    for (const char* text : {"A1", "A2", "B1"}) {
      MenuItem* item = Command(options_, text);
      item->itemKind = MenuItemKind::kRadio;
      item->itemGroup = text[0] == 'A' ? 1 : 2;
    }
    options_->Item(1)->itemChecked = 1;
    options_->Item(3)->itemChecked = 1;
    Command(help_, "About...");
    bar_->AddSubmenu("File", file_);
    bar_->AddSubmenu("Options", options_);
    bar_->AddSubmenu("Help", help_);
    bar_->Show();
    field_->Focus();
    FlushMessages();
  }
  void TearDown() override {
    StopRepeat();
    SetRepeatClock(nullptr);
    ToolkitTest::TearDown();
  }

  Zell_Menu* Popup() { return new Zell_Menu(top_, 0, 0, 10, 10, Zell_Window::OwnWindow); }
  MenuItem* Watch(MenuItem* item) {
    item->onItem.Set(
        [](void* context, Zell_Window* menu, int32_t index) {
          static_cast<MenuTest*>(context)->chosen_.push_back({menu, index});
        },
        this);
    return item;
  }
  MenuItem* Command(Zell_Menu* menu, const char* text) { return Watch(menu->AddCommand(text)); }

  // The screen point in the middle of an item.
  static void ItemPoint(Zell_Menu* menu, int32_t index, int32_t& x, int32_t& y) {
    const MenuItem* item = menu->Item(index);
    x = item->x + (menu->IsPopup() ? 24 : item->w / 2);
    y = item->y + item->h / 2;
    menu->ToScreen(x, y);
  }
  static void HoverItem(Zell_Menu* menu, int32_t index) {
    int32_t x, y;
    ItemPoint(menu, index, x, y);
    HeadlessMovePointer(x, y);
    FlushMessages();
  }
  static void ClickItem(Zell_Menu* menu, int32_t index) {
    HoverItem(menu, index);
    int32_t x, y;
    ItemPoint(menu, index, x, y);
    HeadlessClick(x, y);
    FlushMessages();
  }
  bool AllClosed() const {
    for (const Zell_Menu* m : {file_, recent_, options_, help_}) {
      if (m->IsVisible()) return false;
    }
    return bar_->OpenedSubmenu() == nullptr && bar_->Highlight() == -1 && !bar_->MenuActive();
  }

  FakeRepeatClock clock_;
  MainWindow* top_ = nullptr;
  ProbeWindow* field_ = nullptr;
  Zell_Menu* bar_ = nullptr;
  Zell_Menu* file_ = nullptr;
  Zell_Menu* recent_ = nullptr;
  Zell_Menu* options_ = nullptr;
  Zell_Menu* help_ = nullptr;
  std::vector<Chosen> chosen_;
};

// File's items: 0 Load, 1 Save, 2 Recent, 3 separator, 4 Disabled, 5 Hidden, 6 Exit.
constexpr int32_t kRecent = 2, kSeparator = 3, kDisabled = 4, kHidden = 5, kExit = 6;

TEST_F(MenuTest, BarLaysItsItemsOutInRowsAndWrapsWhenNarrow) {
  const MenuItem* file = bar_->Item(0);
  const MenuItem* options = bar_->Item(1);
  const MenuItem* help = bar_->Item(2);
  // One row inside the one-pixel frame: (16 - 1) / 1 high, items side by side.
  EXPECT_EQ(file->x, 1);
  EXPECT_EQ(file->y, 1);
  EXPECT_EQ(file->h, 15);
  EXPECT_EQ(options->x, file->x + file->w);
  EXPECT_EQ(help->x, options->x + options->w);
  EXPECT_EQ(help->y, 1);
  int32_t helpWidth = help->w;
  int32_t twoItems = file->w + options->w;
  // A hidden item takes no place.
  bar_->SetItemVisible(1, false);
  FlushMessages();
  EXPECT_EQ(help->x, file->x + file->w);
  bar_->SetItemVisible(1, true);
  // Room for File and Options only: Help starts a second row, each row half as high.
  bar_->SetBounds(0, 0, twoItems + 2, 18);
  FlushMessages();
  EXPECT_EQ(file->h, 7);
  EXPECT_EQ(options->y, 1);
  EXPECT_EQ(help->x, 1);
  EXPECT_EQ(help->y, 1 + 7);
  EXPECT_EQ(help->w, helpWidth);
  // Clicking the wrapped item opens its menu under the bar.
  ClickItem(bar_, 2);
  EXPECT_TRUE(help_->IsVisible());
  int32_t barBottom = 0, dummy = 0;
  bar_->ToScreen(dummy, barBottom);
  EXPECT_EQ(help_->y, barBottom + 18);
}

TEST_F(MenuTest, ClickOpensThePopupUnderItsItemAndACommandActsOnRelease) {
  ClickItem(bar_, 0);
  ASSERT_TRUE(file_->IsVisible());
  int32_t x = bar_->Item(0)->x, y = bar_->height;
  bar_->ToScreen(x, y);
  EXPECT_EQ(file_->x, x);
  EXPECT_EQ(file_->y, y);
  EXPECT_EQ(bar_->OpenedSubmenu(), file_);
  EXPECT_EQ(file_->Highlight(), -1);
  // The open menu holds the pop-up capture: the pointer and the keys.
  EXPECT_TRUE(file_->HoldsCapture());
  EXPECT_EQ(GetCaptureWindow(), file_->NativeHandle());
  // Press on Exit: nothing yet; the release acts.
  HoverItem(file_, kExit);
  EXPECT_EQ(file_->Highlight(), kExit);
  HeadlessPressButton(PointerButton::kLeft);
  FlushMessages();
  EXPECT_TRUE(chosen_.empty());
  HeadlessReleaseButton(PointerButton::kLeft);
  FlushMessages();
  ASSERT_EQ(chosen_.size(), 1u);
  EXPECT_EQ(chosen_[0].menu, file_);
  EXPECT_EQ(chosen_[0].index, kExit);
  EXPECT_TRUE(AllClosed());
  EXPECT_EQ(GetCaptureWindow(), 0u);
  // The field that had the focus before the click has it again.
  EXPECT_TRUE(field_->HasFocus());
}

TEST_F(MenuTest, PressOnTheBarDragAndReleaseOnACommandActs) {
  int32_t x, y;
  ItemPoint(bar_, 0, x, y);
  HeadlessMovePointer(x, y);
  HeadlessPressButton(PointerButton::kLeft);
  FlushMessages();
  ASSERT_TRUE(file_->IsVisible());
  ItemPoint(file_, 1, x, y);
  HeadlessMovePointer(x, y);
  HeadlessReleaseButton(PointerButton::kLeft);
  FlushMessages();
  ASSERT_EQ(chosen_.size(), 1u);
  EXPECT_EQ(chosen_[0].index, 1);
  EXPECT_TRUE(AllClosed());
}

TEST_F(MenuTest, MovingAlongTheBarSwitchesTheOpenMenu) {
  ClickItem(bar_, 0);
  ASSERT_TRUE(file_->IsVisible());
  HoverItem(bar_, 1);
  EXPECT_FALSE(file_->IsVisible());
  EXPECT_TRUE(options_->IsVisible());
  EXPECT_TRUE(options_->HoldsCapture());
  // Off every menu, the open one stays open with its bar item highlighted.
  HeadlessMovePointer(300, 300);
  FlushMessages();
  EXPECT_TRUE(options_->IsVisible());
  EXPECT_EQ(bar_->Highlight(), 1);
}

TEST_F(MenuTest, CheckItemTogglesAndRadioItemsUncheckTheirGroupInTheirMenuOnly) {
  // Options: 0 check, 1 A1 (checked), 2 A2, 3 B1 (checked); another menu's radio of group 1.
  MenuItem* foreign = Command(help_, "Radio elsewhere");
  foreign->itemKind = MenuItemKind::kRadio;
  foreign->itemGroup = 1;
  foreign->itemChecked = 1;
  for (int round = 0; round < 2; ++round) {
    ClickItem(bar_, 1);
    ClickItem(options_, 0);
    EXPECT_EQ(options_->Item(0)->itemChecked, round == 0 ? 1 : 0);
    EXPECT_TRUE(AllClosed());
  }
  ASSERT_EQ(chosen_.size(), 2u);
  EXPECT_EQ(chosen_[1].index, 0);
  ClickItem(bar_, 1);
  ClickItem(options_, 2);
  EXPECT_EQ(options_->Item(1)->itemChecked, 0);
  EXPECT_EQ(options_->Item(2)->itemChecked, 1);
  EXPECT_EQ(options_->Item(3)->itemChecked, 1);
  EXPECT_EQ(foreign->itemChecked, 1);
  ASSERT_EQ(chosen_.size(), 3u);
  EXPECT_EQ(chosen_[2].index, 2);
  EXPECT_TRUE(AllClosed());
}

TEST_F(MenuTest, PressOrReleaseOutsideClosesEverythingWithoutActing) {
  for (bool release : {false, true}) {
    ClickItem(bar_, 0);
    ClickItem(file_, kRecent);
    ASSERT_TRUE(recent_->IsVisible());
    HeadlessMovePointer(350, 350);  // over the main window, below the menus
    if (release) {
      HeadlessReleaseButton(PointerButton::kLeft);
    } else {
      HeadlessPressButton(PointerButton::kLeft);
      HeadlessReleaseButton(PointerButton::kLeft);
    }
    FlushMessages();
    EXPECT_TRUE(AllClosed()) << release;
    EXPECT_EQ(GetCaptureWindow(), 0u);
    EXPECT_TRUE(field_->HasFocus());
  }
  EXPECT_TRUE(chosen_.empty());
}

TEST_F(MenuTest, DisabledAndEmptySubmenuItemsCannotBeChosen) {
  auto* empty = Popup();
  MenuItem* emptyItem = file_->AddSubmenu("Nothing here", empty, 0);
  EXPECT_FALSE(file_->ItemUsable(0));
  ASSERT_EQ(emptyItem, file_->Item(0));
  ClickItem(bar_, 0);
  ClickItem(file_, 0);
  EXPECT_FALSE(empty->IsVisible());
  ClickItem(file_, kDisabled + 1);
  EXPECT_TRUE(file_->IsVisible());
  EXPECT_TRUE(chosen_.empty());
  // A submenu whose items are all hidden counts as empty as well.
  Command(empty, "Invisible")->itemVisible = 0;
  EXPECT_FALSE(file_->ItemUsable(0));
  empty->SetItemVisible(0, true);
  EXPECT_TRUE(file_->ItemUsable(0));
}

TEST_F(MenuTest, HoveringASubmenuItemOpensItAfterOneSecond) {
  ClickItem(bar_, 0);
  HoverItem(file_, kRecent);
  EXPECT_FALSE(recent_->IsVisible());
  EXPECT_TRUE(RepeatRunning());
  clock_.Allow(1);
  ASSERT_TRUE(EventuallyTrue([] {
    Message message;
    return PeekMessage(message, false) && message.code != kMessagePaint;
  }));
  FlushMessages();
  EXPECT_TRUE(recent_->IsVisible());
  EXPECT_EQ(clock_.Waits().front(), 1000u);
  EXPECT_FALSE(RepeatRunning());
  // Beside its item, the first items level.
  int32_t x = file_->width, y = file_->Item(kRecent)->y;
  file_->ToScreen(x, y);
  EXPECT_EQ(recent_->x, x);
  EXPECT_EQ(recent_->y, y);
  // Moving into the submenu keeps it; moving to another item closes it.
  HoverItem(recent_, 1);
  EXPECT_TRUE(recent_->IsVisible());
  EXPECT_EQ(recent_->Highlight(), 1);
  HoverItem(file_, 0);
  EXPECT_FALSE(recent_->IsVisible());
  EXPECT_FALSE(RepeatRunning());
  // Leaving the item before the delay opens nothing.
  HoverItem(file_, kRecent);
  HoverItem(file_, 1);
  clock_.Allow(1);
  FlushMessages();
  EXPECT_FALSE(recent_->IsVisible());
}

TEST_F(MenuTest, ClickingASubmenuItemOpensItAtOnceAndChoosesInside) {
  ClickItem(bar_, 0);
  ClickItem(file_, kRecent);
  ASSERT_TRUE(recent_->IsVisible());
  ClickItem(recent_, 1);
  ASSERT_EQ(chosen_.size(), 1u);
  EXPECT_EQ(chosen_[0].menu, recent_);
  EXPECT_EQ(chosen_[0].index, 1);
  EXPECT_TRUE(AllClosed());
}

TEST_F(MenuTest, KeyboardMovesOverUsableItemsOnlyAndEnterChooses) {
  PressKey(kKeyF10);
  EXPECT_TRUE(bar_->HasFocus());
  EXPECT_EQ(bar_->Highlight(), 0);
  EXPECT_FALSE(file_->IsVisible());
  field_->keys.clear();  // F10 went by the field, which left it
  PressKey(kKeyDown);
  ASSERT_TRUE(file_->IsVisible());
  EXPECT_EQ(file_->Highlight(), 0);
  // Down: Save, Recent, then past the separator, the disabled and the hidden item to Exit, then around.
  int32_t expected[] = {1, kRecent, kExit, 0};
  for (int32_t index : expected) {
    PressKey(kKeyDown);
    EXPECT_EQ(file_->Highlight(), index);
  }
  PressKey(kKeyUp);
  EXPECT_EQ(file_->Highlight(), kExit);
  PressKey(kKeyUp);
  EXPECT_EQ(file_->Highlight(), kRecent);
  EXPECT_FALSE(RepeatRunning());  // no hover delay for keys
  // Right opens the submenu with its first item; Left closes it again.
  PressKey(kKeyRight);
  ASSERT_TRUE(recent_->IsVisible());
  EXPECT_EQ(recent_->Highlight(), 0);
  PressKey(kKeyLeft);
  EXPECT_FALSE(recent_->IsVisible());
  EXPECT_EQ(file_->Highlight(), kRecent);
  // Right on a plain item goes to the next menu of the bar, Left back.
  PressKey(kKeyUp);
  PressKey(kKeyRight);
  EXPECT_FALSE(file_->IsVisible());
  ASSERT_TRUE(options_->IsVisible());
  EXPECT_EQ(bar_->Highlight(), 1);
  EXPECT_EQ(options_->Highlight(), 0);
  PressKey(kKeyLeft);
  ASSERT_TRUE(file_->IsVisible());
  PressKey(kKeyEnd);
  EXPECT_EQ(file_->Highlight(), kExit);
  // Every key since F10 went to the bar and the open menu, none to the field.
  HeadlessKey(kKeyEnter, true);
  HeadlessType('\r');
  HeadlessKey(kKeyEnter, false);
  FlushMessages();
  ASSERT_EQ(chosen_.size(), 1u);
  EXPECT_EQ(chosen_[0].index, kExit);
  EXPECT_TRUE(AllClosed());
  EXPECT_TRUE(field_->HasFocus());
  EXPECT_TRUE(field_->keys.empty());
}

TEST_F(MenuTest, EnterTogglesACheckItemAndSpaceChecksARadioItem) {
  PressKey(kKeyF10);
  PressKey(kKeyRight);
  PressKey(kKeyDown);
  ASSERT_TRUE(options_->IsVisible());
  PressKey(kKeyEnter);
  EXPECT_EQ(options_->Item(0)->itemChecked, 1);
  EXPECT_TRUE(AllClosed());
  PressKey(kKeyF10);
  PressKey(kKeyRight);
  PressKey(kKeyDown);
  PressKey(kKeyDown);
  PressKey(kKeyDown);
  PressKey(kKeySpace);
  EXPECT_EQ(options_->Item(1)->itemChecked, 0);
  EXPECT_EQ(options_->Item(2)->itemChecked, 1);
  ASSERT_EQ(chosen_.size(), 2u);
  EXPECT_EQ(chosen_[1].index, 2);
}

TEST_F(MenuTest, EscapeClosesTheDeepestMenuThenTheRest) {
  ClickItem(bar_, 0);
  ClickItem(file_, kRecent);
  ASSERT_TRUE(recent_->IsVisible());
  PressKey(kKeyEscape);
  EXPECT_FALSE(recent_->IsVisible());
  EXPECT_TRUE(file_->IsVisible());
  PressKey(kKeyEscape);
  EXPECT_TRUE(AllClosed());
  EXPECT_TRUE(field_->HasFocus());
  EXPECT_EQ(GetCaptureWindow(), 0u);
  // The keyboard mode of the bar ends with Escape as well. The key and the
  // character it types belong to the bar, not to the field that gets the
  // focus back; only the key's release reaches the field.
  PressKey(kKeyF10);
  EXPECT_TRUE(bar_->MenuActive());
  EXPECT_TRUE(bar_->HasFocus());
  field_->keys.clear();
  HeadlessKey(kKeyEscape, true);
  HeadlessType(0x1B);
  HeadlessKey(kKeyEscape, false);
  FlushMessages();
  EXPECT_TRUE(AllClosed());
  EXPECT_TRUE(field_->HasFocus());
  ASSERT_EQ(field_->keys.size(), 1u);
  EXPECT_EQ(field_->keys[0].first, KeyKind::kUp);
  // The owner closing the menus from outside ends the keyboard mode alike.
  PressKey(kKeyF10);
  PressKey(kKeyDown);
  ASSERT_TRUE(file_->IsVisible());
  bar_->CloseMenu();
  EXPECT_TRUE(AllClosed());
  EXPECT_TRUE(field_->HasFocus());
  EXPECT_TRUE(chosen_.empty());
}

TEST_F(MenuTest, LosingTheFocusClosesTheMenusWithoutTakingItBack) {
  ClickItem(bar_, 0);
  ASSERT_TRUE(file_->IsVisible());
  ProbeWindow* other = MakeTopWindow(700, 100, 100, 100, Zell_Window::Framed);
  FlushMessages();
  EXPECT_TRUE(AllClosed());
  EXPECT_EQ(GetFocusWindow(), other->NativeHandle());
  delete other;
  FlushMessages();
  // The platform's word that the owner went away (hidden, iconified) closes
  // the chain from any of its menus.
  ClickItem(bar_, 0);
  ClickItem(file_, kRecent);
  ASSERT_TRUE(recent_->IsVisible());
  SendMessage(recent_->NativeHandle(), kMessageCancelMode);
  EXPECT_TRUE(AllClosed());
}

TEST_F(MenuTest, AnotherWindowTakingTheCaptureClosesTheMenus) {
  ClickItem(bar_, 0);
  ASSERT_TRUE(file_->HoldsCapture());
  field_->CaptureMouse();
  FlushMessages();
  EXPECT_TRUE(AllClosed());
  EXPECT_TRUE(field_->HoldsCapture());
}

TEST_F(MenuTest, AMenuThatCannotHaveThePointerClosesAtOnce) {
  // Another program holds the pointer: the menu could never see the press
  // that should close it.
  HeadlessRefuseGrabs(true);
  PressKey(kKeyF10);
  PressKey(kKeyDown);
  EXPECT_TRUE(AllClosed());
  EXPECT_TRUE(field_->HasFocus());
  HeadlessRefuseGrabs(false);
  PressKey(kKeyF10);
  PressKey(kKeyDown);
  EXPECT_TRUE(file_->IsVisible());
  EXPECT_TRUE(HeadlessPointerGrabbed());
}

TEST_F(MenuTest, AnItemMayDestroyTheWindowThatHoldsTheMenus) {
  file_->Item(kExit)->onItem.Set([](void* context, Zell_Window*, int32_t) { delete static_cast<Zell_Window*>(context); },
                                 top_);
  ClickItem(bar_, 0);
  ClickItem(file_, kExit);
  FlushMessages();
  EXPECT_EQ(HeadlessWindowAt(150, 150), 0u);
}

struct PlacementCase {
  const char* name;
  int32_t x, y;            // where the pop-up is asked to open
  int32_t left, top;       // where it must end up
};

TEST_F(MenuTest, PopupIsMovedIntoTheWorkAreaOfItsMonitor) {
  // Two monitors side by side; the right one has a panel of 30 at its top.
  MonitorInfo monitors[2];
  monitors[0].area = {0, 0, 1000, 800};
  monitors[0].workArea = {0, 0, 1000, 760};
  monitors[0].primary = true;
  monitors[1].area = {1000, 0, 1800, 600};
  monitors[1].workArea = {1000, 30, 1800, 600};
  ASSERT_TRUE(HeadlessSetMonitors(monitors, 2));
  file_->ShowAt(0, 0);
  int32_t w = file_->width, h = file_->height;
  file_->CloseMenu();
  const PlacementCase cases[] = {
      {"fits", 100, 100, 100, 100},
      {"below the bottom: moved up", 100, 750, 100, 760 - h},
      {"past the right edge: moved left", 990, 100, 1000 - w, 100},
      {"second monitor, above its panel", 1500, 10, 1500, 30},
      {"second monitor, bottom corner", 1790, 590, 1800 - w, 600 - h},
  };
  for (const PlacementCase& c : cases) {
    file_->ShowAt(c.x, c.y);
    EXPECT_EQ(file_->x, c.left) << c.name;
    EXPECT_EQ(file_->y, c.top) << c.name;
    EXPECT_EQ(file_->width, w) << c.name;
    EXPECT_EQ(file_->height, h) << c.name;
    file_->CloseMenu();
  }
  // A submenu without room on the right opens against its parent's left edge.
  file_->ShowAt(1000 - w - 10, 100);
  file_->SetHighlight(kRecent);
  file_->OpenSubmenu();
  ASSERT_TRUE(recent_->IsVisible());
  EXPECT_EQ(recent_->x + recent_->width, file_->x);
  file_->CloseMenu();
  EXPECT_FALSE(recent_->IsVisible());
}

TEST_F(MenuTest, PaintsHighlightCheckMarkRadioDotAndDimmedText) {
  options_->Item(0)->itemChecked = 1;
  ClickItem(bar_, 1);
  HoverItem(options_, 2);
  FlushMessages();
  const ColourRef back = options_->backColour;
  auto row = [&](int32_t index, int32_t x) {
    const MenuItem* item = options_->Item(index);
    return ColourAt(options_, x, item->y + item->h / 2);
  };
  int32_t right = options_->width - 3;
  EXPECT_EQ(row(2, right), options_->highlightColour);  // across the whole width
  EXPECT_EQ(row(1, right), back);
  // The tick of the checked item and the dot of the checked radio item, left of the text.
  auto marked = [&](int32_t index) {
    int count = 0;
    const MenuItem* item = options_->Item(index);
    for (int32_t y = item->y; y < item->y + item->h; ++y) {
      for (int32_t x = item->x; x < item->x + 14; ++x) count += ColourAt(options_, x, y) == options_->menuTextColour;
    }
    return count;
  };
  EXPECT_GT(marked(0), 10);
  EXPECT_GT(marked(1), 10);
  EXPECT_EQ(marked(3) > 0, true);  // B1 checked as well
  options_->SetItemChecked(0, false);
  FlushMessages();
  EXPECT_EQ(marked(0), 0);
  // A disabled item's text is drawn halfway to the background, never in the text colour.
  options_->SetItemEnabled(3, false);
  HoverItem(options_, 3);
  FlushMessages();
  const MenuItem* item = options_->Item(3);
  ColourRef dim = Blend(back, options_->menuTextColour, 2, 1);
  int dimPixels = 0;
  for (int32_t y = item->y; y < item->y + item->h; ++y) {
    for (int32_t x = item->x + 16; x < options_->width - 2; ++x) {
      ColourRef c = ColourAt(options_, x, y);
      EXPECT_NE(c, options_->highlightColour);
      EXPECT_NE(c, options_->menuTextColour);
      dimPixels += c == dim;
    }
  }
  EXPECT_GT(dimPixels, 0);
}

}  // namespace
}  // namespace tapsmith::testing
