// Direct evaluation of a filter's frequency response at equally spaced
// frequencies: for point i, f = first + i*step (Hz) and
//   re + i*im = sum over n < count of h[n] * e^(-2 pi i f n / rate),
// the cosines and sines produced by the phasor recurrence (two multiplies and
// adds per tap) instead of calls to sin and cos.
//
// The plain variant runs one Phasor per point. The vector variants run one
// phasor per lane, a register of lanes per group of frequencies, with the
// same operations in the same order, so they give the plain results to
// rounding; large evaluations are split between two threads. Linear-phase
// taps (symmetric or antisymmetric about a centre tap, trailing zeros aside)
// are folded about the centre first, which halves the work: with m the
// centre and g_0 = h[m], g_k = 2 h[m+k],
//   symmetric:      H = e^(-i w m) * sum g_k cos(k w)
//   antisymmetric:  H = e^(-i w m) * (-i) * sum g_k sin(k w)
// where the phasor's own c_m, s_m give e^(-i w m).
#pragma once

#include <cstdint>

#include "runtime/memory_zone.h"
#include "runtime/system_information.h"

namespace tapsmith {

// Taps as the evaluations take them: folded about the centre when they
// (trailing zeros aside) are symmetric or antisymmetric with an odd length,
// values[0 ... count-1] = g_0 ... g_m; otherwise the taps themselves.
struct FoldedTaps {
  enum Kind : int { kDirect, kSymmetric, kAntisymmetric } kind = kDirect;
  const double* values = nullptr;
  uint32_t count = 0;
  uint32_t centre = 0;  // m (0 for kDirect)
  ZoneVector<double> folded;
};
void FoldTaps(const double* taps, uint32_t count, FoldedTaps* out);

// Computes the sums for `points` frequencies into re[0 ... points-1] and
// im[0 ... points-1] directly (M x P steps, M the folded length). `rate` must
// not be 0 (a design's rate is at least 4 Hz).
void EvaluateResponseSumsDirectly(const double* taps, uint32_t count, double rate, double first, double step,
                                  uint32_t points, double* re, double* im);

// The same with the variant of one instruction-set level (plain, SSE2, AVX and
// AVX-512 exist) on the calling thread only; false when there is none for the
// level or the build or processor lacks it (tests compare the variants).
bool EvaluateResponseSumsWith(IsaLevel level, const double* taps, uint32_t count, double rate,
                              double first, double step, uint32_t points, double* re, double* im);

// Lane kernels of the vector variants: for `lanes` phasors with step
// constants a[l], b[l] (lanes a multiple of the variant's block), the sums
// re = sum h[n] c_n and im = -sum h[n] s_n over n < count, and the phasor's
// cosine and sine at the last tap, c_(count-1) and s_(count-1). run[0]
// computes both sums, run[1] only re (im 0), run[2] only im (re 0). Defined
// by the per-instruction-set sources.
using ResponseLaneFunction = void (*)(const double* taps, uint32_t count, const double* a, const double* b,
                                      uint32_t lanes, double* re, double* im, double* cosine, double* sine);
struct ResponseLaneKernel {
  ResponseLaneFunction run[3];
  uint32_t block;  // lanes per call unit
};
#if defined(__x86_64__) || defined(__i386__)
ResponseLaneKernel ResponseLanesSse2();
ResponseLaneKernel ResponseLanesAvx();
ResponseLaneKernel ResponseLanesAvx512();
#endif

}  // namespace tapsmith
