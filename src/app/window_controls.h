// The main window's way of making its controls: labels, check boxes and the
// number fields of its parameters and limits, each set up and shown, and the
// calls that put a value into a field without running its handler.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/field_limits.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

class Zell_Label;
class Zell_TextButton;
class Zell_NumberField;
class Zell_IntegerField;

// Field height of every field and selector of the window.
inline constexpr int32_t kFieldHeight = 18;

Zell_Label* MakeLabel(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                      std::string_view text);
// A toggle button with a label: sunken while checked.
Zell_TextButton* MakeCheckBox(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                              std::string_view label, bool checked, WindowCallback<>::Function onToggle,
                              void* context);
// A number field with a spin, with the limits, step, resolution and unit of
// `limits`; `onChange` runs when the user changed its value.
Zell_NumberField* MakeNumberField(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                  const FieldLimits& limits, WindowCallback<>::Function onChange, void* context);
Zell_IntegerField* MakeIntegerField(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                    const FieldLimits& limits, WindowCallback<>::Function onChange,
                                    void* context);

// New limits of a number field (a scale switched).
void SetNumberRules(Zell_NumberField* field, double minimum, double maximum, double step, int32_t resolution,
                    std::string_view unit);
// Puts a value into a field as the program does: no handler runs.
void ShowNumber(Zell_NumberField* field, double value);
void ShowInteger(Zell_IntegerField* field, int64_t value);
double NumberValue(const Zell_NumberField* field);
int64_t IntegerValue(const Zell_IntegerField* field);
void SetIntegerStep(Zell_IntegerField* field, int32_t step);

}  // namespace tapsmith
