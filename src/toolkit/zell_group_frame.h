// Group frames: a bevelled or rounded frame around a group of controls, with
// an optional title centred at its top.
#pragma once

#include <string_view>

#include "toolkit/zell_window.h"

namespace tapsmith {

enum class GroupFrameKind : uint32_t {
  kBevelled = 0,  // the window's bevel (frameStyle, frameWidth, frameColour)
  kRounded = 1,   // an etched line with rounded corners
};

class Zell_GroupFrame : public Zell_Window {
 public:
  Zell_GroupFrame(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, std::string_view title);
  void Paint() override;
  void PaintFrame() override;

  ColourRef titleColour = 0xFFFF00;
  int32_t cornerRadius = 10;  // pixels
  GroupFrameKind frameKind = GroupFrameKind::kBevelled;
};

}  // namespace tapsmith
