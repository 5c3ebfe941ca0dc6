// The double-precision FFT's kernels, written once and compiled once per
// instruction set: each source defines TAPSMITH_DOUBLE_FFT_NAMESPACE and a
// vector type `Vec` in that namespace (an anonymous namespace inside it), then
// includes this file and exports kKernels. Everything here is local to that
// source, so no function compiled for one instruction set reaches another.
//
// Vec holds kComplex complex values and provides Load, Store, Add, Sub,
// Mul (complex product), MulConj (product with the conjugate), MulI and
// MulNegI (by +i and -i), and LoadGroups/StoreGroups: from 4*kComplex
// consecutive values, register k holding value k of each group of four.
//
// Stage formulas (see double_fft.h for the table layout), a_k the values at
// j + k q of a block of 4q:
//   forward  s02 = a0 + a2, d02 = a0 - a2, s13 = a1 + a3, d13 = -i (a1 - a3);
//            b0 = s02 + s13, b1 = (s02 - s13) W^2j, b2 = (d02 + d13) W^j,
//            b3 = (d02 - d13) W^3j
//   adjoint  u1 = b1 conj(W^2j), u2 = b2 conj(W^j), u3 = b3 conj(W^3j);
//            p = b0 + u1, m = b0 - u1, r = u2 + u3, t = i (u2 - u3);
//            a0 = p + r, a1 = m + t, a2 = p - r, a3 = m - t
// The last radix-4 step (blocks of 4, all twiddles 1) works on groups.
#pragma once

#include <cstdint>

#include "design/double_fft.h"

#ifndef TAPSMITH_DOUBLE_FFT_NAMESPACE
#error "define TAPSMITH_DOUBLE_FFT_NAMESPACE before including this header"
#endif

