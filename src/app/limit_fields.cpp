/*
 * Builds a lower and an upper number field with a centred "<->" label between them. Each field's
 * edit is forwarded to the owner's ChangeFunction, together with a flag telling which field
 * changed. The fields start with very wide bounds until SetRules gives them the page's ranges.
 * Show writes the values directly, without a callback.
 */
#include "app/limit_fields.h"

#include "app/window_controls.h"
#include "toolkit/zell_label.h"
#include "toolkit/zell_number_field.h"

namespace tapsmith {

LimitFields::LimitFields(Zell_Window* page, int32_t lowerX, int32_t labelX, int32_t labelWidth, int32_t upperX,
                         int32_t y, int32_t fieldWidth, ChangeFunction onChange, void* context)
    : onChange_(onChange), context_(context) {
  // Bounds of plus and minus 1e300, so no value is refused before SetRules installs the real
  // ranges.
  const FieldLimits unbounded = {-1e300, 1e300, 1, 0, "", false};
  lower_ = MakeNumberField(page, lowerX, y, fieldWidth, kFieldHeight, unbounded, OnLower, this);
  separator_ = MakeLabel(page, labelX, y, labelWidth, kFieldHeight, "<->");
  separator_->labelAlign = TextFlags::kCentred;
  upper_ = MakeNumberField(page, upperX, y, fieldWidth, kFieldHeight, unbounded, OnUpper, this);
}

void LimitFields::SetRules(const LimitPairRules& rules) {
  // The two fields share step, resolution and unit but keep separate minimum and maximum values.
  SetNumberRules(lower_, rules.lowerMinimum, rules.lowerMaximum, rules.step, rules.resolution, rules.unit);
  SetNumberRules(upper_, rules.upperMinimum, rules.upperMaximum, rules.step, rules.resolution, rules.unit);
}

void LimitFields::Show(LimitPair limits) {
  ShowNumber(lower_, limits.lower);
  ShowNumber(upper_, limits.upper);
}

void LimitFields::SetEnabled(bool enabled) {
  lower_->SetEnabled(enabled);
  upper_->SetEnabled(enabled);
  separator_->SetEnabled(enabled);
}

void LimitFields::OnLower(void* context, Zell_Window* sender) {
  auto* self = static_cast<LimitFields*>(context);
  // false marks the lower field; OnUpper passes true for the upper one.
  self->onChange_(self->context_, false, NumberValue(static_cast<Zell_NumberField*>(sender)));
}

void LimitFields::OnUpper(void* context, Zell_Window* sender) {
  auto* self = static_cast<LimitFields*>(context);
  self->onChange_(self->context_, true, NumberValue(static_cast<Zell_NumberField*>(sender)));
}

}  // namespace tapsmith
