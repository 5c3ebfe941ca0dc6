// Static labels: painting, the rule, and the size that follows the text.
#include "toolkit/zell_label.h"

#include <algorithm>

namespace tapsmith {

namespace {

// Room left clear between the text and the rule on each side (pixels), and
// the distance between the rule's three lines.
constexpr int32_t kRuleGap = 4;
constexpr int32_t kRuleSpacing = 2;

}  // namespace

int32_t WidestLine(Zell_Window& w, std::string_view text) {
  int32_t widest = 0;
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    widest = std::max(widest, w.MeasureText(text.substr(start, end - start)));
    start = end + 1;
  }
  return widest;
}

Zell_Label::Zell_Label(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                       std::string_view text, TextFlags alignment)
    : Zell_Window(parent, x, y, width, height, RepaintOnState), labelAlign(alignment) {
  SetText(text);
}

void Zell_Label::Paint() {
  PaintRect(clipRect, backColour);
  std::string_view text = Text();
  int32_t frame = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  // A size that follows the text is set here and drawn by the next pass.
  if (HasOption(kFitWidth)) {
    int32_t wanted = WidestLine(*this, text) + 2 * frame;
    if (wanted != width) {
      SetBounds(x, y, wanted, height);
      return;
    }
  }
  if (HasOption(kFitHeight)) {
    int32_t wanted = MeasureTextBlock(text) + 2 * frame;
    if (wanted != height) {
      SetBounds(x, y, width, wanted);
      return;
    }
  }
  SelectTextColour(labelTextColour);
  if (HasOption(kRule)) {
    int32_t textWidth = WidestLine(*this, text);
    int32_t textHeight = MeasureTextBlock(text);
    int32_t left = clipRect.left;
    if (HasAny(labelAlign, TextFlags::kRight)) {
      left = clipRect.right - textWidth;
    } else if (HasAny(labelAlign, TextFlags::kCentre)) {
      left = (clipRect.left + clipRect.right - textWidth) / 2;
    }
    int32_t top = clipRect.top;
    if (HasAny(labelAlign, TextFlags::kBottom)) {
      top = clipRect.bottom - textHeight;
    } else if (HasAny(labelAlign, TextFlags::kMiddle)) {
      top = (clipRect.top + clipRect.bottom - textHeight) / 2;
    }
    int32_t middle = top + textHeight / 2;
    ColourRef ink = IsEnabledChain() ? labelTextColour : Blend(backColour, labelTextColour, 2, 1);
    SetPenLook(ink, PenStyle::kSolid, 1);
    for (int32_t line = -1; line <= 1; ++line) {
      int32_t ly = middle + line * kRuleSpacing;
      PaintLine(clipRect.left, ly, clipRect.right, ly);
    }
    if (!text.empty()) {
      PaintRect({left - kRuleGap, top, left + textWidth + kRuleGap, top + textHeight}, backColour);
    }
  }
  PaintTextBox(text, labelAlign, clipRect);
}

}  // namespace tapsmith
