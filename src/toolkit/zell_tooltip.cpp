// The tooltip: sizing to the text, placement on the monitor, painting, and
// passing pointer input on to the owner.
#include "toolkit/zell_tooltip.h"

#include <algorithm>

#include "toolkit/zell_label.h"

namespace tapsmith {

namespace {

// Room between the frame and the text on the left and right (pixels).
constexpr int32_t kTextMargin = 2;
// Room above and below the text block: one pixel each, and the font's
// descent below, so that descenders are not cut off.
constexpr int32_t kTextLead = 1;

uint32_t MessageOf(MouseKind kind) {
  switch (kind) {
    case MouseKind::kMove: return kMessageMouseMove;
    case MouseKind::kLeftDown: return kMessageLeftDown;
    case MouseKind::kLeftUp: return kMessageLeftUp;
    case MouseKind::kLeftDouble: return kMessageLeftDoubleClick;
    case MouseKind::kMiddleDown: return kMessageMiddleDown;
    case MouseKind::kMiddleUp: return kMessageMiddleUp;
    case MouseKind::kMiddleDouble: return kMessageMiddleDoubleClick;
    case MouseKind::kRightDown: return kMessageRightDown;
    case MouseKind::kRightUp: return kMessageRightUp;
    case MouseKind::kRightDouble: return kMessageRightDoubleClick;
    case MouseKind::kWheel: return kMessageMouseWheel;
  }
  return 0;
}

}  // namespace

Zell_Tooltip::Zell_Tooltip(Zell_Window* owner, int32_t x, int32_t y, int32_t width, int32_t height)
    : Zell_Window(owner, x, y, width, height, OwnWindow | NoQuitOnDestroy) {
  backColour = 0xC0C0C0;
  frameColour = 0xC0C0C0;
  SetFrameStyle(BevelStyle::kRaised);
  SetFrameWidth(3);
  SetText("");
}

bool Zell_Tooltip::Fit() {
  int32_t frame = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  int32_t w = WidestLine(*this, Text()) + 2 * (frame + kTextMargin);
  int32_t h = MeasureTextBlock(Text()) + fontDescent + 2 * (frame + kTextLead);
  int32_t left = x;
  int32_t top = y + height - h;
  MonitorInfo monitor;
  int index = MonitorFromPoint(left, y + height - 1);
  PlatformRect work = index >= 0 && GetMonitor(index, monitor) ? monitor.workArea : DesktopWorkArea();
  left = std::max(std::min(left, work.right - w), work.left);
  top = std::max(std::min(top, work.bottom - h), work.top);
  if (left == x && top == y && w == width && h == height) return false;
  SetBounds(left, top, w, h);
  return true;
}

void Zell_Tooltip::Show() {
  Fit();
  Zell_Window::Show();
}

void Zell_Tooltip::ShowTip(std::string_view text, int32_t screenX, int32_t screenBottom) {
  SetText(text);
  SetBounds(screenX, screenBottom - height, width, height);
  Show();
}

void Zell_Tooltip::Paint() {
  PaintRect(clipRect, backColour);
  if (Fit()) return;  // the new size is drawn by the next pass
  SelectTextColour(tipTextColour);
  PaintTextBox(Text(), TextFlags::kCentre | TextFlags::kMiddle, clipRect);
}

void Zell_Tooltip::OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  Zell_Window* owner = Parent() ? Parent()->Root() : nullptr;
  uint32_t message = MessageOf(kind);
  if (!owner || !owner->NativeHandle() || !message) return;
  // Into the owner's coordinates (the wheel's are the screen's).
  int32_t px = mx + x, py = my + y;
  uintptr_t wParam = keys;
  if (kind == MouseKind::kWheel) {
    wParam |= static_cast<uintptr_t>(static_cast<uint16_t>(wheelDelta)) << 16;
  } else {
    px -= owner->x;
    py -= owner->y;
  }
  owner->HandleMessage(message, wParam, PackPoint(px, py));
}

}  // namespace tapsmith
