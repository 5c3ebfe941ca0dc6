// Direct evaluation of a filter's frequency response at equally spaced
// frequencies: for point i, f = first + i*step (Hz) and
//   re + i*im = sum over n < count of h[n] * e^(-2 pi i f n / rate),
// the cosines and sines produced by the phasor recurrence (two multiplies and
// adds per tap) instead of calls to sin and cos.
//
// The plain variant runs one Phasor per point. The vector variants run one
// phasor per lane, a register of lanes per group of frequencies, with the
// same operations in the same order, so they give the plain results; large
// evaluations are split between two threads.
#pragma once

#include <cstdint>

namespace tapsmith {

enum class ResponseVariant : uint32_t { kPlain, kSse2, kAvx, kAvx512 };

// Computes the sums for `points` frequencies into re[0 ... points-1] and
// im[0 ... points-1]. `rate` must not be 0 (a design's rate is at least 4 Hz).
void EvaluateResponseSums(const double* taps, uint32_t count, double rate, double first, double step,
                          uint32_t points, double* re, double* im);

// The same with one variant on the calling thread only; false when this build
// or processor lacks it (tests compare the variants).
bool EvaluateResponseSumsWith(ResponseVariant variant, const double* taps, uint32_t count, double rate,
                              double first, double step, uint32_t points, double* re, double* im);

// Lane kernels of the vector variants: for `lanes` phasors with step
// constants a[l], b[l] (lanes a multiple of the variant's block), the sums
// sum h[n] c_n and -sum h[n] s_n. Defined by the per-instruction-set sources.
using ResponseLaneFunction = void (*)(const double* taps, uint32_t count, const double* a, const double* b,
                                      uint32_t lanes, double* re, double* im);
struct ResponseLaneKernel {
  ResponseLaneFunction run;
  uint32_t block;  // lanes per call unit
};
#if defined(__x86_64__) || defined(__i386__)
ResponseLaneKernel ResponseLanesSse2();
ResponseLaneKernel ResponseLanesAvx();
ResponseLaneKernel ResponseLanesAvx512();
#endif

}  // namespace tapsmith
