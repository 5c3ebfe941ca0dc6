// Zell_TextField: editing, keys, the mouse, the clipboard and PRIMARY, the
// caret blink and the paint of the text.
#include "toolkit/zell_text_field.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/utf.h"
#include "toolkit/repeat_timer.h"
#include "toolkit/zell_spin.h"

namespace tapsmith {

namespace {

// The caret's on and off phases each last this long, as the period of BlinkTick's repeat.
constexpr uint32_t kBlinkMilliseconds = 500;
constexpr ColourRef kCaretColour = 0xFFFFFF;

// A character a one-line field cannot hold: C0 and C1 controls, DEL, and the
// line and paragraph separators.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// The character index becomes a byte offset into the UTF-8 text; selStart_, selEnd_ and caret_
// count characters, while substr needs bytes.
size_t ByteOf(std::string_view text, uint32_t position) { return Utf8PrefixBytes(text, position); }

bool IsShiftKey(uint32_t key) { return key == kKeyShift || key == kKeyLeftShift || key == kKeyRightShift; }
bool IsControlKey(uint32_t key) { return key == kKeyControl || key == kKeyLeftControl || key == kKeyRightControl; }

// The clipboard and PRIMARY take UTF-16, so selected text is converted before it is offered.
WideString Utf16Of(std::string_view utf8) {
  WideString wide;
  wide.AppendUtf8(utf8);
  return wide;
}

// The text of the clipboard or of PRIMARY; false when there is none to read.
bool ReadSelection(ClipboardResult (*reader)(ZoneVector<char16_t>&), TextString& out) {
  ZoneVector<char16_t> wide;
  // Any result other than kOk, such as an empty or unreadable clipboard, leaves out untouched.
  if (reader(wide) != ClipboardResult::kOk) return false;
  out.AppendWide(std::u16string_view(wide.data(), wide.size()));
  return true;
}

}  // namespace

TextString OneLineText(std::string_view utf8) {
  TextString out;
  size_t position = 0;
  size_t start = position;
  char32_t c;
  // Characters that can stay are copied as their own bytes from the source, and the controls
  // between them are skipped.
  while (DecodeUtf8Replacing(utf8, position, c)) {
    if (c == kReplacementCharacter) {
      out.Append("\xEF\xBF\xBD");  // a malformed place, as the conversions mark it
    } else if (!IsControl(c)) {
      out.Append(utf8.substr(start, position - start));
    }
    // start always moves to the next character, so a skipped control does not end up in the next
    // copy.
    start = position;
  }
  return out;
}

std::string_view FirstCharacters(std::string_view utf8, uint32_t characters) {
  // Example: "héllo" with 2 characters gives "hé", which is three bytes. A count past the end
  // gives the whole text.
  return utf8.substr(0, Utf8PrefixBytes(utf8, characters));
}

Zell_TextField::Zell_TextField(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : Zell_Window(parent, x, y, width, height, RepaintOnState) {
  backColour = 0;
  SetFrameStyle(BevelStyle::kSunken);
  // The first click is armed so that the first click after focus can keep the select-all.
  SetOptions(static_cast<uint32_t>(Focusable) | kFieldSelectAllOnFocus);
  SetWidgetState(kFieldFirstClickArmed);
  Zell_Window::SetText("");
}

// This stops the blink repeat, so the worker's BlinkTick does not run with this field as its
// context after it is gone.
Zell_TextField::~Zell_TextField() { StopRepeatFor(this); }

// The length counts characters, the unit of every position in this class.
uint32_t Zell_TextField::Length() const { return static_cast<uint32_t>(CountUtf8Characters(Text())); }

void Zell_TextField::SetText(std::string_view utf8) {
  // This is checked before the text changes, because the old length decides it.
  bool wholeSelected = HasSelection() && selStart_ == 0 && selEnd_ == Length();
  if (maxLength_) utf8 = FirstCharacters(utf8, maxLength_);
  Zell_Window::SetText(utf8);
  uint32_t length = Length();
  // A fully selected text stays fully selected with its new length. Otherwise, e.g. for a caret at
  // 5 and new text "hi", the positions are clamped to 2.
  if (wholeSelected) {
    Select(0, length);
    return;
  }
  caret_ = std::min(caret_, length);
  selStart_ = std::min(selStart_, length);
  selEnd_ = std::min(selEnd_, length);
  // An empty selection follows the caret, keeping all three equal when nothing is selected.
  // SetText does not call onChange.
  if (selStart_ == selEnd_) selStart_ = selEnd_ = caret_;
}

void Zell_TextField::SetFieldOptions(uint32_t mask) { SetOptions(mask); }

void Zell_TextField::ClearFieldOptions(uint32_t mask) { ClearOptions(mask); }

void Zell_TextField::Select(uint32_t start, uint32_t end) {
  uint32_t length = Length();
  start = std::min(start, length);
  end = std::min(end, length);
  selStart_ = std::min(start, end);
  selEnd_ = std::max(start, end);
  // The caret goes to end even when end is before start: Select(5, 2) selects 2..5 with the caret
  // at 2, which is what MoveCaret's extend relies on.
  caret_ = end;
  Invalidate(true);
}

void Zell_TextField::SetMaxLength(uint32_t characters) {
  maxLength_ = characters;
  // A maximum of 0 means no limit. A smaller limit truncates through SetText, and a whole
  // selection is kept.
  if (characters && Length() > characters) SetText(Text());
}

void Zell_TextField::SetAlign(FieldAlign align) {
  if (align == align_) return;
  align_ = align;
  // An old scroll could push a differently aligned text out of view; KeepScrollAroundCaret sets it
  // again at the next focused paint.
  scrollX_ = 0;
  Invalidate(true);
}

// ---------------------------------------------------------------------------
// Editing

void Zell_TextField::TextEdited() { onChange(this); }

void Zell_TextField::ShowCaret() {
  // This restarts the blink in the shown phase, so the caret is visible straight after every edit
  // or move.
  SetWidgetState(kFieldCaretShown);
  Invalidate(true);
}

void Zell_TextField::ReplaceText(const TextString& text, uint32_t caret) {
  // The base SetText bypasses both the length limit and the keeping of the selection; the callers
  // have already applied the limit.
  Zell_Window::SetText(text.View());
  caret_ = selStart_ = selEnd_ = std::min(caret, Length());
  ShowCaret();
  // onChange fires on every edit by the user, even when the new text equals the old.
  TextEdited();
}

void Zell_TextField::DeleteSelection() {
  if (!HasSelection()) return;
  std::string_view text = Text();
  TextString result(text.substr(0, ByteOf(text, selStart_)));
  result.Append(text.substr(ByteOf(text, selEnd_)));
  // The caret ends where the selection began.
  ReplaceText(result, selStart_);
}

bool Zell_TextField::InsertText(std::string_view utf8) {
  TextString clean = OneLineText(utf8);
  std::string_view piece = clean.View();
  if (maxLength_) {
    // Only the room left after the selection is removed can be filled. Example: a limit of 10, a
    // length of 8 and 2 selected characters keep 6, so at most 4 characters are inserted.
    uint32_t kept = Length() - (selEnd_ - selStart_);
    piece = FirstCharacters(piece, maxLength_ > kept ? maxLength_ - kept : 0);
  }
  // An empty piece over a selection still deletes it, but the method returns false because nothing
  // was inserted.
  if (piece.empty() && !HasSelection()) return false;
  std::string_view text = Text();
  TextString result(text.substr(0, ByteOf(text, selStart_)));
  result.Append(piece);
  result.Append(text.substr(ByteOf(text, selEnd_)));
  // The caret ends after the inserted text.
  ReplaceText(result, selStart_ + static_cast<uint32_t>(CountUtf8Characters(piece)));
  return !piece.empty();
}

void Zell_TextField::MoveCaret(uint32_t position, bool extend) {
  position = std::min(position, Length());
  if (extend) {
    // The anchor is the end of the selection away from the caret. Example: selection 2..5 with the
    // caret at 2 and a move to 7 selects 5..7; with no selection, the anchor is the caret itself.
    uint32_t anchor = HasSelection() && caret_ == selStart_ ? selEnd_ : selStart_;
    if (!HasSelection()) anchor = caret_;
    Select(anchor, position);
  } else {
    caret_ = selStart_ = selEnd_ = position;
  }
  ShowCaret();
}

WideString Zell_TextField::SelectedText() const {
  std::string_view text = Text();
  size_t from = ByteOf(text, selStart_);
  return Utf16Of(text.substr(from, ByteOf(text, selEnd_) - from));
}

// This is false without a selection, or when the clipboard refuses the text.
bool Zell_TextField::CopySelection() { return HasSelection() && SetClipboardText(SelectedText().View()); }

void Zell_TextField::CutSelection() {
  // Text that did not reach the clipboard stays in the field.
  if (CopySelection()) DeleteSelection();
}

bool Zell_TextField::Paste() {
  TextString text;
  if (!ReadSelection(GetClipboardText, text)) return false;
  InsertText(text.View());
  // This is true once the clipboard was read, even if the limit or the filter left nothing to
  // insert.
  return true;
}

void Zell_TextField::OfferPrimary() {
  // The result is ignored, since PRIMARY is only offered.
  if (HasSelection()) static_cast<void>(SetPrimarySelectionText(SelectedText().View()));
}

void Zell_TextField::PastePrimaryAt(int32_t px) {
  TextString text;
  if (!ReadSelection(GetPrimarySelectionText, text)) return;
  // As on every X desktop: at the pointer, leaving the selection's text alone.
  MoveCaret(PositionAt(TextArea(), px), false);
  InsertText(text.View());
}

// ---------------------------------------------------------------------------
// Keys

bool Zell_TextField::TakeCharacter(uint32_t codePoint) {
  // Tab and other controls, surrogates and values beyond the code range are refused and go on to
  // the base handler, as does everything when the field does not take typing.
  if (!HasOption(kFieldTypesText) || codePoint > kMaxCodePoint || IsControl(codePoint) ||
      IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint)) {
    return false;
  }
  char bytes[4];
  size_t count = EncodeUtf8(codePoint, bytes);
  if (count == 0) return false;
  InsertText(std::string_view(bytes, count));
  return true;
}

bool Zell_TextField::HandleKeyDown(uint32_t key) {
  bool shift = HasState(kFieldShiftDown);
  bool control = HasState(kFieldControlDown);
  switch (key) {
    case kKeyBackspace:
      // Without a selection, the character before the caret is selected and then deleted. At
      // position 0 nothing changes, but the key is still consumed.
      if (!HasSelection() && caret_ > 0) Select(caret_ - 1, caret_);
      DeleteSelection();
      return true;
    case kKeyDelete:
      if (HasSelection()) {
        // Shift+Delete cuts, so the deleted text reaches the clipboard.
        if (shift) {
          CutSelection();
        } else {
          DeleteSelection();
        }
      } else if (caret_ < Length()) {
        Select(caret_, caret_ + 1);
        DeleteSelection();
      }
      return true;
    case kKeyLeft:
    case kKeyRight:
    case kKeyHome:
    case kKeyEnd: {
      // Right past the end is clamped by MoveCaret, and Left at 0 stays at 0.
      uint32_t target = key == kKeyHome    ? 0
                        : key == kKeyEnd   ? Length()
                        : key == kKeyRight ? caret_ + 1
                                           : (caret_ > 0 ? caret_ - 1 : 0);
      MoveCaret(target, shift);
      // A shift-extended selection goes to PRIMARY straight away, as a drag selection does.
      if (shift) OfferPrimary();
      return true;
    }
    case kKeyInsert:
      if (shift) {
        Paste();
      } else if (control) {
        CopySelection();
      }
      // A plain Insert is not consumed.
      return shift || control;
    case kKeyEnter:
      // A plain field leaves Enter to its dialog unless its owner asks for it.
      if (!onEnter.function) return false;
      onEnter(this);
      return true;
    default:
      break;
  }
  // The keys of Linux desktops, besides the ones above.
  if (!control) return false;
  switch (key) {
    // This relies on the letter key codes following kKeyA in alphabetical order.
    case kKeyA + ('C' - 'A'):
      CopySelection();
      return true;
    case kKeyA + ('X' - 'A'):
      CutSelection();
      return true;
    case kKeyA + ('V' - 'A'):
      Paste();
      return true;
    case kKeyA:
      SelectAll();
      OfferPrimary();
      return true;
    default:
      return false;
  }
}

bool Zell_TextField::OnKey(KeyKind kind, uint32_t key) {
  // A field that cannot take the focus leaves every key to the base window.
  if (!HasOption(Focusable)) return Zell_Window::OnKey(kind, key);
  switch (kind) {
    case KeyKind::kDown:
      // Shift and Control are tracked as state bits, because HandleKeyDown gets only the key. They
      // are returned as unhandled so the base handler is never reached for them, but they are not
      // consumed.
      if (IsShiftKey(key)) {
        SetWidgetState(kFieldShiftDown);
        return false;
      }
      if (IsControlKey(key)) {
        SetWidgetState(kFieldControlDown);
        return false;
      }
      // Unhandled keys fall through to the base window, which may use them.
      if (HandleKeyDown(key)) return true;
      break;
    case KeyKind::kUp:
      // Releases of the modifiers also fall through to the base handler.
      if (IsShiftKey(key)) ClearWidgetState(kFieldShiftDown);
      if (IsControlKey(key)) ClearWidgetState(kFieldControlDown);
      break;
    case KeyKind::kCharacter:
      if (key != '\t' && TakeCharacter(key)) return true;
      break;
  }
  return Zell_Window::OnKey(kind, key);
}

// ---------------------------------------------------------------------------
// Mouse

void Zell_TextField::OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  // A field that cannot take the focus neither selects nor captures the mouse.
  if (!HasOption(Focusable)) {
    Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
    return;
  }
  switch (kind) {
    case MouseKind::kLeftDown:
    case MouseKind::kLeftDouble: {
      uint32_t position = PositionAt(TextArea(), mx);
      bool wholeSelected = HasSelection() && selStart_ == 0 && selEnd_ == Length();
      // The clear reports whether the first click was armed, and disarms it at the same time; only
      // OnFocus(false) arms it again.
      bool armed = (ClearWidgetState(kFieldFirstClickArmed) & kFieldFirstClickArmed) != 0;
      pressPosition_ = position;
      // The first click after gaining the focus keeps the whole text selected;
      // a drag from it still selects from where it started.
      keptSelection_ = HasOption(kFieldSelectAllOnFocus) && wholeSelected && armed;
      // A press with Shift held extends the selection from its anchor instead of moving the caret.
      if (!keptSelection_) MoveCaret(position, (keys & kMouseShift) != 0);
      dragSelecting_ = true;
      // The capture keeps the drag's moves and its release coming after the pointer leaves the
      // field.
      CaptureMouse();
      return;
    }
    case MouseKind::kLeftUp:
      // Only a selection made by this press and drag is offered to PRIMARY. A kept select-all is
      // not offered.
      if (dragSelecting_ && HasSelection() && !keptSelection_) OfferPrimary();
      dragSelecting_ = false;
      return;
    case MouseKind::kMove: {
      // With no button down and the pointer outside the content, the beam cursor and the capture
      // are given up.
      if (!(keys & kMouseLeft) && !ContentRect().Contains(mx, my)) {
        SetCursorShape(CursorShape::kArrow);
        ReleaseMouse();
        return;
      }
      SetCursorShape(CursorShape::kTextBeam);
      // The capture while the pointer is over the field is what lets the move above see the
      // pointer leave.
      CaptureMouse();
      if (!(keys & kMouseLeft) || !dragSelecting_ || !HasFocus()) return;
      uint32_t position = PositionAt(TextArea(), mx);
      if (keptSelection_) {
        // A kept select-all survives until the pointer moves to another character position. Then
        // the drag selects from the press point, as if the press had moved the caret.
        if (position == pressPosition_) return;
        keptSelection_ = false;
        MoveCaret(pressPosition_, false);
      }
      MoveCaret(position, true);
      return;
    }
    case MouseKind::kMiddleDown:
      // A middle press inserts PRIMARY's text at the pointer, and only in a focused field that
      // takes typing.
      if (TakesTyping() && HasFocus()) PastePrimaryAt(mx);
      return;
    default:
      Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
      return;
  }
}

