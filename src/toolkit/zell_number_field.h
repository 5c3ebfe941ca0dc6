// Zell_NumberField: a floating-point value with limits, shown to a
// resolution with an automatic SI prefix before its unit (4.700 kHz); the
// user types a number, a prefix letter (k, M, G, T, space) or the unit's
// first letter, and commits with Enter or by leaving the field.
#pragma once

#include <cstdint>

#include "toolkit/zell_numeric_field.h"

namespace tapsmith {

class Zell_NumberField : public Zell_NumericField {
 public:
  Zell_NumberField(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);

  double Value() const { return value_; }
  // Without force an equal value does nothing. The value is bounded to the
  // limits (unless kFieldNoClamp; never NaN, never infinite) and handed to
  // the spin; the text is formatted anew unless the user is typing in the
  // focused field. Calls nothing back.
  void SetValue(double value, bool force = false);
  double MinValue() const { return minValue_; }
  double MaxValue() const { return maxValue_; }
  // In either order; the value is bounded to the new limits (no callback).
  void SetLimits(double minValue, double maxValue);
  // The spin's step.
  double Step() const { return step_; }
  void SetStep(double step);
  // Power of ten of the smallest digit shown: 0 whole units, -2 hundredths.
  int32_t Resolution() const { return resolution_; }
  void SetResolution(int32_t resolution);
  // Least digits before the point (zero-filled).
  int32_t IntDigits() const { return intDigits_; }
  void SetIntDigits(int32_t digits);
  // The prefix shown, or typed since: ' ', 'k', 'M', 'G' or 'T', and its value.
  char Prefix() const { return prefix_; }
  double PrefixScale() const { return scale_; }

 protected:
  bool CommitText() override;
  void Format() override;
  bool ValueInLimits() const override { return value_ >= minValue_ && value_ <= maxValue_; }
  bool AllowsNegative() const override { return minValue_ < 0.0; }
  uint32_t SpinOption() const override { return kFieldSpin; }
  void CopyToSpin(Zell_Spin& spin) const override;
  bool TakeSpinValue(double value) override;
  bool StepDigit(int32_t steps, int32_t placeExponent) override;
  void AppendSuffix(TextString& out) const override;
  bool TakeOtherCharacter(uint32_t codePoint) override;

 private:
  void SetPrefix(char letter, double scale);

  char prefix_ = ' ';
  double scale_ = 1.0;
  double value_ = 0.0;
  int32_t intDigits_ = 0;
  int32_t resolution_ = 0;
  double step_ = 1.0;
  double maxValue_ = 100.0;
  double minValue_ = 0.0;
};

}  // namespace tapsmith
