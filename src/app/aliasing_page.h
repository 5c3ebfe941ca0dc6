// The "Aliasing" page: the aliasing curves of a decimation of the module
// view's taps, with the module scale (linear or dB) and its limit fields, the
// page's own decimation field, and the zoom with its scroll bar. A panel that
// fills its tab page; a new width computes the curves again.
#pragma once

#include <cstdint>

#include "app/limit_fields.h"
#include "app/view_limits.h"
#include "app/zoom_controls.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

class MainWindow;
class AliasingView;
class Zell_IntegerField;
class Zell_Label;
class Zell_TextButton;

class AliasingPage final : public Zell_Window {
 public:
  AliasingPage(MainWindow& window, Zell_Window* page);
  ~AliasingPage() override;

  void Resize(int32_t newWidth, int32_t newHeight) override;

  // Computes the curves again from the session (a new design, data format,
  // decimation or scale, or a new width of the view). While the page is not
  // shown the work waits for ComputeIfStale: a hidden page's curves cost
  // the edits of a long filter milliseconds nobody sees.
  void Compute();
  // The page is shown: the curves follow the edits made meanwhile.
  void ComputeIfStale();
  // Shows the session's aliasing decimation.
  void ShowDecimation();
  void LayOut();

  AliasingView* View() const { return view_; }
  Zell_TextButton* LinearBox() const { return linearBox_; }
  LimitFields& Limits() { return *limits_; }
  Zell_IntegerField* DecimationField() const { return decimation_; }
  ZoomControls& Zoom() { return *zoom_; }
  const ModuleScale& Scale() const { return scale_; }

 private:
  static void OnLimits(void* context, bool upper, double value);
  static void OnLinearBox(void* context, Zell_Window* sender);
  static void OnDecimation(void* context, Zell_Window* sender);
  static void OnZoom(void* context, bool layout);
  void ApplyScale();
  void ApplyVisibleRange();

  MainWindow& window_;
  ModuleScale scale_;
  bool stale_ = false;
  AliasingView* view_ = nullptr;
  Zell_Label* moduleLabel_ = nullptr;
  LimitFields* limits_ = nullptr;
  Zell_TextButton* linearBox_ = nullptr;
  Zell_Label* decimationLabel_ = nullptr;
  Zell_IntegerField* decimation_ = nullptr;
  ZoomControls* zoom_ = nullptr;
};

}  // namespace tapsmith
