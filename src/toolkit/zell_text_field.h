// Zell_TextField: the toolkit's one-line editor, amber text on black in a
// sunken frame, with a caret, a selection, horizontal scrolling, the
// clipboard and a blinking caret. A plain field takes no typed characters (it
// shows text to select, copy, cut or paste); kFieldTypesText makes it take
// printable ones. The number and integer fields build on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/text_string.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

// Field option bits, kept in the window's options (64 and above).
enum FieldOption : uint32_t {
  kFieldSelectAllOnFocus = 0x40,  // the first click after gaining the focus keeps that selection
  kFieldHideSelection = 0x80,
  kFieldNoClamp = 0x400,       // number fields keep values outside their limits
  kFieldDecimalPoint = 0x800,  // number field: the decimal point may be typed
  kFieldIntegerSpin = 0x800,   // integer field: a spin is attached
  kFieldSpin = 0x1000,         // number field: a spin is attached at the right edge
  kFieldNoSpace = 0x2000,      // no space between the number and its prefix and unit
  kFieldExponential = 0x4000,  // number field: "%0*.lg" format
  kFieldSpinStrip = 0x8000,    // the attached spin shows its drag strip
  kFieldNoPrefix = 0x10000,    // values unscaled; prefix letters not taken
  kFieldTypesText = 0x20000,   // text field: typed printable characters are inserted
};

enum class FieldAlign : uint32_t {
  kLeft = 0,
  kCentre = 1,
  kRight = 2,
};

// Widget state bits of the fields.
enum FieldState : uint32_t {
  kFieldShiftDown = 0x40000,
  kFieldControlDown = 0x80000,
  kFieldCaretShown = 0x100000,
  kFieldFirstClickArmed = 0x200000,  // set on losing the focus; see kFieldSelectAllOnFocus
  kFieldBlinking = 0x400000,         // the caret blinks: the field has the focus
};

class Zell_TextField : public Zell_Window {
 public:
  Zell_TextField(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  ~Zell_TextField() override;

  bool OnKey(KeyKind kind, uint32_t key) override;
  void OnMouse(MouseKind kind, uint32_t keys, int32_t x, int32_t y, int32_t wheelDelta) override;
  void OnFocus(bool gained) override;
  void Paint() override;

  // Cut to MaxLength characters (never inside one); the caret and the
  // selection stay within the new text.
  void SetText(std::string_view utf8);
  // Field option bits: kFieldHideSelection repaints; the others are stored.
  virtual void SetFieldOptions(uint32_t mask);
  virtual void ClearFieldOptions(uint32_t mask);

  // Positions count characters, 0 = before the first.
  uint32_t Caret() const { return caret_; }
  uint32_t SelectionStart() const { return selStart_; }
  uint32_t SelectionEnd() const { return selEnd_; }
  bool HasSelection() const { return selStart_ != selEnd_; }
  uint32_t Length() const;
  // Selects [start, end) (bounded to the text, in either order) with the
  // caret at `end`.
  void Select(uint32_t start, uint32_t end);
  void SelectAll() { Select(0, Length()); }
  int32_t ScrollX() const { return scrollX_; }

  uint32_t MaxLength() const { return maxLength_; }
  // 0: no limit. Cuts a longer text.
  void SetMaxLength(uint32_t characters);
  FieldAlign Align() const { return align_; }
  void SetAlign(FieldAlign align);

  // Puts the selected characters on the clipboard; false without a selection
  // or when the clipboard cannot be taken.
  bool CopySelection();
  // Replaces the selection with the clipboard's text, cleaned of control
  // characters and cut to MaxLength; false (nothing changed) when the
  // clipboard holds no text or cannot be read.
  bool Paste();

  ColourRef editColour = 0x00C0FF;
  ColourRef selectionColour = 0x006080;
  ColourRef selectedTextColour = 0x00C0FF;
  // The user changed the text (plain field) or the value (number fields).
  WindowCallback<> onChange;
  // After the Enter key.
  WindowCallback<> onEnter;

 protected:
  // The user changed the text. A plain field calls onChange; number fields
  // wait for the commit.
  virtual void TextEdited();
  // A typed character that the keys of the plain field do not take.
  virtual bool TakeCharacter(uint32_t codePoint);
  // Where typing is accepted, a middle click pastes PRIMARY.
  virtual bool TakesTyping() const { return HasOption(kFieldTypesText); }
  // Pixels at the right edge kept outside the frame (an attached spin).
  virtual int32_t ReservedRight() const { return 0; }
  // Where the text is drawn: the content, less a number's suffix.
  virtual PlatformRect TextArea() { return ContentRect(); }
  // The text as painted: the field's text, or nothing (an out-of-range value).
  virtual std::string_view ShownText() const { return Text(); }

  // The client area inside the frame, less ReservedRight.
  PlatformRect ContentRect() const;
  // The x of every boundary between characters of `text` from its start
  // (count + 1 values, the last one the text's width), and the characters.
  void BoundaryOffsets(std::string_view text, ZoneVector<int32_t>& out, ZoneVector<char32_t>* characters = nullptr);
  // Where the shown text of `textWidth` pixels starts in `area`.
  int32_t TextOrigin(const PlatformRect& area, int32_t textWidth) const;
  // Pixel x of character position `position` of the shown text in `area`.
  int32_t PositionX(const PlatformRect& area, uint32_t position);
  // The character position nearest to pixel x.
  uint32_t PositionAt(const PlatformRect& area, int32_t px);

  // Edits as the user makes them: repaint, caret shown, TextEdited.
  void DeleteSelection();
  // Replaces the selection by `utf8` (cleaned of control characters, cut to
  // MaxLength) and puts the caret after it. False when nothing went in.
  bool InsertText(std::string_view utf8);
  void ShowCaret();
  // The text, its selection and the caret, in `area`.
  void PaintText(const PlatformRect& area);

 private:
  static void BlinkTick(void* context);
  void MoveCaret(uint32_t position, bool extend);
  bool HandleKeyDown(uint32_t key);
  WideString SelectedText() const;
  // Copies, and deletes only what reached the clipboard.
  void CutSelection();
  void OfferPrimary();
  void PastePrimaryAt(int32_t px);
  void ReplaceText(const TextString& text, uint32_t caret);
  void KeepScrollAroundCaret(const PlatformRect& area);

  uint32_t caret_ = 0;
  int32_t scrollX_ = 0;  // pixels of text scrolled out at the left
  uint32_t selStart_ = 0;
  uint32_t selEnd_ = 0;
  FieldAlign align_ = FieldAlign::kLeft;
  uint32_t maxLength_ = 0;
  bool dragSelecting_ = false;  // the left button went down in the field
  bool keptSelection_ = false;  // that press kept the selection made on focusing
  uint32_t pressPosition_ = 0;  // where it went down
};

// The text with every control character (C0, DEL, C1 and the line and
// paragraph separators) removed: what may enter a one-line field.
TextString OneLineText(std::string_view utf8);
// The first `characters` characters of a text (never cut inside one).
std::string_view FirstCharacters(std::string_view utf8, uint32_t characters);

}  // namespace tapsmith
