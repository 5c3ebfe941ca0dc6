// Where the main window opens: the stored placement, made at least the
// window's minimum size and no larger than the work area it lands on, and
// moved onto the primary monitor's work area when its top edge would lie on
// no monitor (a monitor unplugged since, a smaller screen), so that the user
// can always reach its title bar.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace tapsmith {

struct WindowPlacement {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const WindowPlacement&) const = default;
};

// How much of the window's top edge must lie in one monitor's work area for
// the stored position to be kept: this many pixels, or the whole width of a
// narrower window.
inline constexpr int32_t kReachableTopEdge = 64;

// `width` and `height` as stored (unsigned; absurd values are bounded too).
WindowPlacement BoundPlacement(int32_t left, int32_t top, uint32_t width, uint32_t height, int32_t minimumWidth,
                               int32_t minimumHeight, const MonitorInfo* monitors, int monitorCount);

// The same over the monitors the platform reports now.
WindowPlacement BoundPlacementToScreen(int32_t left, int32_t top, uint32_t width, uint32_t height,
                                       int32_t minimumWidth, int32_t minimumHeight);

}  // namespace tapsmith
