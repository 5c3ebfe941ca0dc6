// The views of the main window that show the taps of the module view's
// design without a design of their own: the time-domain view (the taps as an
// impulse response) and the aliasing view (the curves of a decimation).
// Both are filled by the main window after every change (the curves come
// from FillTimeDomainRow and AliasingCurves in src/design).
#pragma once

#include <cstdint>

#include "design/aliasing_curves.h"
#include "plots/frequency_plot.h"
#include "plots/sampled_plot.h"

namespace tapsmith {

class TimeDomainView : public SampledPlot {
 public:
  // Labels "%.*lf" on both axes; each tap drawn as a stem from 0.
  TimeDomainView(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);

  // N taps: N points one tap apart, from 0 when `fromZero`, else centred on
  // 0 (-(N - 1)/2 ... (N - 1)/2); the horizontal range shows them all.
  void LayOutTaps(uint32_t count, bool fromZero);
  // The span LayOutTaps gave (the zoom's full width).
  double FullLeft() const { return FirstPointValue(); }
  double FullRight() const { return FirstPointValue() + (PointCount() - 1) * PointStep(); }
  // The taps as they are (not quantised); beyond the point count only the
  // last are shown.
  void LoadTaps(const double* taps, uint32_t count) { SetCurveData(taps, count, 1); }
};

class AliasingView : public FrequencyPlot {
 public:
  AliasingView(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);

  // Computes the curves of `request` (points 0: one per column of the plot
  // area) and shows them: curve 0 in the curve colour, the aliased bands in
  // white, their sum in red, over [0, fs/(2K)], which also becomes the
  // visible range; the level labels follow request.linear.
  void Compute(AliasingRequest request);
  const AliasingCurves& Curves() const { return curves_; }

 private:
  AliasingCurves curves_;
};

}  // namespace tapsmith
