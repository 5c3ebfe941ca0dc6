/*
 * Fills the two plots that have no design of their own from values the caller passes in.
 * TimeDomainView lays out one point per tap and hands the taps to SampledPlot as a single channel
 * drawn as stems. AliasingView computes its curves in an AliasingCurves member, then loads points,
 * spacing and every row under one lock. It sets colours, level flag and range after the lock and
 * raises a single Changed at the end.
 */
#include "plots/taps_views.h"

#include <algorithm>

namespace tapsmith {

TimeDomainView::TimeDomainView(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : SampledPlot(parent, x, y, width, height) {
  SetHorizontalLabelFormat("%.*lf");
  SetVerticalLabelFormat("%.*lf");
  SetStems(true);
}

void TimeDomainView::LayOutTaps(uint32_t count, bool fromZero) {
  count = std::max<uint32_t>(count, 1);
  // With 5 taps not from zero, first is -2, so the points lie at -2 to 2 and the range is [-2, 2].
  const double first = fromZero ? 0.0 : -(static_cast<double>(count) - 1.0) / 2.0;
  SetPointCount(count);
  SetPointSpacing(first, 1.0);
  SetHorizontalRange(first, first + (count - 1.0));
}

AliasingView::AliasingView(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : FrequencyPlot(parent, x, y, width, height) {}

void AliasingView::Compute(AliasingRequest request) {
  if (request.points == 0) {
    const PlatformRect area = PlotArea();
    // An empty plot area falls back to the window width, and then to 1 point.
    const int32_t columns = area.right > area.left ? area.right - area.left : width;
    request.points = static_cast<uint32_t>(std::max(columns, 1));
  }
  curves_.Compute(request);
  const uint32_t points = curves_.Points();
  const uint32_t count = curves_.CurveCount();
  {
    // The Store methods change the buffers without invalidating, so the loads of the whole batch
    // trigger a single Changed at the end.
    auto lock = Lock();
    StorePointCount(points);
    // The points cover [0, span) without its end: a span of 24000 over 480 points gives a step of
    // 50, with the last point at 23950.
    StorePointSpacing(0.0, curves_.Span() / points);
    for (uint32_t c = 0; c < count; ++c) {
      StoreCurveRow(c, count, curves_.Curve(c), points);
    }
  }
  for (uint32_t c = 0; c < count; ++c) {
    const uint32_t colour = curves_.Colour(c);
    // Curves in kAliasingPlotColour take kCurveColour, so they follow the plot's own curve colour.
    SetChannelColour(c, colour == kAliasingPlotColour ? kCurveColour : colour);
  }
  if (request.linear) {
    AddPlotFlags(kPlotLinearLevel);
  } else {
    RemovePlotFlags(kPlotLinearLevel);
  }
  SetHorizontalRange(0.0, curves_.Span());
  Changed();
}

}  // namespace tapsmith
