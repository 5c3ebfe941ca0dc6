/*
 * Bounds a stored window placement against a list of monitor work areas. BoundPlacement keeps the
 * stored position when enough of the window's top edge lies in one monitor's work area, and then
 * bounds only the size to that area. Otherwise it bounds the size to the primary work area and
 * centres the window there. BoundPlacementToScreen gathers the platform's logical monitors and
 * passes them to BoundPlacement.
 */
#include "app/window_placement.h"

#include <algorithm>

#include "runtime/memory_zone.h"
#include "toolkit/display_scale.h"

namespace tapsmith {
namespace {

// The upper bound is max(minimum, available), so the minimum wins on a small work area. With a
// minimum of 400 and 1920 available, a stored 5000 gives 1920 and a stored 100 gives 400.
int32_t BoundSize(uint32_t stored, int32_t minimum, int32_t available) {
  const int32_t maximum = std::max(minimum, available);
  // The comparison is unsigned, so a huge stored value such as 0xFFFFFFFF is caught here before
  // the cast can turn it negative.
  if (stored > static_cast<uint32_t>(maximum)) return maximum;
  return std::max(static_cast<int32_t>(stored), minimum);
}

// Pixels of the row y from left to left + width that lie in the area.
int64_t TopEdgeInside(const PlatformRect& area, int32_t left, int32_t top, int32_t width) {
  // Only the single row `top` is tested, and the area's bottom is exclusive.
  if (top < area.top || top >= area.bottom) return 0;
  const int64_t from = std::max<int64_t>(left, area.left);
  // The sum is done in 64 bits, so left + width cannot overflow.
  const int64_t to = std::min<int64_t>(int64_t{left} + width, area.right);
  return std::max<int64_t>(to - from, 0);
}

}  // namespace

WindowPlacement BoundPlacement(int32_t left, int32_t top, uint32_t width, uint32_t height, int32_t minimumWidth,
                               int32_t minimumHeight, const MonitorInfo* monitors, int monitorCount) {
  WindowPlacement placement{left, top, 0, 0};
  // With no monitors, the position is kept and the size is only bounded by INT32_MAX / 2.
  if (monitorCount <= 0) {
    placement.width = BoundSize(width, minimumWidth, INT32_MAX / 2);
    placement.height = BoundSize(height, minimumHeight, INT32_MAX / 2);
    return placement;
  }
  // The stored width decides how much of the top edge has to show; a window
  // that is then made narrower keeps its left edge.
  const int32_t shownWidth = BoundSize(width, minimumWidth, INT32_MAX / 2);
  // A window 40 pixels wide needs all 40 pixels inside the area; a wider one needs 64.
  const int64_t needed = std::min(shownWidth, kReachableTopEdge);
  const MonitorInfo* home = nullptr;
  for (int i = 0; i < monitorCount; ++i) {
    // The first monitor in list order that holds enough of the edge is used.
    if (TopEdgeInside(monitors[i].workArea, left, top, shownWidth) >= needed) {
      home = &monitors[i];
      break;
    }
  }
  if (home) {
    placement.width = BoundSize(width, minimumWidth, home->workArea.Width());
    placement.height = BoundSize(height, minimumHeight, home->workArea.Height());
    return placement;
  }
  // monitors[0] is used when none is flagged primary; when several are flagged, the last one wins.
  const MonitorInfo* primary = &monitors[0];
  for (int i = 0; i < monitorCount; ++i) {
    if (monitors[i].primary) primary = &monitors[i];
  }
  const PlatformRect& area = primary->workArea;
  placement.width = BoundSize(width, minimumWidth, area.Width());
  placement.height = BoundSize(height, minimumHeight, area.Height());
  // Centres the window: a 1200-pixel window in an area running from 0 to 1920 gets a left edge of
  // 360.
  placement.left = area.left + (area.Width() - placement.width) / 2;
  placement.top = area.top + (area.Height() - placement.height) / 2;
  return placement;
}

WindowPlacement BoundPlacementToScreen(int32_t left, int32_t top, uint32_t width, uint32_t height,
                                       int32_t minimumWidth, int32_t minimumHeight) {
  const int count = MonitorCount();
  ZoneVector<MonitorInfo> monitors;
  for (int i = 0; i < count; ++i) {
    MonitorInfo info;
    if (GetLogicalMonitor(i, info)) monitors.push_back(info);
  }
  return BoundPlacement(left, top, width, height, minimumWidth, minimumHeight, monitors.data(),
                        static_cast<int>(monitors.size()));
}

}  // namespace tapsmith
