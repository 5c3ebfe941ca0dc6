/*
 * Builds and drives the Aliasing page for the main window's session. Each control calls a static
 * handler with the page as context. Limit edits change `scale_`, then redraw the limit fields and
 * the view's vertical range. The linear box also recomputes the curves, while a decimation edit
 * goes through the window's RunHandler into the session. Compute packs the module design and the
 * session's aliasing decimation into an AliasingRequest, hands it to the view, then resets the
 * zoom's full range to the curves' span. While the page is hidden, Compute only sets `stale_`, and
 * ComputeIfStale catches up later.
 */
#include "app/aliasing_page.h"

#include "app/frequency_page.h"
#include "app/frequency_page_layout.h"
#include "app/main_window.h"
#include "app/window_controls.h"
#include "model/field_limits.h"
#include "plots/taps_views.h"
#include "toolkit/zell_button.h"
#include "toolkit/zell_integer_field.h"

namespace tapsmith {

// The constructor ends with ApplyScale and ShowDecimation, so the limit fields, the vertical range
// and the decimation field match `scale_` and the session before the page is first shown.
AliasingPage::AliasingPage(MainWindow& window, Zell_Window* page)
    : Zell_Window(page, 0, 0, page->width, page->height, 0), window_(window) {
  SetOptions(AnchorWidth | AnchorHeight);
  moduleLabel_ = MakeLabel(this, 4, 4, 40, 18, "Module");
  limits_ = new LimitFields(this, 48, 117, 18, 139, 4, 65, OnLimits, this);
  linearBox_ = MakeCheckBox(this, 208, 4, 50, 18, "Linear", false, OnLinearBox, this);
  zoom_ = new ZoomControls(this, OnZoom, this);
  decimationLabel_ = MakeLabel(this, 4, 26, 60, 18, "Decimation");
  decimation_ = MakeIntegerField(this, 68, 26, 40, 18, kDecimationLimits, OnDecimation, this);
  view_ = new AliasingView(this, 0, kPageViewsTop, width, height - kPageViewsTop);
  view_->AddPlotFlags(kPlotHorizontalAutoStep | kPlotVerticalAutoStep);
  view_->SetVerticalLabelWidth(kLevelLabelWidth);
  view_->Show();
  ApplyScale();
  ShowDecimation();
  Show();
}

// Only these two are deleted here; every other control is created through this page as its parent.
AliasingPage::~AliasingPage() {
  delete limits_;
  delete zoom_;
}

void AliasingPage::Resize(int32_t newWidth, int32_t newHeight) {
  // The width is compared before the base Resize changes it: a height-only change lays the page
  // out again but keeps the curves.
  const bool wider = newWidth != width;
  Zell_Window::Resize(newWidth, newHeight);
  LayOut();
  if (wider) Compute();
}

void AliasingPage::Compute() {
  // A hidden page only marks itself stale and returns.
  if (!IsVisibleChain()) {
    stale_ = true;
    return;
  }
  stale_ = false;
  const FilterSession& session = window_.Session();
  const FirFilter& design = session.Module();
  AliasingRequest request;
  request.taps = design.Taps();
  request.tapCount = design.TapCount();
  request.dataFormat = design.DataFormat();
  request.samplingRate = design.SamplingRate();
  request.decimation = session.Fields().aliasingDecimation;
  request.linear = scale_.Linear();
  view_->Compute(request);
  // The full range follows each new curve span, and the visible range is applied to the view again
  // afterwards.
  zoom_->Zoom().SetFullRange(0.0, view_->Curves().Span());
  ApplyVisibleRange();
}

void AliasingPage::ComputeIfStale() {
  if (stale_) Compute();
}

void AliasingPage::ShowDecimation() { ShowInteger(decimation_, window_.Session().Fields().aliasingDecimation); }

void AliasingPage::LayOut() {
  // Synchronise runs first, so the scroll bar height used for the view's height is current.
  zoom_->Synchronise();
  view_->SetBounds(0, kPageViewsTop, width, height - kPageViewsTop - zoom_->ScrollBarHeight());
}

void AliasingPage::ApplyScale() {
  limits_->SetRules(scale_.Rules());
  limits_->Show(scale_.Limits());
  // The upper limit goes first, as the top of the vertical axis.
  view_->SetVerticalRange(scale_.Limits().upper, scale_.Limits().lower);
}

void AliasingPage::ApplyVisibleRange() {
  const PageZoom& zoom = zoom_->Zoom();
  view_->SetHorizontalRange(zoom.VisibleLeft(), zoom.VisibleRight());
}

void AliasingPage::OnLimits(void* context, bool upper, double value) {
  auto* self = static_cast<AliasingPage*>(context);
  if (upper) {
    self->scale_.EditUpper(value);
  } else {
    self->scale_.EditLower(value);
  }
  self->ApplyScale();
}

void AliasingPage::OnLinearBox(void* context, Zell_Window* sender) {
  auto* self = static_cast<AliasingPage*>(context);
  self->scale_.SetLinear(static_cast<Zell_TextButton*>(sender)->Checked());
  self->ApplyScale();
  self->Compute();
}

void AliasingPage::OnDecimation(void* context, Zell_Window* sender) {
  auto* self = static_cast<AliasingPage*>(context);
  // The page never changes the session itself: the new factor reaches it only through the window's
  // RunHandler.
  const auto factor = static_cast<uint32_t>(IntegerValue(static_cast<Zell_IntegerField*>(sender)));
  self->window_.RunHandler([factor](FilterSession& session) { session.ChangeAliasingDecimation(factor); });
}

void AliasingPage::OnZoom(void* context, bool) {
  auto* self = static_cast<AliasingPage*>(context);
  self->ApplyVisibleRange();
  // The layout is redone only when Synchronise reports a change.
  if (self->zoom_->Synchronise()) self->LayOut();
}

}  // namespace tapsmith
