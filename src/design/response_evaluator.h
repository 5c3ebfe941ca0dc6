// A filter's frequency response at equally spaced frequencies, by whichever
// of two methods is faster for the size: for point i, f = first + i*step (Hz),
//   re + i*im = sum over n < count of h[n] e^(-2 pi i f n / rate).
//
// The direct sums (response_evaluation.h) cost M x P phasor steps, M the
// folded tap count; the chirp-z transform (chirp_z_transform.h) costs
// O(L log L) with L >= M + P - 1 a power of two, which wins for long filters
// at many points. Both fold linear-phase taps about their centre first and
// rotate by e^(-i w m) after; both keep their error within a few units of
// double rounding of the largest value, so stop bands far below -180 dB stay
// exact to well under 0.001 dB.
//
// The object keeps the chirp-z tables of its last range between calls: one
// evaluator per curve (the shared module and phase sums, the aliasing bands).
#pragma once

#include <cstdint>

#include "design/chirp_z_transform.h"
#include "design/response_evaluation.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

enum class ResponseMethod : uint32_t { kAutomatic, kDirect, kChirpZ };

class ResponseEvaluator : public ZoneObject {
 public:
  // Computes re[0 ... points-1] and im[0 ... points-1]; `rate` must not be 0.
  void Evaluate(const double* taps, uint32_t count, double rate, double first, double step, uint32_t points,
                double* re, double* im);

  // Forces one method (tests, benchmarks); kAutomatic chooses by size. A
  // chirp-z transform longer than the FFT allows falls back on the direct sums.
  void SetMethod(ResponseMethod method) { method_ = method; }
  // The method the last Evaluate used (kDirect or kChirpZ).
  ResponseMethod LastMethod() const { return last_; }

  // The method kAutomatic takes for M folded taps and P points.
  static ResponseMethod Choose(uint32_t foldedCount, uint32_t points);

 private:
  void EvaluateByChirpZ(const FoldedTaps& taps, double first, double step, uint32_t points, double* re, double* im);
  // e^(-2 pi i (first + i step) m) for the current range and centre.
  void PrepareRotation(uint32_t centre, double first, double step, uint32_t points);

  ChirpZTransform chirp_;
  ZoneVector<double> sumRe_, sumIm_;
  ZoneVector<double> rotation_;  // P complex
  uint32_t rotationCentre_ = 0, rotationPoints_ = 0;
  double rotationFirst_ = 0.0, rotationStep_ = 0.0;
  ResponseMethod method_ = ResponseMethod::kAutomatic;
  ResponseMethod last_ = ResponseMethod::kDirect;
};

}  // namespace tapsmith
