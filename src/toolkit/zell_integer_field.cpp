// Zell_IntegerField: the whole-number value, its limits and formatting.
#include "toolkit/zell_integer_field.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "toolkit/number_text.h"

namespace tapsmith {

Zell_IntegerField::Zell_IntegerField(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : Zell_NumericField(parent, x, y, width, height) {
  Format();
}

// NaN gives 0. Other values are clamped into the int32 range before the cast, so a huge double
// becomes INT32_MAX rather than an out-of-range conversion. nearbyint then rounds in the current
// rounding mode; under the default round-to-nearest-even, 2.5 gives 2.
int32_t Zell_IntegerField::WholeNumber(double value) {
  if (std::isnan(value)) return 0;
  value = std::nearbyint(std::clamp(value, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
  return static_cast<int32_t>(value);
}

void Zell_IntegerField::SetValue(int32_t value, bool force) {
  // Without force, an equal value returns here before clamping, so a value outside new limits
  // stays until a forced call. SetLimits and CommitText both force.
  if (!force && value == value_) return;
  // SetLimits keeps minValue_ <= maxValue_, which is what this std::clamp needs.
  if (!HasOption(kFieldNoClamp)) value = std::clamp(value, minValue_, maxValue_);
  value_ = value;
  if (Spin()) Spin()->SetValue(value);
  if (KeepsTypedText()) {
    Invalidate(true);
    return;
  }
  Format();
}

void Zell_IntegerField::SetLimits(int32_t minValue, int32_t maxValue) {
  minValue_ = std::min(minValue, maxValue);
  maxValue_ = std::max(minValue, maxValue);
  if (Spin()) Spin()->SetLimits(minValue_, maxValue_);
  // Forced so that an unchanged value is still bounded to the new limits and its text redrawn.
  SetValue(value_, true);
}

void Zell_IntegerField::SetStep(int32_t step) {
  step_ = step;
  if (Spin()) Spin()->SetStep(step);
}

void Zell_IntegerField::SetDigits(int32_t digits) {
  // The digit count is the printf field width below, kept to 0..64.
  digits = std::clamp(digits, 0, 64);
  if (digits == digits_) return;
  digits_ = digits;
  if (!KeepsTypedText()) Format();
}

void Zell_IntegerField::Format() {
  // With "%0*d", digits_ 3 and value 7 give "007"; -7 gives "-07", because the width includes the
  // sign.
  SetText(Formatted("%0*d", digits_, value_).View());
  MarkFormatted();
  Invalidate(true);
}

bool Zell_IntegerField::CommitText() {
  int32_t before = value_;
  // Forced so that the text is reformatted even when the typed number parses to the current value.
  // The result tells whether the value changed.
  SetValue(WholeNumber(ParseFieldNumber(Text())), true);
  return value_ != before;
}

void Zell_IntegerField::CopyToSpin(Zell_Spin& spin) const {
  spin.SetLimits(minValue_, maxValue_);
  spin.SetStep(step_);
  spin.SetValue(value_);
}

bool Zell_IntegerField::TakeSpinValue(double value) {
  int32_t before = value_;
  SetValue(WholeNumber(value));
  return value_ != before;
}

bool Zell_IntegerField::StepDigit(int32_t steps, int32_t placeExponent) {
  int32_t before = value_;
  // Negative exponents fall back to the ones place. For example, steps 2 with exponent 1 move 45
  // to 65, which SetValue then clamps.
  double place = std::pow(10.0, std::max(placeExponent, 0));
  SetValue(WholeNumber(static_cast<double>(value_) + steps * place));
  return value_ != before;
}

}  // namespace tapsmith
