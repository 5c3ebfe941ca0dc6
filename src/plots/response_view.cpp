/*
 * Draws one FIR design's module or phase response over a spectrum plot, and keeps the design's
 * cut-off markers on the frequency axis. The design and the shared sums are swapped under the
 * view's lock, and markers are placed afterwards through a method that takes the lock itself. A
 * marker drag calls one of two view callbacks, then places the markers again from the design.
 * RasteriseOverlay evaluates the curve with one point per column and joins the points with
 * segments.
 */
#include "plots/response_view.h"

#include "design/fir_filter.h"
#include "plots/plot_geometry.h"

namespace tapsmith {

ResponseView::ResponseView(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, ResponseKind kind)
    : SpectrumPlot(parent, x, y, width, height), kind_(kind) {
  if (kind == ResponseKind::kPhase) {
    // A phase view runs from 180 at the top to -180 at the bottom.
    SetVerticalRange(180.0, -180.0);
    SetVerticalLabelFormat("%.*lf%s\xC2\xB0");
  }
  // Only the change callback of the horizontal list is set.
  SetMarkerListCallbacks(MarkerAxis::kHorizontal, OnMarkerChange, this, nullptr, nullptr, nullptr, nullptr);
}

ResponseView::~ResponseView() = default;

void ResponseView::SetFilter(FirFilter* design) {
  {
    auto lock = Lock();
    // The same design again returns at once, with no marking or redraw.
    if (design == design_) return;
    design_ = design;
    // Whatever the curve holds belongs to the old design.
    if (design_) design_->MarkTapsChanged();
  }
  // Called after the lock scope ends, because PlaceCutoffMarkers takes the lock itself.
  PlaceCutoffMarkers();
  Changed();
}

void ResponseView::SetSharedSums(ResponseSums* sums) {
  auto lock = Lock();
  shared_ = sums;
}

void ResponseView::SetColours(const PlotColours& colours) {
  SpectrumPlot::SetColours(colours);
  PlaceCutoffMarkers();
}

void ResponseView::DesignChanged() { PlaceCutoffMarkers(); }

bool ResponseView::ContentOutOfDate() const { return design_ && design_->TapsChanged(); }

// The count before and after is compared: a changed count asks for a relayout, and an unchanged
// one only for a redraw.
void ResponseView::PlaceCutoffMarkers() {
  {
    auto lock = Lock();
    const uint32_t before = MarkerCount(MarkerAxis::kHorizontal);
    if (design_) {
      tapsmith::PlaceCutoffMarkers(List(MarkerAxis::kHorizontal), design_->Shape(), design_->LowerCutoff(),
                                   design_->UpperCutoff(), Colours().marker);
    } else {
      List(MarkerAxis::kHorizontal).SetCount(0);
    }
    // The label of 0 on the frequency axis depends on whether markers exist.
    if (before != MarkerCount(MarkerAxis::kHorizontal)) {
      Relayout();
      return;
    }
  }
  Changed();
}

void ResponseView::OnMarkerChange(void* context, Zell_Window*, uint32_t index) {
  auto* view = static_cast<ResponseView*>(context);
  uint32_t shape;
  double value;
  {
    auto lock = view->Lock();
    if (!view->design_) return;
    shape = view->design_->Shape();
    value = view->MarkerValue(MarkerAxis::kHorizontal, index);
  }
  // The callback may destroy the view, and the watch tells whether it is still there before the
  // markers are placed again.
  WindowWatch watch(view);
  (RaisesFirstCallback(shape, index) ? view->onFirstChange : view->onSecondChange)(view, index, value);
  if (!watch.Alive()) return;
  // The design is the truth: the markers show what it accepted.
  view->PlaceCutoffMarkers();
}

void ResponseView::RasteriseOverlay(PixelImage& image) {
  const int32_t width = image.width;
  const int32_t height = image.height;
  const bool phase = kind_ == ResponseKind::kPhase;
  ResponseRequest request;
  request.dataFormat = design_->DataFormat();
  request.phase = phase;
  // One point per column of the image, over the plot's visible range; evaluations are counted only
  // when Update reports a new evaluation.
  request.points = static_cast<uint32_t>(width);
  request.minimum = Left();
  request.maximum = Right();
  if (curve_.Update(*design_, request, shared_)) ++evaluations_;
  const uint32_t points = curve_.Points();
  rows_.resize(points);
  // Values are converted to dB only for a module view outside linear mode.
  const bool decibels = !phase && !(PlotFlags() & kPlotLinearLevel);
  MapCurveRows(curve_.Values(), points, decibels, Top(), Bottom(), height, 0, rows_.data());

  ColourRef colour = Colours().curve;
  // Outside an enabled chain, the curve colour is blended with the area colour.
  if (!IsEnabledChain()) colour = Blend(Colours().area, colour, 2, 1);
  const CurvePen pen{PixelFromColour(colour), CurveRadius()};
  const RasterArea area{&image, 0, height - 1};
  // The columns fill the area from its right edge; the first only starts
  // the line.
  const int32_t first = width - static_cast<int32_t>(points);
  // The first point is drawn as a single-point segment so that a one-point curve still shows. With
  // width 400 and 400 points, the first column is 0.
  if (points > 0) RasterSegment(area, first, rows_[0], first, rows_[0], pen);
  for (uint32_t i = 1; i < points; ++i) {
    const int32_t x = first + static_cast<int32_t>(i);
    RasterSegment(area, x - 1, rows_[i - 1], x, rows_[i], pen);
  }
}

}  // namespace tapsmith
