/*
 * Evaluates the chirp-z transform in two phases. Prepare builds, for one set of M, P, first and
 * step, the input chirp, the filter chirp and the filter's FFT, and returns early when all four
 * match the last call. Transform then multiplies the input by the input chirp, zero-pads it to the
 * FFT length, convolves it with the stored spectrum through DoubleFft::Convolve, and divides by
 * the filter chirp. Transform reads inputs_, outputs_ and the FFT size that a successful Prepare
 * set.
 */
#include "design/chirp_z_transform.h"

#include <algorithm>
#include <cmath>

namespace tapsmith {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// cos and sin of 2 pi fraction.
void Rotor(double fraction, double* cosine, double* sine) {
  // Callers pass at most about one cycle, so the angle stays within [-2 pi, 2 pi], where cos and
  // sin are accurate.
  const double angle = kTwoPi * fraction;
  *cosine = std::cos(angle);
  *sine = std::sin(angle);
}

}  // namespace

double FractionOfCycles(double cycles, double count) {
  const double product = cycles * count;
  const double error = std::fma(cycles, count, -product);  // product + error is exact
  // product minus its nearest integer is exact; adding the rounding error gives the true fraction.
  // Example: 0.25 x 7 = 1.75, nearest 2, result -0.25.
  return (product - std::nearbyint(product)) + error;
}

uint32_t ChirpZTransform::TransformSize(uint32_t inputs, uint32_t outputs) {
  // Summed in 64 bits so a huge M + P cannot wrap. Example: M = 1000, P = 500 needs 1499, giving
  // 1536 (3 x 2^9).
  return DoubleFftSizeAtLeast(uint64_t(inputs) + outputs - 1);
}

bool ChirpZTransform::Prepare(uint32_t inputs, uint32_t outputs, double first, double step) {
  // inputs_ starts at 0 and M is at least 1, so the first call always builds.
  if (inputs == inputs_ && outputs == outputs_ && first == first_ && step == step_) return true;
  const uint32_t size = TransformSize(inputs, outputs);
  // A failing size returns before anything is touched, so the previous preparation stays usable.
  if (size == 0 || !fft_.SetSize(size)) return false;

  // c_k = e^(pi i step k^2) for k < max(M, P).
  const uint32_t chirps = std::max(inputs, outputs);
  filterChirp_.resize(2 * std::size_t(chirps));
  double* chirpRe = filterChirp_.data();
  double* chirpIm = chirpRe + chirps;
  for (uint32_t k = 0; k < chirps; ++k) {
    const double square = double(k) * k;
    // Example: step 0.001 and k = 1000 give 500 whole cycles, a fraction of 0, so c_k = 1.
    Rotor(FractionOfCycles(step, 0.5 * square), &chirpRe[k], &chirpIm[k]);
  }
  // e^(-2 pi i (first n + step n^2 / 2)), one reduction per term.
  inputChirp_.resize(2 * std::size_t(inputs));
  for (uint32_t n = 0; n < inputs; ++n) {
    const double square = double(n) * n;
    Rotor(-(FractionOfCycles(first, n) + FractionOfCycles(step, 0.5 * square)), &inputChirp_[n],
          &inputChirp_[inputs + n]);
  }
  // The filter: c_k at k = 0 ... P-1 and at L - k for k = 1 ... M-1 (c_-k),
  // zero between; transformed once, scaled by 1/L for the convolution.
  spectrum_.assign(2 * std::size_t(size) + kDoubleFftPad, 0.0);
  double* spectrumRe = spectrum_.data();
  double* spectrumIm = spectrumRe + size + kDoubleFftPad;
  // Convolve returns the convolution times the size, so 1/L cancels it here once.
  const double scale = 1.0 / size;
  for (uint32_t k = 0; k < outputs; ++k) {
    spectrumRe[k] = chirpRe[k] * scale;
    spectrumIm[k] = chirpIm[k] * scale;
  }
  // Lags i - n down to -(M-1) wrap to L - k in a cyclic convolution; c_-k = c_k because the phase
  // depends on k^2.
  for (uint32_t k = 1; k < inputs; ++k) {
    spectrumRe[size - k] = chirpRe[k] * scale;
    spectrumIm[size - k] = chirpIm[k] * scale;
  }
  fft_.Forward(spectrumRe, spectrumIm);
  work_.resize(2 * std::size_t(size) + kDoubleFftPad);

  inputs_ = inputs;
  outputs_ = outputs;
  first_ = first;
  step_ = step;
  return true;
}

void ChirpZTransform::Transform(const double* x, double* re, double* im) {
  const uint32_t size = fft_.Size();
  double* workRe = work_.data();
  double* workIm = workRe + size + kDoubleFftPad;
  const double* chirpRe = inputChirp_.data();
  const double* chirpIm = chirpRe + inputs_;
  for (uint32_t n = 0; n < inputs_; ++n) {
    workRe[n] = x[n] * chirpRe[n];
    workIm[n] = x[n] * chirpIm[n];
  }
  // Zeroing past M stops the cyclic convolution from wrapping old data into the result.
  std::fill(workRe + inputs_, workRe + size, 0.0);
  std::fill(workIm + inputs_, workIm + size, 0.0);
  fft_.Convolve(workRe, workIm, spectrum_.data(), spectrum_.data() + size + kDoubleFftPad);
  // X_i = y_i / c_i = y_i conj(c_i).
  const uint32_t chirps = static_cast<uint32_t>(filterChirp_.size() / 2);
  const double* cRe = filterChirp_.data();
  const double* cIm = cRe + chirps;
  for (uint32_t i = 0; i < outputs_; ++i) {
    // |c_i| = 1, so multiplying by the conjugate divides by c_i.
    re[i] = workRe[i] * cRe[i] + workIm[i] * cIm[i];
    im[i] = workIm[i] * cRe[i] - workRe[i] * cIm[i];
  }
}

}  // namespace tapsmith
