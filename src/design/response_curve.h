// The frequency response curve of a filter view: the module (linear, shown in
// dB by the plot) or the phase in degrees of the taps as the chosen data
// format holds them, one value per point of the plot.
#pragma once

#include <cstdint>

#include "design/response_evaluator.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

class FirFilter;

// Degrees per radian, as the phase curve uses it.
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// A module value in dB as the plots show it: 20*log10(v + 1e-30), so 0 gives -600 dB.
float ModuleToDecibels(float module);

// The complex response sums of quantised taps at the points of one range,
// kept so that two views with the same taps, format, rate and range (the
// module view and the phase view) share one evaluation.
class ResponseSums : public ZoneObject {
 public:
  // Makes Re()/Im() hold the sums of `taps` at f = first + i*step, i < points,
  // evaluating only when any of the inputs differs from the last call.
  // Returns true when it evaluated.
  bool Evaluate(const double* taps, uint32_t count, double rate, double first, double step, uint32_t points);
  const double* Re() const { return re_.data(); }
  const double* Im() const { return im_.data(); }
  uint32_t Points() const { return static_cast<uint32_t>(re_.size()); }

 private:
  ResponseEvaluator evaluator_;
  ZoneVector<double> taps_;
  ZoneVector<double> re_, im_;
  double rate_ = 0.0, first_ = 0.0, step_ = 0.0;
  bool valid_ = false;
};

// What a view asks for: its data format, phase or module, the number of
// points P and the visible range [minimum, maximum] in Hz.
struct ResponseRequest {
  uint32_t dataFormat = 0;  // 0 floating point, 1 ... 32 bits
  bool phase = false;
  uint32_t points = 0;
  double minimum = 0.0;
  double maximum = 0.0;
};

class ResponseCurve : public ZoneObject {
 public:
  // Brings the curve up to date for `filter` and `request`, run when the view
  // draws. Takes (clears) the filter's taps-changed flag; when it was clear
  // and nothing of the request changed, the curve is kept. Otherwise the taps
  // are copied, quantised to the data format and evaluated at
  // f = minimum + i*(maximum - minimum)/P, through `shared` when given (its
  // evaluation is reused when another view asked for the same). Returns true
  // when the curve was recomputed.
  bool Update(FirFilter& filter, const ResponseRequest& request, ResponseSums* shared = nullptr);

  // P floats: the module sqrt(re^2 + im^2), or the phase atan2(im, re) in
  // degrees within (-180, 180], not unwrapped from point to point.
  const float* Values() const { return curve_.data(); }
  uint32_t Points() const { return static_cast<uint32_t>(curve_.size()); }
  // The quantised working copy of the taps the curve was computed from.
  const double* WorkingTaps() const { return working_.data(); }

 private:
  ZoneVector<double> working_;
  ZoneVector<float> curve_;
  ResponseSums ownSums_;
  ResponseRequest last_;
  double lastRate_ = 0.0;
  bool computed_ = false;
};

}  // namespace tapsmith
