// The parameter model of the main window without its widgets: the live
// filter specification, the values the parameter fields hold (bounded by
// their limits, kept apart from what the designs accepted), the module and
// phase views' designs with their data formats, and the aliasing decimation.
// Every edit runs one handler, which gives the value to both designs, puts
// what they accepted back into the field and the record, and tells the
// observer which views to refresh. The command line drives the same class, so
// both give the same taps.
//
// Cut-off markers. The module and phase views draw the markers that
// Markers(view) lists: one for the low-pass shapes (the upper cut-off)
// and for high-pass (the lower cut-off), three for band-pass and band-stop
// (lower, centre, upper; the centre one drawn lighter), none for the rest.
// When the user drags one, the view calls DragMarker(view, index, hertz) with
// the marker's index in that list and the frequency under the pointer, and
// changes no value itself. The session gives the dragged view's own design
// the one value the marker stands for (the centre moves both cut-offs by the
// same amount, keeping the band's width within 1 Hz ... fs/2), then the
// fields, the other view's design (upper cut-off first, then lower) and the
// record follow, exactly as after typing the value into its field.
// MarkersChanged then asks the window to place every marker again from
// Markers(view), which also pulls a marker dragged beyond what the design
// accepts back to the accepted value.
#pragma once

#include <cstdint>

#include "design/fir_filter.h"
#include "model/filter_specification.h"
#include "runtime/memory_zone.h"
#include "runtime/text_string.h"

namespace tapsmith {

// Parameter groups of the main window's left column that a shape enables.
enum SessionGroup : std::uint32_t {
  kGroupFirSize = 1u << 0,
  kGroupCic = 1u << 1,        // CIC order and decimation
  kGroupGain = 1u << 2,
  kGroupWindow = 1u << 3,
  kGroupLowerCutoff = 1u << 4,
  kGroupUpperCutoff = 1u << 5,
  kGroupRamp = 1u << 6,
  kGroupSamplingRate = 1u << 7,  // always enabled
  kGroupDataFormat = 1u << 8,    // always enabled
};

enum SessionView : std::uint32_t { kModuleView = 0, kPhaseView = 1 };

// What the main window refreshes. Every call is a request to bring one view
// (or a group of fields) up to date with the session's state.
class FilterSessionObserver {
 public:
  virtual ~FilterSessionObserver() = default;
  // A view's design changed: its curve is to be computed again before drawing.
  virtual void FrequencyViewChanged(SessionView /*view*/) {}
  // The frequency views' axes now run from 0 to fs/2; apply zoom and scroll
  // position again and lay the window out.
  virtual void FrequencyAxisChanged(double /*samplingRate*/) {}
  // The cut-off markers of the frequency views moved: place them again from
  // FilterSession::Markers.
  virtual void MarkersChanged() {}
  // Load the module view's taps into the time-domain view and invalidate it.
  virtual void TimeDomainChanged() {}
  // Redraw the taps grid (texts from FilterSession::TapsGridText).
  virtual void TapsGridChanged() {}
  // Compute the aliasing curves again.
  virtual void AliasingChanged() {}
  // The taps views get `count` points; the time axis runs from 0 to count - 1
  // when `fromZero`, else from -(count - 1)/2 to (count - 1)/2; the taps grid
  // gets count + 1 rows.
  virtual void TapsViewsLaidOut(std::uint32_t /*count*/, bool /*fromZero*/) {}
  // One or more field values changed (read them back from the session).
  virtual void FieldsChanged() {}
  // The enabled groups changed (a mask of SessionGroup bits).
  virtual void GroupsEnabled(std::uint32_t /*groups*/) {}
  // The FIR size field's spin step: 2 under OddTaps, else 1.
  virtual void FirSizeStepChanged(std::uint32_t /*step*/) {}
  // The user picked "User-defined / Loaded taps": show the refusal.
  virtual void ShapeRefused() {}
};

// Texts shown by the user when the loaded-taps shape is picked by hand.
inline constexpr const char* kShapeRefusedTitle = "Can't select filter type";
inline constexpr const char* kShapeRefusedText =
    "User-defined filter shape is provided only for\nstudying the characteristics of loaded taps!";

// The values of the parameter fields.
struct SessionFields {
  std::uint32_t shapeIndex = 0;
  std::uint32_t windowIndex = 0;
  std::uint32_t firSize = 31;
  std::uint32_t cicOrder = 1;
  std::uint32_t decimation = 2;
  double samplingRate = 8000;
  double lowerCutoff = 300;
  double upperCutoff = 3000;
  double ramp = 0;
  double gainLinear = 1;
  double gainDecibels = 0;
  std::uint32_t dataFormat = 0;
  std::uint32_t aliasingDecimation = 2;  // the aliasing page's own field
};

// The main window's state that the load-taps dialog puts back on "Cancel".
struct SessionLoadSnapshot {
  std::uint32_t shapeIndex = 0;
  std::uint32_t firSize = 0;
  std::uint32_t dataFormat = 0;
  // Loaded taps in force when the dialog opened (empty otherwise), so that a
  // cancelled load does not lose them.
  ZoneVector<double> loadedTaps;
};

class FilterSession : public ZoneObject {
 public:
  FilterSession();
  FilterSession(const FilterSession&) = delete;
  FilterSession& operator=(const FilterSession&) = delete;

