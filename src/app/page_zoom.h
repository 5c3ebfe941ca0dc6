// Zoom and scroll of one page of plots along the horizontal axis. The level L
// (0 ... 30) shows 1/2^L of the full range; the scroll position is where the
// visible part starts, counted from the left end of the full range, and runs
// from 0 to the full width less the visible width.
#pragma once

#include <cstdint>

namespace tapsmith {

inline constexpr uint32_t kMaxZoomLevel = 30;

class PageZoom {
 public:
  uint32_t Level() const { return level_; }
  bool Zoomed() const { return level_ > 0; }

  // Each returns true when the level changed; the scroll position is then
  // applied again to the new visible width.
  bool ZoomIn() { return SetLevel(level_ < kMaxZoomLevel ? level_ + 1 : level_); }
  bool ZoomOut() { return SetLevel(level_ > 0 ? level_ - 1 : 0); }
  bool WholeRange() { return SetLevel(0); }
  bool SetLevel(uint32_t level);

  // The full range of the axis; the scroll position is bounded again.
  void SetFullRange(double left, double right);
  double FullLeft() const { return fullLeft_; }
  double FullWidth() const { return fullWidth_; }

  // At least `units` stay visible (0: no floor): the time-domain page keeps
  // ten tap positions in view.
  void SetMinimumVisible(double units) { minimumVisible_ = units; }
  // Lowers the level one step at a time while fewer than the minimum would
  // be visible. True when the level changed.
  bool KeepMinimumVisible();
  // Whether one more zoom step would stay at or above the minimum.
  bool CanZoomIn() const;

  double VisibleWidth() const;
  // The scroll range: 0 ... MaxScrollPosition().
  double MaxScrollPosition() const;
  double ScrollPosition() const { return position_; }
  // Bounded to the scroll range.
  void ScrollTo(double position);
  double VisibleLeft() const { return fullLeft_ + position_; }
  double VisibleRight() const { return VisibleLeft() + VisibleWidth(); }
  // The visible share of the full width, the scroll bar's thumb.
  double VisibleShare() const;

 private:
  uint32_t level_ = 0;
  double fullLeft_ = 0.0;
  double fullWidth_ = 0.0;
  double position_ = 0.0;
  double minimumVisible_ = 0.0;
};

}  // namespace tapsmith
