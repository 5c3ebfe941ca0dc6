// The views of the "Frequency domain" page: the module view and the phase
// view share the page below its controls; with both shown the module view
// takes the upper half (rounded down) and the phase view the rest. One of
// them is always shown.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace tapsmith {

// Top of the plots on every page, below the two rows of controls.
inline constexpr int32_t kPageViewsTop = 48;

struct FrequencyViewsPlacement {
  bool moduleShown = true;
  bool phaseShown = false;
  PlatformRect module;  // empty when hidden
  PlatformRect phase;
};

// `scrollBarHeight` is 0 while the page is not zoomed (no scroll bar).
FrequencyViewsPlacement PlaceFrequencyViews(int32_t pageWidth, int32_t pageHeight, bool module, bool phase,
                                            int32_t scrollBarHeight);

// The "Module" or "Phase" box was clicked to
// `checked`: unchecking it while the other is off checks it again. Returns
// the box's state to show.
bool KeepOneViewShown(bool checked, bool otherChecked);

}  // namespace tapsmith
