/*
 * FilterSession keeps three things in step: the editable fields (fields_), the specification that
 * is saved (specification_), and two FirFilter designs, one for each frequency view. The control
 * entries bound or clamp a value into fields_ and run a handler. The handler pushes the value into
 * both designs through ForBothDesigns, often reads back what the module design kept, notifies the
 * observer and records the result in specification_. ApplySpecification replays the handlers in a
 * fixed order with applying_ set. Loaded taps go straight into both designs, scaled by the data
 * format, and a snapshot can put back the state from before a load.
 */
#include "model/filter_session.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "design/quantisation.h"
#include "exchange/taps_parser.h"
#include "model/field_limits.h"

namespace tapsmith {
namespace {

// strnlen bounds the label to its fixed buffer, so an unterminated array of size bytes gives at
// most size bytes.
std::string_view LabelOf(const char* buffer, std::size_t size) {
  return {buffer, strnlen(buffer, size)};
}

// The loaded-taps shape is the last entry of the shape table.
constexpr std::uint32_t kLoadedTapsShapeIndex = kFilterShapeCount - 1;

std::uint32_t GroupsOfMask(std::int32_t mask) {
  // Sampling rate and data format are enabled for every shape; the other groups follow the mask.
  std::uint32_t groups = kGroupSamplingRate | kGroupDataFormat;
  if (MaskUsesTapCount(mask)) groups |= kGroupFirSize;
  if (MaskUsesCic(mask)) groups |= kGroupCic;
  if (MaskUsesGain(mask)) groups |= kGroupGain;
  if (MaskHas(mask, WindowParameter)) groups |= kGroupWindow;
  if (MaskHas(mask, LowerCutoffParameter)) groups |= kGroupLowerCutoff;
  if (MaskHas(mask, UpperCutoffParameter)) groups |= kGroupUpperCutoff;
  if (MaskHas(mask, RampParameter)) groups |= kGroupRamp;
  return groups;
}

}  // namespace

FilterSession::FilterSession() {
  specification_ = DefaultFilterSpecification;
  // Runs the handlers once so that both designs, the fields and the specification match the
  // defaults from the start.
  ApplySpecification(DefaultFilterSpecification);
}

// Read from the selected shape field, not from the designs' shape.
std::int32_t FilterSession::ShapeMask() const { return ShapeEntry(fields_.shapeIndex).parameterMask; }

template <typename Operation>
void FilterSession::ForBothDesigns(Operation operation) {
  for (const SessionView view : {kModuleView, kPhaseView}) {
    // Each view is redrawn only when its own design reports a change, the module view first.
    if (operation(designs_[view]).changed) Observer().FrequencyViewChanged(view);
  }
}

void FilterSession::ApplySpecification(const FilterSpecification& specification) {
  specification_ = specification;
  // While applying_ is set, ShowFrequencyEdit does not copy the designs' cut-offs back into
  // fields_. Without this, the sampling rate handler would overwrite the cut-offs just taken from
  // the specification with the designs' old ones before their own handlers run.
  applying_ = true;
  fields_.shapeIndex = ResolveShapeLabel(LabelOf(specification.filterShape, sizeof specification.filterShape));
  fields_.windowIndex = ResolveWindowLabel(LabelOf(specification.windowFunction, sizeof specification.windowFunction));
  // Only the field limits apply here; the handlers below narrow each value to what the designs
  // accept. The CIC order is not read from the specification: ShowCicOrder derives it from the tap
  // count and the decimation.
  fields_.firSize = BoundToField(kFirSizeLimits, specification.firSize);
  fields_.decimation = BoundToField(kDecimationLimits, specification.cicDecimation);
  fields_.samplingRate = BoundToField(kSamplingRateLimits, specification.samplingRate);
  fields_.lowerCutoff = BoundToField(kLowerCutoffLimits, specification.lowerCutoff);
  fields_.upperCutoff = BoundToField(kUpperCutoffLimits, specification.upperCutoff);
  fields_.ramp = BoundToField(kRampLimits, specification.ramp);
  fields_.gainLinear = BoundToField(kLinearGainLimits, specification.filterAmplitude);
  fields_.dataFormat = ResolveDataFormatLabel(LabelOf(specification.dataFormat, sizeof specification.dataFormat));
  Observer().FieldsChanged();

  RunSamplingRateHandler();
  RunDecimationHandler();
  RunUpperCutoffHandler();
  RunLowerCutoffHandler();
  RunDataFormatHandler();
  RunGainHandler(false);
  RunFirSizeHandler();
  // Not marked as the user's choice, so a specification naming the loaded-taps shape is applied
  // without being refused.
  RunShapeHandler(false);
  RunRampHandler();
  RunWindowHandler();
  applying_ = false;
  // The lower cut-off's handler, run last, may have moved the upper one.
  AlignCutoffFieldsWithDesign();
}

// ---- Handlers as the controls run them -------------------------------------

bool FilterSession::SelectShape(std::uint32_t index) {
  // An out-of-range index selects entry 0.
  fields_.shapeIndex = index < kFilterShapeCount ? index : 0;
  // Computed before the handler, which puts back the previous shape when a choice is refused;
  // false tells the caller that the selection did not hold.
  const bool refused = ShapeEntry(fields_.shapeIndex).parameterMask & LoadedTaps;
  RunShapeHandler(true);
  return !refused;
}

void FilterSession::SelectWindow(std::uint32_t index) {
  fields_.windowIndex = index < kWindowFunctionCount ? index : 0;
  RunWindowHandler();
}

void FilterSession::ChangeFirSize(std::uint32_t taps) {
  fields_.firSize = BoundToField(kFirSizeLimits, taps);
  RunFirSizeHandler();
}

void FilterSession::ChangeCicOrder(std::uint32_t order) {
  fields_.cicOrder = BoundToField(kCicOrderLimits, order);
  RunCicOrderHandler();
}

void FilterSession::ChangeDecimation(std::uint32_t factor) {
  fields_.decimation = BoundToField(kDecimationLimits, factor);
  RunDecimationHandler();
}

// As in the other Change methods, the value is first bounded to its field's limits, and the
// handler then keeps what the designs accept.
void FilterSession::ChangeSamplingRate(double hertz) {
  fields_.samplingRate = BoundToField(kSamplingRateLimits, hertz);
  RunSamplingRateHandler();
}

void FilterSession::ChangeUpperCutoff(double hertz) {
  fields_.upperCutoff = BoundToField(kUpperCutoffLimits, hertz);
  RunUpperCutoffHandler();
}

void FilterSession::ChangeLowerCutoff(double hertz) {
  fields_.lowerCutoff = BoundToField(kLowerCutoffLimits, hertz);
  RunLowerCutoffHandler();
}

void FilterSession::ChangeRamp(double decibelsPerOctave) {
  fields_.ramp = BoundToField(kRampLimits, decibelsPerOctave);
  RunRampHandler();
}

void FilterSession::ChangeGainLinear(double amplitude) {
  fields_.gainLinear = BoundToField(kLinearGainLimits, amplitude);
  RunGainHandler(false);
}

void FilterSession::ChangeGainDecibels(double decibels) {
  fields_.gainDecibels = BoundToField(kDecibelGainLimits, decibels);
  RunGainHandler(true);
}

void FilterSession::SelectDataFormat(std::uint32_t index) {
  fields_.dataFormat = index < kDataFormatCount ? index : 0;
  RunDataFormatHandler();
}

void FilterSession::ChangeAliasingDecimation(std::uint32_t factor) {
  factor = BoundToField(kDecimationLimits, factor);
  // Under CIC the aliasing decimation is the filter's own decimation, so the change goes through
  // the design; for other shapes it only sets the aliasing field and redraws the aliasing view.
  if (Module().Shape() == kShapeCic) {
    fields_.decimation = factor;
    RunDecimationHandler();  // copies it back into the aliasing field
    return;
  }
  fields_.aliasingDecimation = factor;
  Observer().FieldsChanged();
  Observer().AliasingChanged();
}

void FilterSession::DragMarker(SessionView view, std::uint32_t index, double hertz) {
  FirFilter& design = designs_[view];
  const CutoffMarkers markers = Markers(view);
  // An index beyond the view's markers is ignored.
  if (index >= markers.count) return;
  bool changed;
  if (markers.count == 1) {
    // The low-pass shapes show the upper cut-off, high-pass the lower one.
    const bool upper = design.Shape() != kShapeHighPass;
    // Designs take float cut-offs, so the dragged frequency is narrowed to float.
    changed = (upper ? design.SetUpperCutoff(static_cast<float>(hertz))
                     : design.SetLowerCutoff(static_cast<float>(hertz))).changed;
  } else if (index != CutoffMarkers::kBandCentre) {
    // With two edge markers, index 0 is the lower cut-off and the other index the upper one.
    changed = (index == 0 ? design.SetLowerCutoff(static_cast<float>(hertz))
                          : design.SetUpperCutoff(static_cast<float>(hertz))).changed;
  } else {
    // The band moves as a whole: the shift is bounded so that neither edge
    // passes what the design accepts, which keeps the width.
    const double lower = design.LowerCutoff();
    const double upper = design.UpperCutoff();
    // Worked case: with lower 1000, upper 3000 and rate 10000, dragging the centre to 4800 asks
    // for a shift of 2800. The shift is cut to 5000 - 3000 = 2000, giving the band 3000 to 5000
    // with its width kept.
    double shift = hertz - (lower + upper) * 0.5;
    shift = std::max(shift, static_cast<double>(kMinimumLowerCutoff) - lower);
    shift = std::min(shift, static_cast<double>(design.SamplingRate()) * 0.5 - upper);
    // The lower result is taken on its own line so that the || cannot skip either setter.
    const bool lowerChanged = design.SetLowerCutoff(static_cast<float>(lower + shift)).changed;
    changed = design.SetUpperCutoff(static_cast<float>(upper + shift)).changed || lowerChanged;
  }
  if (changed) {
    Observer().FrequencyViewChanged(view);
    // The other view and the fields follow only a real change.
    RunCutoffDraggedHandler(view);
  } else {
    Observer().MarkersChanged();  // a marker dragged past a limit goes back to it
  }
}

CutoffMarkers FilterSession::Markers(SessionView view) const {
  const FirFilter& design = designs_[view];
  return CutoffMarkersOf(design.Shape(), design.LowerCutoff(), design.UpperCutoff());
}

void FilterSession::SetExponential(bool exponential) {
  // An unchanged setting causes no redraw; a change redraws only the taps grid.
  if (exponential == exponential_) return;
  exponential_ = exponential;
  Observer().TapsGridChanged();
}

// ---- Handler bodies ---------------------------------------------------------

void FilterSession::RunShapeHandler(bool byUser) {
  if (fields_.shapeIndex >= kFilterShapeCount) fields_.shapeIndex = 0;
  // A loaded-taps shape chosen by the user is refused, and the shape last recorded in
  // specification_ is selected again; LoadTaps reaches that shape with byUser false.
  if (byUser && (ShapeEntry(fields_.shapeIndex).parameterMask & LoadedTaps)) {
    Observer().ShapeRefused();
    fields_.shapeIndex = ResolveShapeLabel(LabelOf(specification_.filterShape, sizeof specification_.filterShape));
  }
  const FilterShapeEntry& entry = ShapeEntry(fields_.shapeIndex);
  ForBothDesigns([&](FirFilter& design) { return design.SetShape(entry.engineIdentifier); });

  const std::int32_t mask = entry.parameterMask;
  enabledGroups_ = GroupsOfMask(mask);
  // Under CIC the aliasing decimation follows the filter's decimation.
  if (MaskUsesCic(mask)) fields_.aliasingDecimation = fields_.decimation;
  Observer().GroupsEnabled(enabledGroups_);
  // OddTaps shapes get their FIR size passed through OddTapCount and a spin step of 2.
  if (MaskHas(mask, OddTaps)) {
    fields_.firSize = OddTapCount(fields_.firSize);
    firSizeStep_ = 2;
  } else {
    firSizeStep_ = 1;
  }
  Observer().FirSizeStepChanged(firSizeStep_);
  Observer().FieldsChanged();

  // The FIR size handler pushes the possibly adjusted count into both designs and lays out the
  // taps views.
  RunFirSizeHandler();
  Observer().TimeDomainChanged();
  Observer().TapsGridChanged();
  // The label is recorded only after the designs have taken the shape.
  CopyLabel(specification_.filterShape, entry.label);
}

void FilterSession::RunWindowHandler() {
  const WindowFunctionEntry& entry = WindowEntry(fields_.windowIndex);
  ForBothDesigns([&](FirFilter& design) { return design.SetWindow(entry.engineIdentifier); });
  Publish();
  CopyLabel(specification_.windowFunction, entry.label);
}

void FilterSession::RunFirSizeHandler() {
  std::uint32_t count = fields_.firSize;
  if (MaskHas(ShapeMask(), OddTaps)) {
    count = OddTapCount(count);
    fields_.firSize = count;
  }
  ForBothDesigns([&](FirFilter& design) {
    // SetTapCount is called only for a different count, so an unchanged size reports no change and
    // redraws no view.
    return design.TapCount() != count ? design.SetTapCount(count) : FirFilter::Update{};
  });
  // The CIC order shown is derived from the new count.
  ShowCicOrder();
  LayOutTapsViews();
  specification_.firSize = count;
  Observer().AliasingChanged();
}

void FilterSession::RunCicOrderHandler() {
  // Worked case: decimation 101 allows (10001 - 1) / 100 = 100, so an order of 200 becomes 100.
  const std::uint32_t order = std::min(fields_.cicOrder, MaxCicOrder(Module().Decimation()));
  fields_.cicOrder = order;
  ForBothDesigns([&](FirFilter& design) {
    return design.Shape() == kShapeCic ? design.SetTapCount(DerivedCicLength(design.Decimation(), order))
                                       : FirFilter::Update{};
  });
  // Only CIC designs take a new length; the FIR size field then shows the module design's count,
  // bounded to the field.
  fields_.firSize = BoundToField(kFirSizeLimits, Module().TapCount());
  Observer().FieldsChanged();
  LayOutTapsViews();
  specification_.firSize = fields_.firSize;
  Observer().AliasingChanged();
}

void FilterSession::RunDecimationHandler() {
  const std::uint32_t factor = fields_.decimation;
  ForBothDesigns([&](FirFilter& design) { return design.SetDecimation(factor); });
  ShowCicOrder();
  // The aliasing field always follows the decimation here.
  fields_.aliasingDecimation = factor;
  LayOutTapsViews();
  specification_.firSize = fields_.firSize;
  Observer().AliasingChanged();
  specification_.cicDecimation = factor;
}

void FilterSession::RunSamplingRateHandler() {
  bool axisChanged = false;
  ForBothDesigns([&](FirFilter& design) {
    // A rate a design already holds is not set again, so the frequency axis is announced only when
    // a design's rate changes.
    if (static_cast<double>(design.SamplingRate()) == fields_.samplingRate) return FirFilter::Update{};
    axisChanged = true;
    return design.SetSamplingRate(static_cast<float>(fields_.samplingRate));
  });
  // The field takes back the float rate the module design holds, so it shows the rate in use.
  fields_.samplingRate = Module().SamplingRate();
  if (axisChanged) Observer().FrequencyAxisChanged(fields_.samplingRate);
  ShowFrequencyEdit();
  specification_.samplingRate = fields_.samplingRate;
}

void FilterSession::RunUpperCutoffHandler() {
  const auto hertz = static_cast<float>(fields_.upperCutoff);
  ForBothDesigns([&](FirFilter& design) { return design.SetUpperCutoff(hertz); });
  // The design may have clamped the cut-off; the field and the specification keep the clamped
  // value.
  fields_.upperCutoff = Module().UpperCutoff();
  ShowFrequencyEdit();
  specification_.upperCutoff = fields_.upperCutoff;
}

void FilterSession::RunLowerCutoffHandler() {
  const auto hertz = static_cast<float>(fields_.lowerCutoff);
  ForBothDesigns([&](FirFilter& design) { return design.SetLowerCutoff(hertz); });
  // As for the upper cut-off, the field and the specification take what the module design kept.
  fields_.lowerCutoff = Module().LowerCutoff();
  ShowFrequencyEdit();
  specification_.lowerCutoff = fields_.lowerCutoff;
}

void FilterSession::RunRampHandler() {
  const auto ramp = static_cast<float>(fields_.ramp);
  ForBothDesigns([&](FirFilter& design) { return design.SetRamp(ramp); });
  // The ramp field likewise shows and records the module design's ramp.
  fields_.ramp = Module().Ramp();
  Observer().FieldsChanged();
  Publish();
  specification_.ramp = fields_.ramp;
}

void FilterSession::RunGainHandler(bool fromDecibels) {
  double amplitude;
  // The two gain fields mirror each other; fromDecibels says which one was edited and so which one
  // the other is computed from.
  if (fromDecibels) {
    amplitude = AmplitudeFromDecibels(fields_.gainDecibels);
    fields_.gainLinear = amplitude;
  } else {
    amplitude = fields_.gainLinear;
    fields_.gainDecibels = DecibelsFromAmplitude(amplitude);
  }
  Observer().FieldsChanged();
  ForBothDesigns([&](FirFilter& design) { return design.SetGain(static_cast<float>(amplitude)); });
  Publish();
  specification_.filterAmplitude = amplitude;
}

void FilterSession::RunDataFormatHandler() {
  // An out-of-range index becomes 0, floating point.
  if (fields_.dataFormat >= kDataFormatCount) fields_.dataFormat = 0;
  const std::uint32_t width = fields_.dataFormat;
  ForBothDesigns([&](FirFilter& design) {
    return design.DataFormat() != width ? design.SetDataFormat(width) : FirFilter::Update{};
  });
  Observer().TapsGridChanged();
  Observer().AliasingChanged();
  CopyLabel(specification_.dataFormat, DataFormatLabel(width));
}

void FilterSession::RunCutoffDraggedHandler(SessionView view) {
  const FirFilter& dragged = designs_[view];
  // The other view copies the dragged view's cut-offs, upper first, and is redrawn only if either
  // changed.
  const SessionView otherView = view == kModuleView ? kPhaseView : kModuleView;
  FirFilter& other = designs_[otherView];
  fields_.upperCutoff = dragged.UpperCutoff();
  fields_.lowerCutoff = dragged.LowerCutoff();
  const bool upperChanged = other.SetUpperCutoff(dragged.UpperCutoff()).changed;
  const bool lowerChanged = other.SetLowerCutoff(dragged.LowerCutoff()).changed;
  if (upperChanged || lowerChanged) Observer().FrequencyViewChanged(otherView);
  Observer().FieldsChanged();
  Observer().MarkersChanged();
  Publish();
  specification_.upperCutoff = Module().UpperCutoff();
  specification_.lowerCutoff = Module().LowerCutoff();
}

// ---- Shared tails -----------------------------------------------------------

void FilterSession::Publish() {
  Observer().TimeDomainChanged();
  Observer().TapsGridChanged();
  Observer().AliasingChanged();
}

void FilterSession::LayOutTapsViews() {
  // The taps views are sized for the module design's tap count, numbered from zero for shapes with
  // TapsFromZero.
  Observer().TapsViewsLaidOut(Module().TapCount(), MaskHas(ShapeMask(), TapsFromZero));
  Observer().TimeDomainChanged();
  Observer().TapsGridChanged();
}

void FilterSession::ShowCicOrder() {
  // The order is derived from tap count and decimation, then bounded to the order field, so a
  // derived order above 256 shows as 256.
  const std::uint32_t order = DerivedCicOrder(Module().TapCount(), Module().Decimation());
  fields_.cicOrder = BoundToField(kCicOrderLimits, order);
  Observer().FieldsChanged();
}

void FilterSession::ShowFrequencyEdit() {
  // Skipped while a specification is being applied; ApplySpecification aligns once at its end
  // instead.
  if (!applying_) AlignCutoffFieldsWithDesign();
  Observer().FieldsChanged();
  Observer().MarkersChanged();
  Publish();
}

void FilterSession::AlignCutoffFieldsWithDesign() {
  // Both the fields and the specification take the module design's current cut-offs, so a cut-off
  // moved by another handler shows as it is.
  fields_.upperCutoff = Module().UpperCutoff();
  fields_.lowerCutoff = Module().LowerCutoff();
  specification_.upperCutoff = fields_.upperCutoff;
  specification_.lowerCutoff = fields_.lowerCutoff;
  Observer().FieldsChanged();
}

// ---- Loaded taps ------------------------------------------------------------

void FilterSession::LoadTaps(const double* sourceValues, std::uint32_t count, std::uint32_t dataFormat) {
  // An empty load changes nothing. The shape is switched with byUser false so that the loaded-taps
  // shape is not refused. The FIR size is bounded to 2..10001: one value gives 2 taps with the
  // second zero, and more than 10001 values are cut to the first 10001.
  if (count == 0) return;
  fields_.shapeIndex = kLoadedTapsShapeIndex;
  RunShapeHandler(false);
  fields_.firSize = BoundToField(kFirSizeLimits, count);
  RunFirSizeHandler();
  CopyLoadedTaps(sourceValues, count, dataFormat);
}

void FilterSession::RescaleLoadedTaps(const double* sourceValues, std::uint32_t count, std::uint32_t dataFormat) {
  if (count == 0 || Module().Shape() != kShapeLoadedTaps) return;
  CopyLoadedTaps(sourceValues, count, dataFormat);
}

void FilterSession::CopyLoadedTaps(const double* sourceValues, std::uint32_t count, std::uint32_t dataFormat) {
  // An out-of-range format counts as floating point. Worked case: in 16-bit format, 16384 is
  // scaled by 2^-15 to 0.5.
  if (dataFormat >= kDataFormatCount) dataFormat = 0;
  const double scale = TapsScaleFactor(dataFormat);
  // Only as many values as the design has taps are used.
  const std::uint32_t used = std::min(count, Module().TapCount());
  ZoneVector<double> scaled(used);
  for (std::uint32_t i = 0; i < used; ++i) scaled[i] = sourceValues[i] * scale;
  PutTapsIntoDesigns(scaled.data(), used);
  // The field takes the format the values were scaled with, and its handler pushes that format
  // into both designs.
  fields_.dataFormat = dataFormat;
  Observer().FieldsChanged();
  RunDataFormatHandler();
}

// Fewer values than taps (one value, the FIR size field being at least 2)
// leave the remaining taps zero.
void FilterSession::PutTapsIntoDesigns(const double* values, std::uint32_t count) {
  // Both designs get the same zero-filled copy, and both views are redrawn.
  const std::uint32_t tapCount = Module().TapCount();
  ZoneVector<double> taps(tapCount, 0.0);
  std::copy(values, values + std::min(count, tapCount), taps.begin());
  for (const SessionView view : {kModuleView, kPhaseView}) {
    designs_[view].LoadTaps(taps.data(), tapCount);
    Observer().FrequencyViewChanged(view);
  }
  LayOutTapsViews();
}

SessionLoadSnapshot FilterSession::TakeLoadSnapshot() const {
  SessionLoadSnapshot snapshot;
  snapshot.shapeIndex = fields_.shapeIndex;
  snapshot.firSize = fields_.firSize;
  snapshot.dataFormat = fields_.dataFormat;
  // Taps are kept only for the loaded-taps shape; for other shapes the handlers rebuild the
  // designs from the restored fields.
  if (Module().Shape() == kShapeLoadedTaps) {
    snapshot.loadedTaps.assign(Module().Taps(), Module().Taps() + Module().TapCount());
  }
  return snapshot;
}

void FilterSession::RestoreLoadSnapshot(const SessionLoadSnapshot& snapshot) {
  // Restored in the order shape, FIR size, taps, data format; the taps go back only when the
  // restored shape is loaded taps again.
  fields_.shapeIndex = snapshot.shapeIndex;
  RunShapeHandler(false);
  fields_.firSize = BoundToField(kFirSizeLimits, snapshot.firSize);
  RunFirSizeHandler();
  if (!snapshot.loadedTaps.empty() && Module().Shape() == kShapeLoadedTaps) {
    PutTapsIntoDesigns(snapshot.loadedTaps.data(), static_cast<std::uint32_t>(snapshot.loadedTaps.size()));
  }
  fields_.dataFormat = snapshot.dataFormat;
  Observer().FieldsChanged();
  RunDataFormatHandler();
}

// ---- Taps grid --------------------------------------------------------------

void FilterSession::TapsGridText(std::uint32_t row, std::uint32_t column, TextString& out) const {
  static constexpr const char* kHeaders[kTapsGridColumns] = {"Index", "Theoretical", "Actual"};
  // Row 0 holds the headers; a column past the grid or a row past the tap count stays empty.
  if (column >= kTapsGridColumns) return;
  if (row == 0) {
    out.Append(kHeaders[column]);
    return;
  }
  const std::uint32_t index = row - 1;
  if (index >= Module().TapCount()) return;
  const double tap = Module().Taps()[index];
  const std::uint32_t width = Module().DataFormat();
  if (column == 0) {
    AppendFormatted(out, "%u", index);
  } else if (column == 1 || width == 0) {
    AppendFormatted(out, NumberFormat(), tap);
  } else {
    AppendFormatted(out, "%d", ToIntegerFormat(tap, width));
  }
}

}  // namespace tapsmith
