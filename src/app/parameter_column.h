// The left column of the main window: the groups of parameter fields of the
// filter specification and the "FIR taps values" grid. Every field runs its
// handler through the session; the session's refreshes come back here to
// show the values, enable the groups and redraw the grid.
#pragma once

#include <cstdint>

#include "model/filter_session.h"
#include "toolkit/zell_grid.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

class MainWindow;
class Zell_DropDown;
class Zell_GroupFrame;
class Zell_IntegerField;
class Zell_Label;
class Zell_NumberField;

inline constexpr int32_t kParameterColumnWidth = 246;
// The taps grid's columns "Index", "Theoretical" and "Actual".
inline constexpr int32_t kTapsGridColumnWidths[3] = {35, 92, 92};

class ParameterColumn : public ZoneObject {
 public:
  ParameterColumn(MainWindow& window, int32_t top);

  // Session refreshes.
  void ShowFields(const SessionFields& fields);
  void EnableGroups(uint32_t groups);
  void SetFirSizeStep(uint32_t step);
  void SetTapCount(uint32_t count);
  void RedrawTapsGrid();

  // The groups, in the order of the column.
  enum Group : uint32_t {
    kShapeGroup,
    kFirSizeGroup,
    kCicGroup,
    kSamplingRateGroup,
    kLowerCutoffGroup,
    kRampGroup,
    kUpperCutoffGroup,
    kGainGroup,
    kDataFormatGroup,
    kTapsGroup,
    kGroupCount,
  };
  Zell_GroupFrame* Frame(Group group) const { return frames_[group]; }
  Zell_DropDown* ShapeSelector() const { return shape_; }
  Zell_Label* WindowLabel() const { return windowLabel_; }
  Zell_DropDown* WindowSelector() const { return windowFunction_; }
  Zell_IntegerField* FirSizeField() const { return firSize_; }
  Zell_IntegerField* CicOrderField() const { return cicOrder_; }
  Zell_IntegerField* DecimationField() const { return decimation_; }
  Zell_NumberField* SamplingRateField() const { return samplingRate_; }
  Zell_NumberField* LowerCutoffField() const { return lowerCutoff_; }
  Zell_NumberField* RampField() const { return ramp_; }
  Zell_NumberField* UpperCutoffField() const { return upperCutoff_; }
  Zell_NumberField* GainLinearField() const { return gainLinear_; }
  Zell_NumberField* GainDecibelsField() const { return gainDecibels_; }
  Zell_DropDown* DataFormatSelector() const { return dataFormat_; }
  Zell_Grid* TapsGrid() const { return taps_; }

 private:
  Zell_GroupFrame* MakeGroup(Group group, int32_t x, int32_t y, int32_t width, int32_t height, const char* label,
                             int32_t labelWidth);
  static void OnSelector(void* context, Zell_Window* sender);
  static void OnField(void* context, Zell_Window* sender);
  static void OnTapsCellPaint(void* context, Zell_Window* sender, GridCell cell, const PlatformRect& box);

  MainWindow& owner_;
  Zell_GroupFrame* frames_[kGroupCount] = {};
  Zell_DropDown* shape_ = nullptr;
  Zell_Label* windowLabel_ = nullptr;
  Zell_DropDown* windowFunction_ = nullptr;
  Zell_IntegerField* firSize_ = nullptr;
  Zell_IntegerField* cicOrder_ = nullptr;
  Zell_IntegerField* decimation_ = nullptr;
  Zell_NumberField* samplingRate_ = nullptr;
  Zell_NumberField* lowerCutoff_ = nullptr;
  Zell_NumberField* ramp_ = nullptr;
  Zell_NumberField* upperCutoff_ = nullptr;
  Zell_NumberField* gainLinear_ = nullptr;
  Zell_NumberField* gainDecibels_ = nullptr;
  Zell_DropDown* dataFormat_ = nullptr;
  Zell_Grid* taps_ = nullptr;
};

}  // namespace tapsmith
