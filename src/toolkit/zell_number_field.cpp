// Zell_NumberField: the value, its limits, its formatting with an SI prefix
// and the characters only a number field takes.
#include "toolkit/zell_number_field.h"

#include <algorithm>
#include <cmath>

#include "runtime/locale_record.h"
#include "runtime/utf.h"
#include "toolkit/number_text.h"

namespace tapsmith {

namespace {

bool SameLetter(uint32_t a, char32_t b) {
  // ASCII letters only are folded to lower case; other code points must match exactly.
  auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return lower(a) == lower(b);
}

// A power of ten, exact for the places of a shown number.
double PowerOfTen(int32_t exponent) {
  return exponent >= 0 ? std::pow(10.0, exponent) : 1.0 / std::pow(10.0, -exponent);
}

}  // namespace

Zell_NumberField::Zell_NumberField(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : Zell_NumericField(parent, x, y, width, height) {
  // A decimal point and the spin strip are on by default; Format fills the text from the starting
  // value.
  SetFieldOptions(kFieldDecimalPoint | kFieldSpinStrip);
  Format();
}

void Zell_NumberField::SetValue(double value, bool force) {
  // A NaN is ignored: neither the value nor the text changes.
  if (std::isnan(value)) return;
  if (!force && value == value_) return;
  // Clamped to the limits unless kFieldNoClamp is set; an infinite value is clamped even then.
  if (!HasOption(kFieldNoClamp) || !std::isfinite(value)) value = std::clamp(value, minValue_, maxValue_);
  value_ = value;
  if (Spin()) Spin()->SetValue(value);
  // While the field keeps the typed text, only a repaint follows: the text is left as typed.
  if (KeepsTypedText()) {
    Invalidate(true);
    return;
  }
  Format();
}

void Zell_NumberField::SetLimits(double minValue, double maxValue) {
  if (std::isnan(minValue) || std::isnan(maxValue)) return;
  // Reversed limits are accepted: SetLimits(10, 0) gives 0 to 10.
  minValue_ = std::min(minValue, maxValue);
  maxValue_ = std::max(minValue, maxValue);
  if (Spin()) Spin()->SetLimits(minValue_, maxValue_);
  // Forced, so the current value is clamped to the new limits and shown again even if it did not
  // change.
  SetValue(value_, true);
}

void Zell_NumberField::SetStep(double step) {
  step_ = step;
  if (Spin()) Spin()->SetStep(step);
}

void Zell_NumberField::SetResolution(int32_t resolution) {
  if (resolution == resolution_) return;
  resolution_ = resolution;
  if (!KeepsTypedText()) Format();
}

void Zell_NumberField::SetIntDigits(int32_t digits) {
  digits = std::clamp(digits, 0, 64);
  if (digits == intDigits_) return;
  intDigits_ = digits;
  if (!KeepsTypedText()) Format();
}

void Zell_NumberField::SetPrefix(char letter, double scale) {
  prefix_ = letter;
  scale_ = scale;
}

void Zell_NumberField::Format() {
  SiPrefix prefix;
  // An SI prefix is chosen only for a field with a unit and without kFieldNoPrefix; otherwise a
  // default-constructed SiPrefix is kept.
  if (!Unit().empty() && !HasOption(kFieldNoPrefix)) prefix = ChooseSiPrefix(value_, resolution_);
  SetPrefix(prefix.letter, prefix.scale);
  double shown = value_ / prefix.scale;
  if (HasOption(kFieldExponential)) {
    SetText(FormatExponential(shown, intDigits_).View());
  } else {
    // Places are counted from the prefix's exponent down to the resolution.
    SetText(FormatFixed(shown, intDigits_, prefix.exponent - resolution_).View());
  }
  MarkFormatted();
  Invalidate(true);
}

bool Zell_NumberField::CommitText() {
  double parsed = ParseFieldNumber(Text());
  // The typed number is in prefix units: a scale of 1000 turns 2.5 into 2500.
  if (!Unit().empty()) parsed *= scale_;
  double before = value_;
  // Forced, so the text is formatted again even when the value stays the same.
  SetValue(parsed, true);
  return value_ != before;
}

void Zell_NumberField::CopyToSpin(Zell_Spin& spin) const {
  spin.SetLimits(minValue_, maxValue_);
  spin.SetStep(step_);
  spin.SetValue(value_);
}

bool Zell_NumberField::TakeSpinValue(double value) {
  double before = value_;
  SetValue(value);
  return value_ != before;
}

bool Zell_NumberField::StepDigit(int32_t steps, int32_t placeExponent) {
  double before = value_;
  // A place exponent of -1 with scale 1000 makes each step 0.1 × 1000 = 100.
  SetValue(value_ + steps * PowerOfTen(placeExponent) * scale_);
  return value_ != before;
}

void Zell_NumberField::AppendSuffix(TextString& out) const {
  if (Unit().empty()) return;
  if (!HasOption(kFieldNoSpace)) out.AppendChar(' ');
  if (prefix_ != ' ' && !HasOption(kFieldNoPrefix)) out.AppendChar(prefix_);
  out.Append(Unit());
}

bool Zell_NumberField::TakeOtherCharacter(uint32_t codePoint) {
  char separator = LocaleDecimalSeparatorByte();
  // Takes '.' or the locale's separator byte, whichever was typed; that character is the one
  // inserted.
  if (codePoint == '.' || codePoint == static_cast<unsigned char>(separator)) {
    if (!HasOption(kFieldDecimalPoint)) return false;
    // One separator: the text kept around the selection must have none.
    std::string_view text = Text();
    // Byte offsets of the selection; only '.' or ',' outside it block a second separator.
    size_t from = Utf8PrefixBytes(text, SelectionStart());
    size_t to = Utf8PrefixBytes(text, SelectionEnd());
    auto hasSeparator = [](std::string_view part) { return part.find_first_of(".,") != std::string_view::npos; };
    if (!hasSeparator(text.substr(0, from)) && !hasSeparator(text.substr(to))) {
      char typed = static_cast<char>(codePoint);
      InsertText(std::string_view(&typed, 1));
    }
    // True even when the separator was refused, so the character is used up here.
    return true;
  }
  if (Unit().empty()) return false;
  SiPrefix prefix;
  std::string_view unit = Unit();
  size_t position = 0;
  char32_t unitLetter = 0;
  // Accepts a prefix letter (unless kFieldNoPrefix) or, case-insensitively for ASCII, the unit's
  // first letter, which leaves a default-constructed prefix.
  bool typedPrefix = !HasOption(kFieldNoPrefix) && PrefixOfLetter(codePoint, prefix);
  if (!typedPrefix) {
    if (!DecodeUtf8(unit, position, unitLetter) || !SameLetter(codePoint, unitLetter)) return false;
  }
  // The number stays as typed; the prefix scales it at the commit.
  SetPrefix(prefix.letter, prefix.scale);
  TextEdited();
  ShowCaret();
  return true;
}

}  // namespace tapsmith
