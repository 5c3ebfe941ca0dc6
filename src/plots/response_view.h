// ResponseView: the module or the phase of a filter design's frequency
// response, drawn over the plot area one point per pixel column, with the
// design's cut-off markers that the user drags.
//
// The curve comes from ResponseCurve (src/design): at every paint the view
// asks it for W points over the visible range [Left(), Right()], W the plot
// area's width, with the design's data format; it is evaluated again only
// when the design's taps changed (its taps-changed flag), or the width, range,
// format or sampling rate did. The view maps the values to rows and joins the
// columns with line segments of the plot's rasteriser, over the grid in the
// pixel buffer.
//
// The design is not the view's: the main window's session owns it and
// applies every change. A drag of a cut-off marker raises onFirstChange (the
// low-pass marker) or onSecondChange (all others) with the marker's index and
// the frequency under the pointer; the handler gives them to the session
// (FilterSession::DragMarker), which changes the design, and the view then
// places its markers from the design again.
#pragma once

#include <cstdint>

#include "design/response_curve.h"
#include "plots/frequency_plot.h"

namespace tapsmith {

class FirFilter;

enum class ResponseKind : uint8_t { kModule, kPhase };

class ResponseView : public SpectrumPlot {
 public:
  // The module view shows the magnitude in dB (or linear with
  // kPlotLinearLevel) from -100 to 0 dB; the phase view degrees from -180 to
  // 180 ("%.*lf%s°").
  ResponseView(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, ResponseKind kind);
  ~ResponseView() override;

  // The design to show (not owned; null shows no curve). Places its markers.
  void SetFilter(FirFilter* design);
  FirFilter* Filter() const { return design_; }
  // An evaluation shared with other views of the same taps (the module and
  // phase views): evaluated once for both. Null: the view's own. Must outlive
  // the view.
  void SetSharedSums(ResponseSums* sums);
  ResponseKind Kind() const { return kind_; }
  // The cut-off markers take the new marker colour too.
  void SetColours(const PlotColours& colours) override;

  // The design changed: places the cut-off markers again and repaints (the
  // curve follows the design's taps-changed flag).
  void DesignChanged();
  // Places the cut-off markers for the design's shape and cut-offs.
  void PlaceCutoffMarkers();

  // Raised after a cut-off marker was dragged, with the marker's index and
  // its new frequency in Hz: the first for the low-pass marker, the second
  // for the others (high-pass; band lower, centre and upper).
  WindowCallback<uint32_t, double> onFirstChange;
  WindowCallback<uint32_t, double> onSecondChange;

  // The curve of the last paint (values in degrees or module) and how many
  // times it was evaluated.
  const ResponseCurve& Curve() const { return curve_; }
  uint64_t Evaluations() const { return evaluations_; }

 protected:
  bool HasOverlay() const override { return design_ != nullptr; }
  void RasteriseOverlay(PixelImage& image) override;
  bool ContentOutOfDate() const override;

 private:
  static void OnMarkerChange(void* context, Zell_Window* sender, uint32_t index);

  FirFilter* design_ = nullptr;
  ResponseSums* shared_ = nullptr;
  ResponseCurve curve_;
  ZoneVector<int32_t> rows_;
  ResponseKind kind_;
  uint64_t evaluations_ = 0;
};

}  // namespace tapsmith
