// Menus: one class for the menu bar (a windowless child that lays its items
// out in rows) and for pop-up menus (borderless native windows that stack
// their items and open beside the item that opens them). Items are commands,
// check items, radio items, separators and submenus; each calls its own
// callback.
//
// While a pop-up of a menu chain is open, the chain's first pop-up holds the
// pop-up capture: every pointer event, and every key, goes through the
// chain's top menu, which hands a pointer event to the deepest open menu
// under the pointer. The keyboard focus stays where it was, except in the
// bar's keyboard mode (F10), where the bar borrows it. A click on the bar
// moves the focus to its window; it goes back to the control that had it
// when the menus close.
#pragma once

#include <atomic>
#include <climits>
#include <string_view>

#include "runtime/memory_zone.h"
#include "runtime/text_string.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

class Zell_Menu;

enum class MenuItemKind : uint32_t {
  kSeparator = 0,
  kSubmenu = 1,
  kCommand = 2,
  kCheck = 3,
  kRadio = 4,
};

// One item. The owner sets onItem, itemGroup, itemChecked, itemEnabled,
// itemVisible and the radio kind on the record an Add... call returns; a
// change on a shown menu wants Invalidate() on the menu, or the menu's
// setters, which repaint themselves.
struct MenuItem : ZoneObject {
  // The item's rectangle in the menu, computed by the layout.
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  Zell_Menu* submenu = nullptr;  // the pop-up of a submenu item (not owned)
  TextString label;
  uint8_t itemChecked = 0;  // check and radio items
  uint8_t itemEnabled = 1;
  uint32_t itemGroup = 0;  // radio items of one group in one menu share it
  // Called with the menu and the item's index when the item acts.
  WindowCallback<int32_t> onItem;
  MenuItemKind itemKind = MenuItemKind::kCommand;
  uint8_t itemVisible = 1;
};

