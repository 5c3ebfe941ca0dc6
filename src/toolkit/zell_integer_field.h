// Zell_IntegerField: a whole-number value with limits, optionally zero-filled
// to a number of digits, with a unit drawn after it ("31 taps") and, with
// kFieldIntegerSpin, an attached spin.
#pragma once

#include <cstdint>

#include "toolkit/zell_numeric_field.h"

namespace tapsmith {

class Zell_IntegerField : public Zell_NumericField {
 public:
  Zell_IntegerField(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);

  int32_t Value() const { return value_; }
  // Without force an equal value does nothing. The value is bounded to the
  // limits (unless kFieldNoClamp) and handed to the spin; the text is
  // formatted anew unless the user is typing in the focused field. Calls
  // nothing back.
  void SetValue(int32_t value, bool force = false);
  int32_t MinValue() const { return minValue_; }
  int32_t MaxValue() const { return maxValue_; }
  // In either order; the value is bounded to the new limits (no callback).
  void SetLimits(int32_t minValue, int32_t maxValue);
  int32_t Step() const { return step_; }
  void SetStep(int32_t step);
  // Least digits shown (zero-filled).
  int32_t Digits() const { return digits_; }
  void SetDigits(int32_t digits);

 protected:
  bool CommitText() override;
  void Format() override;
  bool ValueInLimits() const override { return value_ >= minValue_ && value_ <= maxValue_; }
  bool AllowsNegative() const override { return minValue_ < 0; }
  uint32_t SpinOption() const override { return kFieldIntegerSpin; }
  void CopyToSpin(Zell_Spin& spin) const override;
  bool TakeSpinValue(double value) override;
  bool StepDigit(int32_t steps, int32_t placeExponent) override;

 private:
  // A whole number nearest to `value`, within the 32-bit range.
  static int32_t WholeNumber(double value);

  int32_t value_ = 0;
  int32_t digits_ = 0;
  int32_t step_ = 1;
  int32_t maxValue_ = 100;
  int32_t minValue_ = 0;
};

}  // namespace tapsmith
