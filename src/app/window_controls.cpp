/*
 * Small factories and accessors over the toolkit's labels, toggle buttons, number fields and
 * integer fields. Each Make function creates the widget as a child of `parent` at the given
 * rectangle, applies its options and handler, shows it and returns it. The Show functions pass
 * false to SetValue, which the header describes as setting a value without running the handler.
 */
#include "app/window_controls.h"

#include "toolkit/zell_button.h"
#include "toolkit/zell_label.h"
#include "toolkit/zell_integer_field.h"
#include "toolkit/zell_number_field.h"

namespace tapsmith {

Zell_Label* MakeLabel(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                      std::string_view text) {
  // The text is left-aligned and centred vertically in the label's rectangle.
  auto* label = new Zell_Label(parent, x, y, width, height, text, TextFlags::kLeft | TextFlags::kMiddle);
  label->Show();
  return label;
}

Zell_TextButton* MakeCheckBox(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                              std::string_view label, bool checked, WindowCallback<>::Function onToggle,
                              void* context) {
  auto* box = new Zell_TextButton(parent, x, y, width, height, label);
  box->SetKind(ButtonKind::kToggle);
  box->SetChecked(checked);
  // The handler is attached before Show, so a user toggle runs onToggle with `context`.
  box->onAction.Set(onToggle, context);
  box->Show();
  return box;
}

Zell_NumberField* MakeNumberField(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                  const FieldLimits& limits, WindowCallback<>::Function onChange, void* context) {
  auto* field = new Zell_NumberField(parent, x, y, width, height);
  // The no-prefix option is set only when `limits.siPrefix` is false, before the range and spin
  // options are applied.
  if (!limits.siPrefix) field->SetFieldOptions(kFieldNoPrefix);
  SetNumberRules(field, limits.minimum, limits.maximum, limits.step, limits.resolution, limits.unit);
  field->SetFieldOptions(kFieldSpin);
  field->onChange.Set(onChange, context);
  field->Show();
  return field;
}

Zell_IntegerField* MakeIntegerField(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                    const FieldLimits& limits, WindowCallback<>::Function onChange,
                                    void* context) {
  auto* field = new Zell_IntegerField(parent, x, y, width, height);
  // FieldLimits holds doubles, and static_cast truncates them toward zero for the integer field: a
  // limit of 2.9 becomes 2.
  field->SetLimits(static_cast<int32_t>(limits.minimum), static_cast<int32_t>(limits.maximum));
  field->SetStep(static_cast<int32_t>(limits.step));
  field->SetUnit(limits.unit);
  field->SetFieldOptions(kFieldIntegerSpin);
  field->onChange.Set(onChange, context);
  field->Show();
  return field;
}

void SetNumberRules(Zell_NumberField* field, double minimum, double maximum, double step, int32_t resolution,
                    std::string_view unit) {
  field->SetLimits(minimum, maximum);
  field->SetStep(step);
  field->SetResolution(resolution);
  field->SetUnit(unit);
}

void ShowNumber(Zell_NumberField* field, double value) { field->SetValue(value, false); }
// The int64_t value is narrowed to the field's int32_t by static_cast.
void ShowInteger(Zell_IntegerField* field, int64_t value) { field->SetValue(static_cast<int32_t>(value), false); }
double NumberValue(const Zell_NumberField* field) { return field->Value(); }
int64_t IntegerValue(const Zell_IntegerField* field) { return field->Value(); }
void SetIntegerStep(Zell_IntegerField* field, int32_t step) { field->SetStep(step); }

}  // namespace tapsmith
