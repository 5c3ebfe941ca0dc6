// The "Time domain" page: the taps of the module view's design as an impulse
// response, its amplitude limits, and the zoom, which keeps at least ten tap
// positions in view and puts the grid on whole tap positions. A panel that
// fills its tab page.
#pragma once

#include <cstdint>

#include "app/limit_fields.h"
#include "app/time_domain_grid.h"
#include "app/view_limits.h"
#include "app/zoom_controls.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

class MainWindow;
class TimeDomainView;

// Tap positions that stay visible however far the page is zoomed in.
inline constexpr double kMinimumVisibleTaps = 10.0;

class TimeDomainPage final : public Zell_Window {
 public:
  TimeDomainPage(MainWindow& window, Zell_Window* page);
  ~TimeDomainPage() override;

  void Resize(int32_t newWidth, int32_t newHeight) override;

  // Session refreshes: a new tap count or numbering, new taps.
  void LayOutTaps(uint32_t count, bool fromZero);
  void LoadTaps();

  // The view below the controls; the grid follows the window's width.
  void LayOut();

  TimeDomainView* View() const { return view_; }
  LimitFields& Limits() { return *limits_; }
  ZoomControls& Zoom() { return *zoom_; }
  TimeDomainGrid Grid() const { return grid_; }

 private:
  static void OnLimits(void* context, bool upper, double value);
  static void OnZoom(void* context, bool layout);
  // The zoom after a zoom step or a new tap count: the floor of ten taps,
  // then the visible range and the grid.
  void ApplyZoom();
  void ApplyGrid();

  MainWindow& window_;
  LimitPair amplitude_ = kInitialTimeDomainLimits;
  TimeDomainGrid grid_{0.0, 0};
  TimeDomainView* view_ = nullptr;
  LimitFields* limits_ = nullptr;
  ZoomControls* zoom_ = nullptr;
};

}  // namespace tapsmith
