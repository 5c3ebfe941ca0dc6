// The "Frequency domain" page: the module view and the phase view of the
// session's two designs, the check boxes that show them, the module scale
// (linear or dB, with its limit fields), the phase limits, and the zoom with
// its scroll bar, which both views follow. A panel that fills its tab page
// and lays its views out again whenever it is resized.
#pragma once

#include <cstdint>

#include "app/limit_fields.h"
#include "app/view_limits.h"
#include "app/zoom_controls.h"
#include "design/response_curve.h"
#include "model/filter_session.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

class MainWindow;
class ResponseView;
class Zell_TextButton;

// Pixels of the level labels left of the plots on the frequency and aliasing
// pages: one width for both frequency views keeps their axes in line.
inline constexpr int32_t kLevelLabelWidth = 46;

class FrequencyPage final : public Zell_Window {
 public:
  FrequencyPage(MainWindow& window, Zell_Window* page);
  ~FrequencyPage() override;

  void Resize(int32_t newWidth, int32_t newHeight) override;

  // Session refreshes.
  void DesignChanged(SessionView view);
  void PlaceMarkers();
  // The axes now run from 0 to fs/2: the zoom and scroll position are
  // applied again and the page laid out.
  void SetSamplingRate(double samplingRate);

  // The views below the controls: both halves, or one the whole height.
  void LayOut();

  ResponseView* View(SessionView view) const { return views_[view]; }
  Zell_TextButton* ModuleBox() const { return moduleBox_; }
  Zell_TextButton* PhaseBox() const { return phaseBox_; }
  Zell_TextButton* LinearBox() const { return linearBox_; }
  LimitFields& ModuleLimits() { return *moduleLimits_; }
  LimitFields& PhaseLimits() { return *phaseLimits_; }
  ZoomControls& Zoom() { return *zoom_; }
  const ModuleScale& Scale() const { return scale_; }

 private:
  static void OnViewBox(void* context, Zell_Window* sender);
  static void OnLinearBox(void* context, Zell_Window* sender);
  static void OnModuleLimits(void* context, bool upper, double value);
  static void OnPhaseLimits(void* context, bool upper, double value);
  static void OnZoom(void* context, bool layout);
  static void OnMarkerDragged(void* context, Zell_Window* sender, uint32_t index, double hertz);
  void ApplyScale();
  void ApplyVisibleRange();
  void EnableLimitFields();

  MainWindow& window_;
  ModuleScale scale_;
  LimitPair phase_ = kInitialPhaseLimits;
  ResponseSums sums_;  // one evaluation for both views
  ResponseView* views_[2] = {};
  Zell_TextButton* moduleBox_ = nullptr;
  Zell_TextButton* phaseBox_ = nullptr;
  Zell_TextButton* linearBox_ = nullptr;
  LimitFields* moduleLimits_ = nullptr;
  LimitFields* phaseLimits_ = nullptr;
  ZoomControls* zoom_ = nullptr;
};

}  // namespace tapsmith
