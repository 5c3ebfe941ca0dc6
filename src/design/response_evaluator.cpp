#include "design/response_evaluator.h"

#include <cmath>

namespace tapsmith {
namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

ResponseMethod ResponseEvaluator::Choose(uint32_t foldedCount, uint32_t points) {
  // Below this many steps either method takes a few microseconds.
  constexpr uint64_t kSmallest = 4096;
  const uint32_t size = ChirpZTransform::TransformSize(foldedCount, points);
  if (uint64_t(foldedCount) * points < kSmallest || size == 0) return ResponseMethod::kDirect;
  // Costs in nanoseconds as measured by bench/response_methods: the direct
  // sums about 80 per point (its step constants) and 0.5 per tap and point;
  // the chirp-z transform with its tables kept about 2.4 per value of its FFT
  // length and log2 of it. (At a new range or tap count the transform builds
  // its tables first, about as costly as the direct sums' step constants.)
  const double direct = 80.0 * points + 0.5 * double(foldedCount) * points;
  const double chirp = 2.4 * size * std::log2(double(size));
  return chirp < direct ? ResponseMethod::kChirpZ : ResponseMethod::kDirect;
}

void ResponseEvaluator::Evaluate(const double* taps, uint32_t count, double rate, double first, double step,
                                 uint32_t points, double* re, double* im) {
  last_ = ResponseMethod::kDirect;
  if (points == 0) return;
  FoldedTaps folded;
  FoldTaps(taps, count, &folded);
  ResponseMethod method = method_;
  if (method == ResponseMethod::kAutomatic) method = Choose(folded.count, points);
  if (method == ResponseMethod::kChirpZ && folded.count > 0 && rate != 0.0 &&
      chirp_.Prepare(folded.count, points, first / rate, step / rate)) {
    EvaluateByChirpZ(folded, first / rate, step / rate, points, re, im);
    last_ = ResponseMethod::kChirpZ;
    return;
  }
  EvaluateResponseSumsDirectly(taps, count, rate, first, step, points, re, im);
}

void ResponseEvaluator::PrepareRotation(uint32_t centre, double first, double step, uint32_t points) {
  if (centre == rotationCentre_ && points == rotationPoints_ && first == rotationFirst_ &&
      step == rotationStep_ && rotation_.size() == 2 * std::size_t(points)) {
    return;
  }
  rotation_.resize(2 * std::size_t(points));
  const double firstFraction = FractionOfCycles(first, centre);
  for (uint32_t i = 0; i < points; ++i) {
    // (first + i step) m = first m + step (i m), i m exact.
    const double cycles = firstFraction + FractionOfCycles(step, double(i) * centre);
    const double angle = kTwoPi * cycles;
    rotation_[2 * i] = std::cos(angle);
    rotation_[2 * i + 1] = -std::sin(angle);
  }
  rotationCentre_ = centre;
  rotationPoints_ = points;
  rotationFirst_ = first;
  rotationStep_ = step;
}

void ResponseEvaluator::EvaluateByChirpZ(const FoldedTaps& taps, double first, double step, uint32_t points,
                                         double* re, double* im) {
  if (taps.kind == FoldedTaps::kDirect) {
    chirp_.Transform(taps.values, re, im);
    return;
  }
  // C = sum g_k e^(-i w k): its real part is sum g_k cos(k w), minus its
  // imaginary part sum g_k sin(k w).
  sumRe_.resize(points);
  sumIm_.resize(points);
  chirp_.Transform(taps.values, sumRe_.data(), sumIm_.data());
  PrepareRotation(taps.centre, first, step, points);
  const double* rotation = rotation_.data();  // (cos w m, -sin w m)
  for (uint32_t i = 0; i < points; ++i) {
    const double c = rotation[2 * i], s = rotation[2 * i + 1];
    if (taps.kind == FoldedTaps::kSymmetric) {  // A e^(-i w m)
      const double a = sumRe_[i];
      re[i] = a * c;
      im[i] = a * s;
    } else {  // -i S e^(-i w m), S = -Im C
      const double sine = -sumIm_[i];
      re[i] = sine * s;
      im[i] = -(sine * c);
    }
  }
}

}  // namespace tapsmith