// ---------------------------------------------------------------------------
// Focus and the caret blink

void Zell_TextField::BlinkTick(void* context) {
  // On the auto-repeat worker: only the atomic state bits and a repaint request.
  auto* field = static_cast<Zell_TextField*>(context);
  // Once kFieldBlinking is cleared, for example after the focus is lost, a late tick changes
  // nothing.
  if (!field->HasState(kFieldBlinking)) return;
  if (field->HasState(kFieldCaretShown)) {
    field->ClearWidgetState(kFieldCaretShown);
  } else {
    field->SetWidgetState(kFieldCaretShown);
  }
  field->Invalidate(true);
}

void Zell_TextField::OnFocus(bool gained) {
  if (gained && HasOption(Focusable)) {
    // Modifiers pressed while another window had the keys.
    ClearWidgetState(kFieldShiftDown | kFieldControlDown);
    if (IsKeyDown(kKeyShift)) SetWidgetState(kFieldShiftDown);
    if (IsKeyDown(kKeyControl)) SetWidgetState(kFieldControlDown);
    if (HasOption(kFieldSelectAllOnFocus)) SelectAll();
    // Without a worker thread the caret simply stays on.
    SetWidgetState(kFieldBlinking);
    // The result is ignored. If no repeat starts, the caret stays shown because of ShowCaret
    // below.
    static_cast<void>(StartRepeat(BlinkTick, this, kBlinkMilliseconds));
    ShowCaret();
  } else if (!gained) {
    // Losing the focus unscrolls the text, ends any drag, stops the blink and hides the caret. It
    // also arms the first click again for the next focus.
    scrollX_ = 0;
    dragSelecting_ = false;
    ClearWidgetState(kFieldBlinking | kFieldCaretShown | kFieldShiftDown | kFieldControlDown);
    SetWidgetState(kFieldFirstClickArmed);
    StopRepeatFor(this);
    Invalidate(true);
  }
  Zell_Window::OnFocus(gained);
}

