#include "plots/tick_labels.h"

#include <algorithm>
#include <cmath>

namespace tapsmith {

namespace {

// 10^e for the exponents of steps and prefixes.
double PowerOfTen(int32_t exponent) { return std::pow(10.0, static_cast<double>(exponent)); }

// floor(log10 v) for v > 0, corrected where log10 rounds across an integer.
int32_t DecimalExponent(double v) {
  auto d = static_cast<int32_t>(std::floor(std::log10(v)));
  if (PowerOfTen(d) > v) --d;
  if (PowerOfTen(d + 1) <= v) ++d;
  return d;
}

struct Prefix {
  const char* text;
  double scale;      // the value printed is v * scale
  int32_t exponent;  // the precision is reduced by it
};

constexpr Prefix kGiga{"G", 1e-9, 9};
constexpr Prefix kMega{"M", 1e-6, 6};
constexpr Prefix kKilo{"k", 1e-3, 3};
constexpr Prefix kNone{"", 1.0, 0};
constexpr Prefix kMilli{"m", 1e3, -3};
constexpr Prefix kMicro{"\xC2\xB5", 1e6, -6};  // the micro sign
constexpr Prefix kNano{"n", 1e9, -9};
constexpr Prefix kPico{"p", 1e12, -12};

// The prefix of a reference magnitude: each applies above its threshold.
Prefix PrefixOf(double magnitude) {
  if (magnitude > 1e9) return kGiga;
  if (magnitude > 1e6) return kMega;
  if (magnitude > 1e3) return kKilo;
  if (magnitude > 1.0) return kNone;
  if (magnitude > 1e-3) return kMilli;
  if (magnitude > 1e-6) return kMicro;
  if (magnitude > 1e-9) return kNano;
  return kPico;
}

}  // namespace

int32_t StepExponent(double step) {
  step = std::fabs(step);
  if (step == 0.0 || !std::isfinite(step)) return 0;
  int32_t d = DecimalExponent(step);
  if (d > 0 && std::fmod(step, PowerOfTen(d)) != 0.0) --d;
  return d;
}

const TextString& FormatTickLabel(TextString& out, const char* format, double value, double reference, bool si,
                                  double step) {
  out.Clear();
  // Walked ticks carry the rounding of repeated additions (-1 + 10 x 0.1 is
  // -1.4e-16): a tick within a millionth of a step of zero is zero, and zero
  // is printed without a sign.
  if (std::fabs(value) <= std::fabs(step) * 1e-6) value = 0.0;
  const double magnitude = std::fabs(reference);
  const int32_t d = StepExponent(step);
  int32_t precision = 6;
  Prefix prefix = kNone;
  if (!si) {
    if (step != 0.0) precision = d > 0 ? 0 : -d;
  } else if (step == 0.0) {
    prefix = PrefixOf(magnitude);
  } else {
    // Up to 1000 a step of 1 or more prints whole numbers without a prefix;
    // finer steps take the prefix of the magnitude (none above 1).
    prefix = magnitude > 1e3 || d < 0 ? PrefixOf(magnitude) : kNone;
    precision = prefix.exponent - d;
    if (magnitude <= 1e3 && d >= 0) precision = 0;
  }
  AppendFormatted(out, format, std::max(precision, 0), value * prefix.scale, prefix.text);
  return out;
}

double NiceStep(double raw) {
  if (!(raw > 0.0) || !std::isfinite(raw)) return 0.0;
  const double p = PowerOfTen(DecimalExponent(raw));
  const double ratio = raw / p;
  double m = 10.0;
  if (ratio < 1.0) {
    m = 1.0;
  } else if (ratio < 2.0) {
    m = 2.0;
  } else if (ratio < 5.0) {
    m = 5.0;
  }
  return p * m;
}

double AutomaticHorizontalStep(double left, double right, int32_t width, const char* format, bool si,
                               LabelMeasure measure, void* context) {
  const double span = right - left;
  if (width < 1 || !std::isfinite(span) || span == 0.0) return 0.0;
  const double magnitude = std::max(std::fabs(left), std::fabs(right));
  TextString label;
  double candidate = 0.0;
  // A label of no width would never fill the plot: stop at one step per pixel.
  for (int32_t k = 2; k <= width + 1; ++k) {
    candidate = NiceStep(std::fabs(span) / k);
    FormatTickLabel(label, format, -magnitude, magnitude, si, candidate);
    const int64_t labelWidth = measure(context, label.CStr());
    if (2 * int64_t{k} * labelWidth > width) break;
  }
  return candidate;
}

double AutomaticVerticalStep(double top, double bottom, int32_t paneHeight, int32_t textHeight) {
  const int32_t lines = textHeight > 0 ? (paneHeight - 2) / textHeight : 0;
  const int32_t n = std::max(lines / 2, 1);
  return NiceStep(std::fabs(top - bottom) / n);
}

TickWalk::TickWalk(double low, double high, double step) : high_(high), step_(step) {
  done_ = !(step > 0.0) || !std::isfinite(low) || !std::isfinite(high) || !std::isfinite(step);
  value_ = done_ ? 0.0 : std::ceil(low / step - 1e-6) * step;
  Check();
}

void TickWalk::Next() {
  value_ += step_;
  ++count_;
  Check();
}

void TickWalk::Check() {
  // A step too small to move the value, or far too many ticks, ends the walk.
  constexpr uint32_t kMaxTicks = 1u << 16;
  if (!done_ && (value_ > high_ && (value_ - high_) * 1e6 > step_)) done_ = true;
  if (count_ >= kMaxTicks) done_ = true;
}

uint32_t LevelDivisions(double bottom, uint32_t maxDivisions) {
  const double n = std::trunc(std::fabs(bottom * -0.05));
  const double limit = std::max<uint32_t>(maxDivisions, 1);
  if (!(n >= 1.0)) return 1;  // also NaN
  return static_cast<uint32_t>(std::min(n, limit));
}

int32_t HorizontalLabelLeft(double tick, double left, double right, int32_t width, int32_t labelWidth) {
  double position = (tick - left) * (width - 1) / (right - left);
  if (!std::isfinite(position)) position = 0.0;
  position = std::clamp(position, -1e9, 1e9);
  int32_t x = static_cast<int32_t>(std::trunc(position)) - labelWidth / 2;
  const int32_t highest = width - labelWidth - 2;
  x = std::min(x, highest);
  return std::max(x, 2);
}

int32_t VerticalLabelTop(double tick, double top, double bottom, int32_t paneHeight, int32_t textHeight,
                         int32_t extraBottom) {
  const int32_t inner = paneHeight - 2;
  double position = (tick - bottom) * (inner - 1) / (top - bottom);
  if (!std::isfinite(position)) position = 0.0;
  position = std::clamp(position, -1e9, 1e9);
  const int32_t y = inner - static_cast<int32_t>(std::trunc(position)) - textHeight;
  if (y < 0) return 0;
  return std::min(y, inner - textHeight - extraBottom - 1);
}

}  // namespace tapsmith
