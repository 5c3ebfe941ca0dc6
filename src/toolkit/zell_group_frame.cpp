// Group frames: the rounded etched frame and the title.
#include "toolkit/zell_group_frame.h"

namespace tapsmith {

namespace {

// The title sits this far below the frame's inner top edge (pixels).
constexpr int32_t kTitleDrop = 3;

}  // namespace

Zell_GroupFrame::Zell_GroupFrame(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                 std::string_view title)
    : Zell_Window(parent, x, y, width, height, 0) {
  SetFrameStyle(BevelStyle::kRaised);
  SetFrameWidth(1);
  SetText(title);
}

void Zell_GroupFrame::PaintFrame() {
  if (frameKind == GroupFrameKind::kBevelled) {
    Zell_Window::PaintFrame();
    return;
  }
  int32_t w = frameWidth;
  if (w <= 0) return;
  PlatformRect& r = clipRect;
  PaintRect(r, backColour);  // the corners outside the curves
  // A light line, then the shadow line one frame width right and down: an
  // etched groove. The shadow is the bevel's dark shade, so that the line
  // shows where the frame colour equals the background.
  SetBrushLook(backColour, BrushStyle::kSolid);
  SetPenLook(Scale(frameColour, 3, 2), PenStyle::kSolid, w);
  PaintRoundRect(r.left, r.top, r.right - w, r.bottom - w, cornerRadius, cornerRadius);
  SetPenLook(Scale(frameColour, 1, 2), PenStyle::kSolid, w);
  PaintRoundRect(r.left + w, r.top + w, r.right, r.bottom, cornerRadius, cornerRadius);
  r.left += 2 * w;
  r.top += 2 * w;
  r.right -= 2 * w;
  r.bottom -= 2 * w;
}

void Zell_GroupFrame::Paint() {
  PaintRect(clipRect, backColour);
  if (Text().empty()) return;
  SelectTextColour(titleColour);
  PaintTextBox(Text(), TextFlags::kCentre | TextFlags::kTop,
               {clipRect.left, clipRect.top + kTitleDrop, clipRect.right, clipRect.bottom});
}

}  // namespace tapsmith
