#include "design/fir_filter_synthesis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "design/fir_filter_shapes.h"
#include "design/phasor.h"
#include "design/window_functions.h"

namespace tapsmith {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kLog2E = 1.4426950408889634;
// 2*pi^2/ln 2: makes the Gaussian's fu its -3 dB frequency.
constexpr double kGaussianConstant = 28.47765864997501;

void Scale(double* taps, uint32_t count, double factor) {
  for (uint32_t n = 0; n < count; ++n) taps[n] *= factor;
}

// Windowed sinc with cut-off f (cycles per sample) over the pre-filled half
// window, normalised to a DC gain of `gain`.
void DesignLowPass(double* h, uint32_t length, double f, double gain) {
  const uint32_t c = length / 2;
  h[c] = 2.0 * f * h[c];
  const double twoPiF = kTwoPi * f;
  double sum = 0.0;
  for (uint32_t k = 1; k <= c; ++k) {
    const double v = std::sin(twoPiF * k) / (kPi * k) * h[c - k];
    h[c + k] = v;
    h[c - k] = v;
    sum += v;
  }
  const double dcGain = h[c] + 2.0 * sum;
  if (dcGain != 0.0) Scale(h, length, gain / dcGain);
}

// Ideal band-pass or band-stop between fl and fu, then the window times gain.
void DesignBand(double* h, uint32_t length, double fu, double fl, uint32_t window, double gain,
                bool stop) {
  const uint32_t c = length / 2;
  const double width = fu - fl;
  const double centre = fu + fl;
  h[c] = stop ? 1.0 - 2.0 * width : 2.0 * width;
  for (uint32_t k = 1; k <= c; ++k) {
    const double v = kTwoOverPi * std::cos(kPi * k * centre) * std::sin(kPi * k * width) / k;
    h[c + k] = stop ? -v : v;
    h[c - k] = stop ? -v : v;
  }
  ApplyWindow(h, length, window, gain);
}

// (1 - cos(pi k))/(pi k) * gain is exactly 2*gain/(pi k) for odd k and 0 for
// even k (cos(pi k) rounds to +-1 for every k a design reaches).
void DesignHilbert(double* h, uint32_t length, uint32_t window, double gain) {
  const uint32_t c = length / 2;
  h[c] = 0.0;
  for (uint32_t k = 1; k <= c; ++k) {
    const double v = (k % 2) ? 2.0 / (kPi * k) * gain : 0.0;
    h[c + k] = v;
    h[c - k] = -v;
  }
  ApplyWindow(h, length, window, 1.0);
}

// Maximally flat central difference of order 2c over the pre-filled window:
// tap c+k is w_k / (P_k k), P_k = prod over j = 1..c, j != k, of (1 - (k/j)^2).
// The product has the closed form (-1)^(k-1) (c-k)! (c+k)! / (2 (c!)^2), so it
// follows from P_1 = (c+1)/(2c) by P_k = -P_(k-1) (c+k)/(c-k+1): O(c) instead
// of O(c^2). Where P_k exceeds the double range it becomes infinite and the
// tap 0, the limit the direct product also reaches (its true value lies below
// 1e-300 of the largest tap).
void DesignDifferentiator(double* h, uint32_t length, double gain) {
  const uint32_t c = length / 2;
  h[c] = 0.0;
  const double centre = c;
  double product = (centre + 1.0) / (2.0 * centre);
  double sum = 0.0;
  for (uint32_t k = 1; k <= c; ++k) {
    if (k > 1) product = -product * (centre + k) / (centre - k + 1.0);
    const double v = h[c - k] / (product * k);
    h[c + k] = v;
    h[c - k] = -v;
    sum += std::fabs(v);
  }
  const double absoluteSum = 2.0 * sum;
  if (absoluteSum != 0.0) Scale(h, length, gain / absoluteSum);
}

// Sampled Gaussian (no window), exp computed as 2^(t^2 a log2 e); an even
// length samples at half-integer distances from the centre.
void DesignGaussian(double* h, uint32_t length, double fu, double gain) {
  const double a = -kGaussianConstant * (fu * fu);
  const uint32_t c = length / 2;
  if (length % 2) {
    h[c] = 1.0;
    for (uint32_t k = 1; k <= c; ++k) {
      const double t = k;
      const double v = std::exp2(t * t * a * kLog2E);
      h[c + k] = v;
      h[c - k] = v;
    }
  } else {
    for (uint32_t k = 1; k <= c; ++k) {
      const double t = k - 0.5;
      const double v = std::exp2(t * t * a * kLog2E);
      h[c - k] = v;
      h[c + k - 1] = v;
    }
  }
  double sum = 0.0;
  for (uint32_t n = 0; n < length; ++n) sum += h[n];
  Scale(h, length, gain / sum);
}

// Square-root raised cosine pulse, symbol rate 2 fu, over the pre-filled
// window; the centre keeps its window value (the pulse is 1 there).
void DesignRootRaisedCosine(double* h, uint32_t length, double fu, double beta, double gain) {
  const uint32_t c = length / 2;
  const double d = kPi + beta * 0.8584073464102069;  // pi + beta (4 - pi)
  const double fourBeta = 4.0 * beta;
  double sum = 0.0;
  for (uint32_t k = 1; k <= c; ++k) {
    const double u = 2.0 * fu * k;  // time in symbols
    const double x = fourBeta * u;
    double v;
    if (std::fabs(x) == 1.0) {
      const double angle = 0.7853981633974483 / beta;  // pi/(4 beta)
      v = (1.1415926535897931 * std::cos(angle) + 5.141592653589793 * std::sin(angle)) * beta / d *
          0.7071067811865476;
    } else {
      v = (std::sin(kPi * (1.0 - beta) * u) / u + fourBeta * std::cos(kPi * (1.0 + beta) * u)) /
          ((1.0 - x * x) * d);
    }
    v *= h[c - k];
    h[c + k] = v;
    h[c - k] = v;
    sum += v;
  }
  const double dcGain = h[c] + 2.0 * sum;
  if (dcGain != 0.0) Scale(h, length, gain / dcGain);
}

// Order-fold convolution of R ones, starting at h[0], DC gain g: the
// coefficients a_0 ... a_L (L = (R-1) order) of p(z)^order with
// p(z) = 1 + z + ... + z^(R-1), scaled by g / sum(a) (= g / R^order).
//
// From P' p = order p' P (P = p^order) follows the recurrence
//   k a_k = sum over j = 1 ... min(k, R-1) of ((order+1) j - k) a_(k-j)
//         = (order+1) S1 - k S0,  S0 = sum a_(k-j),  S1 = sum j a_(k-j),
// and both window sums move along k in O(1), so the design costs O(N) instead
// of the O(N^2) of one boxcar pass per order. The recurrence is stable while
// the coefficients grow, so it runs up to the centre and the symmetry
// a_k = a_(L-k) gives the rest. Near the centre the two terms cancel to about
// 1/R of their size, and the sliding sums gather rounding over N steps; both
// run in extended precision (64-bit significand), which keeps the taps within
// a few units of the last place of double. Its exponent range also holds
// R^order for every filter length up to 2^16000 / log2 R.
void DesignCic(double* h, uint32_t count, uint32_t decimation, double gain) {
  static_assert(std::numeric_limits<long double>::digits >= 64, "the CIC recurrence needs extended precision");
  std::fill(h, h + count, 0.0);
  h[0] = gain;
  if (decimation <= 1 || count == 0) return;
  const uint64_t order = (count - 1) / (decimation - 1);
  const uint64_t last = (decimation - 1) * order;  // L
  const uint64_t half = last / 2;
  ZoneVector<long double> coefficients(half + 1);
  long double* a = coefficients.data();
  a[0] = 1.0L;
  const long double orderPlusOne = static_cast<long double>(order) + 1.0L;
  const long double width = decimation;
  long double s0 = 0.0L, s1 = 0.0L;
  for (uint64_t k = 1; k <= half; ++k) {
    // The windows of k from those of k-1: a_(k-1) enters at j = 1, every
    // other term moves one j up, a_(k-R) leaves.
    const long double leaving = k >= decimation ? a[k - decimation] : 0.0L;
    s1 = s1 + s0 + a[k - 1] - width * leaving;
    s0 = s0 + a[k - 1] - leaving;
    const long double position = static_cast<long double>(k);
    a[k] = (orderPlusOne * s1 - position * s0) / position;
    if (a[k] > 0x1p16000L) {  // beyond any filter the fields allow; keep in range
      for (uint64_t n = 0; n <= k; ++n) a[n] *= 0x1p-8000L;
      s0 *= 0x1p-8000L;
      s1 *= 0x1p-8000L;
    }
  }
  long double sum = 0.0L;
  for (uint64_t k = 0; k <= half; ++k) sum += (k == last - k ? 1.0L : 2.0L) * a[k];
  const long double scale = static_cast<long double>(gain) / sum;
  for (uint64_t k = 0; k <= half; ++k) {
    const long double tap = a[k] * scale;
    // Far below the double range the conversion would only give 0, and
    // slowly (the processor handles underflowing stores in microcode).
    const double value = std::fabs(tap) < 0x1p-1080L ? 0.0 : static_cast<double>(tap);
    h[k] = value;
    h[last - k] = value;
  }
}

// Frequency-sampling design of a pass band whose amplitude slopes by `ramp`
// dB per octave from f0 up to the upper cut-off, then the window times gain.
void DesignRamp(double* h, uint32_t length, const SynthesisParameters& p,
                ZoneVector<double>& samples, ZoneVector<double>& scratch) {
  const uint32_t half = (length + 1) / 2;  // M
  samples.assign((length + 3) / 2, 0.0);
  const double fs = p.samplingRate;
  const double upper = p.upperCutoff;
  const double binWidth = fs / (2.0 * half);
  const double ratio = std::pow(10.0, static_cast<double>(p.ramp * 0.05f));  // per octave
  const double ramp = p.ramp;
  const double f0 = p.shape == kShapeLowPass ? 1.0 : std::max(static_cast<double>(p.lowerCutoff), 1.0);

  // Octaves from f0 to the upper cut-off, linear within each octave.
  const double x = f0 / upper;
  uint32_t k = 1;
  double scaled = 2.0 * x;
  while (scaled < 1.0) {
    scaled *= 2.0;
    ++k;
  }
  const double octaves = static_cast<double>(k) - 2.0 + 2.0 / scaled;
  const double v = -octaves * ramp;
  double amplitude = (v > 0.0 ? 1.0 : std::pow(10.0, v / 20.0)) / half;

  double edge = f0 / binWidth;
  const double upperBin = upper / binWidth;
  uint32_t bin = static_cast<uint32_t>(edge);
  if (!(edge > upperBin)) {
    do {
      const double end = std::min(2.0 * edge, upperBin);
      const uint32_t last = std::min(static_cast<uint32_t>(end), half);
      for (; bin <= last; ++bin)
        samples[bin] = ((1.0 - bin / edge) * (1.0 - ratio) + 1.0) * amplitude;
      edge *= 2.0;
      amplitude *= ratio;
    } while (edge <= upperBin);
  }
  samples[0] *= 0.5;

  // t_m = sum over k = 0 ... c of sample[k] cos(2 pi m k / (N'-1)), the cosines
  // from a phasor of rate N'-1 and frequency m, all m at once. Trailing zero
  // samples add nothing and are left out.
  const uint32_t c = (length - 1) / 2;
  uint32_t used = c + 1;
  while (used > 0 && samples[used - 1] == 0.0) --used;
  scratch.resize(3 * static_cast<size_t>(c + 1));
  double* a = scratch.data();
  double* b = a + (c + 1);
  double* sums = b + (c + 1);
  const double rate = length - 1;
  for (uint32_t m = 0; m <= c; ++m) Phasor::StepConstants(m, rate, &a[m], &b[m]);
  PhasorCosineSums(a, b, c + 1, samples.data(), used, sums);
  for (uint32_t m = 0; m <= c; ++m) {
    h[c + m] = sums[m];
    h[c - m] = sums[m];
  }
  ApplyWindow(h, length, p.window, p.gain);
}

}  // namespace

