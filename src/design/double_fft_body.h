// The double-precision FFT's kernels, written once and compiled once per
// instruction set: each source defines TAPSMITH_DOUBLE_FFT_NAMESPACE, its
// name TAPSMITH_DOUBLE_FFT_NAME and a vector type `Vec` in that namespace (in
// an anonymous namespace inside it), then includes this file and exports
// kKernels. Everything here is local to that source, so no function compiled
// for one instruction set reaches another.
//
// Vec holds kLanes doubles (the same part of kLanes consecutive values) and
// provides Load, Store, Set (all lanes), Add, Sub, Mul, MulAdd (a b + c) and
// MulSub (a b - c),
// and the base block of 8 values: BaseForward (three decimation-in-frequency
// stages) and BaseConvolve (those, the product with the spectrum and the
// three adjoint stages).
//
// Stage formulas (see double_fft.h for the table layout). Radix 3, a_k the
// values at j + k m of a block of 3m, w = -1/2 - i sqrt(3)/2:
//   forward  s = a1 + a2, d = a1 - a2, t = a0 - s/2;  b0 = a0 + s,
//            b1 = (t - i sqrt(3)/2 d) W^j, b2 = (t + i sqrt(3)/2 d) W^2j
//   adjoint  u1 = b1 conj(W^j), u2 = b2 conj(W^2j), s = u1 + u2, d = u1 - u2,
//            t = b0 - s/2;  a0 = b0 + s, a1 = t + i sqrt(3)/2 d,
//            a2 = t - i sqrt(3)/2 d
// Radix 4, a_k the values at j + k q of a block of 4q:
//   forward  s02 = a0 + a2, d02 = a0 - a2, s13 = a1 + a3, t = a1 - a3;
//            b0 = s02 + s13, b1 = (s02 - s13) W^2j, b2 = (d02 - i t) W^j,
//            b3 = (d02 + i t) W^3j
//   adjoint  u1 = b1 conj(W^2j), u2 = b2 conj(W^j), u3 = b3 conj(W^3j);
//            p = b0 + u1, m = b0 - u1, r = u2 + u3, d = u2 - u3;
//            a0 = p + r, a1 = m + i d, a2 = p - r, a3 = m - i d
#pragma once

#include <cstdint>

#include "design/double_fft.h"

#ifndef TAPSMITH_DOUBLE_FFT_NAMESPACE
#error "define TAPSMITH_DOUBLE_FFT_NAMESPACE before including this header"
#endif

