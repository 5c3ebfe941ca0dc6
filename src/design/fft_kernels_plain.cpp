// The plain variant of the FFT engine: portable code, butterflies evaluated in
// extended precision. It is the reference the vector variants are tested
// against and the variant that serves processors without SSE2.
#include <cmath>
#include <utility>

#include "design/fft_operations.h"
#include "design/fft_twiddles.h"

namespace tapsmith {
namespace {

using Real = long double;

void MinMax(const float* values, uint32_t count, float* minimum, float* maximum) {
  float low = INFINITY, high = -INFINITY;
  for (uint32_t i = 0; i < count; ++i) {
    const float v = values[i];
    if (v < low) low = v;
    if (v > high) high = v;
  }
  *minimum = low;
  *maximum = high;
}

// Swaps sample i with sample rev(i) for every i below rev(i); rev(i) follows
// i by a reversed-carry increment.
void BitReverse(float* data, uint32_t count) {
  uint32_t reversed = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (i < reversed) {
      std::swap(data[2 * i], data[2 * reversed]);
      std::swap(data[2 * i + 1], data[2 * reversed + 1]);
    }
    AdvanceReversed(reversed, count);
  }
}

void WindowCopyComplex(float* work, const float* input, const float* window, uint32_t count) {
  for (uint32_t k = 0; k < count / 2; ++k) {
    const float w = window[2 * k];
    const uint32_t back = count - 1 - k;
    work[2 * k] = input[2 * k] * w;
    work[2 * k + 1] = input[2 * k + 1] * w;
    work[2 * back] = input[2 * back] * w;
    work[2 * back + 1] = input[2 * back + 1] * w;
  }
}

void WindowCopyReal(float* work, const float* input, const float* window, uint32_t count) {
  for (uint32_t j = 0; j < count; ++j) {
    work[j] = input[j] * window[j];
    work[count + j] = input[count + j] * window[count - 1 - j];
  }
}

void WindowComplex(float* work, const float* window, uint32_t count) { WindowCopyComplex(work, work, window, count); }
void WindowReal(float* work, const float* window, uint32_t count) { WindowCopyReal(work, work, window, count); }

// Unrolled 8-point transform: a stage x[k] +/- x[k+4] with the eighth roots,
// then two 4-point transforms. Output in bit-reversed order.
void Kernel8(float* x, FftTwiddleTables) {
  constexpr Real h = 0.70710677f;
  Real re[8], im[8];
  for (int i = 0; i < 8; ++i) {
    re[i] = x[2 * i];
    im[i] = x[2 * i + 1];
  }
  // Stage 1: span 4.
  Real dr[4], di[4];
  for (int k = 0; k < 4; ++k) {
    dr[k] = re[k] - re[k + 4];
    di[k] = im[k] - im[k + 4];
    re[k] += re[k + 4];
    im[k] += im[k + 4];
  }
  re[4] = dr[0];
  im[4] = di[0];
  re[5] = (dr[1] + di[1]) * h;  // x (1 - i)/sqrt 2
  im[5] = (di[1] - dr[1]) * h;
  re[6] = di[2];  // x (-i)
  im[6] = -dr[2];
  re[7] = (di[3] - dr[3]) * h;  // x (-1 - i)/sqrt 2
  im[7] = -(dr[3] + di[3]) * h;
  // Two 4-point transforms.
  for (int b = 0; b < 8; b += 4) {
    Real r0 = re[b] + re[b + 2], i0 = im[b] + im[b + 2];
    Real r2 = re[b] - re[b + 2], i2 = im[b] - im[b + 2];
    Real r1 = re[b + 1] + re[b + 3], i1 = im[b + 1] + im[b + 3];
    // (x[1] - x[3]) times -i.
    Real r3 = im[b + 1] - im[b + 3];
    Real i3 = re[b + 3] - re[b + 1];
    re[b] = r0 + r1;
    im[b] = i0 + i1;
    re[b + 1] = r0 - r1;
    im[b + 1] = i0 - i1;
    re[b + 2] = r2 + r3;
    im[b + 2] = i2 + i3;
    re[b + 3] = r2 - r3;
    im[b + 3] = i2 - i3;
  }
  for (int i = 0; i < 8; ++i) {
    x[2 * i] = static_cast<float>(re[i]);
    x[2 * i + 1] = static_cast<float>(im[i]);
  }
}

// One radix-2 decimation-in-frequency stage of 2^Log2 points, then the two
// halves. For k below N/4 the twiddle is read forward from the quarter
// circle; above, backward, with the product formed through the quarter-wave
// symmetry.
template <uint32_t Log2>
void Kernel(float* x, FftTwiddleTables twiddles) {
  if constexpr (Log2 == 3) {
    Kernel8(x, twiddles);
  } else {
    constexpr uint32_t n = 1u << Log2, half = n / 2, quarter = n / 4;
    const float* table = twiddles.table[Log2 - 1];
    float* upper = x + 2 * half;
    for (uint32_t k = 0; k < quarter; ++k) {
      const Real c = table[2 * k], s = table[2 * k + 1];
      const Real ar = x[2 * k], ai = x[2 * k + 1], br = upper[2 * k], bi = upper[2 * k + 1];
      const Real dr = ar - br, di = ai - bi;
      x[2 * k] = static_cast<float>(ar + br);
      x[2 * k + 1] = static_cast<float>(ai + bi);
      upper[2 * k] = static_cast<float>(dr * c - di * s);
      upper[2 * k + 1] = static_cast<float>(dr * s + di * c);
    }
    for (uint32_t k = quarter; k < half; ++k) {
      const Real c = table[2 * (half - k)], s = table[2 * (half - k) + 1];
      const Real ar = x[2 * k], ai = x[2 * k + 1], br = upper[2 * k], bi = upper[2 * k + 1];
      const Real dr = ar - br, di = ai - bi;
      x[2 * k] = static_cast<float>(ar + br);
      x[2 * k + 1] = static_cast<float>(ai + bi);
      upper[2 * k] = static_cast<float>(-(dr * c + di * s));
      upper[2 * k + 1] = static_cast<float>(dr * s - c * di);
    }
    Kernel<Log2 - 1>(upper, twiddles);
    Kernel<Log2 - 1>(x, twiddles);
  }
}

void Magnitude(const float* data, float* output, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const float re = data[2 * i], im = data[2 * i + 1];
    output[i] = std::sqrt(re * re + im * im);
  }
}

