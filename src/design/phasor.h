// Phasor: a rotating cosine/sine pair advanced by a fixed angle per step,
// w = 2*pi*frequency/rate, through the recurrence
//   c' = c + (a*c - b*s),  s' = s + (b*c + a*s),
// with a = cos w - 1 held as -2*sin^2(w/2) (accurate for small angles) and
// b = sin w. It replaces calls to sin and cos in the ramp synthesis, the
// response curves and the plots. The stepping routines come in
// instruction-set variants chosen once, when the first phasor is built.
#pragma once

#include <cstdint>

namespace tapsmith {

class Phasor {
 public:
  // c = 1, s = 0, frequency 1000, rate 48000.
  Phasor();

  // A new frequency or rate recomputes the step (not while the rate is 0)
  // and leaves the current cosine and sine alone; an unchanged value does nothing.
  void SetFrequency(double frequency);
  void SetRate(double rate);
  void Reset() {
    state_[kCosine] = 1.0;
    state_[kSine] = 0.0;
  }
  // Advances by one angle w.
  void Step();

  // For each of `count` values: *re += values[n]*c, *im -= values[n]*s, then
  // one step. With values = taps this evaluates sum h[n] e^(-i w n).
  void Correlate(const double* values, uint32_t count, double* re, double* im);

  double Cosine() const { return state_[kCosine]; }
  double Sine() const { return state_[kSine]; }
  double StepCosineMinusOne() const { return state_[kA]; }
  double StepSine() const { return state_[kB]; }
  double Frequency() const { return state_[kFrequency]; }
  double Rate() const { return state_[kRate]; }

  // The step constants a and b for a frequency and rate (rate not 0).
  static void StepConstants(double frequency, double rate, double* a, double* b);

 private:
  void UpdateStep();

  enum : int { kCosine, kSine, kA, kB, kFrequency, kRate };
  // c, s, a, b, frequency, rate; the kernels read and write the first four.
  double state_[6] = {1.0, 0.0, 0.0, 0.0, 1000.0, 48000.0};
};

// Sums of cosine sequences, one per lane: lane l starts at c = 1, s = 0 with
// the step constants a[l], b[l] and yields
//   out[l] = sum over k < count of samples[k] * c_k,
// c_k being the phasor's cosine after k steps, exactly as a Phasor computes it.
// Lanes are independent, so the variants run several at once.
void PhasorCosineSums(const double* a, const double* b, uint32_t laneCount,
                      const double* samples, uint32_t count, double* out);

}  // namespace tapsmith