uint32_t WorkingLength(uint32_t shape, uint32_t tapCount) {
  switch (shape) {
    case kShapeLowPass:
    case kShapeRootRaisedCosine:
    case kShapeHighPass:
    case kShapeBandPass:
    case kShapeBandStop:
    case kShapeHilbert:
    case kShapeDifferentiator:
      if (tapCount < 3) return 3;
      return tapCount % 2 ? tapCount : tapCount - 1;
    case kShapeGaussian:
    case kShapeAveraging:
      return std::max(tapCount, 2u);
    default:
      return tapCount;
  }
}

void SynthesiseTaps(const SynthesisParameters& p, double* h, ZoneVector<double>& frequencySamples,
                    ZoneVector<double>& scratch) {
  const uint32_t count = p.tapCount;
  if (p.shape == kShapeLoadedTaps || count == 0) return;
  const uint32_t length = WorkingLength(p.shape, count);
  if (length < count) h[count - 1] = 0.0;  // even count of an odd-only shape

  const double fs = p.samplingRate;
  const double fu = static_cast<double>(p.upperCutoff) / fs;
  const double fl = static_cast<double>(p.lowerCutoff) / fs;
  const double gain = p.gain;

  if (p.ramp != 0.0f && (p.shape == kShapeLowPass || p.shape == kShapeBandPass)) {
    DesignRamp(h, length, p, frequencySamples, scratch);
    return;
  }
  switch (p.shape) {
    case kShapeLowPass:
    case kShapeRootRaisedCosine:
    case kShapeHighPass:
    case kShapeDifferentiator:
      MakeHalfWindow(h, length, p.window, 1.0);
      break;
    default:
      break;
  }
  switch (p.shape) {
    case kShapeAveraging:
      MakeFullWindow(h, length, p.window, gain);
      return;
    case kShapeLowPass:
      DesignLowPass(h, length, fu, gain);
      return;
    case kShapeHighPass:
      DesignLowPass(h, length, fl, gain);
      h[length / 2] -= gain;
      return;
    case kShapeBandPass:
    case kShapeBandStop:
      DesignBand(h, length, fu, fl, p.window, gain, p.shape == kShapeBandStop);
      return;
    case kShapeHilbert:
      DesignHilbert(h, length, p.window, gain);
      return;
    case kShapeDifferentiator:
      DesignDifferentiator(h, length, gain);
      return;
    case kShapeGaussian:
      DesignGaussian(h, length, fu, gain);
      return;
    case kShapeRootRaisedCosine:
      DesignRootRaisedCosine(h, length, fu, p.rollOff, gain);
      return;
    case kShapeCic:
      DesignCic(h, count, p.decimation, gain);
      return;
    default:  // "None" and unknown codes: an impulse of height g at the centre
      std::fill(h, h + count, 0.0);
      h[count / 2] = gain;
      return;
  }
}

}  // namespace tapsmith
