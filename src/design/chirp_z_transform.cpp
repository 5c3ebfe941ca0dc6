#include "design/chirp_z_transform.h"

#include <algorithm>
#include <cmath>

namespace tapsmith {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// (cos, sin) of 2 pi fraction.
void Rotor(double fraction, double* out) {
  const double angle = kTwoPi * fraction;
  out[0] = std::cos(angle);
  out[1] = std::sin(angle);
}

}  // namespace

double FractionOfCycles(double cycles, double count) {
  const double product = cycles * count;
  const double error = std::fma(cycles, count, -product);  // product + error is exact
  return (product - std::nearbyint(product)) + error;
}

uint32_t ChirpZTransform::TransformLog2(uint32_t inputs, uint32_t outputs) {
  const uint64_t needed = uint64_t(inputs) + outputs - 1;
  uint32_t log2 = kDoubleFftMinLog2;
  while ((uint64_t(1) << log2) < needed) ++log2;
  return log2 <= kDoubleFftMaxLog2 ? log2 : 0;
}

bool ChirpZTransform::Prepare(uint32_t inputs, uint32_t outputs, double first, double step) {
  if (inputs == inputs_ && outputs == outputs_ && first == first_ && step == step_) return true;
  const uint32_t log2 = TransformLog2(inputs, outputs);
  if (log2 == 0 || !fft_.SetSize(log2)) return false;
  const uint32_t size = 1u << log2;

  // c_k = e^(pi i step k^2) for k < max(M, P).
  const uint32_t chirps = std::max(inputs, outputs);
  filterChirp_.resize(2 * std::size_t(chirps));
  for (uint32_t k = 0; k < chirps; ++k) {
    const double square = double(k) * k;
    Rotor(FractionOfCycles(step, 0.5 * square), &filterChirp_[2 * k]);
  }
  // e^(-2 pi i (first n + step n^2 / 2)), one reduction per term.
  inputChirp_.resize(2 * std::size_t(inputs));
  for (uint32_t n = 0; n < inputs; ++n) {
    const double square = double(n) * n;
    Rotor(-(FractionOfCycles(first, n) + FractionOfCycles(step, 0.5 * square)), &inputChirp_[2 * n]);
  }
  // The filter: c_k at k = 0 ... P-1 and at L - k for k = 1 ... M-1 (c_-k),
  // zero between; transformed once, scaled by 1/L for the convolution.
  spectrum_.assign(2 * std::size_t(size), 0.0);
  const double scale = 1.0 / size;
  for (uint32_t k = 0; k < outputs; ++k) {
    spectrum_[2 * k] = filterChirp_[2 * k] * scale;
    spectrum_[2 * k + 1] = filterChirp_[2 * k + 1] * scale;
  }
  for (uint32_t k = 1; k < inputs; ++k) {
    spectrum_[2 * (size - k)] = filterChirp_[2 * k] * scale;
    spectrum_[2 * (size - k) + 1] = filterChirp_[2 * k + 1] * scale;
  }
  fft_.Forward(spectrum_.data());
  work_.resize(2 * std::size_t(size));

  inputs_ = inputs;
  outputs_ = outputs;
  first_ = first;
  step_ = step;
  return true;
}

void ChirpZTransform::Transform(const double* x, double* re, double* im) {
  double* work = work_.data();
  const double* chirp = inputChirp_.data();
  for (uint32_t n = 0; n < inputs_; ++n) {
    work[2 * n] = x[n] * chirp[2 * n];
    work[2 * n + 1] = x[n] * chirp[2 * n + 1];
  }
  std::fill(work + 2 * std::size_t(inputs_), work + work_.size(), 0.0);
  fft_.Convolve(work, spectrum_.data());
  // X_i = y_i / c_i = y_i conj(c_i).
  const double* c = filterChirp_.data();
  for (uint32_t i = 0; i < outputs_; ++i) {
    const double yr = work[2 * i], yi = work[2 * i + 1];
    const double cr = c[2 * i], ci = c[2 * i + 1];
    re[i] = yr * cr + yi * ci;
    im[i] = yi * cr - yr * ci;
  }
}

}  // namespace tapsmith
