// The tooltip: sizing to the text, placement on the monitor, painting.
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

}  // namespace

Zell_Tooltip::Zell_Tooltip(Zell_Window* owner, int32_t x, int32_t y, int32_t width, int32_t height)
    // ToolTopmost: a window the pointer passes through, above the others.
    : Zell_Window(owner, x, y, width, height, OwnWindow | NoQuitOnDestroy | ToolTopmost) {
  backColour = 0xC0C0C0;
  frameColour = 0xC0C0C0;
  SetFrameStyle(BevelStyle::kRaised);
  SetFrameWidth(3);
  SetText("");
}

bool Zell_Tooltip::Fit() {
  int32_t frame = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  int32_t w = WidestLine(*this, Text()) + 2 * (frame + kTextMargin);
  int32_t h = MeasureTextBlock(Text()) + FontDescent() + 2 * (frame + kTextLead);
  int32_t left = x;
  int32_t top = y + height - h;
  MonitorInfo monitor;
  int index = LogicalMonitorFromPoint(left, y + height - 1);
  PlatformRect work = index >= 0 && GetLogicalMonitor(index, monitor) ? monitor.workArea : LogicalDesktopWorkArea();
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

intptr_t Zell_Tooltip::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kMessageCancelMode) Hide();
  return Zell_Window::HandleMessage(message, wParam, lParam);
}

}  // namespace tapsmith
