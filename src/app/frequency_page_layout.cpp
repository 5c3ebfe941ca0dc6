/*
 * Works out where the module and phase views of the "Frequency domain" page go below its controls,
 * and keeps at least one of the two view boxes checked. Both functions take only sizes and flags
 * and keep no state.
 */
#include "app/frequency_page_layout.h"

#include <algorithm>

namespace tapsmith {

FrequencyViewsPlacement PlaceFrequencyViews(int32_t pageWidth, int32_t pageHeight, bool module, bool phase,
                                            int32_t scrollBarHeight) {
  FrequencyViewsPlacement placement;
  // With neither box checked, the module view is the one shown.
  placement.moduleShown = module || !phase;
  placement.phaseShown = phase;
  // Clamped so a page shorter than the controls and scroll bar gives views of zero height, never
  // negative.
  const int32_t bottom = std::max(kPageViewsTop, pageHeight - scrollBarHeight);
  const int32_t width = std::max(pageWidth, 0);
  const PlatformRect all{0, kPageViewsTop, width, bottom};
  if (placement.moduleShown && placement.phaseShown) {
    // Example: height 400, no scroll bar, so bottom is 400 and half is (400 - 48) / 2 = 176:
    // module 48 to 224, phase 224 to 400. An odd span gives phase the extra pixel.
    const int32_t half = (bottom - kPageViewsTop) / 2;
    placement.module = {0, kPageViewsTop, width, kPageViewsTop + half};
    placement.phase = {0, kPageViewsTop + half, width, bottom};
  } else if (placement.moduleShown) {
    placement.module = all;
  } else {
    placement.phase = all;
  }
  return placement;
}

bool KeepOneViewShown(bool checked, bool otherChecked) { return checked || !otherChecked; }

}  // namespace tapsmith
