// Zell_NumericField: what the number and integer fields share. Digits and
// the sign are typed into the text; Enter, leaving the field or a spin step
// commit it as a value bounded to the limits; Esc drops it; the wheel steps
// the digit under the pointer; a unit is drawn after the number; a value out
// of its limits shows an empty field while the field has no focus; a spin
// may be attached at the right edge.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/text_string.h"
#include "toolkit/zell_spin.h"
#include "toolkit/zell_text_field.h"

namespace tapsmith {

class Zell_NumericField : public Zell_TextField {
 public:
  Zell_NumericField(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);

  bool OnKey(KeyKind kind, uint32_t key) override;
  void OnMouse(MouseKind kind, uint32_t keys, int32_t x, int32_t y, int32_t wheelDelta) override;
  void OnFocus(bool gained) override;
  void Paint() override;
  // Leaves the attached spin's width out of the frame.
  void PaintFrame() override;
  void Resize(int32_t newWidth, int32_t newHeight) override;
  // Besides the text field's bits: the spin bit attaches or removes the spin,
  // kFieldSpinStrip shows its strip, Focusable enables it, the format bits
  // format the value anew.
  void SetFieldOptions(uint32_t mask) override;
  void ClearFieldOptions(uint32_t mask) override;

  // Reads the text as a number, stores it bounded to the limits and formats
  // it; onChange follows when the value changed.
  void Commit();
  // True while the text holds something the user typed and has not committed.
  bool Edited() const { return edited_; }

  std::string_view Unit() const { return unit_.View(); }
  // Drawn after the number ("Hz"); empty: no unit and no prefix.
  void SetUnit(std::string_view unit);
  Zell_Spin* Spin() const { return spin_; }
  // Handed to an attached spin: its strip width and the drag pixels per step.
  void SetSpinSettings(int32_t stripWidth, int32_t pixelsPerStep);

 protected:
  // Parses the text, SetValue(result, force); true when the value changed.
  virtual bool CommitText() = 0;
  // Writes the value into the text, formatted anew.
  virtual void Format() = 0;
  virtual bool ValueInLimits() const = 0;
  virtual bool AllowsNegative() const = 0;
  // kFieldSpin or kFieldIntegerSpin.
  virtual uint32_t SpinOption() const = 0;
  // Limits, step and value into the spin.
  virtual void CopyToSpin(Zell_Spin& spin) const = 0;
  // The spin's value into the field; true when the field's value changed.
  virtual bool TakeSpinValue(double value) = 0;
  // Adds steps times the value of the digit at 10^placeExponent of the shown
  // text; true when the value changed.
  virtual bool StepDigit(int32_t steps, int32_t placeExponent) = 0;
  // What is drawn after the number: a space (unless kFieldNoSpace) and the unit.
  virtual void AppendSuffix(TextString& out) const;
  // Typed characters besides digits and the sign.
  virtual bool TakeOtherCharacter(uint32_t) { return false; }

  bool TakeCharacter(uint32_t codePoint) override;
  bool TakesTyping() const override { return true; }
  void TextEdited() override { edited_ = true; }
  int32_t ReservedRight() const override;
  PlatformRect TextArea() override;
  std::string_view ShownText() const override;

  // SetValue leaves the text alone while the user edits the focused field.
  bool KeepsTypedText() const { return HasFocus() && edited_ && !committing_ && !spinUpdating_; }
  // Format puts this after writing the text.
  void MarkFormatted() { edited_ = false; }

 private:
  static void SpinValueChanged(void* context, Zell_Window* sender, double value);
  // Enter and the wheel: commit a field without a parent; give a field with
  // one's focus to the parent, whose taking it commits.
  void LeaveOrCommit();
  void ApplyOptionChanges(uint32_t before);
  uint32_t OptionWord() const;
  void PlaceSpin();
  // The power of ten of the digit of the shown text nearest to pixel x.
  bool DigitPlaceAt(int32_t px, int32_t& placeExponent);
  int32_t SuffixWidth();

  Zell_Spin* spin_ = nullptr;
  TextString unit_;
  int32_t wheelAccumulator_ = 0;
  int32_t stripWidth_ = 1;
  int32_t pixelsPerStep_ = 1;
  bool edited_ = false;
  bool committing_ = false;
  bool spinUpdating_ = false;
};

// Width of the spin attached to a field of this height: two thirds of it,
// made odd, at least 1.
int32_t AttachedSpinWidth(int32_t fieldHeight);

}  // namespace tapsmith
