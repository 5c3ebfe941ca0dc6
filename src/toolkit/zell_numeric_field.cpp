// Zell_NumericField: typing, committing, the wheel on a digit, the suffix
// and the attached spin, shared by the number and integer fields.
#include "toolkit/zell_numeric_field.h"

#include <algorithm>
#include <cstdlib>

namespace tapsmith {

namespace {

// The wheel delta of one notch; smaller deltas from fine-grained wheels add up in
// wheelAccumulator_ until they reach it.
constexpr int32_t kWheelNotch = 120;

// Both '.' and ',' count as the point when digit places are located, so either separator splits
// whole digits from fractions.
bool IsDecimalSeparator(char32_t c) { return c == '.' || c == ','; }

}  // namespace

int32_t AttachedSpinWidth(int32_t fieldHeight) {
  // Two thirds of the height, made odd and at least 1: height 20 gives 13 (odd, kept), height 18
  // gives 12 and then 11, height 1 gives 0, then -1, then 1.
  int32_t w = fieldHeight * 2 / 3;
  if (w % 2 == 0) --w;
  return std::max(w, 1);
}

Zell_NumericField::Zell_NumericField(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : Zell_TextField(parent, x, y, width, height) {}

void Zell_NumericField::SetUnit(std::string_view unit) {
  // An unchanged unit costs no reformat or repaint.
  if (unit == unit_.View()) return;
  unit_ = TextString(unit);
  // Formatting now would overwrite what the user is typing in the focused field; the new unit
  // shows at the next Format.
  if (!KeepsTypedText()) Format();
  Invalidate(true);
}

void Zell_NumericField::SetSpinSettings(int32_t stripWidth, int32_t pixelsPerStep) {
  stripWidth_ = stripWidth;
  pixelsPerStep_ = pixelsPerStep;
  if (!spin_) return;
  spin_->SetStripWidth(stripWidth);
  spin_->SetPixelsPerStep(pixelsPerStep);
}

// ---------------------------------------------------------------------------
// Committing

void Zell_NumericField::Commit() {
  // With committing_ set, KeepsTypedText is false, so SetValue inside CommitText rewrites the text
  // even though the field has the focus and was edited.
  committing_ = true;
  bool changed = CommitText();
  committing_ = false;
  // Cleared even when the value did not change, so a later loss of focus formats rather than
  // commits the same text again.
  edited_ = false;
  // onChange comes last, after the flags are reset, so a handler sees a settled field.
  if (changed) onChange(this);
}

void Zell_NumericField::LeaveOrCommit() {
  if (Parent()) {
    Parent()->Focus();
  } else if (edited_) {
    Commit();
  }
}

void Zell_NumericField::OnFocus(bool gained) {
  if (!gained) {
    // Commit's onChange handler may destroy the field; the base OnFocus then must not run.
    WindowWatch watch(this);
    // Only typed text is committed: a value the field merely shows (rounded
    // to its resolution) stays as it is.
    if (edited_) {
      Commit();
    } else {
      Format();
    }
    if (!watch.Alive()) return;
  }
  Zell_TextField::OnFocus(gained);
}

// ---------------------------------------------------------------------------
// Keys and the mouse

bool Zell_NumericField::TakeCharacter(uint32_t codePoint) {
  if (codePoint >= '0' && codePoint <= '9') {
    char digit = static_cast<char>(codePoint);
    InsertText(std::string_view(&digit, 1));
    return true;
  }
  if (codePoint == '-' && AllowsNegative()) {
    std::string_view text = Text();
    // A sign is taken at the start only: caret at 0 with no sign yet, a selection from 0 that it
    // replaces, or empty text. With "-12" and the caret at 0 it is refused, so no second minus
    // appears.
    bool atStart = Caret() == 0 && (text.empty() || text[0] != '-');
    if (atStart || (HasSelection() && SelectionStart() == 0) || text.empty()) {
      InsertText("-");
      return true;
    }
    return false;
  }
  // Everything else is the subclass's to take or refuse (false).
  return TakeOtherCharacter(codePoint);
}

bool Zell_NumericField::OnKey(KeyKind kind, uint32_t key) {
  if (HasOption(Focusable) && kind == KeyKind::kDown) {
    if (key == kKeyEscape) {
      // Esc drops what was typed, and the field shows its value again.
      edited_ = false;
      WindowWatch watch(this);
      if (Parent()) Parent()->Focus();
      // Also formats a field without a parent, whose focus stays.
      if (watch.Alive()) Format();
      return true;
    }
    if (key == kKeyEnter) {
      WindowWatch watch(this);
      LeaveOrCommit();
      // onEnter only after the commit, and only if the field outlived it.
      if (watch.Alive()) onEnter(this);
      return true;
    }
  }
  return Zell_TextField::OnKey(kind, key);
}

bool Zell_NumericField::DigitPlaceAt(int32_t px, int32_t& placeExponent) {
  std::string_view shown = ShownText();
  if (shown.empty()) return false;
  ZoneVector<int32_t> offsets;
  ZoneVector<char32_t> characters;
  BoundaryOffsets(shown, offsets, &characters);
  // offsets holds each character's left edge and, last, the end of the text, so offsets.back() is
  // the text's width and origin its left pixel.
  int32_t origin = TextOrigin(TextArea(), offsets.back());
  // Without a point the separator index is past the end, and every digit counts as a whole digit.
  size_t separator = characters.size();
  for (size_t i = 0; i < characters.size(); ++i) {
    if (IsDecimalSeparator(characters[i])) {
      separator = i;
      break;
    }
  }
  // The digit whose middle lies nearest: over the point or the sign, the
  // digit beside it; left or right of the number, its first or last digit.
  size_t best = characters.size();
  int32_t bestDistance = 0;
  for (size_t i = 0; i < characters.size(); ++i) {
    if (characters[i] < '0' || characters[i] > '9') continue;
    // Doubled pixels avoid halving: a digit from 10 to 18 with origin 4 gives 36 (middle 18), and
    // px 20 gives a distance of 4.
    int32_t middle2 = 2 * origin + offsets[i] + offsets[i + 1];
    int32_t distance = std::abs(middle2 - 2 * px);
    // Strict less-than: on a tie the leftmost digit wins.
    if (best == characters.size() || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  if (best == characters.size()) return false;
  auto isDigit = [&](size_t i) { return characters[i] >= '0' && characters[i] <= '9'; };
  placeExponent = 0;
  // Counts the digits between the chosen one and the point. In "4.700" the '4' gives 0 and the
  // last '0' gives -3; in "12.5" the '1' gives 1.
  if (best < separator) {
    for (size_t i = best + 1; i < separator; ++i) placeExponent += isDigit(i) ? 1 : 0;
  } else {
    for (size_t i = separator + 1; i <= best; ++i) placeExponent -= isDigit(i) ? 1 : 0;
  }
  return true;
}

void Zell_NumericField::OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  // Other events, and any event on a field that is not Focusable, go to the text field.
  if (kind != MouseKind::kWheel || !HasOption(Focusable)) {
    Zell_TextField::OnMouse(kind, keys, mx, my, wheelDelta);
    return;
  }
  // The wheel while the pointer rests on the field, no button held.
  if (!HoldsCapture() || (keys & (kMouseLeft | kMouseMiddle | kMouseRight))) return;
  WindowWatch watch(this);
  // Typed text is committed first, so the step acts on the committed value; the commit's handler
  // may destroy the field.
  if (HasFocus()) {
    LeaveOrCommit();
    if (!watch.Alive()) return;
  }
  wheelAccumulator_ += wheelDelta;
  // Division truncates toward zero, so the remainder keeps its sign: two deltas of 60 give 0 then
  // 1 step, and -200 gives -1 step with -80 left.
  int32_t steps = wheelAccumulator_ / kWheelNotch;
  wheelAccumulator_ -= steps * kWheelNotch;
  int32_t placeExponent = 0;
  // Steps already taken off the accumulator are dropped when no digit lies under the pointer.
  if (steps == 0 || !DigitPlaceAt(mx, placeExponent)) return;
  if (StepDigit(steps, placeExponent)) onChange(this);
}

// ---------------------------------------------------------------------------
// The attached spin

void Zell_NumericField::SpinValueChanged(void* context, Zell_Window*, double value) {
  auto* field = static_cast<Zell_NumericField*>(context);
  // TakeSpinValue may hand the value back to the spin, whose callback would come here again; the
  // flag also keeps KeepsTypedText false, so the text is rewritten.
  if (field->spinUpdating_) return;
  field->spinUpdating_ = true;
  bool changed = field->TakeSpinValue(value);
  field->spinUpdating_ = false;
  // onChange may destroy the field, so the focus is touched only if it survives.
  WindowWatch watch(field);
  if (changed) field->onChange(field);
  // An arrow pressed gave the field the focus; it goes back to the parent.
  if (watch.Alive() && field->HasFocus() && field->Parent()) field->Parent()->Focus();
}

// The text and frame leave this much room on the right for the spin.
int32_t Zell_NumericField::ReservedRight() const { return spin_ ? spin_->width : 0; }

void Zell_NumericField::PlaceSpin() {
  if (!spin_) return;
  int32_t w = AttachedSpinWidth(height);
  // Flush with the right edge, the field's full height.
  spin_->SetBounds(width - w, 0, w, height);
}

void Zell_NumericField::Resize(int32_t newWidth, int32_t newHeight) {
  Zell_TextField::Resize(newWidth, newHeight);
  PlaceSpin();
}

void Zell_NumericField::ApplyOptionChanges(uint32_t before) {
  // A bit counts as changed when its state before the call differs from now.
  auto changed = [&](uint32_t bit) { return ((before & bit) != 0) != HasOption(bit); };
  bool created = false;
  // A new spin takes the stored strip width and drag rate and the field's limits, step and value
  // before it is shown.
  if (HasOption(SpinOption()) && !spin_) {
    int32_t w = AttachedSpinWidth(height);
    spin_ = new Zell_Spin(this, width - w, 0, w, height);
    spin_->SetStripWidth(stripWidth_);
    spin_->SetPixelsPerStep(pixelsPerStep_);
    CopyToSpin(*spin_);
    spin_->onValue.Set(SpinValueChanged, this);
    spin_->Show();
    created = true;
  } else if (!HasOption(SpinOption()) && spin_) {
    delete spin_;
    spin_ = nullptr;
  }
  // The strip look is applied when the spin is made or when kFieldSpinStrip flips.
  if (spin_ && (created || changed(kFieldSpinStrip))) {
    if (HasOption(kFieldSpinStrip)) {
      spin_->SetSpinOptions(kSpinStrip);
    } else {
      spin_->ClearSpinOptions(kSpinStrip);
    }
  }
  if (spin_ && (created || changed(Focusable))) spin_->SetEnabled(HasOption(Focusable));
  // Number format bits rewrite the text, but not over text the user is typing.
  if ((changed(kFieldExponential) || changed(kFieldNoPrefix)) && !KeepsTypedText()) Format();
  Invalidate(true);
}

uint32_t Zell_NumericField::OptionWord() const {
  uint32_t word = 0;
  // HasOption is probed for each of the 32 bits; the loop ends when the bit shifts out to zero.
  for (uint32_t bit = 1; bit; bit <<= 1) word |= HasOption(bit) ? bit : 0;
  return word;
}

void Zell_NumericField::SetFieldOptions(uint32_t mask) {
  // The options are read before the base class changes them, so ApplyOptionChanges can see which
  // bits flipped.
  uint32_t before = OptionWord();
  Zell_TextField::SetFieldOptions(mask);
  ApplyOptionChanges(before);
}

void Zell_NumericField::ClearFieldOptions(uint32_t mask) {
  uint32_t before = OptionWord();
  Zell_TextField::ClearFieldOptions(mask);
  ApplyOptionChanges(before);
}

// ---------------------------------------------------------------------------
// Paint

void Zell_NumericField::AppendSuffix(TextString& out) const {
  if (unit_.Empty()) return;
  // Unit "Hz" gives " Hz", or "Hz" under kFieldNoSpace.
  if (!HasOption(kFieldNoSpace)) out.AppendChar(' ');
  out.Append(unit_.View());
}

int32_t Zell_NumericField::SuffixWidth() {
  TextString suffix;
  AppendSuffix(suffix);
  // One pixel more than the text, matching the one-pixel gap Paint leaves at the right edge.
  return suffix.Empty() ? 0 : MeasureText(suffix.View()) + 1;
}

PlatformRect Zell_NumericField::TextArea() {
  PlatformRect area = ContentRect();
  area.right -= SuffixWidth();
  return area;
}

std::string_view Zell_NumericField::ShownText() const {
  // Out of limits and without the focus the field shows nothing; with the focus the text stays
  // editable.
  return ValueInLimits() || HasFocus() ? Text() : std::string_view();
}

void Zell_NumericField::PaintFrame() {
  // The frame is drawn short of the attached spin's width.
  clipRect.right -= ReservedRight();
  Zell_TextField::PaintFrame();
}

void Zell_NumericField::Paint() {
  PaintRect(clipRect, backColour);
  PlatformRect area = clipRect;
  TextString suffix;
  AppendSuffix(suffix);
  if (!suffix.Empty()) {
    // At the right end of the content, one pixel in, as the number's start is.
    int32_t suffixWidth = MeasureText(suffix.View());
    PlatformRect box{area.right - 1 - suffixWidth, area.top, area.right - 1, area.bottom};
    SelectTextColour(editColour);
    PaintTextBox(suffix.View(), TextFlags::kLeft | TextFlags::kMiddle, box);
    // The number is drawn only in what is left to the suffix's left.
    area.right = box.left;
  }
  PaintText(area);
}

}  // namespace tapsmith