namespace tapsmith::TAPSMITH_DOUBLE_FFT_NAMESPACE {
namespace {

using T = Vec::T;
constexpr uint32_t kV = Vec::kComplex;
constexpr uint32_t kDoubles = 2 * kV;  // doubles per register

void Radix2Forward(double* x, uint32_t half, const double* w) {
  double* y = x + 2 * half;
  for (uint32_t j = 0; j < half; j += kV) {
    const uint32_t at = 2 * j;
    const T a = Vec::Load(x + at), b = Vec::Load(y + at);
    Vec::Store(x + at, Vec::Add(a, b));
    Vec::Store(y + at, Vec::Mul(Vec::Sub(a, b), Vec::Load(w + at)));
  }
}

void Radix2Adjoint(double* x, uint32_t half, const double* w) {
  double* y = x + 2 * half;
  for (uint32_t j = 0; j < half; j += kV) {
    const uint32_t at = 2 * j;
    const T c = Vec::Load(x + at), d = Vec::MulConj(Vec::Load(y + at), Vec::Load(w + at));
    Vec::Store(x + at, Vec::Add(c, d));
    Vec::Store(y + at, Vec::Sub(c, d));
  }
}

// One radix-4 step over every block of 4q values of the n.
void Radix4Forward(double* data, uint32_t n, uint32_t q, const double* w) {
  const double* w1 = w;
  const double* w2 = w + 2 * q;
  const double* w3 = w + 4 * q;
  for (uint32_t block = 0; block < n; block += 4 * q) {
    double* x0 = data + 2 * block;
    double* x1 = x0 + 2 * q;
    double* x2 = x1 + 2 * q;
    double* x3 = x2 + 2 * q;
    for (uint32_t j = 0; j < q; j += kV) {
      const uint32_t at = 2 * j;
      const T a0 = Vec::Load(x0 + at), a1 = Vec::Load(x1 + at);
      const T a2 = Vec::Load(x2 + at), a3 = Vec::Load(x3 + at);
      const T s02 = Vec::Add(a0, a2), d02 = Vec::Sub(a0, a2);
      const T s13 = Vec::Add(a1, a3), d13 = Vec::MulNegI(Vec::Sub(a1, a3));
      Vec::Store(x0 + at, Vec::Add(s02, s13));
      Vec::Store(x1 + at, Vec::Mul(Vec::Sub(s02, s13), Vec::Load(w2 + at)));
      Vec::Store(x2 + at, Vec::Mul(Vec::Add(d02, d13), Vec::Load(w1 + at)));
      Vec::Store(x3 + at, Vec::Mul(Vec::Sub(d02, d13), Vec::Load(w3 + at)));
    }
  }
}

void Radix4Adjoint(double* data, uint32_t n, uint32_t q, const double* w) {
  const double* w1 = w;
  const double* w2 = w + 2 * q;
  const double* w3 = w + 4 * q;
  for (uint32_t block = 0; block < n; block += 4 * q) {
    double* x0 = data + 2 * block;
    double* x1 = x0 + 2 * q;
    double* x2 = x1 + 2 * q;
    double* x3 = x2 + 2 * q;
    for (uint32_t j = 0; j < q; j += kV) {
      const uint32_t at = 2 * j;
      const T b0 = Vec::Load(x0 + at);
      const T u1 = Vec::MulConj(Vec::Load(x1 + at), Vec::Load(w2 + at));
      const T u2 = Vec::MulConj(Vec::Load(x2 + at), Vec::Load(w1 + at));
      const T u3 = Vec::MulConj(Vec::Load(x3 + at), Vec::Load(w3 + at));
      const T p = Vec::Add(b0, u1), m = Vec::Sub(b0, u1);
      const T r = Vec::Add(u2, u3), t = Vec::MulI(Vec::Sub(u2, u3));
      Vec::Store(x0 + at, Vec::Add(p, r));
      Vec::Store(x1 + at, Vec::Add(m, t));
      Vec::Store(x2 + at, Vec::Sub(p, r));
      Vec::Store(x3 + at, Vec::Sub(m, t));
    }
  }
}

inline void GroupForward(T* x) {
  const T s02 = Vec::Add(x[0], x[2]), d02 = Vec::Sub(x[0], x[2]);
  const T s13 = Vec::Add(x[1], x[3]), d13 = Vec::MulNegI(Vec::Sub(x[1], x[3]));
  x[0] = Vec::Add(s02, s13);
  x[1] = Vec::Sub(s02, s13);
  x[2] = Vec::Add(d02, d13);
  x[3] = Vec::Sub(d02, d13);
}

inline void GroupAdjoint(T* x) {
  const T p = Vec::Add(x[0], x[1]), m = Vec::Sub(x[0], x[1]);
  const T r = Vec::Add(x[2], x[3]), t = Vec::MulI(Vec::Sub(x[2], x[3]));
  x[0] = Vec::Add(p, r);
  x[1] = Vec::Add(m, t);
  x[2] = Vec::Sub(p, r);
  x[3] = Vec::Sub(m, t);
}

// The stages above the groups, walked from the top: `visit(block, q, w)` for
// each radix-4 step (q = 0: the radix-2 step, half = block / 2).
template <class Visit>
void ForEachStage(uint32_t log2, const double* twiddles, Visit visit) {
  const uint32_t n = 1u << log2;
  uint32_t block = n;
  const double* w = twiddles;
  if ((log2 - 2) % 2) {
    visit(n, 0u, w);
    w += n;  // n/2 complex entries
    block = n / 2;
  }
  for (; block >= 16; block /= 4) {
    visit(block, block / 4, w);
    w += 2 * 3 * (block / 4);
  }
}

void Forward(double* data, uint32_t log2, const double* twiddles) {
  const uint32_t n = 1u << log2;
  ForEachStage(log2, twiddles, [&](uint32_t block, uint32_t q, const double* w) {
    if (q == 0) {
      Radix2Forward(data, block / 2, w);
    } else {
      Radix4Forward(data, n, q, w);
    }
  });
  for (uint32_t group = 0; group < n; group += 4 * kV) {
    T x[4];
    Vec::LoadGroups(data + 2 * group, x);
    GroupForward(x);
    Vec::StoreGroups(data + 2 * group, x);
  }
}

void Convolve(double* data, const double* spectrum, uint32_t log2, const double* twiddles) {
  const uint32_t n = 1u << log2;
  ForEachStage(log2, twiddles, [&](uint32_t block, uint32_t q, const double* w) {
    if (q == 0) {
      Radix2Forward(data, block / 2, w);
    } else {
      Radix4Forward(data, n, q, w);
    }
  });
  // The last forward step, the product and the first adjoint step in registers.
  for (uint32_t group = 0; group < n; group += 4 * kV) {
    T x[4], s[4];
    Vec::LoadGroups(data + 2 * group, x);
    Vec::LoadGroups(spectrum + 2 * group, s);
    GroupForward(x);
    for (int k = 0; k < 4; ++k) x[k] = Vec::Mul(x[k], s[k]);
    GroupAdjoint(x);
    Vec::StoreGroups(data + 2 * group, x);
  }
  // The adjoint steps from the bottom up: the stage list walked backwards.
  struct Step {
    uint32_t block, q;
    const double* w;
  } steps[kDoubleFftMaxLog2];
  uint32_t count = 0;
  ForEachStage(log2, twiddles, [&](uint32_t block, uint32_t q, const double* w) { steps[count++] = {block, q, w}; });
  while (count > 0) {
    const Step& step = steps[--count];
    if (step.q == 0) {
      Radix2Adjoint(data, step.block / 2, step.w);
    } else {
      Radix4Adjoint(data, n, step.q, step.w);
    }
  }
}

constexpr DoubleFftKernels kKernels = {TAPSMITH_DOUBLE_FFT_NAME, &Forward, &Convolve};

}  // namespace
}  // namespace tapsmith::TAPSMITH_DOUBLE_FFT_NAMESPACE
