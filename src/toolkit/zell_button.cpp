// Buttons: the mouse behaviour of the five kinds, auto-repeat, radio groups
// and the faces.
#include "toolkit/zell_button.h"

#include "toolkit/repeat_timer.h"

namespace tapsmith {

Zell_Button::Zell_Button(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : Zell_Window(parent, x, y, width, height, 0) {
  backColour = 0x806060;
  frameColour = 0x806060;
  frameStyle = 2;
}

Zell_Button::~Zell_Button() { StopRepeatFor(this); }

void Zell_Button::ShowSunken(bool sunken) {
  uint32_t style = sunken ? 1 : 2;
  if (frameStyle == style) return;
  frameStyle = style;
  Invalidate(true);
}

void Zell_Button::SetChecked(bool on) {
  if (buttonKind < kButtonRadio || (checked != 0) == on) return;
  checked = on ? 1 : 0;
  pressed.store(0);
  ShowSunken(on);
  if (on && buttonKind == kButtonRadio && group != 0 && parent) {
    for (Zell_Window* sibling = parent->firstChild; sibling; sibling = sibling->nextSibling) {
      if (sibling == this || sibling->group != group) continue;
      if (auto* other = dynamic_cast<Zell_Button*>(sibling)) other->SetChecked(false);
    }
  }
}

void Zell_Button::SetPressed(bool on) {
  if ((pressed.load() != 0) == on) return;
  pressed.store(on ? 1 : 0);
  ShowSunken(on);
  if (!on) StopRepeatFor(this);
}

void Zell_Button::Tick(void* context) {
  auto* button = static_cast<Zell_Button*>(context);
  SetRepeatInterval(button->repeatPeriod);
  if (button->pressed.load()) button->onAction(button);
}

void Zell_Button::OnMouse(int kind, uint32_t keys, int32_t mx, int32_t my, int32_t) {
  bool inside = mx >= 0 && mx < width && my >= 0 && my < height;
  bool toggle = buttonKind == kButtonToggle || buttonKind == kButtonToggle2;
  switch (kind) {
    case kMouseKindMove:
      if (inside && !HoldsCapture()) {
        SetCursorShape(kCursorHand);
        CaptureMouse();
      } else if (!inside && !(keys & kMouseLeft)) {
        SetCursorShape(kCursorArrow);
        ReleaseMouse();
      }
      if (!(keys & kMouseLeft) || !HoldsCapture()) return;
      if (buttonKind == kButtonPush || buttonKind == kButtonRepeat) {
        if (!inside) {
          SetPressed(false);
        } else if (!pressed.load()) {
          pressed.store(1);
          ShowSunken(true);
        }
      } else if (toggle) {
        if (!inside) {
          if (checked && pressed.load()) {
            SetPressed(false);
          } else if (!checked && Sunken()) {
            ShowSunken(false);
          }
        } else if (checked && !pressed.load()) {
          pressed.store(1);
          ShowSunken(true);
        } else if (!checked && !Sunken()) {
          ShowSunken(true);
        }
      }
      return;
    case kMouseKindLeftDown:
    case kMouseKindLeftDouble:
      if (!inside) return;
      switch (buttonKind) {
        case kButtonPush:
          if (!pressed.load()) {
            pressed.store(1);
            ShowSunken(true);
          }
          return;
        case kButtonRepeat:
          if (!pressed.load()) {
            WindowWatch watch(this);
            onAction(this);
            if (!watch.Alive()) return;  // the action destroyed the button: nothing to repeat
            StartRepeat(Tick, this, firstDelay);
            pressed.store(1);
            ShowSunken(true);
          }
          return;
        case kButtonRadio:
          if (!checked) {
            SetChecked(true);
            onAction(this);
          }
          return;
        default:
          if (checked) pressed.store(1);
          ShowSunken(true);
          return;
      }
    case kMouseKindLeftUp: {
      WindowWatch watch(this);
      ReleaseMouse();
      if (!watch.Alive()) return;  // destroyed by its capture-lost handler
      switch (buttonKind) {
        case kButtonPush:
          if (pressed.load()) {
            SetPressed(false);
            onAction(this);
          }
          return;
        case kButtonRepeat:
          SetPressed(false);
          return;
        case kButtonRadio:
          return;
        default:
          if (!inside) return;
          if (checked && pressed.load()) {
            SetChecked(false);
            onAction(this);
          } else if (!checked && Sunken()) {
            SetChecked(true);
            onAction(this);
          }
          return;
      }
    }
    case kMouseKindRightDown:
      onRightPress(this, mx, my);
      return;
    default:
      return;
  }
}

void Zell_Button::Paint() {
  ColourRef face = backColour;
  bool toggle = buttonKind == kButtonToggle || buttonKind == kButtonToggle2;
  if (!IsEnabledChain()) {
    if (pressed.load()) {
      pressed.store(0);
      ShowSunken(false);
      StopRepeatFor(this);
    }
    face = Scale(backColour, 6, 7);
  } else if (Sunken() && (checked || toggle)) {
    face = pressed.load() ? Scale(backColour, 11, 7) : Scale(backColour, 10, 7);
  }
  PaintRect(clipRect, face);
}

Zell_TextButton::Zell_TextButton(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                 std::string_view label)
    : Zell_Button(parent, x, y, width, height) {
  text = TextString(label);
}

void Zell_TextButton::Paint() {
  Zell_Button::Paint();
  if (text.Empty()) return;
  SelectTextColour(labelColour);
  PlatformRect rect = clipRect;
  if (Sunken()) {
    ++rect.left;
    ++rect.top;
  } else {
    --rect.right;
    --rect.bottom;
  }
  PaintTextBox(text.View(), 5, rect);
}

Zell_GlyphButton::Zell_GlyphButton(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                   uint32_t glyphNumber)
    : Zell_Button(parent, x, y, width, height), glyph(glyphNumber) {}

Zell_GlyphButton::~Zell_GlyphButton() { FreeImage(image); }

void Zell_GlyphButton::CopyImage() {
  int32_t shift = Sunken() ? 1 : 0;
  PaintImage(image, clipRect.left + shift, clipRect.top + shift, image.width - shift, image.height - shift, 0, 0,
             image.width - shift, image.height - shift);
}

void Zell_GlyphButton::Paint() {
  Zell_Button::Paint();
  ColourRef face = FaceColour();
  if (!ResizeImage(image, clipRect.Width(), clipRect.Height())) return;
  ImageFill(image, PixelFromColour(face));
  if (glyph < 1 || glyph > 14) return;
  ColourRef colour = IsEnabledChain() ? glyphColour : Scale(face, 1, 2);
  DrawGlyph(image, glyph, PixelFromColour(colour));
  CopyImage();
}

void Zell_RoundButton::Paint() {
  Zell_GlyphButton::Paint();
  if (!image.pixels || image.width != clipRect.Width() || image.height != clipRect.Height()) return;
  if (DrawRoundGlyph(image, glyph, FaceColour(), IsEnabledChain())) CopyImage();
}

}  // namespace tapsmith