  // Null for none; the observer must outlive the session or be reset.
  void SetObserver(FilterSessionObserver* observer) { observer_ = observer; }

  // Applies a whole specification (start-up, import): labels resolve to
  // their entries (unknown ones to entry 0), the values go into the fields,
  // which bound them, and the handlers run in their fixed order.
  void ApplySpecification(const FilterSpecification& specification);

  // Handlers, one per edited control; each puts the value into its field
  // (bounded by the field's limits) and runs the field's handler.
  // Returns false when the user picked the loaded-taps shape by hand: the
  // observer is told and the previous shape stays.
  bool SelectShape(std::uint32_t index);
  void SelectWindow(std::uint32_t index);
  void ChangeFirSize(std::uint32_t taps);
  void ChangeCicOrder(std::uint32_t order);
  void ChangeDecimation(std::uint32_t factor);
  void ChangeSamplingRate(double hertz);
  void ChangeUpperCutoff(double hertz);
  void ChangeLowerCutoff(double hertz);
  // Marker `index` of Markers(view) dragged to `hertz` (see the top
  // of this file). An index the view's shape has no marker for does nothing.
  void DragMarker(SessionView view, std::uint32_t index, double hertz);
  void ChangeRamp(double decibelsPerOctave);
  void ChangeGainLinear(double amplitude);
  void ChangeGainDecibels(double decibels);
  void SelectDataFormat(std::uint32_t index);
  void ChangeAliasingDecimation(std::uint32_t factor);

  // Loaded taps: switches to the loaded-taps shape with `count` taps (bounded
  // by the FIR size field; only the first values are used when there are
  // more), then scales them as the given data format and selects it. Nothing
  // happens for count 0.
  void LoadTaps(const double* sourceValues, std::uint32_t count, std::uint32_t dataFormat);
  // The data format of loaded taps changed: scale and copy them again.
  void RescaleLoadedTaps(const double* sourceValues, std::uint32_t count, std::uint32_t dataFormat);
  SessionLoadSnapshot TakeLoadSnapshot() const;
  void RestoreLoadSnapshot(const SessionLoadSnapshot& snapshot);

  // The "Exponential floating-point format" option: the number format of tap values.
  void SetExponential(bool exponential);
  bool Exponential() const { return exponential_; }
  const char* NumberFormat() const { return exponential_ ? "%.6le" : "%.8lf"; }

  const FilterSpecification& Specification() const { return specification_; }
  const SessionFields& Fields() const { return fields_; }
  std::uint32_t EnabledGroups() const { return enabledGroups_; }
  std::uint32_t FirSizeStep() const { return firSizeStep_; }
  // The module and phase views' designs; a view clears its design's
  // taps-changed flag when it has computed its curve again.
  const FirFilter& Design(SessionView view) const { return designs_[view]; }
  FirFilter& Design(SessionView view) { return designs_[view]; }
  // The module view's design, the one the rest of the window reads.
  const FirFilter& Module() const { return designs_[kModuleView]; }
  int32_t ShapeMask() const;
  // Where the view's cut-off markers stand, from its design's shape and cut-offs.
  CutoffMarkers Markers(SessionView view) const;

  // The taps grid: a header row, then one row per tap of the module design.
  // Columns "Index", "Theoretical" and "Actual".
  std::uint32_t TapsGridRows() const { return Module().TapCount() + 1; }
  static constexpr std::uint32_t kTapsGridColumns = 3;
  void TapsGridText(std::uint32_t row, std::uint32_t column, TextString& out) const;

 private:
  // Handlers proper: they read the field values.
  void RunShapeHandler(bool byUser);
  void RunWindowHandler();
  void RunFirSizeHandler();
  void RunCicOrderHandler();
  void RunDecimationHandler();
  void RunSamplingRateHandler();
  void RunUpperCutoffHandler();
  void RunLowerCutoffHandler();
  void RunRampHandler();
  void RunGainHandler(bool fromDecibels);
  void RunDataFormatHandler();
  // A marker changed the cut-offs of `view`'s design: the fields, the other
  // view's design and the record take them.
  void RunCutoffDraggedHandler(SessionView view);
  void Publish();
  void LayOutTapsViews();
  void ShowCicOrder();
  void CopyLoadedTaps(const double* sourceValues, std::uint32_t count, std::uint32_t dataFormat);
  void PutTapsIntoDesigns(const double* values, std::uint32_t count);
  // After an edit by the user, the other cut-off's field and record follow
  // what the designs made of it (not while a whole specification is applied:
  // its order relies on the fields keeping their values until their handlers).
  void AlignCutoffFieldsWithDesign();
  // After the sampling rate or a cut-off changed: aligns the cut-offs (see
  // above), shows the fields and the markers again and publishes the result.
  void ShowFrequencyEdit();
  // Runs `operation` (returning the design's FirFilter::Update) on both
  // designs, module first, and tells the observer which of them changed.
  template <typename Operation>
  void ForBothDesigns(Operation operation);
  FilterSessionObserver& Observer() { return observer_ ? *observer_ : silentObserver_; }

  FilterSpecification specification_;
  SessionFields fields_;
  FirFilter designs_[2];
  std::uint32_t enabledGroups_ = 0;
  std::uint32_t firSizeStep_ = 1;
  bool exponential_ = false;
  bool applying_ = false;
  FilterSessionObserver* observer_ = nullptr;
  FilterSessionObserver silentObserver_;
};

}  // namespace tapsmith
