// Zell_ListBox: a list of items with hover, selection (one item, or several
// with kListMultiSelect), check boxes (kListCheckBoxes), a vertical scroll
// bar when the items do not fit, the wheel and the keyboard.
//
// Created with kListPopup it is the pop-up list of a drop-down: a native
// window that holds the mouse capture while shown, so that a press outside it
// reaches it (it then picks nothing), as does the platform's cancel when its
// owner loses the focus. A pop-up list never takes the focus: the keys that
// reach it go to its parent, which moves in the list through ListKey.
#pragma once

#include "toolkit/zell_list_base.h"
#include "toolkit/zell_scroll_bar.h"

namespace tapsmith {

// Creation flag: the list is a drop-down's pop-up.
inline constexpr uint32_t kListPopup = 0x80;

class Zell_ListBox : public Zell_ListBase {
 public:
  // Pixels of the vertical scroll bar.
  static constexpr int32_t kScrollBarWidth = 16;

  // flags: Zell_Window::Flag bits and kListPopup.
  Zell_ListBox(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags = 0);

  void OnMouse(MouseKind kind, uint32_t keys, int32_t x, int32_t y, int32_t wheelDelta) override;
  // A pop-up hands its keys to its parent; any other list takes ListKey's.
  bool OnKey(KeyKind kind, uint32_t key) override;
  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void Paint() override;
  void Resize(int32_t newWidth, int32_t newHeight) override;
  // The list's own keys: arrows, pages, Home and End move the selection
  // (Shift extends a multiple one) and, unless on a pop-up, pick; Enter
  // activates (a pop-up picks); Space toggles a check box; Ctrl+A selects
  // every item of a multiple selection; a letter goes to the next item
  // starting with it. False for other keys.
  bool ListKey(KeyKind kind, uint32_t key);
  // Also scrolls the item into view; with kListMultiSelect it becomes the
  // only selected item.
  void SelectItem(int32_t index) override;

  bool IsPopup() const { return HasFlag(kListPopup); }
  int32_t Hovered() const { return hovered_; }
  // The first item shown.
  int32_t TopItem() const { return topItem_; }
  void SetTopItem(int32_t index);
  // Scrolls the least needed to show the item.
  void EnsureVisible(int32_t index);
  // Rows shown at once: those that fit, at most the maximum when one is set.
  int32_t VisibleRows() const;
  // 0: as many as fit (the default).
  void SetMaxVisibleRows(int32_t rows);
  // The item under a point of the list, or -1 (outside the items' area or
  // below the last item).
  int32_t ItemAt(int32_t x, int32_t y) const;
  // The area the items are drawn in (inside the frame, left of the bar).
  PlatformRect ItemArea() const;

  // Selected items: with kListMultiSelect any set, else only Selected().
  bool IsMarked(int32_t index) const;
  ZoneVector<int32_t> MarkedItems() const;
  // kListMultiSelect: adds or removes one item from the selection.
  void SetMarked(int32_t index, bool marked);

  // The scroll bar, or null while every item fits.
  Zell_ScrollBar* ScrollBar() const { return bar_ && bar_->IsVisible() ? bar_ : nullptr; }

  ColourRef hoverColour;            // halfway between the background and selectColour
  ColourRef selectColour = 0x006080;
  // After a click chose an item (or, on a pop-up, a press outside it chose
  // none), and after the keyboard moved the selection of a list that is not
  // a pop-up. On a pop-up, Enter picks.
  WindowCallback<> onPick;
  // A double click on an item or Enter (not on a pop-up); gets the item.
  WindowCallback<int32_t> onActivate;

 protected:
  void OnItemsChanged() override;

 private:
  void LayOut();
  void SetHovered(int32_t index);
  // Moves the selection as a key does (Shift extends a multiple selection).
  void MoveSelection(int32_t index, bool extend);
  void SelectRange(int32_t from, int32_t to);
  void ClickItem(int32_t index, uint32_t keys);
  void Pick();
  // A pop-up holding the capture hands events over its scroll bar on.
  bool ForwardToChild(MouseKind kind, uint32_t keys, int32_t x, int32_t y, int32_t wheelDelta);
  static void OnBarScroll(void* context, Zell_Window* sender, double position);
  int32_t MaxTopItem() const;
  void PaintItem(int32_t index, const PlatformRect& row);

  Zell_ScrollBar* bar_ = nullptr;
  int32_t hovered_ = -1;
  int32_t topItem_ = 0;
  int32_t maxVisibleRows_ = 0;
  int32_t anchor_ = -1;        // where a Shift selection starts
  bool armed_ = false;         // a left press on an item has not been released yet
  ZoneVector<uint8_t> marks_;  // kListMultiSelect: one byte per item
};

}  // namespace tapsmith
