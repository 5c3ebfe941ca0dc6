/*
 * Applies one field edit to a limit pair: the edited value is bounded to its own range, then the
 * other value is pushed one gap away and bounded to its own range.
 */
#include "app/view_limits.h"

namespace tapsmith {
namespace {

// NaN gives the minimum, as the fields give it.
double Bound(double value, double minimum, double maximum) {
  if (!(value >= minimum)) return minimum;
  return value > maximum ? maximum : value;
}

}  // namespace

LimitPair EditUpperLimit(const LimitPairRules& rules, LimitPair limits, double upper) {
  limits.upper = Bound(upper, rules.upperMinimum, rules.upperMaximum);
  // With the dB rules and the pair -100 to 5, an upper edit to -105 leaves a gap of -5, so the
  // lower limit becomes -115.
  if (limits.upper - limits.lower < rules.gap) {
    limits.lower = Bound(limits.upper - rules.gap, rules.lowerMinimum, rules.lowerMaximum);
  }
  return limits;
}

LimitPair EditLowerLimit(const LimitPairRules& rules, LimitPair limits, double lower) {
  limits.lower = Bound(lower, rules.lowerMinimum, rules.lowerMaximum);
  if (limits.upper - limits.lower < rules.gap) {
    limits.upper = Bound(limits.lower + rules.gap, rules.upperMinimum, rules.upperMaximum);
  }
  return limits;
}

}  // namespace tapsmith