class Zell_Menu : public Zell_Window {
 public:
  // With OwnWindow in flags the menu is a hidden pop-up (shown by ShowAt);
  // otherwise a bar that follows its parent's width.
  Zell_Menu(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
  ~Zell_Menu() override;

  void OnMouse(MouseKind kind, uint32_t keys, int32_t x, int32_t y, int32_t wheelDelta) override;
  // While a menu of the chain is open every key belongs to it: arrows move,
  // Enter and Space choose, Escape closes. F10 on the bar starts its
  // keyboard mode: the bar's owner forwards the keys its controls leave.
  bool OnKey(KeyKind kind, uint32_t key) override;
  void OnFocus(bool gained) override;
  void Paint() override;
  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // ---- Items. Insert at `index` (past the end: append); a pop-up
  // highlights the new item. The record stays owned by the menu. ----
  MenuItem* AddSeparator();
  MenuItem* AddCheck(std::string_view text);
  MenuItem* AddCommand(std::string_view text, int32_t index = INT32_MAX);
  // Makes this menu the submenu's parent menu (a pop-up has one at a time).
  MenuItem* AddSubmenu(std::string_view text, Zell_Menu* submenu, int32_t index = INT32_MAX);
  int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
  // Null out of range.
  MenuItem* Item(int32_t index) const;
  // False for a disabled item and for a submenu with no visible item.
  bool ItemUsable(int32_t index) const;
  // Setters that repaint; checking a radio item unchecks its group here.
  void SetItemChecked(int32_t index, bool checked);
  void SetItemEnabled(int32_t index, bool enabled);
  void SetItemVisible(int32_t index, bool visible);

  // ---- Opening and closing ----
  int32_t Highlight() const { return highlight_; }
  // -1 for none. Closes the pop-up of the old item; opens the new item's
  // pop-up at once when one was open, or (in a pop-up) after a second's hover.
  void SetHighlight(int32_t index);
  // Opens the highlighted submenu item's pop-up below (bar) or beside it.
  void OpenSubmenu();
  // Pop-up only: shows the menu with its top left corner at the screen point,
  // moved where needed to lie inside the monitor's work area.
  void ShowAt(int32_t screenX, int32_t screenY);
  // Closes this menu and the pop-ups opened from it; closing the bar, a
  // menu dropped from it or a top pop-up closes every menu of the chain
  // (the bar's keyboard mode ends too).
  void CloseMenu();
  // The pop-up open from this menu, or null.
  Zell_Menu* OpenedSubmenu() const { return openSubmenu_; }
  // The menu whose submenu item opens this pop-up; null for a top menu.
  Zell_Menu* ParentMenu() const { return parentMenu_; }
  bool IsPopup() const { return HasFlag(OwnWindow); }
  // A pop-up of this chain is open, or the bar is in its keyboard mode.
  bool MenuActive() const;

  ColourRef highlightColour = 0x800000;
  ColourRef menuTextColour = 0xFFFFFF;
  // Called each time the pop-up opens, before it is sized (items may change).
  WindowCallback<> onOpen;

 private:
  // The hover delay's tick on the repeat worker, and the opening it hands
  // to the GUI thread (context: the highlight's serial at the tick).
  static void SubmenuTick(void* context);
  static void OpenSubmenuTask(void* serial, Zell_Window* target);

  MenuItem* Insert(MenuItemKind kind, std::string_view text, int32_t index);
  Zell_Menu* TopMenu();
  Zell_Menu* DeepestOpen();
  // The content area inside the frame.
  PlatformRect Content() const;
  // Item rectangles; a pop-up also returns the size it wants.
  void LayoutBar();
  void LayoutPopup(int32_t& wantWidth, int32_t& wantHeight);
  // Sets the size and puts the pop-up at the remembered place, inside the
  // work area of the monitor there.
  void Place(int32_t wantWidth, int32_t wantHeight);
  // flipRight: the screen x to end at when there is no room on the right.
  void ShowPopup(int32_t screenX, int32_t screenY, int32_t flipRight);
  int32_t ItemAt(int32_t mx, int32_t my) const;
  bool Selectable(int32_t index) const;
  int32_t NextSelectable(int32_t from, int32_t step) const;
  // delayedOpen: a submenu item in a pop-up opens after the hover delay.
  void ChangeHighlight(int32_t index, bool delayedOpen);
  void HighlightFirst();
  void CloseSubmenu();
  // This menu alone: no highlight, its modal run ended, a pop-up hidden.
  void CloseOwn();

  // Input of one menu of the chain, in its own coordinates.
  void HandleMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta);
  // On the top menu: offers a screen point to the open menus, deepest first.
  void DispatchToChain(MouseKind kind, uint32_t keys, int32_t sx, int32_t sy, int32_t wheelDelta);
  // What a click or Enter does to a usable item: open a submenu, or close
  // the menus (toggling a check item, checking a radio item) and act.
  void Choose(int32_t index);
  void NavigateKey(uint32_t key);
  void StepBar(int32_t step);
  // On the top menu: closes everything; the bar then hands the focus back.
  void CloseChain(bool restoreFocus);
  void EnterKeyboardMode();
  void PaintItem(const MenuItem& item, int32_t index, const PlatformRect& content);

  int32_t highlight_ = -1;
  Zell_Menu* openSubmenu_ = nullptr;
  Zell_Menu* parentMenu_ = nullptr;
  ZoneVector<MenuItem*> items_;
  // Where the pop-up was asked to open, and the right edge to open against
  // when there is no room on the right (submenus: the parent's left edge).
  int32_t anchorX_ = 0;
  int32_t anchorY_ = 0;
  int32_t flipRight_ = INT32_MIN;
  bool keyboardMode_ = false;
  // The focus child before the bar took the focus.
  Zell_Window* returnFocus_ = nullptr;
  // Changes with every highlight, so that a late tick opens nothing.
  std::atomic<uint32_t> hoverSerial_{0};
};

}  // namespace tapsmith
