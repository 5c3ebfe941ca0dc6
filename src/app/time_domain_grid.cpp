/*
 * A pure function that picks the time-domain view's horizontal grid from the visible range, the
 * whole range and the main window's width.
 */
#include "app/time_domain_grid.h"

#include <cmath>

namespace tapsmith {

TimeDomainGrid ChooseTimeDomainGrid(double visibleLeft, double visibleRight, double fullWidth,
                                    int32_t windowWidth) {
  const bool narrow = windowWidth < kNarrowWindowWidth;
  TimeDomainGrid grid;
  const double rough = (visibleRight - visibleLeft) * 0.1;
  if (rough > 0.0 && std::isfinite(rough)) {
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double mantissa = rough / power;
    // Rounds the mantissa up to 1, 2, 5 or 10: a visible range of 0 to 370 gives rough 37, power
    // 10, mantissa 3.7, factor 5 and a step of 50.
    const double factor = mantissa <= 1.0 ? 1.0 : mantissa <= 2.0 ? 2.0 : mantissa <= 5.0 ? 5.0 : 10.0;
    grid.step = power * factor;
  }
  if (grid.step < 1.0) grid.step = 1.0;
  if (narrow && fullWidth / grid.step > 5.0) grid.step *= 2.0;
  grid.minorDivisions = narrow ? 4 : 5;
  // Caps the divisions at the step so each minor line stays on a whole tap: a step of 2 gets 2
  // divisions.
  if (grid.step < grid.minorDivisions) grid.minorDivisions = static_cast<uint32_t>(grid.step);
  return grid;
}

}  // namespace tapsmith
