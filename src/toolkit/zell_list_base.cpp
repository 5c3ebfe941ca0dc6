// The list base: items, check bytes and the selection.
#include "toolkit/zell_list_base.h"

#include <algorithm>

#include "runtime/utf.h"

namespace tapsmith {

Zell_ListBase::Zell_ListBase(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                             uint32_t flags)
    : Zell_Window(parent, x, y, width, height, flags | RepaintOnState) {
  // Lists start black in a sunken one-pixel frame with empty window text; item texts live in
  // items_, not in the window text.
  backColour = 0x000000;
  SetFrameStyle(BevelStyle::kSunken);
  SetFrameWidth(1);
  SetText("");
}

std::string_view Zell_ListBase::ItemText(int32_t index) const {
  if (index < 0 || index >= ItemCount()) return {};
  return items_[static_cast<size_t>(index)].View();
}

void Zell_ListBase::AddItem(std::string_view text) {
  items_.emplace_back(text);
  // checks_ runs parallel to items_, one byte per item, so an index valid for one is valid for the
  // other.
  checks_.push_back(0);
  OnItemsChanged();
  Invalidate(true);
}

void Zell_ListBase::SetItems(std::span<const std::string_view> texts) {
  items_.clear();
  checks_.clear();
  items_.reserve(texts.size());
  for (std::string_view text : texts) items_.emplace_back(text);
  checks_.assign(items_.size(), 0);
  OnItemsChanged();
  int32_t keep = selected_;
  // -2 can never equal a clamped index, so the SelectItem below always stores and repaints. For
  // example, selection 5 with 3 new items becomes min(5, 2) = 2.
  selected_ = -2;  // no index: SelectItem stores and shows the limited one
  // SelectItem is virtual, so a subclass's override runs here too.
  SelectItem(keep < 0 ? -1 : std::min(keep, ItemCount() - 1));
  Invalidate(true);
}

bool Zell_ListBase::ItemChecked(int32_t index) const {
  return index >= 0 && index < ItemCount() && checks_[static_cast<size_t>(index)] != 0;
}

void Zell_ListBase::SetItemChecked(int32_t index, bool checked) {
  // Setting a check to the state it already has returns without repainting.
  if (index < 0 || index >= ItemCount() || (checks_[static_cast<size_t>(index)] != 0) == checked) return;
  checks_[static_cast<size_t>(index)] = checked ? 1 : 0;
  Invalidate(true);
}

int32_t Zell_ListBase::ClampedIndex(int32_t index) const {
  if (index < 0) return -1;
  // With no items, ItemCount() - 1 is -1, so every index maps to -1.
  return std::min(index, ItemCount() - 1);
}

void Zell_ListBase::SelectItem(int32_t index) {
  index = ClampedIndex(index);
  if (index == selected_) return;
  selected_ = index;
  Invalidate(true);
}

int32_t Zell_ListBase::NextByInitial(uint32_t codePoint) const {
  // Only ASCII A-Z is folded; other characters must match exactly.
  auto fold = [](char32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
  int32_t count = ItemCount();
  char32_t wanted = fold(codePoint);
  for (int32_t step = 1; step <= count; ++step) {
    // The search starts just after the selection, or at 0 when nothing is selected, and visits the
    // selected item last. With count 4 and selection 2, it checks 3, 0, 1, 2. An empty list skips
    // the loop, so there is no modulo by zero.
    int32_t index = (std::max(selected_, -1) + step) % count;
    size_t position = 0;
    char32_t first = 0;
    // Items whose first character does not decode are passed over.
    if (DecodeUtf8(ItemText(index), position, first) && fold(first) == wanted) return index;
  }
  return -1;
}

void Zell_ListBase::SetItemHeight(int32_t pixels) {
  pixels = std::max(pixels, 1);
  if (pixels == itemHeight_) return;
  itemHeight_ = pixels;
  // Row height changes the layout, so subclasses are told through OnItemsChanged.
  OnItemsChanged();
  Invalidate(true);
}

void Zell_ListBase::SetItemPadding(int32_t pixels) {
  pixels = std::max(pixels, 0);
  if (pixels == itemPadding_) return;
  itemPadding_ = pixels;
  Invalidate(true);
}

void Zell_ListBase::CopyItemsFrom(const Zell_ListBase& other) {
  items_ = other.items_;
  checks_ = other.checks_;
  itemHeight_ = other.itemHeight_;
  itemPadding_ = other.itemPadding_;
  listTextColour = other.listTextColour;
  // selected_ is left as it is; OnItemsChanged lets a subclass adapt to the copied items.
  OnItemsChanged();
  Invalidate(true);
}

}  // namespace tapsmith