// ---------------------------------------------------------------------------
// Layout and paint

PlatformRect Zell_TextField::ContentRect() const {
  int32_t inset = FrameInset(*this);
  // ReservedRight leaves room at the right edge that the text does not use.
  return {inset, inset, width - inset - ReservedRight(), height - inset};
}

void Zell_TextField::BoundaryOffsets(std::string_view text, ZoneVector<int32_t>& out,
                                     ZoneVector<char32_t>* characters) {
  out.clear();
  // There is one more offset than characters: the left edge of each character and then the text's
  // end. Example: "ab" gives 0, the width of a, then a plus b.
  out.push_back(0);
  if (characters) characters->clear();
  Font* font = FontOf();
  int32_t x = 0;
  size_t position = 0;
  while (position < text.size()) {
    size_t start = position;
    char32_t c;
    if (!DecodeUtf8(text, position, c)) {
      // A stray byte counts as one character, as the positions do.
      position = start + 1;
      while (position < text.size() && (static_cast<uint8_t>(text[position]) & 0xC0) == 0x80) ++position;
      c = 0xFFFD;
    }
    if (characters) characters->push_back(c);
    if (font) x += font->MeasureText(text.substr(start, position - start));
    // Each offset is a running sum of the characters measured one at a time, converted back to
    // logical pixels.
    out.push_back(EdgeToLogical(x));  // the font measures device pixels
  }
}

