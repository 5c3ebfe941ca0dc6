// Buttons: windowless children pressed with the left mouse button, in five
// kinds (push, auto-repeat, radio, two toggles), with a text face, a built-in
// glyph face, or a round glyph face.
#pragma once

#include <atomic>

#include "toolkit/pixel_image.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

enum class ButtonKind : uint32_t {
  kPush = 0,     // acts at the release inside
  kRepeat = 1,   // acts at the press, after firstDelay, then every repeatPeriod
  kRadio = 2,    // acts at the press; unchecks the others of its group
  kToggle = 3,   // acts at the release
  kToggle2 = 4,  // the same
};

class Zell_Button : public Zell_Window {
 public:
  Zell_Button(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  ~Zell_Button() override;

  void OnMouse(MouseKind kind, uint32_t keys, int32_t x, int32_t y, int32_t wheelDelta) override;
  void Paint() override;

  ButtonKind Kind() const { return buttonKind_; }
  // A push or repeat kind drops the checked state.
  void SetKind(ButtonKind kind);
  bool Checked() const { return checked_ != 0; }
  // Radio and toggle kinds only; a radio button checked in a nonzero group
  // unchecks the other buttons of its group among its siblings.
  void SetChecked(bool on);
  bool Pressed() const { return pressed_.load() != 0; }
  // Released stops the auto-repeat.
  void SetPressed(bool on);
  bool Sunken() const { return FrameStyle() == BevelStyle::kSunken; }
  bool IsToggle() const { return buttonKind_ == ButtonKind::kToggle || buttonKind_ == ButtonKind::kToggle2; }

  uint32_t firstDelay = 0;    // milliseconds from the press to the first repeat
  uint32_t repeatPeriod = 0;  // milliseconds between repeats
  WindowCallback<> onAction;

 protected:
  // The face colour of the last paint.
  ColourRef FaceColour() const { return BrushColour(); }
  // While the button has the focus: a dotted ring one pixel inside the face.
  void PaintFocusMark(ColourRef colour);

 private:
  static void Tick(void* context);
  void ShowSunken(bool sunken);

  uint8_t checked_ = 0;
  std::atomic<uint8_t> pressed_{0};  // read by the repeat worker
  ButtonKind buttonKind_ = ButtonKind::kPush;
};

class Zell_TextButton : public Zell_Button {
 public:
  Zell_TextButton(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, std::string_view label);
  void Paint() override;

  ColourRef labelColour = 0xFFFFFF;

 protected:
  // Draws the focus mark and the centred label over the painted face. The
  // label's rectangle (moved by a pixel while pressed) is left in `rect`;
  // false when there is no label.
  bool PaintLabel(PlatformRect& rect);
};

class Zell_GlyphButton : public Zell_Button {
 public:
  Zell_GlyphButton(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t glyph);
  ~Zell_GlyphButton() override;
  void Paint() override;

  PixelImage image;
  uint32_t glyph = 0;
  ColourRef glyphColour = 0xFFFFFF;

 protected:
  // The button face with the glyph drawn into the image (copied when drawn);
  // false when the image could not be sized.
  bool PaintGlyphFace();
  // Copies the image to the window, one pixel right and down while sunken.
  void CopyImage();
};

// Round face with glyphs 16 (plus), 17 (minus), 18 (cross), 19 (play), 20 (stop).
class Zell_RoundButton : public Zell_GlyphButton {
 public:
  using Zell_GlyphButton::Zell_GlyphButton;
  void Paint() override;
};

// Draws glyph 1..14 into the image in `pixel` (0x00RRGGBB). False for other numbers.
[[nodiscard]] bool DrawGlyph(PixelImage& image, uint32_t glyph, uint32_t pixel);
// Draws the round face and symbol 16..20. False for other numbers (or an
// image too small for a face).
[[nodiscard]] bool DrawRoundGlyph(PixelImage& image, uint32_t glyph, ColourRef face, bool enabled);

}  // namespace tapsmith
