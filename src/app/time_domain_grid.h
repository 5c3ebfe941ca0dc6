// The horizontal grid of the time-domain view: a major step on whole tap
// positions chosen from the visible range (1, 2 or 5 times a power of ten,
// about a tenth of the range, never below one tap), coarser in a narrow main
// window, and minor divisions that also fall on whole tap positions.
#pragma once

#include <cstdint>

namespace tapsmith {

// Main windows narrower than this get the coarser grid.
inline constexpr int32_t kNarrowWindowWidth = 1000;

struct TimeDomainGrid {
  double step = 1.0;               // major step, in taps
  uint32_t minorDivisions = 1;     // minor divisions per major step
  bool operator==(const TimeDomainGrid&) const = default;
};

// `visibleLeft` ... `visibleRight`: the visible range of the axis; `fullWidth`:
// the width of its whole range; `windowWidth`: the main window's width.
TimeDomainGrid ChooseTimeDomainGrid(double visibleLeft, double visibleRight, double fullWidth,
                                    int32_t windowWidth);

}  // namespace tapsmith