int32_t Zell_TextField::TextOrigin(const PlatformRect& area, int32_t textWidth) const {
  switch (align_) {
    case FieldAlign::kCentre:
      // Example: area 0..100 and text width 40 give a centred origin of 29, a right-aligned one of
      // 59 and a left-aligned one of 1; each then moves left by scrollX_.
      return (area.right + area.left - textWidth) / 2 - 1 - scrollX_;
    case FieldAlign::kRight:
      return area.right - 1 - textWidth - scrollX_;
    case FieldAlign::kLeft:
    default:
      return area.left + 1 - scrollX_;
  }
}

int32_t Zell_TextField::PositionX(const PlatformRect& area, uint32_t position) {
  std::string_view shown = ShownText();
  // This is the origin plus the width of the text before the position, in the same coordinates as
  // the pointer.
  return TextOrigin(area, MeasureText(shown)) + MeasureText(shown, ByteOf(shown, position));
}

uint32_t Zell_TextField::PositionAt(const PlatformRect& area, int32_t px) {
  ZoneVector<int32_t> offsets;
  BoundaryOffsets(ShownText(), offsets);
  int32_t origin = TextOrigin(area, offsets.back());
  // The nearest boundary between characters; the left one on a tie.
  uint32_t best = 0;
  for (uint32_t i = 1; i < offsets.size(); ++i) {
    // The strict comparison keeps the earlier boundary on a tie. Example: at exactly the middle of
    // a character, the caret goes before it.
    if (std::abs(origin + offsets[i] - px) < std::abs(origin + offsets[best] - px)) best = i;
  }
  return best;
}

