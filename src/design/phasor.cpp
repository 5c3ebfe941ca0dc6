/*
 * Supplies the plain scalar phasor kernels, picks the kernels for an instruction-set level, and
 * routes the Phasor methods and PhasorCosineSums through one active variant fixed on first use. A
 * Phasor keeps c, s, a, b, frequency and rate in one array. The setters recompute a and b from
 * frequency and rate, while the kernels advance only c and s.
 */
#include "design/phasor.h"

#include <cmath>

#include "design/phasor_kernels.h"

namespace tapsmith {
namespace {

constexpr double kTwoPi = 6.283185307179586;

void StepPlain(double* state) {
  const double c = state[0], s = state[1], a = state[2], b = state[3];
  state[0] = c + (a * c - b * s);
  state[1] = s + (b * c + a * s);
}

void CorrelatePlain(double* state, const double* values, uint32_t count, double* re, double* im) {
  double c = state[0], s = state[1];
  const double a = state[2], b = state[3];
  double sumRe = *re, sumIm = *im;
  for (uint32_t n = 0; n < count; ++n) {
    sumRe += values[n] * c;
    sumIm -= values[n] * s;
    // The new cosine is held aside because the sine update must still read the old cosine; writing
    // c first would mix two steps.
    const double nextC = c + (a * c - b * s);
    s = s + (b * c + a * s);
    c = nextC;
  }
  state[0] = c;
  state[1] = s;
  *re = sumRe;
  *im = sumIm;
}

void CosineSumsPlain(const double* a, const double* b, uint32_t laneCount, const double* samples,
                     uint32_t count, double* out) {
  for (uint32_t lane = 0; lane < laneCount; ++lane) {
    // Each lane restarts at c = 1, s = 0, so lanes do not depend on one another or on their order.
    double c = 1.0, s = 0.0, sum = 0.0;
    for (uint32_t k = 0; k < count; ++k) {
      sum += samples[k] * c;
      const double nextC = c + (a[lane] * c - b[lane] * s);
      s = s + (b[lane] * c + a[lane] * s);
      c = nextC;
    }
    out[lane] = sum;
  }
}

}  // namespace

const PhasorKernels& PhasorKernelsPlain() {
  static constexpr PhasorKernels kKernels = {"plain", StepPlain, CorrelatePlain, CosineSumsPlain};
  return kKernels;
}

const PhasorKernels* PhasorKernelsFor(IsaLevel level) {
  if (!IsaLevelUsable(level)) return nullptr;
  switch (level) {
    case IsaLevel::kPlain: return &PhasorKernelsPlain();
#if defined(__x86_64__) || defined(__i386__)
    case IsaLevel::kSse2: return &PhasorKernelsSse2();
    case IsaLevel::kSse3: return &PhasorKernelsSse3();
    case IsaLevel::kAvx: return &PhasorKernelsAvx();
#endif
    default: return nullptr;
  }
}

const PhasorKernels& ActivePhasorKernels() {
  // The static reference is initialised once, so every later call returns the same variant without
  // asking the processor again.
  static const PhasorKernels& active = HighestIsaVariant(&PhasorKernelsFor);
  return active;
}

void Phasor::StepConstants(double frequency, double rate, double* a, double* b) {
  // For frequency 1000 and rate 48000, w = 2*pi/48 ≈ 0.1309, which gives a ≈ -0.008555 and b ≈
  // 0.1305.
  const double w = kTwoPi * frequency / rate;
  const double halfSine = std::sin(0.5 * w);
  *a = -2.0 * halfSine * halfSine;
  *b = std::sin(w);
}

Phasor::Phasor() {
  ActivePhasorKernels();  // the variant is fixed by the first phasor
  UpdateStep();
}

void Phasor::UpdateStep() {
  // A rate of 0 would divide by zero in w, so the previous step constants stay.
  if (state_[kRate] != 0.0) StepConstants(state_[kFrequency], state_[kRate], &state_[kA], &state_[kB]);
}

void Phasor::SetFrequency(double frequency) {
  if (frequency == state_[kFrequency]) return;
  state_[kFrequency] = frequency;
  UpdateStep();
}

void Phasor::SetRate(double rate) {
  if (rate == state_[kRate]) return;
  state_[kRate] = rate;
  UpdateStep();
}

void Phasor::Step() { ActivePhasorKernels().step(state_); }

void Phasor::Correlate(const double* values, uint32_t count, double* re, double* im) {
  ActivePhasorKernels().correlate(state_, values, count, re, im);
}

void PhasorCosineSums(const double* a, const double* b, uint32_t laneCount, const double* samples,
                      uint32_t count, double* out) {
  ActivePhasorKernels().cosineSums(a, b, laneCount, samples, count, out);
}

}  // namespace tapsmith
