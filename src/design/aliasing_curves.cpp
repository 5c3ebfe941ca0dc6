#include "design/aliasing_curves.h"

#include <algorithm>
#include <cmath>

#include "design/quantisation.h"

namespace tapsmith {
namespace {

// 20*log10(v + 1e-30) with log10 taken as log2 x log10(2).
float ToDecibels(float value) {
  constexpr double kLog10Of2 = 0.30102999566398120;
  return static_cast<float>(20.0 * (std::log2(double(value) + 1e-30) * kLog10Of2));
}

}  // namespace

uint32_t AliasingCurves::Colour(uint32_t curve) const {
  if (curve == 0) return kAliasingPlotColour;
  return curve == bands_ ? kAliasingSumColour : kAliasingBandColour;
}

void AliasingCurves::Compute(const AliasingRequest& request) {
  const uint32_t decimation = std::max<uint32_t>(request.decimation, 1);
  bands_ = std::min(decimation, kMaxAliasingBands);
  points_ = request.points;
  span_ = request.samplingRate / (2.0 * bands_);
  values_.assign(std::size_t(bands_ + 1) * points_, 0.0f);
  sum_.assign(points_, 0.0f);  // stays 0 when there is no aliased band (K = 1)
  working_.assign(request.taps, request.taps + request.tapCount);
  if (request.dataFormat != 0) QuantiseTaps(working_.data(), request.tapCount, request.dataFormat);

  // The K bands are consecutive stretches of one grid, point j P + i at
  // (j P + i) W/P: one evaluation of K P points serves them all.
  const std::size_t gridPoints = std::size_t(bands_) * points_;
  re_.resize(gridPoints);
  im_.resize(gridPoints);
  const double step = points_ ? span_ / points_ : 0.0;
  evaluator_.Evaluate(working_.data(), request.tapCount, request.samplingRate, 0.0, step,
                      static_cast<uint32_t>(gridPoints), re_.data(), im_.data());
  for (uint32_t band = 0; band < bands_; ++band) {
    float* curve = values_.data() + std::size_t(band) * points_;
    const double* re = re_.data() + std::size_t(band) * points_;
    const double* im = im_.data() + std::size_t(band) * points_;
    for (uint32_t i = 0; i < points_; ++i) {
      const float module = static_cast<float>(std::sqrt(re[i] * re[i] + im[i] * im[i]));
      curve[band % 2 ? points_ - 1 - i : i] = module;
    }
    if (band == 1) {
      std::copy(curve, curve + points_, sum_.begin());
    } else if (band >= 2) {
      for (uint32_t i = 0; i < points_; ++i) sum_[i] += curve[i];
    }
    if (!request.linear) {
      for (uint32_t i = 0; i < points_; ++i) curve[i] = ToDecibels(curve[i]);
    }
  }
  float* total = values_.data() + std::size_t(bands_) * points_;
  for (uint32_t i = 0; i < points_; ++i) total[i] = request.linear ? sum_[i] : ToDecibels(sum_[i]);
}

}  // namespace tapsmith