void Zell_TextField::KeepScrollAroundCaret(const PlatformRect& area) {
  std::string_view shown = ShownText();
  int32_t textWidth = MeasureText(shown);
  // A left-aligned text that was scrolled and then shortened comes back, so
  // that no room is wasted right of its end.
  if (align_ == FieldAlign::kLeft) scrollX_ = std::min(scrollX_, std::max(0, textWidth + 2 - area.Width()));
  int32_t x = PositionX(area, caret_);
  if (x >= area.right) {
    // This scrolls just enough to put the caret on the last column. Example: area 0..100 and caret
    // x 120 add 21, leaving the caret at 99.
    scrollX_ += x - (area.right - 1);
  } else if (x < area.left) {
    // Back on the first column: for a left-aligned text the one where it
    // starts unscrolled.
    int32_t first = align_ == FieldAlign::kLeft ? area.left + 1 : area.left;
    scrollX_ -= first - x;
  }
}

void Zell_TextField::Paint() {
  PaintRect(clipRect, backColour);
  // The whole clip is given as the text area, so ContentRect's reserved room is not used here.
  PaintText(clipRect);
}

void Zell_TextField::PaintText(const PlatformRect& area) {
  PlatformRect saved = clipRect;
  // Drawing is limited to the part of the area inside the current clip, and the caller's clip is
  // restored at the end.
  clipRect = {std::max(area.left, saved.left), std::max(area.top, saved.top), std::min(area.right, saved.right),
              std::min(area.bottom, saved.bottom)};
  bool focused = HasFocus();
  // The scroll is adjusted only while the field has the focus, so an unfocused field shows the
  // scroll it had at the focus loss, which is 0.
  if (focused) KeepScrollAroundCaret(area);
  std::string_view shown = ShownText();
  int32_t textWidth = MeasureText(shown);
  int32_t origin = TextOrigin(area, textWidth);
  // The box starts at the origin and reaches at least to the area's right edge, so left-aligned
  // drawing in it matches what PositionX measures.
  PlatformRect textRect{origin, area.top, std::max(origin + textWidth + 1, area.right), area.bottom};
  SelectTextColour(editColour);
  PaintTextBox(shown, TextFlags::kLeft | TextFlags::kMiddle, textRect);
  if (focused && HasSelection() && !HasOption(kFieldHideSelection) && !shown.empty()) {
    PlatformRect inner = clipRect;
    PlatformRect selection{std::max(PositionX(area, selStart_), inner.left), inner.top,
                           std::min(PositionX(area, selEnd_), inner.right), inner.bottom};
    if (!selection.Empty()) {
      PaintRect(selection, selectionColour);
      // The selected part is drawn by painting the same text again in the selection colour,
      // clipped to the selection's rectangle, so both passes lay out the glyphs alike.
      clipRect = selection;
      SelectTextColour(selectedTextColour);
      PaintTextBox(shown, TextFlags::kLeft | TextFlags::kMiddle, textRect);
      clipRect = inner;
    }
  }
  if (focused && HasState(kFieldCaretShown)) {
    int32_t x = PositionX(area, caret_);
    SetPenLook(kCaretColour, PenStyle::kSolid, 1);
    // The caret is drawn only when its column lies inside the clip.
    if (x >= clipRect.left && x < clipRect.right) PaintLine(x, clipRect.top, x, clipRect.bottom);
  }
  clipRect = saved;
}

}  // namespace tapsmith