void Exchange(float* first, float* second, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) std::swap(first[i], second[i]);
}

void RealPost(float* z, uint32_t count, const float* table) {
  const float r0 = z[0], i0 = z[1];
  z[0] = r0 + i0;
  z[1] = 0.0f;
  FftRealPostTail(z, count, table, 1);
}

template <std::size_t... I>
constexpr FftOperations MakeOperations(std::index_sequence<I...>) {
  return FftOperations{"plain",
                       &MinMax,
                       &BitReverse,
                       &BitReverse,
                       &WindowCopyComplex,
                       &WindowCopyReal,
                       &WindowComplex,
                       &WindowReal,
                       {&Kernel<kFftMinLog2 + I>...},
                       &Magnitude,
                       &Exchange,
                       &RealPost};
}

constexpr FftOperations kOperations = MakeOperations(std::make_index_sequence<kFftKernelCount>());

}  // namespace

const FftOperations& FftPlainOperations() { return kOperations; }

// Compiled once, for the baseline processor, so every variant's scalar steps
// are the same instructions.
void FftRealPostTail(float* z, uint32_t count, const float* table, uint32_t first) {
  const uint32_t middle = count / 2;
  for (uint32_t k = first; k < middle; ++k) {
    const uint32_t back = count - k;
    const float ar = z[2 * k], ai = z[2 * k + 1], br = z[2 * back], bi = z[2 * back + 1];
    const float c = table[2 * k], s = table[2 * k + 1];
    const float u = ar - br, v = ai + bi;
    const float t = v * c + u * s, q = v * s - u * c;
    const float sum = ar + br, difference = ai - bi;
    z[2 * k] = sum + t;
    z[2 * k + 1] = difference + q;
    z[2 * back] = sum - t;
    z[2 * back + 1] = q - difference;
  }
  z[2 * middle] = 2.0f * z[2 * middle];
  z[2 * middle + 1] = -2.0f * z[2 * middle + 1];
}

}  // namespace tapsmith
