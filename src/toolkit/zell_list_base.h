// The base of Zell_ListBox and Zell_DropDown: the item texts, one check byte
// per item, the selected item and the look the two share (amber text on
// black in a sunken frame).
#pragma once

#include <span>
#include <string_view>

#include "runtime/memory_zone.h"
#include "runtime/text_string.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

// Options of lists (option bits of 64 and above).
enum ListOption : uint32_t {
  kListCheckBoxes = 0x40,   // items show a check box; a release or Space toggles it
  kListMultiSelect = 0x100, // list box: Ctrl and Shift presses and Shift+arrows select several items
};

class Zell_ListBase : public Zell_Window {
 public:
  int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
  // "" for an index out of range.
  std::string_view ItemText(int32_t index) const;
  void AddItem(std::string_view text);
  // Replaces the items (the check bytes are cleared); the selection stays on
  // its index, limited to the new items.
  void SetItems(std::span<const std::string_view> texts);
  void ClearItems() { SetItems({}); }
  bool ItemChecked(int32_t index) const;
  void SetItemChecked(int32_t index, bool checked);
  // Copies the items, check bytes, item height, padding and text colour of
  // another list (a drop-down and its pop-up list); the selection stays.
  void CopyItemsFrom(const Zell_ListBase& other);

  int32_t Selected() const { return selected_; }
  // A negative index selects nothing (-1); one past the end the last item.
  virtual void SelectItem(int32_t index);

  int32_t ItemHeight() const { return itemHeight_; }
  // Pixels per item, at least 1 (default 15).
  void SetItemHeight(int32_t pixels);
  int32_t ItemPadding() const { return itemPadding_; }
  // Pixels left of an item's text (default 4).
  void SetItemPadding(int32_t pixels);

  ColourRef listTextColour = 0x00C0FF;

 protected:
  Zell_ListBase(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
  // The index SelectItem stores for `index`.
  int32_t ClampedIndex(int32_t index) const;
  // The next item after the selection (wrapping around) whose text starts
  // with the character, ignoring ASCII case; -1 when none does.
  int32_t NextByInitial(uint32_t codePoint) const;
  // Called after the items or the item height changed.
  virtual void OnItemsChanged() {}

  int32_t selected_ = -1;

 private:
  ZoneVector<TextString> items_;
  ZoneVector<uint8_t> checks_;
  int32_t itemHeight_ = 15;
  int32_t itemPadding_ = 4;
};

}  // namespace tapsmith
