#include "design/window_functions.h"

#include <cmath>
#include <limits>

namespace tapsmith {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kBlackmanAlpha = 0.16;
// 3.4028235e38, the largest finite single-precision magnitude.
constexpr double kLargestSingle = std::numeric_limits<float>::max();

// Calls sink(n, w_n * scale) for n = 0 ... H-1, w_n being the unscaled window
// value on the window's own grid. The angle is accumulated by addition and
// the cosine polynomials are evaluated in nested form.
template <typename Sink>
void GenerateHalfWindow(uint32_t length, uint32_t code, double scale, Sink sink) {
  const uint32_t half = HalfWindowLength(length);
  switch (code) {
    case kWindowRectangular:
      for (uint32_t n = 0; n < half; ++n) sink(n, scale);
      return;
    case kWindowTriangular: {
      // 1, 3, 5, ... times the scale, by repeated addition of twice the scale.
      const double step = 2.0 * scale;
      double value = scale;
      for (uint32_t n = 0; n < half; ++n) {
        sink(n, value);
        value += step;
      }
      return;
    }
    case kWindowCosine: {
      const double step = kPi / (static_cast<double>(length) + 1.0);
      double theta = step;
      for (uint32_t n = 0; n < half; ++n) {
        sink(n, std::sin(theta) * scale);
        theta += step;
      }
      return;
    }
    default:
      break;
  }

  // Cosine-sum windows: the N-1 grid starts at 0, the N+1 grid one step in.
  const bool endPointGrid =
      code == kWindowHamming || code == kWindowBlackmanHarris || code == kWindowBlackmanNuttall;
  double step;
  double x;
  if (endPointGrid) {
    // A single value (N = 1) lies at x = 0; no step is ever taken.
    step = length > 1 ? kTwoPi / (static_cast<double>(length) - 1.0) : 0.0;
    x = 0.0;
  } else {
    step = kTwoPi / (static_cast<double>(length) + 1.0);
    x = step;
  }
  for (uint32_t n = 0; n < half; ++n) {
    const double c = std::cos(x);
    double w;
    switch (code) {
      case kWindowHamming:
        w = 0.54 - 0.46 * c;
        break;
      case kWindowBlackman:
        w = c * (kBlackmanAlpha * c - 0.5) + (0.5 - kBlackmanAlpha);
        break;
      case kWindowBlackmanHarris:
        w = 0.21747 - c * ((0.04672 * c - 0.28256) * c + 0.45325);
        break;
      case kWindowBlackmanNuttall:
        w = 0.2269824 - c * ((0.0425644 * c - 0.273199) * c + 0.4572542);
        break;
      case kWindowNuttall4b:
        w = 0.211536 - c * ((0.050416 * c - 0.288464) * c + 0.449584);
        break;
      default:  // kWindowHann, twice the textbook window
        w = 1.0 - c;
        break;
    }
    sink(n, w * scale);
    x += step;
  }
}

// Scale s making the N sampled values sum to g. The closed forms are the sums
// of the sampled windows ((N-1)*a0 + w(0) on the N-1 grid, (N+1)*a0 on the N+1
// grid); for N = 2, 3, 4 the higher cosine terms alias on the short grid and
// the reciprocals of the exact sums are used instead. Triangular and Hann keep
// their historic divisors, so their sums are not exactly g.
double NormalisedScale(uint32_t length, uint32_t code, double gain) {
  const double n = static_cast<double>(length);
  switch (code) {
    case kWindowRectangular:
      return gain / n;
    case kWindowTriangular: {
      const uint32_t evenLength = length + (length % 2);
      return gain / (static_cast<double>(evenLength) * static_cast<double>(length / 2 + 1));
    }
    case kWindowCosine:
      return gain * std::tan(kPi / (2.0 * (n + 1.0)));
    case kWindowHamming:
      return length == 2 ? 6.25 * gain : gain / (0.54 * n - 0.46);
    case kWindowBlackman:
      return gain / ((n + 1.0) * (0.5 - 0.5 * kBlackmanAlpha));
    case kWindowBlackmanHarris:
      if (length == 2) return 8333.33333333319 * gain;
      if (length == 3) return 0.9998800143982721 * gain;
      if (length == 4) return 0.9603657072613252 * gain;
      return gain / (0.35875 * n - 0.35869);
    case kWindowBlackmanNuttall:
      if (length == 2) return 1378.1697905180472 * gain;
      if (length == 3) return 0.999274926113612 * gain;
      if (length == 4) return 0.9441219533656626 * gain;
      return gain / (0.3635819 * n - 0.3632191);
    case kWindowNuttall4b:
      if (length == 2) return 0.9713528614112591 * gain;
      return gain / (0.355768 * (n + 2.0) - 0.355768);
    default:  // kWindowHann: divided by N, not N+1
      return gain / n;
  }
}

// Factor of the in-place multipliers.
double ApplyScale(uint32_t length, uint32_t code, double gain) {
  switch (code) {
    case kWindowTriangular:
      return gain / static_cast<double>(length + (length % 2));
    case kWindowHann:
      return 0.5 * gain;
    default:
      return gain;
  }
}

bool Usable(uint32_t length, uint32_t code) { return code < kWindowTypeCount && length > 0; }

}  // namespace

void MakeHalfWindow(double* values, uint32_t length, uint32_t code, double gain) {
  if (!Usable(length, code)) return;
  GenerateHalfWindow(length, code, NormalisedScale(length, code, gain),
                     [values](uint32_t n, double value) { values[n] = value; });
}

void MakeFullWindow(double* values, uint32_t length, uint32_t code, double gain) {
  if (!Usable(length, code)) return;
  MakeHalfWindow(values, length, code, gain);
  for (uint32_t n = HalfWindowLength(length); n < length; ++n) values[n] = values[length - 1 - n];
}

void ApplyWindow(double* taps, uint32_t length, uint32_t code, double gain) {
  if (!Usable(length, code)) return;
  if (code == kWindowRectangular) {
    for (uint32_t n = 0; n < length; ++n) taps[n] *= gain;
    return;
  }
  GenerateHalfWindow(length, code, ApplyScale(length, code, gain),
                     [taps, length](uint32_t n, double factor) {
                       taps[n] *= factor;
                       const uint32_t mirror = length - 1 - n;
                       if (mirror != n) taps[mirror] *= factor;
                     });
}

void MakeHalfWindowSingle(float* values, uint32_t length, uint32_t code, double gain) {
  if (!Usable(length, code)) return;
  GenerateHalfWindow(length, code, NormalisedScale(length, code, gain),
                     [values](uint32_t n, double value) {
                       if (value > kLargestSingle) value = kLargestSingle;
                       if (value < -kLargestSingle) value = -kLargestSingle;
                       values[n] = static_cast<float>(value);
                     });
}

}  // namespace tapsmith
