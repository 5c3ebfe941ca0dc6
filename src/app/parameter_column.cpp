/*
 * Builds the parameter column as group frames placed directly on the main window, top to bottom
 * from `top`, and routes every user change back through the window. Each selector reports to
 * OnSelector and each field to OnField; these find the control by comparing the sender pointer and
 * run the matching FilterSession handler through MainWindow::RunHandler, which then applies the
 * session's refreshes. Those refreshes come back as ShowFields, EnableGroups, SetFirSizeStep,
 * SetTapCount and RedrawTapsGrid. The taps grid stores no text: OnTapsCellPaint asks the session
 * for each cell while painting, so marking the grid changed is enough to show new taps.
 */
#include "app/parameter_column.h"

#include "app/main_window.h"
#include "app/window_controls.h"
#include "model/field_limits.h"
#include "toolkit/zell_drop_down.h"
#include "toolkit/zell_grid.h"
#include "toolkit/zell_group_frame.h"
#include "toolkit/zell_label.h"
#include "toolkit/zell_integer_field.h"
#include "toolkit/zell_number_field.h"

namespace tapsmith {
namespace {

constexpr int32_t kGroupHeight = 40;
constexpr int32_t kHalfWidth = 123;
constexpr int32_t kFieldTop = 18;
constexpr int32_t kLabelHeight = 14;
constexpr int32_t kTapsRowHeight = 16;

// A selector repaints whenever it is told its item; most refreshes leave it.
void ShowItem(Zell_DropDown* selector, uint32_t index) {
  // Comparing first means an unchanged index causes no repaint. Without the comparison, every
  // refresh would repaint all three selectors.
  if (selector->Selected() != static_cast<int32_t>(index)) selector->SelectItem(static_cast<int32_t>(index));
}

// A selector of one of the column's lists, shown.
Zell_DropDown* MakeSelector(Zell_Window* parent, int32_t x, int32_t y, int32_t width,
                            WindowCallback<>::Function onChange, void* context) {
  auto* selector = new Zell_DropDown(parent, x, y, width, kFieldHeight);
  selector->onChange.Set(onChange, context);
  selector->Show();
  return selector;
}

}  // namespace

// Layout from `top`: the shape group is 62 high, the FIR size and CIC row starts at +62, the three
// rows of paired groups start at +102, +142 and +182, and the taps group starts at +222.
ParameterColumn::ParameterColumn(MainWindow& window, int32_t top) : owner_(window) {
  // Filter shape and window function.
  Zell_GroupFrame* shape = MakeGroup(kShapeGroup, 0, top, kParameterColumnWidth, 62, "Filter shape", 80);
  shape_ = MakeSelector(shape, 4, kFieldTop, 238, OnSelector, this);
  for (uint32_t i = 0; i < kFilterShapeCount; ++i) shape_->AddItem(ShapeEntry(i).label);
  windowLabel_ = MakeLabel(shape, 4, 40, 90, 18, "Window function");
  windowFunction_ = MakeSelector(shape, 98, 40, 144, OnSelector, this);
  for (uint32_t i = 0; i < kWindowFunctionCount; ++i) windowFunction_->AddItem(WindowEntry(i).label);

  // FIR size and the CIC-like shape's order and decimation.
  Zell_GroupFrame* size = MakeGroup(kFirSizeGroup, 0, top + 62, 88, kGroupHeight, "FIR size", 80);
  firSize_ = MakeIntegerField(size, 4, kFieldTop, 80, kFieldHeight, kFirSizeLimits, OnField, this);
  Zell_GroupFrame* cic = MakeGroup(kCicGroup, 88, top + 62, 158, kGroupHeight, "CIC order", 73);
  cicOrder_ = MakeIntegerField(cic, 4, kFieldTop, 73, kFieldHeight, kCicOrderLimits, OnField, this);
  MakeLabel(cic, 81, 2, 73, kLabelHeight, "Decimation");
  decimation_ = MakeIntegerField(cic, 81, kFieldTop, 73, kFieldHeight, kDecimationLimits, OnField, this);

  // Frequencies, ramp, gain and data format, two groups a row.
  const int32_t rows = top + 102;
  Zell_GroupFrame* rate = MakeGroup(kSamplingRateGroup, 0, rows, kHalfWidth, kGroupHeight, "Sampling rate", 90);
  samplingRate_ = MakeNumberField(rate, 4, kFieldTop, 115, kFieldHeight, kSamplingRateLimits, OnField, this);
  Zell_GroupFrame* lower =
      MakeGroup(kLowerCutoffGroup, kHalfWidth, rows, kHalfWidth, kGroupHeight, "Lower cutoff", 90);
  lowerCutoff_ = MakeNumberField(lower, 4, kFieldTop, 115, kFieldHeight, kLowerCutoffLimits, OnField, this);
  Zell_GroupFrame* ramp = MakeGroup(kRampGroup, 0, rows + 40, kHalfWidth, kGroupHeight, "Ramp", 90);
  ramp_ = MakeNumberField(ramp, 4, kFieldTop, 115, kFieldHeight, kRampLimits, OnField, this);
  Zell_GroupFrame* upper =
      MakeGroup(kUpperCutoffGroup, kHalfWidth, rows + 40, kHalfWidth, kGroupHeight, "Upper cutoff", 90);
  upperCutoff_ = MakeNumberField(upper, 4, kFieldTop, 115, kFieldHeight, kUpperCutoffLimits, OnField, this);
  Zell_GroupFrame* gain = MakeGroup(kGainGroup, 0, rows + 80, kHalfWidth, kGroupHeight, "Filter gain", 90);
  gainLinear_ = MakeNumberField(gain, 4, kFieldTop, 52, kFieldHeight, kLinearGainLimits, OnField, this);
  gainDecibels_ = MakeNumberField(gain, 60, kFieldTop, 59, kFieldHeight, kDecibelGainLimits, OnField, this);
  Zell_GroupFrame* format =
      MakeGroup(kDataFormatGroup, kHalfWidth, rows + 80, kHalfWidth, kGroupHeight, "Data format", 90);
  dataFormat_ = MakeSelector(format, 4, kFieldTop, 115, OnSelector, this);
  for (uint32_t i = 0; i < kDataFormatCount; ++i) dataFormat_->AddItem(DataFormatLabel(i));

  // The taps grid takes the rest of the height.
  const int32_t tapsTop = rows + 120;
  // The taps group is sized from the window's current height; AnchorHeight on the group and on the
  // grid then lets both follow later resizes.
  const int32_t tapsHeight = window.height - tapsTop;
  Zell_GroupFrame* taps = MakeGroup(kTapsGroup, 0, tapsTop, kParameterColumnWidth, tapsHeight, "FIR taps values", 90);
  taps->SetOptions(Zell_Window::AnchorHeight);
  // The grid is created with a single row, the header, until SetTapCount sets the real count.
  taps_ = new Zell_Grid(taps, 4, kFieldTop, 238, tapsHeight - kFieldTop - 4, FilterSession::kTapsGridColumns, 1);
  taps_->SetOptions(Zell_Window::AnchorHeight);
  for (int32_t column = 0; column < static_cast<int32_t>(FilterSession::kTapsGridColumns); ++column) {
    taps_->SetColumnWidth(column, kTapsGridColumnWidths[column]);
  }
  // Freezing row 0 keeps the column headers in view while the taps scroll.
  taps_->SetFrozenRows(1);
  taps_->onCellPaint.Set(OnTapsCellPaint, this);
  taps_->Show();
}

// The frame itself gets an empty title. The group's name is drawn by a separate label at (4, 2),
// `labelWidth` wide, inside the frame. The frame is stored under `group` so that EnableGroups can
// reach it later; making the same group twice keeps only the later frame.
Zell_GroupFrame* ParameterColumn::MakeGroup(Group group, int32_t x, int32_t y, int32_t width, int32_t height,
                                            const char* label, int32_t labelWidth) {
  auto* frame = new Zell_GroupFrame(&owner_, x, y, width, height, "");
  frame->Show();
  frames_[group] = frame;
  MakeLabel(frame, 4, 2, labelWidth, kLabelHeight, label);
  return frame;
}

void ParameterColumn::ShowFields(const SessionFields& fields) {
  ShowItem(shape_, fields.shapeIndex);
  ShowItem(windowFunction_, fields.windowIndex);
  ShowInteger(firSize_, fields.firSize);
  ShowInteger(cicOrder_, fields.cicOrder);
  ShowInteger(decimation_, fields.decimation);
  ShowNumber(samplingRate_, fields.samplingRate);
  ShowNumber(lowerCutoff_, fields.lowerCutoff);
  ShowNumber(upperCutoff_, fields.upperCutoff);
  ShowNumber(ramp_, fields.ramp);
  ShowNumber(gainLinear_, fields.gainLinear);
  ShowNumber(gainDecibels_, fields.gainDecibels);
  ShowItem(dataFormat_, fields.dataFormat);
}

// The shape, sampling rate, data format and taps groups are never disabled here. The window
// function shares the shape group's frame, so it is switched through its label and selector
// instead of a frame.
void ParameterColumn::EnableGroups(uint32_t groups) {
  frames_[kFirSizeGroup]->SetEnabled((groups & kGroupFirSize) != 0);
  frames_[kCicGroup]->SetEnabled((groups & kGroupCic) != 0);
  frames_[kGainGroup]->SetEnabled((groups & kGroupGain) != 0);
  windowLabel_->SetEnabled((groups & kGroupWindow) != 0);
  windowFunction_->SetEnabled((groups & kGroupWindow) != 0);
  frames_[kLowerCutoffGroup]->SetEnabled((groups & kGroupLowerCutoff) != 0);
  frames_[kUpperCutoffGroup]->SetEnabled((groups & kGroupUpperCutoff) != 0);
  frames_[kRampGroup]->SetEnabled((groups & kGroupRamp) != 0);
}

void ParameterColumn::SetFirSizeStep(uint32_t step) { SetIntegerStep(firSize_, static_cast<int32_t>(step)); }

// One row more than the tap count, because row 0 is the header: 31 taps give 32 rows, each 16
// pixels high.
void ParameterColumn::SetTapCount(uint32_t count) {
  taps_->SetRowCount(static_cast<int32_t>(count) + 1);
  for (uint32_t row = 0; row <= count; ++row) taps_->SetRowHeight(static_cast<int32_t>(row), kTapsRowHeight);
}

void ParameterColumn::RedrawTapsGrid() { taps_->MarkChanged(); }

// The selector's index is read before dispatch and captured by value in the handler.
void ParameterColumn::OnSelector(void* context, Zell_Window* sender) {
  auto* self = static_cast<ParameterColumn*>(context);
  const auto index = static_cast<uint32_t>(static_cast<Zell_DropDown*>(sender)->Selected());
  if (sender == self->shape_) {
    self->owner_.RunHandler([index](FilterSession& session) { session.SelectShape(index); });
  } else if (sender == self->windowFunction_) {
    self->owner_.RunHandler([index](FilterSession& session) { session.SelectWindow(index); });
  } else {
    self->owner_.RunHandler([index](FilterSession& session) { session.SelectDataFormat(index); });
  }
}

void ParameterColumn::OnField(void* context, Zell_Window* sender) {
  auto* self = static_cast<ParameterColumn*>(context);
  MainWindow& window = self->owner_;
  // The integer fields are handled first, converted to uint32_t, and the function returns. Every
  // other sender is read as a number field.
  if (sender == self->firSize_ || sender == self->cicOrder_ || sender == self->decimation_) {
    const auto value = static_cast<uint32_t>(IntegerValue(static_cast<Zell_IntegerField*>(sender)));
    if (sender == self->firSize_) {
      window.RunHandler([value](FilterSession& session) { session.ChangeFirSize(value); });
    } else if (sender == self->cicOrder_) {
      window.RunHandler([value](FilterSession& session) { session.ChangeCicOrder(value); });
    } else {
      window.RunHandler([value](FilterSession& session) { session.ChangeDecimation(value); });
    }
    return;
  }
  // A sender that matches none of the number fields below runs no handler.
  const double value = NumberValue(static_cast<Zell_NumberField*>(sender));
  if (sender == self->samplingRate_) {
    window.RunHandler([value](FilterSession& session) { session.ChangeSamplingRate(value); });
  } else if (sender == self->lowerCutoff_) {
    window.RunHandler([value](FilterSession& session) { session.ChangeLowerCutoff(value); });
  } else if (sender == self->upperCutoff_) {
    window.RunHandler([value](FilterSession& session) { session.ChangeUpperCutoff(value); });
  } else if (sender == self->ramp_) {
    window.RunHandler([value](FilterSession& session) { session.ChangeRamp(value); });
  } else if (sender == self->gainLinear_) {
    window.RunHandler([value](FilterSession& session) { session.ChangeGainLinear(value); });
  } else if (sender == self->gainDecibels_) {
    window.RunHandler([value](FilterSession& session) { session.ChangeGainDecibels(value); });
  }
}

// Row 0 is the header, drawn centred in its own colour. The tap values are right-aligned. Both are
// drawn inside the cell inset by 3 pixels on the left and on the right.
void ParameterColumn::OnTapsCellPaint(void* context, Zell_Window* sender, GridCell cell, const PlatformRect& box) {
  auto* self = static_cast<ParameterColumn*>(context);
  TextString text;
  self->owner_.Session().TapsGridText(static_cast<uint32_t>(cell.row), static_cast<uint32_t>(cell.column), text);
  PlatformRect inner = box;
  inner.left += 3;
  inner.right -= 3;
  const bool header = cell.row == 0;
  sender->SelectTextColour(header ? 0xFFFFFF : 0x00C0FF);
  sender->PaintTextBox(text.View(), (header ? TextFlags::kCentre : TextFlags::kRight) | TextFlags::kMiddle, inner);
}

}  // namespace tapsmith
