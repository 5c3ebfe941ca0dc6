// The zoom of one page of plots: the three round buttons at the right of the
// page's top row (zoom in, zoom out, whole range) and the horizontal scroll
// bar along the bottom, shown only while zoomed, over a PageZoom. The page is
// told whenever the visible range changed, and whether the scroll bar came or
// went (its plots then need laying out again).
#pragma once

#include <cstdint>

#include "app/page_zoom.h"
#include "runtime/memory_zone.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

class Zell_RoundButton;
class Zell_ScrollBar;

inline constexpr int32_t kZoomButtonSize = 18;
inline constexpr int32_t kZoomScrollBarHeight = 16;

class ZoomControls : public ZoneObject {
 public:
  // The page's callback: the visible range changed; `layout` when the scroll
  // bar was shown or hidden.
  using ChangeFunction = void (*)(void* context, bool layout);

  ZoomControls(Zell_Window* page, ChangeFunction onChange, void* context);

  PageZoom& Zoom() { return zoom_; }
  const PageZoom& Zoom() const { return zoom_; }
  // The rows the scroll bar takes from the bottom of the page (0 while hidden).
  int32_t ScrollBarHeight() const;
  // After the zoom state was changed directly: enables the buttons, shows or
  // hides the scroll bar and gives it the range; true when its visibility changed.
  bool Synchronise();

  Zell_RoundButton* ZoomInButton() const { return buttons_[0]; }
  Zell_RoundButton* ZoomOutButton() const { return buttons_[1]; }
  Zell_RoundButton* WholeRangeButton() const { return buttons_[2]; }
  Zell_ScrollBar* ScrollBar() const { return scrollBar_; }


 private:
  static void OnButton(void* context, Zell_Window* sender);
  // The bar moves on the auto-repeat worker too (arrows, paging): the
  // visible range follows it on the GUI thread.
  static void OnScroll(void* context, Zell_Window* sender, double position);
  static void ScrollBarMoved(void* context, Zell_Window* bar);

  ChangeFunction onChange_;
  void* context_;
  PageZoom zoom_;
  Zell_RoundButton* buttons_[3] = {};
  Zell_ScrollBar* scrollBar_ = nullptr;
};

}  // namespace tapsmith
