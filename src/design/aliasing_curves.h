// The aliasing curves of a decimation by D: with K = min(D, 3) and
// W = fs/(2K), band j (0 ... K-1) is the module of the response over
// [j*W, (j+1)*W), odd bands mirrored onto the band-0 axis; curve K is the
// sum of the aliased bands 1 ... K-1 (not band 0). Values are in dB
// (20*log10(A + 1e-30)) unless linear.
#pragma once

#include <cstdint>

#include "design/response_evaluator.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

inline constexpr uint32_t kMaxAliasingBands = 3;
// Colour value (0x00BBGGRR) meaning "keep the plot's own colour".
inline constexpr uint32_t kAliasingPlotColour = 0xFFFFFFFFu;
inline constexpr uint32_t kAliasingBandColour = 0x00FFFFFFu;  // white
inline constexpr uint32_t kAliasingSumColour = 0x000000FFu;   // red

struct AliasingRequest {
  const double* taps = nullptr;  // the module view's taps
  uint32_t tapCount = 0;
  uint32_t dataFormat = 0;       // 0 floating point, 1 ... 32 bits
  double samplingRate = 0.0;     // fs, Hz
  uint32_t decimation = 1;       // D; values below 1 are taken as 1
  uint32_t points = 0;           // P, the plot's number of points
  bool linear = false;
};

class AliasingCurves : public ZoneObject {
 public:
  // Computes the K + 1 curves for `request`.
  void Compute(const AliasingRequest& request);

  uint32_t BandCount() const { return bands_; }             // K
  uint32_t CurveCount() const { return bands_ ? bands_ + 1 : 0; }
  uint32_t Points() const { return points_; }
  // Curve c (0 ... K) as P floats.
  const float* Curve(uint32_t curve) const { return values_.data() + std::size_t(curve) * points_; }
  // Its colour: kAliasingPlotColour for curve 0, white for 1 ... K-1, red for K.
  uint32_t Colour(uint32_t curve) const;
  // The full span and visible range of the view: [0, W], W = fs/(2K).
  double Span() const { return span_; }

 private:
  ResponseEvaluator evaluator_;
  ZoneVector<double> working_;
  ZoneVector<double> re_, im_;
  ZoneVector<float> values_;  // (K + 1) x P
  ZoneVector<float> sum_;
  uint32_t bands_ = 0;
  uint32_t points_ = 0;
  double span_ = 0.0;
};

}  // namespace tapsmith
