// The tooltip: a small native window, shown, placed and hidden by its owner,
// that sizes itself to its text and grows upward from its bottom edge. It
// never takes the focus, and the pointer passes through it to the window
// under it, so that the owner keeps following the pointer. It hides itself
// with the owner's menus when the owner loses the focus or is hidden.
#pragma once

#include <string_view>

#include "toolkit/zell_window.h"

namespace tapsmith {

class Zell_Tooltip : public Zell_Window {
 public:
  // Hidden until shown. x, y, width and height place it on the screen; its
  // size then follows its text, keeping the bottom edge.
  Zell_Tooltip(Zell_Window* owner, int32_t x, int32_t y, int32_t width, int32_t height);

  void Paint() override;
  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  // Sizes the window to its text before it appears.
  void Show() override;

  // Sets the text and shows the tooltip with its bottom left corner at the
  // screen point, moved inside the work area of the monitor there.
  void ShowTip(std::string_view text, int32_t screenX, int32_t screenBottom);

  ColourRef tipTextColour = 0x000000;

 private:
  // The size for the text, the bottom edge kept and the window kept on its
  // monitor's work area; false when nothing had to change.
  bool Fit();
};

}  // namespace tapsmith
