#include "design/response_curve.h"

#include <cmath>
#include <cstring>

#include "design/fir_filter.h"
#include "design/quantisation.h"

namespace tapsmith {

float ModuleToDecibels(float module) { return static_cast<float>(20.0 * std::log10(double(module) + 1e-30)); }

bool ResponseSums::Evaluate(const double* taps, uint32_t count, double rate, double first, double step,
                            uint32_t points) {
  const bool same = valid_ && rate == rate_ && first == first_ && step == step_ && points == re_.size() &&
                    count == taps_.size() && (count == 0 || std::memcmp(taps, taps_.data(), count * sizeof(double)) == 0);
  if (same) return false;
  taps_.assign(taps, taps + count);
  re_.resize(points);
  im_.resize(points);
  rate_ = rate;
  first_ = first;
  step_ = step;
  evaluator_.Evaluate(taps_.data(), count, rate, first, step, points, re_.data(), im_.data());
  valid_ = true;
  return true;
}

bool ResponseCurve::Update(FirFilter& filter, const ResponseRequest& request, ResponseSums* shared) {
  const bool tapsChanged = filter.TakeTapsChanged();
  const double rate = filter.SamplingRate();
  // Besides the taps and P, the values depend on the range, the format, the
  // view kind and the rate: a change of any of them recomputes the curve.
  const bool sameRequest = computed_ && request.points == last_.points && request.minimum == last_.minimum &&
                           request.maximum == last_.maximum && request.dataFormat == last_.dataFormat &&
                           request.phase == last_.phase && rate == lastRate_;
  if (!tapsChanged && sameRequest) return false;

  const uint32_t count = filter.TapCount();
  const uint32_t points = request.points;
  curve_.resize(points);
  working_.assign(filter.Taps(), filter.Taps() + count);
  if (request.dataFormat != 0) QuantiseTaps(working_.data(), count, request.dataFormat);

  ResponseSums& sums = shared ? *shared : ownSums_;
  const double step = points ? (request.maximum - request.minimum) / points : 0.0;
  sums.Evaluate(working_.data(), count, rate, request.minimum, step, points);
  const double* re = sums.Re();
  const double* im = sums.Im();
  for (uint32_t i = 0; i < points; ++i) {
    if (request.phase) {
      // atan2 gives -pi on the negative real axis reached from below, and angles
      // a hair above -pi round to -180 as floats: both are shown as +180.
      float degrees = static_cast<float>(std::atan2(im[i], re[i]) * kDegreesPerRadian);
      if (degrees <= -180.0f) degrees = 180.0f;
      curve_[i] = degrees;
    } else {
      curve_[i] = static_cast<float>(std::sqrt(re[i] * re[i] + im[i] * im[i]));
    }
  }
  last_ = request;
  lastRate_ = rate;
  computed_ = true;
  return true;
}

}  // namespace tapsmith
