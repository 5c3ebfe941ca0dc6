// Zell_DropDown: a field showing the selected item, with an arrow button
// that opens a pop-up Zell_ListBox under it (above it when the monitor's work
// area ends below). The keyboard works on the closed field (Up and Down
// change the selection; Alt+Down, F4 or Space open the list) and on the open
// list (arrows move, Enter picks, Escape closes).
#pragma once

#include "toolkit/zell_button.h"
#include "toolkit/zell_list_box.h"

namespace tapsmith {

class Zell_DropDown : public Zell_ListBase {
 public:
  static constexpr int32_t kArrowSize = 16;

  Zell_DropDown(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  ~Zell_DropDown() override;

  void OnMouse(MouseKind kind, uint32_t keys, int32_t x, int32_t y, int32_t wheelDelta) override;
  bool OnKey(KeyKind kind, uint32_t key) override;
  void OnFocus(bool gained) override;
  void Paint() override;
  void Resize(int32_t newWidth, int32_t newHeight) override;
  void SetEnabled(bool enable) override;
  // The window text becomes the item's text ("" for none). Programmatic:
  // onChange is not called.
  void SelectItem(int32_t index) override;

  // Open: calls onOpenList, then, when there are items, shows the pop-up list
  // with the current selection. Closed: the list goes without a choice.
  void OpenList(bool open);
  bool IsOpen() const { return list_ != nullptr; }
  // The open pop-up list, or null.
  Zell_ListBox* List() const { return list_; }
  Zell_GlyphButton* ArrowButton() const { return arrow_; }

  int32_t maxListRows = 8;  // rows of the pop-up list before it scrolls
  ColourRef selectColour = 0x006080;
  // Before the list opens (the owner may fill the items now).
  WindowCallback<> onOpenList;
  // After the user changed the selection (list, keys).
  WindowCallback<> onChange;

 protected:
  // New items while the list is open: it no longer shows them; it closes.
  void OnItemsChanged() override;

 private:
  static void OnArrow(void* context, Zell_Window* sender);
  static void OnListPick(void* context, Zell_Window* sender);
  void CloseList();
  void PlaceArrow();
  // The user's choice: selects and calls onChange when the selection changed.
  void Choose(int32_t index);
  // Screen rectangle of the pop-up list for `rows` rows (fewer when neither
  // side of the field has room); false when no place was found.
  PlatformRect ListPlacement(int32_t& rows);

  Zell_GlyphButton* arrow_ = nullptr;
  Zell_ListBox* list_ = nullptr;
};

}  // namespace tapsmith
