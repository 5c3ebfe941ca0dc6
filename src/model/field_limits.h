// Limits of the fields through which the parameters of a filter are edited,
// shared by the main window's fields and the command line so that both bound
// values the same way before a design clamps them further.
#pragma once

#include <cstdint>

namespace tapsmith {

struct FieldLimits {
  double minimum;
  double maximum;
  double step;       // spin step; the FIR size steps by 2 under OddTaps
  int resolution;    // power of ten of the smallest digit shown: 0 units, -1 tenths, -2 hundredths
  const char* unit;  // "" when the field shows no unit
  bool siPrefix;     // a unit is shown with an automatic SI prefix (only the dB gain has none)
};

inline constexpr FieldLimits kFirSizeLimits = {2, 10001, 1, 0, "taps", true};
inline constexpr FieldLimits kCicOrderLimits = {1, 256, 1, 0, "", false};
inline constexpr FieldLimits kDecimationLimits = {2, 256, 1, 0, "", false};
inline constexpr FieldLimits kSamplingRateLimits = {4, 1000000000, 1, 0, "Hz", true};
inline constexpr FieldLimits kLowerCutoffLimits = {0, 500000000, 1, 0, "Hz", true};
inline constexpr FieldLimits kUpperCutoffLimits = {0, 500000000, 1, 0, "Hz", true};
inline constexpr FieldLimits kRampLimits = {-10, 10, 0.1, -1, "dB/oct", true};
inline constexpr FieldLimits kLinearGainLimits = {0.01, 9999, 1, -2, "", false};
inline constexpr FieldLimits kDecibelGainLimits = {-40, 80, 1, -2, "dB", false};

// The largest number of taps any design is given.
inline constexpr uint32_t kMaxTapCount = 10001;

// Bounds a value to a field's limits (NaN gives the minimum).
constexpr double BoundToField(const FieldLimits& limits, double value) {
  if (!(value >= limits.minimum)) return limits.minimum;
  return value > limits.maximum ? limits.maximum : value;
}
constexpr uint32_t BoundToField(const FieldLimits& limits, uint32_t value) {
  const auto minimum = static_cast<uint32_t>(limits.minimum);
  const auto maximum = static_cast<uint32_t>(limits.maximum);
  return value < minimum ? minimum : value > maximum ? maximum : value;
}

// The largest CIC order whose filter length, (decimation - 1) * order + 1,
// stays within kMaxTapCount; never above the order field's maximum.
constexpr uint32_t MaxCicOrder(uint32_t decimation) {
  if (decimation < 2) return static_cast<uint32_t>(kCicOrderLimits.maximum);
  const uint32_t order = (kMaxTapCount - 1) / (decimation - 1);
  const auto fieldMaximum = static_cast<uint32_t>(kCicOrderLimits.maximum);
  return order < fieldMaximum ? order : fieldMaximum;
}

}  // namespace tapsmith
