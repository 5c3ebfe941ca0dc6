// Buttons: the mouse behaviour of the five kinds, auto-repeat, radio groups
// and the faces.
#include "toolkit/zell_button.h"

#include "toolkit/repeat_timer.h"

namespace tapsmith {

Zell_Button::Zell_Button(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : Zell_Window(parent, x, y, width, height, 0) {
  backColour = 0x806060;
  frameColour = 0x806060;
  // The raised or sunken frame is also the button's sunken state: Sunken() reads the frame style
  // back, so ShowSunken is where that state is stored.
  SetFrameStyle(BevelStyle::kRaised);
}

// Stops any repeat this button started, since Tick receives the button itself as its context.
Zell_Button::~Zell_Button() { StopRepeatFor(this); }

void Zell_Button::ShowSunken(bool sunken) { SetFrameStyle(sunken ? BevelStyle::kSunken : BevelStyle::kRaised); }

void Zell_Button::SetKind(ButtonKind kind) {
  if (kind == buttonKind_) return;
  buttonKind_ = kind;
  // Changing kind drops the press and any repeat. Only radio and toggle kinds keep checked_, and
  // the frame is set to match it.
  pressed_.store(0);
  StopRepeatFor(this);
  if (kind == ButtonKind::kPush || kind == ButtonKind::kRepeat) checked_ = 0;
  ShowSunken(checked_ != 0);
  Invalidate(true);
}

void Zell_Button::SetChecked(bool on) {
  // Push and repeat kinds never hold a check, and setting the current value does nothing, so the
  // uncheck calls below cannot recurse further.
  if (buttonKind_ == ButtonKind::kPush || buttonKind_ == ButtonKind::kRepeat || Checked() == on) return;
  checked_ = on ? 1 : 0;
  pressed_.store(0);
  ShowSunken(on);
  Zell_Window* parent = Parent();
  if (on && buttonKind_ == ButtonKind::kRadio && group != 0 && parent) {
    // Only siblings that are Zell_Button objects with the same group are unchecked; siblings of
    // other types fail the dynamic_cast and are skipped.
    for (Zell_Window* sibling = parent->FirstChild(); sibling; sibling = sibling->NextSibling()) {
      if (sibling == this || sibling->group != group) continue;
      if (auto* other = dynamic_cast<Zell_Button*>(sibling)) other->SetChecked(false);
    }
  }
}

void Zell_Button::SetPressed(bool on) {
  if (Pressed() == on) return;
  pressed_.store(on ? 1 : 0);
  ShowSunken(on);
  if (!on) StopRepeatFor(this);
}

// Runs on the repeat worker, which is why pressed_ is atomic. The first wait is the firstDelay
// passed to StartRepeat, and each tick sets the next wait to repeatPeriod.
void Zell_Button::Tick(void* context) {
  auto* button = static_cast<Zell_Button*>(context);
  SetRepeatInterval(button->repeatPeriod);
  // A release between ticks makes the tick do nothing.
  if (button->Pressed()) button->onAction(button);
}

void Zell_Button::OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t) {
  // Half-open bounds: with width 20, mx 0..19 is inside and 20 is not.
  bool inside = mx >= 0 && mx < width && my >= 0 && my < height;
  bool toggle = IsToggle();
  bool checked = Checked();
  switch (kind) {
    case MouseKind::kMove:
      // The button takes the mouse as soon as the pointer enters and lets go on leaving only while
      // the left button is up, so a drag that leaves still delivers its moves and the release.
      if (inside && !HoldsCapture()) {
        SetCursorShape(CursorShape::kHand);
        CaptureMouse();
      } else if (!inside && !(keys & kMouseLeft)) {
        SetCursorShape(CursorShape::kArrow);
        ReleaseMouse();
      }
      if (!(keys & kMouseLeft) || !HoldsCapture()) return;
      // For push and repeat kinds the press follows the pointer: it is lost on leaving and shown
      // again on re-entering, with no new action. Leaving also stops the repeat through
      // SetPressed.
      if (buttonKind_ == ButtonKind::kPush || buttonKind_ == ButtonKind::kRepeat) {
        if (!inside) {
          SetPressed(false);
        } else if (!Pressed()) {
          pressed_.store(1);
          ShowSunken(true);
        }
      } else if (toggle) {
        if (!inside) {
          if (checked && Pressed()) {
            SetPressed(false);
          } else if (!checked && Sunken()) {
            ShowSunken(false);
          }
        } else if (checked && !Pressed()) {
          pressed_.store(1);
          ShowSunken(true);
        } else if (!checked && !Sunken()) {
          ShowSunken(true);
        }
      }
      return;
    case MouseKind::kLeftDown:
    case MouseKind::kLeftDouble:
      if (!inside) return;
      switch (buttonKind_) {
        case ButtonKind::kPush:
          if (!Pressed()) {
            pressed_.store(1);
            ShowSunken(true);
          }
          return;
        case ButtonKind::kRepeat:
          if (!Pressed()) {
            // onAction may delete the button, so the watch is checked before any member is
            // touched.
            WindowWatch watch(this);
            onAction(this);
            if (!watch.Alive()) return;  // the action destroyed the button: nothing to repeat
            // When no worker thread can be started the button acts once per
            // press and is pressed and released as usual.
            static_cast<void>(StartRepeat(Tick, this, firstDelay));
            pressed_.store(1);
            ShowSunken(true);
          }
          return;
        case ButtonKind::kRadio:
          // A radio button acts only on the press that checks it; pressing one that is already
          // checked does nothing, and so does its release.
          if (!checked) {
            SetChecked(true);
            onAction(this);
          }
          return;
        case ButtonKind::kToggle:
        case ButtonKind::kToggle2:
          // This is the same marking as during a drag: a checked toggle sets Pressed, and both
          // kinds sink.
          if (checked) pressed_.store(1);
          ShowSunken(true);
          return;
      }
      return;
    case MouseKind::kLeftUp: {
      WindowWatch watch(this);
      // The capture is released first, for every kind, whether or not the release is inside.
      ReleaseMouse();
      if (!watch.Alive()) return;  // destroyed by its capture-lost handler
      switch (buttonKind_) {
        case ButtonKind::kPush:
          // Acts only if still pressed, so a release after the pointer has left (which cleared the
          // press) does nothing.
          if (Pressed()) {
            SetPressed(false);
            onAction(this);
          }
          return;
        case ButtonKind::kRepeat:
          // A repeat button acted at the press; its release only ends the press and the repeat.
          SetPressed(false);
          return;
        case ButtonKind::kRadio:
          return;
        case ButtonKind::kToggle:
        case ButtonKind::kToggle2:
          // A toggle released outside changes nothing.
          if (!inside) return;
          if (checked && Pressed()) {
            SetChecked(false);
            onAction(this);
          } else if (!checked && Sunken()) {
            SetChecked(true);
            onAction(this);
          }
          return;
      }
      return;
    }
    case MouseKind::kRightDown:
      onRightPress(this, mx, my);
      return;
    default:
      return;
  }
}

void Zell_Button::Paint() {
  ColourRef face = backColour;
  // Painting a disabled button drops any press and repeat, so it neither stays sunken nor acts on
  // a pending tick.
  if (!IsEnabledChain()) {
    if (Pressed()) {
      pressed_.store(0);
      ShowSunken(false);
      StopRepeatFor(this);
    }
    face = Scale(backColour, 6, 7);
  } else if (Sunken() && (Checked() || IsToggle())) {
    face = Pressed() ? Scale(backColour, 11, 7) : Scale(backColour, 10, 7);
  }
  PaintRect(clipRect, face);
}

void Zell_Button::PaintFocusMark(ColourRef colour) {
  if (!HasFocus()) return;
  // The ring is inset one pixel at top-left and two at bottom-right: clipRect {0, 0, 20, 10} gives
  // the ring {1, 1, 18, 8}. A ring that comes out empty is not drawn.
  PlatformRect ring{clipRect.left + 1, clipRect.top + 1, clipRect.right - 2, clipRect.bottom - 2};
  if (ring.Empty()) return;
  SetPenLook(colour, PenStyle::kDot, 1);
  PaintLine(ring.left, ring.top, ring.right, ring.top);
  PaintLine(ring.right, ring.top, ring.right, ring.bottom);
  PaintLine(ring.right, ring.bottom, ring.left, ring.bottom);
  PaintLine(ring.left, ring.bottom, ring.left, ring.top);
}

Zell_TextButton::Zell_TextButton(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                 std::string_view label)
    : Zell_Button(parent, x, y, width, height) {
  SetText(label);
}

void Zell_TextButton::Paint() {
  Zell_Button::Paint();
  PlatformRect rect;
  // The rectangle that PaintLabel fills in is not needed here.
  PaintLabel(rect);
}

bool Zell_TextButton::PaintLabel(PlatformRect& rect) {
  PaintFocusMark(labelColour);
  if (Text().empty()) return false;
  SelectTextColour(labelColour);
  rect = clipRect;
  // Both states shrink the box by one pixel from opposite corners, so the centred label sits one
  // pixel right and down when sunken. For clipRect left 0 and right 20, the box is 0..19 raised
  // and 1..20 sunken.
  if (Sunken()) {
    ++rect.left;
    ++rect.top;
  } else {
    --rect.right;
    --rect.bottom;
  }
  PaintTextBox(Text(), TextFlags::kCentred, rect);
  return true;
}

Zell_GlyphButton::Zell_GlyphButton(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                   uint32_t glyphNumber)
    : Zell_Button(parent, x, y, width, height), glyph(glyphNumber) {}

// The image is owned by the button and is freed with it.
Zell_GlyphButton::~Zell_GlyphButton() { FreeImage(image); }

void Zell_GlyphButton::CopyImage() {
  // The image has the device size of clipRect; the shift is one logical pixel.
  int32_t shift = Sunken() ? 1 : 0;
  const DeviceMapping& map = PaintMapping();
  int32_t shiftX = map.X(clipRect.left + shift) - map.X(clipRect.left);
  int32_t shiftY = map.Y(clipRect.top + shift) - map.Y(clipRect.top);
  // The destination shrinks by the logical shift and the source by the device shift, so the
  // image's right and bottom edges are cut off instead of drawn past the face.
  PaintImage(image, clipRect.left + shift, clipRect.top + shift, clipRect.Width() - shift, clipRect.Height() - shift, 0,
             0, image.width - shiftX, image.height - shiftY);
}

bool Zell_GlyphButton::PaintGlyphFace() {
  // Paints the face first; FaceColour then reads the brush colour that this paint left selected.
  Zell_Button::Paint();
  ColourRef face = FaceColour();
  const PlatformRect device = PaintMapping().Rect(clipRect);
  // The image is resized to the device size of clipRect on every paint; a failed resize returns
  // false before anything is drawn into it.
  if (!ResizeImage(image, device.Width(), device.Height())) return false;
  ImageFill(image, PixelFromColour(face));
  // A disabled button draws the glyph in a scale of the face colour instead of glyphColour.
  ColourRef colour = IsEnabledChain() ? glyphColour : Scale(face, 1, 2);
  // A glyph number that DrawGlyph rejects leaves the filled image uncopied, though the call still
  // returns true.
  if (DrawGlyph(image, glyph, PixelFromColour(colour))) CopyImage();
  return true;
}

void Zell_GlyphButton::Paint() {
  PaintGlyphFace();
  PaintFocusMark(glyphColour);
}

void Zell_RoundButton::Paint() {
  // Round glyphs 16..20 lie outside DrawGlyph's 1..14, so PaintGlyphFace only sizes and fills the
  // image. DrawRoundGlyph then draws into it, and the image is copied only when that succeeds.
  if (PaintGlyphFace() && DrawRoundGlyph(image, glyph, FaceColour(), IsEnabledChain())) CopyImage();
  PaintFocusMark(glyphColour);
}

}  // namespace tapsmith
