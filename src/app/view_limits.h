// The vertical limits of the main window's plots, edited in pairs of fields
// ("lower <-> upper"): each field is bounded to its own range, and a pair that
// comes closer than its minimum gap pushes the other field away. The module
// view and the aliasing view switch between a linear and a dB scale and
// remember the last limits of each scale.
#pragma once

#include <cstdint>

namespace tapsmith {

// The two fields of a limit pair and how far apart they must stay.
struct LimitPairRules {
  double lowerMinimum, lowerMaximum;
  double upperMinimum, upperMaximum;
  double gap;          // the upper limit stays at least this far above the lower
  double step;         // spin step of both fields
  int resolution;      // power of ten of the smallest digit shown
  const char* unit;    // "" for none
};

struct LimitPair {
  double lower;
  double upper;
};

// Module scale in dB: -300 ... 290 and -290 ... 300, 10 dB apart.
inline constexpr LimitPairRules kDecibelModuleLimits = {-300, 290, -290, 300, 10, 1, 0, "dB"};
// Linear module scale: 0 ... 9.99 and 0.01 ... 10, 0.01 apart.
inline constexpr LimitPairRules kLinearModuleLimits = {0, 9.99, 0.01, 10, 0.01, 0.001, -3, ""};
// Phase in degrees, whole numbers, 10 degrees apart.
inline constexpr LimitPairRules kPhaseLimits = {-180, 170, -170, 180, 10, 1, 0, ""};
// Time-domain amplitude, 0.01 apart.
inline constexpr LimitPairRules kTimeDomainLimits = {-100, 99.9, -99.9, 100, 0.01, 0.1, -2, ""};

inline constexpr LimitPair kInitialDecibelModuleLimits = {-100, 5};
inline constexpr LimitPair kInitialLinearModuleLimits = {0, 1.5};
inline constexpr LimitPair kInitialPhaseLimits = {-180, 180};
inline constexpr LimitPair kInitialTimeDomainLimits = {-1, 1};

// The upper field was edited: it is bounded to its range, and a lower limit
// closer than the gap becomes upper - gap.
LimitPair EditUpperLimit(const LimitPairRules& rules, LimitPair limits, double upper);
// The lower field was edited: likewise, the upper limit becomes lower + gap.
LimitPair EditLowerLimit(const LimitPairRules& rules, LimitPair limits, double lower);

// The module scale of a view that shows either a linear module or one in dB.
class ModuleScale {
 public:
  bool Linear() const { return linear_; }
  // Switches the scale; the limits become those last used in that scale.
  void SetLinear(bool linear) { linear_ = linear; }
  const LimitPairRules& Rules() const { return linear_ ? kLinearModuleLimits : kDecibelModuleLimits; }
  LimitPair Limits() const { return remembered_[linear_ ? 1 : 0]; }
  // The edited pair is remembered for the current scale.
  void EditUpper(double upper) { Remembered() = EditUpperLimit(Rules(), Limits(), upper); }
  void EditLower(double lower) { Remembered() = EditLowerLimit(Rules(), Limits(), lower); }

 private:
  LimitPair& Remembered() { return remembered_[linear_ ? 1 : 0]; }

  bool linear_ = false;
  LimitPair remembered_[2] = {kInitialDecibelModuleLimits, kInitialLinearModuleLimits};
};

}  // namespace tapsmith
