// The double-precision FFT's portable variant (see double_fft_body.h): one
// double per "register", every product rounded on its own.
#include <cstdint>

namespace tapsmith::double_fft_plain {
namespace {

constexpr double kHalfRoot2 = 0.7071067811865476;
// W_8^j = e^(-2 pi i j/8), j = 0 ... 3.
constexpr double kEighthRe[4] = {1.0, kHalfRoot2, 0.0, -kHalfRoot2};
constexpr double kEighthIm[4] = {0.0, -kHalfRoot2, -1.0, -kHalfRoot2};

// One radix-2 butterfly of the base block, forward: (a, b) -> (a + b, (a - b) w).
inline void Butterfly(double* re, double* im, int a, int b, double wr, double wi) {
  const double dr = re[a] - re[b], di = im[a] - im[b];
  re[a] += re[b];
  im[a] += im[b];
  re[b] = dr * wr - di * wi;
  im[b] = dr * wi + di * wr;
}

// Adjoint: (c, d) -> (c + d conj(w), c - d conj(w)).
inline void ButterflyAdjoint(double* re, double* im, int c, int d, double wr, double wi) {
  const double ur = re[d] * wr + im[d] * wi, ui = im[d] * wr - re[d] * wi;
  re[d] = re[c] - ur;
  im[d] = im[c] - ui;
  re[c] += ur;
  im[c] += ui;
}

struct Vec {
  using T = double;
  static constexpr uint32_t kLanes = 1;
  static T Load(const double* p) { return *p; }
  static void Store(double* p, T v) { *p = v; }
  static T Set(double v) { return v; }
  static T Add(T a, T b) { return a + b; }
  static T Sub(T a, T b) { return a - b; }
  static T Mul(T a, T b) { return a * b; }
  static T MulAdd(T a, T b, T c) { return a * b + c; }
  static T MulSub(T a, T b, T c) { return a * b - c; }

  static void BaseForward(double* re, double* im) {
    for (int j = 0; j < 4; ++j) Butterfly(re, im, j, j + 4, kEighthRe[j], kEighthIm[j]);
    for (int g = 0; g < 8; g += 4) {
      for (int j = 0; j < 2; ++j) Butterfly(re, im, g + j, g + j + 2, kEighthRe[2 * j], kEighthIm[2 * j]);
    }
    for (int g = 0; g < 8; g += 2) Butterfly(re, im, g, g + 1, 1.0, 0.0);
  }

  static void BaseConvolve(double* re, double* im, const double* spectrumRe, const double* spectrumIm) {
    BaseForward(re, im);
    for (int k = 0; k < 8; ++k) {
      const double r = re[k], i = im[k];
      re[k] = r * spectrumRe[k] - i * spectrumIm[k];
      im[k] = r * spectrumIm[k] + i * spectrumRe[k];
    }
    for (int g = 0; g < 8; g += 2) ButterflyAdjoint(re, im, g, g + 1, 1.0, 0.0);
    for (int g = 0; g < 8; g += 4) {
      for (int j = 0; j < 2; ++j) ButterflyAdjoint(re, im, g + j, g + j + 2, kEighthRe[2 * j], kEighthIm[2 * j]);
    }
    for (int j = 0; j < 4; ++j) ButterflyAdjoint(re, im, j, j + 4, kEighthRe[j], kEighthIm[j]);
  }
};

}  // namespace
}  // namespace tapsmith::double_fft_plain

#define TAPSMITH_DOUBLE_FFT_NAMESPACE double_fft_plain
#define TAPSMITH_DOUBLE_FFT_NAME "plain"
#include "design/double_fft_body.h"

namespace tapsmith {

const DoubleFftKernels& DoubleFftKernelsPlain() { return double_fft_plain::kKernels; }

}  // namespace tapsmith
