// Static labels: a text in a colour and an alignment, optionally set off by a
// rule, optionally sizing themselves to their text.
#pragma once

#include <string_view>

#include "toolkit/zell_window.h"

namespace tapsmith {

class Zell_Label : public Zell_Window {
 public:
  // Widget options (SetOptions / ClearOptions).
  enum LabelOption : uint32_t {
    kRule = 0x40,       // three lines in the text colour across the label, the text on a cleared box
    kFitWidth = 0x80,   // the width follows the text's width
    kFitHeight = 0x100,  // the height follows the text block's height
  };

  Zell_Label(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, std::string_view text,
             TextFlags alignment = TextFlags::kLeft | TextFlags::kMiddle);
  void Paint() override;

  TextFlags labelAlign;
  ColourRef labelTextColour = 0x00C0FF;
};

// The widest line of a text in the window's font, in pixels.
int32_t WidestLine(Zell_Window& w, std::string_view text);

}  // namespace tapsmith