namespace tapsmith::TAPSMITH_DOUBLE_FFT_NAMESPACE {
namespace {

using T = Vec::T;
constexpr uint32_t kLanes = Vec::kLanes;

struct Complex {
  T re, im;
};

inline Complex Load(const double* re, const double* im, uint32_t at) { return {Vec::Load(re + at), Vec::Load(im + at)}; }
inline void Store(double* re, double* im, uint32_t at, Complex v) {
  Vec::Store(re + at, v.re);
  Vec::Store(im + at, v.im);
}
inline Complex Add(Complex a, Complex b) { return {Vec::Add(a.re, b.re), Vec::Add(a.im, b.im)}; }
inline Complex Sub(Complex a, Complex b) { return {Vec::Sub(a.re, b.re), Vec::Sub(a.im, b.im)}; }
// a w and a conj(w), w = (wr, wi).
inline Complex Mul(Complex a, T wr, T wi) {
  return {Vec::MulSub(a.re, wr, Vec::Mul(a.im, wi)), Vec::MulAdd(a.re, wi, Vec::Mul(a.im, wr))};
}
inline Complex MulConj(Complex a, T wr, T wi) {
  return {Vec::MulAdd(a.re, wr, Vec::Mul(a.im, wi)), Vec::MulSub(a.im, wr, Vec::Mul(a.re, wi))};
}

constexpr double kHalfRoot3 = 0.8660254037844386;  // sqrt(3)/2

void Radix3Forward(double* re, double* im, uint32_t m, const double* w) {
  const uint32_t run = m + kDoubleFftPad;
  const double *w1r = w, *w1i = w + run, *w2r = w + 2 * run, *w2i = w + 3 * run;
  const T half = Vec::Set(0.5), root = Vec::Set(kHalfRoot3);
  for (uint32_t j = 0; j < m; j += kLanes) {
    const Complex a0 = Load(re, im, j), a1 = Load(re, im, j + m), a2 = Load(re, im, j + 2 * m);
    const Complex sum = Add(a1, a2), d = Sub(a1, a2);
    const Complex t = {Vec::Sub(a0.re, Vec::Mul(half, sum.re)), Vec::Sub(a0.im, Vec::Mul(half, sum.im))};
    const Complex rd = {Vec::Mul(root, d.re), Vec::Mul(root, d.im)};
    Store(re, im, j, Add(a0, sum));
    Store(re, im, j + m, Mul({Vec::Add(t.re, rd.im), Vec::Sub(t.im, rd.re)}, Vec::Load(w1r + j), Vec::Load(w1i + j)));
    Store(re, im, j + 2 * m,
          Mul({Vec::Sub(t.re, rd.im), Vec::Add(t.im, rd.re)}, Vec::Load(w2r + j), Vec::Load(w2i + j)));
  }
}

void Radix3Adjoint(double* re, double* im, uint32_t m, const double* w) {
  const uint32_t run = m + kDoubleFftPad;
  const double *w1r = w, *w1i = w + run, *w2r = w + 2 * run, *w2i = w + 3 * run;
  const T half = Vec::Set(0.5), root = Vec::Set(kHalfRoot3);
  for (uint32_t j = 0; j < m; j += kLanes) {
    const Complex b0 = Load(re, im, j);
    const Complex u1 = MulConj(Load(re, im, j + m), Vec::Load(w1r + j), Vec::Load(w1i + j));
    const Complex u2 = MulConj(Load(re, im, j + 2 * m), Vec::Load(w2r + j), Vec::Load(w2i + j));
    const Complex sum = Add(u1, u2), d = Sub(u1, u2);
    const Complex t = {Vec::Sub(b0.re, Vec::Mul(half, sum.re)), Vec::Sub(b0.im, Vec::Mul(half, sum.im))};
    const Complex rd = {Vec::Mul(root, d.re), Vec::Mul(root, d.im)};
    Store(re, im, j, Add(b0, sum));
    Store(re, im, j + m, {Vec::Sub(t.re, rd.im), Vec::Add(t.im, rd.re)});      // t + i rd
    Store(re, im, j + 2 * m, {Vec::Add(t.re, rd.im), Vec::Sub(t.im, rd.re)});  // t - i rd
  }
}

void Radix2Forward(double* re, double* im, uint32_t half, const double* w) {
  const double* wi = w + half + kDoubleFftPad;
  for (uint32_t j = 0; j < half; j += kLanes) {
    const Complex a = Load(re, im, j), b = Load(re, im, j + half);
    Store(re, im, j, Add(a, b));
    Store(re, im, j + half, Mul(Sub(a, b), Vec::Load(w + j), Vec::Load(wi + j)));
  }
}

void Radix2Adjoint(double* re, double* im, uint32_t half, const double* w) {
  const double* wi = w + half + kDoubleFftPad;
  for (uint32_t j = 0; j < half; j += kLanes) {
    const Complex c = Load(re, im, j);
    const Complex d = MulConj(Load(re, im, j + half), Vec::Load(w + j), Vec::Load(wi + j));
    Store(re, im, j, Add(c, d));
    Store(re, im, j + half, Sub(c, d));
  }
}

// One radix-4 step over every block of 4q values of the n.
void Radix4Forward(double* re, double* im, uint32_t n, uint32_t q, const double* w) {
  const uint32_t run = q + kDoubleFftPad;
  const double *w1r = w, *w1i = w + run, *w2r = w + 2 * run, *w2i = w + 3 * run, *w3r = w + 4 * run,
               *w3i = w + 5 * run;
  for (uint32_t block = 0; block < n; block += 4 * q) {
    double* r = re + block;
    double* i = im + block;
    for (uint32_t j = 0; j < q; j += kLanes) {
      const Complex a0 = Load(r, i, j), a1 = Load(r, i, j + q), a2 = Load(r, i, j + 2 * q), a3 = Load(r, i, j + 3 * q);
      const Complex s02 = Add(a0, a2), d02 = Sub(a0, a2), s13 = Add(a1, a3), t = Sub(a1, a3);
      const Complex minusIt = {Vec::Add(d02.re, t.im), Vec::Sub(d02.im, t.re)};  // d02 - i t
      const Complex plusIt = {Vec::Sub(d02.re, t.im), Vec::Add(d02.im, t.re)};   // d02 + i t
      Store(r, i, j, Add(s02, s13));
      Store(r, i, j + q, Mul(Sub(s02, s13), Vec::Load(w2r + j), Vec::Load(w2i + j)));
      Store(r, i, j + 2 * q, Mul(minusIt, Vec::Load(w1r + j), Vec::Load(w1i + j)));
      Store(r, i, j + 3 * q, Mul(plusIt, Vec::Load(w3r + j), Vec::Load(w3i + j)));
    }
  }
}

void Radix4Adjoint(double* re, double* im, uint32_t n, uint32_t q, const double* w) {
  const uint32_t run = q + kDoubleFftPad;
  const double *w1r = w, *w1i = w + run, *w2r = w + 2 * run, *w2i = w + 3 * run, *w3r = w + 4 * run,
               *w3i = w + 5 * run;
  for (uint32_t block = 0; block < n; block += 4 * q) {
    double* r = re + block;
    double* i = im + block;
    for (uint32_t j = 0; j < q; j += kLanes) {
      const Complex b0 = Load(r, i, j);
      const Complex u1 = MulConj(Load(r, i, j + q), Vec::Load(w2r + j), Vec::Load(w2i + j));
      const Complex u2 = MulConj(Load(r, i, j + 2 * q), Vec::Load(w1r + j), Vec::Load(w1i + j));
      const Complex u3 = MulConj(Load(r, i, j + 3 * q), Vec::Load(w3r + j), Vec::Load(w3i + j));
      const Complex p = Add(b0, u1), m = Sub(b0, u1), sum = Add(u2, u3), d = Sub(u2, u3);
      Store(r, i, j, Add(p, sum));
      Store(r, i, j + q, {Vec::Sub(m.re, d.im), Vec::Add(m.im, d.re)});  // m + i d
      Store(r, i, j + 2 * q, Sub(p, sum));
      Store(r, i, j + 3 * q, {Vec::Add(m.re, d.im), Vec::Sub(m.im, d.re)});  // m - i d
    }
  }
}

// The steps above the base from the top (see double_fft.h): the radix-3
// step of a size 3m, the radix-2 step when the number of power-of-two stages
// above the base is odd, then the radix-4 steps; q is the distance between the
// values a step combines, w its twiddles.
struct Step {
  uint32_t radix, q;
  const double* w;
};

void ListSteps(uint32_t size, const double* twiddles, Step* steps) {
  uint32_t block = size, count = 0;
  const double* w = twiddles;
  if (block % 3 == 0) {
    block /= 3;
    steps[count++] = {3, block, w};
    w += 4 * (block + kDoubleFftPad);
  }
  uint32_t stages = 0;
  for (uint32_t b = block; b > kDoubleFftBaseSize; b /= 2) ++stages;
  if (stages % 2) {
    block /= 2;
    steps[count++] = {2, block, w};
    w += 2 * (block + kDoubleFftPad);
  }
  for (; block >= 4 * kDoubleFftBaseSize; block /= 4) {
    steps[count++] = {4, block / 4, w};
    w += 6 * (block / 4 + kDoubleFftPad);
  }
}

void StepForward(double* re, double* im, const Step& step) {
  switch (step.radix) {
    case 3: Radix3Forward(re, im, step.q, step.w); break;
    case 2: Radix2Forward(re, im, step.q, step.w); break;
    default: Radix4Forward(re, im, 4 * step.q, step.q, step.w); break;
  }
}

void StepAdjoint(double* re, double* im, const Step& step) {
  switch (step.radix) {
    case 3: Radix3Adjoint(re, im, step.q, step.w); break;
    case 2: Radix2Adjoint(re, im, step.q, step.w); break;
    default: Radix4Adjoint(re, im, 4 * step.q, step.q, step.w); break;
  }
}

// Depth first: a step over the block, then each of its sub-blocks of q
// values in full.
void ForwardBlock(double* re, double* im, uint32_t size, const Step* step) {
  if (size == kDoubleFftBaseSize) {
    Vec::BaseForward(re, im);
    return;
  }
  StepForward(re, im, *step);
  for (uint32_t k = 0; k < step->radix; ++k) ForwardBlock(re + k * step->q, im + k * step->q, step->q, step + 1);
}

void ConvolveBlock(double* re, double* im, const double* spectrumRe, const double* spectrumIm, uint32_t size,
                   const Step* step) {
  if (size == kDoubleFftBaseSize) {
    Vec::BaseConvolve(re, im, spectrumRe, spectrumIm);
    return;
  }
  StepForward(re, im, *step);
  const uint32_t q = step->q;
  for (uint32_t k = 0; k < step->radix; ++k)
    ConvolveBlock(re + k * q, im + k * q, spectrumRe + k * q, spectrumIm + k * q, q, step + 1);
  StepAdjoint(re, im, *step);
}

void Forward(double* re, double* im, uint32_t size, const double* twiddles) {
  Step steps[32];
  ListSteps(size, twiddles, steps);
  ForwardBlock(re, im, size, steps);
}

void Convolve(double* re, double* im, const double* spectrumRe, const double* spectrumIm, uint32_t size,
              const double* twiddles) {
  Step steps[32];
  ListSteps(size, twiddles, steps);
  ConvolveBlock(re, im, spectrumRe, spectrumIm, size, steps);
}

constexpr DoubleFftKernels kKernels = {TAPSMITH_DOUBLE_FFT_NAME, &Forward, &Convolve};

}  // namespace
}  // namespace tapsmith::TAPSMITH_DOUBLE_FFT_NAMESPACE
