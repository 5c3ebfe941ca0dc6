/*
 * Keeps one horizontal zoom consistent: the level is capped at kMaxZoomLevel, and every change of
 * level or full range passes the old scroll position through ScrollTo so it stays inside the new
 * scroll range.
 */
#include "app/page_zoom.h"

#include <cmath>

namespace tapsmith {

bool PageZoom::SetLevel(uint32_t level) {
  if (level > kMaxZoomLevel) level = kMaxZoomLevel;
  const bool changed = level != level_;
  level_ = level;
  ScrollTo(position_);
  return changed;
}

void PageZoom::SetFullRange(double left, double right) {
  fullLeft_ = left;
  // An empty or reversed range gives width 0, so the visible width and the scroll range are 0 too.
  fullWidth_ = right > left ? right - left : 0.0;
  ScrollTo(position_);
}

bool PageZoom::KeepMinimumVisible() {
  // Example: minimum 10, full width 100, level 5: 320 and 160 exceed 100, 80 does not, so the
  // level becomes 3 (visible width 12.5).
  uint32_t level = level_;
  while (level > 0 && minimumVisible_ * std::ldexp(1.0, static_cast<int>(level)) > fullWidth_) --level;
  return SetLevel(level);
}

bool PageZoom::CanZoomIn() const {
  return level_ < kMaxZoomLevel && minimumVisible_ * std::ldexp(1.0, static_cast<int>(level_ + 1)) <= fullWidth_;
}

double PageZoom::VisibleWidth() const { return std::ldexp(fullWidth_, -static_cast<int>(level_)); }

double PageZoom::MaxScrollPosition() const {
  const double range = fullWidth_ - VisibleWidth();
  return range > 0.0 ? range : 0.0;
}

void PageZoom::ScrollTo(double position) {
  const double maximum = MaxScrollPosition();
  // The negated test sends NaN as well as negatives to 0.
  position_ = !(position > 0.0) ? 0.0 : position > maximum ? maximum : position;
}

double PageZoom::VisibleShare() const { return std::ldexp(1.0, -static_cast<int>(level_)); }

}  // namespace tapsmith
