// A pair of limit fields on a page's top row, "lower <-> upper". An edit is
// handed to the page, which applies its rule (see view_limits.h) and shows
// the resulting pair.
#pragma once

#include <cstdint>

#include "app/view_limits.h"
#include "runtime/memory_zone.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

class Zell_NumberField;
class Zell_Label;

class LimitFields : public ZoneObject {
 public:
  // `upper` tells which field the user changed.
  using ChangeFunction = void (*)(void* context, bool upper, double value);

  // The lower field at (lowerX, y), the label "<->" at labelX, the upper
  // field at upperX; both fields `fieldWidth` wide and 18 high.
  LimitFields(Zell_Window* page, int32_t lowerX, int32_t labelX, int32_t labelWidth, int32_t upperX, int32_t y,
              int32_t fieldWidth, ChangeFunction onChange, void* context);

  // New limits, steps and resolution of both fields (a scale switched).
  void SetRules(const LimitPairRules& rules);
  // Shows the pair without telling the page.
  void Show(LimitPair limits);
  void SetEnabled(bool enabled);

  Zell_NumberField* LowerField() const { return lower_; }
  Zell_NumberField* UpperField() const { return upper_; }
  Zell_Label* Separator() const { return separator_; }

 private:
  static void OnLower(void* context, Zell_Window* sender);
  static void OnUpper(void* context, Zell_Window* sender);

  Zell_NumberField* lower_ = nullptr;
  Zell_NumberField* upper_ = nullptr;
  Zell_Label* separator_ = nullptr;
  ChangeFunction onChange_;
  void* context_;
};

}  // namespace tapsmith
