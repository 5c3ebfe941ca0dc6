/*
 * Shows two response plots, module and phase, over one frequency axis. Check boxes choose which
 * plots are shown, limit fields set each vertical range, and zoom controls set the visible
 * horizontal range. Callbacks update scale_ or phase_ and push them into the plots through
 * ApplyScale or SetVerticalRange. Zoom changes reach both plots through ApplyVisibleRange, and
 * LayOut places or hides them. Marker drags return to the session through the main window's
 * RunHandler.
 */
#include "app/frequency_page.h"

#include "app/frequency_page_layout.h"
#include "app/main_window.h"
#include "app/window_controls.h"
#include "plots/response_view.h"
#include "toolkit/zell_button.h"

namespace tapsmith {

FrequencyPage::FrequencyPage(MainWindow& window, Zell_Window* page)
    : Zell_Window(page, 0, 0, page->width, page->height, 0), window_(window) {
  SetOptions(AnchorWidth | AnchorHeight);
  moduleBox_ = MakeCheckBox(this, 4, 4, 50, 18, "Module", true, OnViewBox, this);
  moduleLimits_ = new LimitFields(this, 58, 127, 18, 149, 4, 65, OnModuleLimits, this);
  linearBox_ = MakeCheckBox(this, 218, 4, 50, 18, "Linear", false, OnLinearBox, this);
  phaseBox_ = MakeCheckBox(this, 4, 26, 50, 18, "Phase", false, OnViewBox, this);
  phaseLimits_ = new LimitFields(this, 58, 127, 18, 149, 26, 65, OnPhaseLimits, this);
  // Phase fields get fixed kPhaseLimits rules here. Module fields get theirs from scale_ in
  // ApplyScale, since those rules can change with the linear setting.
  phaseLimits_->SetRules(kPhaseLimits);
  phaseLimits_->Show(phase_);
  zoom_ = new ZoomControls(this, OnZoom, this);

  FilterSession& session = window.Session();
  for (const SessionView view : {kModuleView, kPhaseView}) {
    // Each plot starts filling the page below kPageViewsTop; LayOut later sets its real bounds.
    auto* plot = new ResponseView(this, 0, kPageViewsTop, width, height - kPageViewsTop,
                                  view == kModuleView ? ResponseKind::kModule : ResponseKind::kPhase);
    plot->AddPlotFlags(kPlotHorizontalAutoStep | kPlotVerticalAutoStep);
    plot->SetVerticalLabelWidth(kLevelLabelWidth);
    plot->SetFilter(&session.Design(view));
    plot->SetSharedSums(&sums_);
    plot->onFirstChange.Set(OnMarkerDragged, this);
    plot->onSecondChange.Set(OnMarkerDragged, this);
    views_[view] = plot;
  }
  views_[kPhaseView]->SetVerticalRange(phase_.upper, phase_.lower);
  // ApplyScale needs the module plot, so it must follow the loop. SetSamplingRate then sets the
  // zoom range and lays the plots out.
  ApplyScale();
  EnableLimitFields();
  SetSamplingRate(session.Module().SamplingRate());
  Show();
}

// Only the three helpers made with new are deleted here; the check boxes and plots are not.
FrequencyPage::~FrequencyPage() {
  delete moduleLimits_;
  delete phaseLimits_;
  delete zoom_;
}

void FrequencyPage::Resize(int32_t newWidth, int32_t newHeight) {
  Zell_Window::Resize(newWidth, newHeight);
  LayOut();
}

void FrequencyPage::DesignChanged(SessionView view) { views_[view]->DesignChanged(); }

void FrequencyPage::PlaceMarkers() {
  views_[kModuleView]->PlaceCutoffMarkers();
  views_[kPhaseView]->PlaceCutoffMarkers();
}

void FrequencyPage::SetSamplingRate(double samplingRate) {
  // At 48000 Hz the full range is 0 to 24000 Hz.
  zoom_->Zoom().SetFullRange(0.0, samplingRate * 0.5);
  ApplyVisibleRange();
  LayOut();
}

void FrequencyPage::LayOut() {
  // Synchronise runs before placement, so the scroll bar height passed on is current.
  zoom_->Synchronise();
  const FrequencyViewsPlacement placement =
      PlaceFrequencyViews(width, height, moduleBox_->Checked(), phaseBox_->Checked(),
                          zoom_->ScrollBarHeight());
  const PlatformRect* rects[2] = {&placement.module, &placement.phase};
  const bool shown[2] = {placement.moduleShown, placement.phaseShown};
  for (const SessionView view : {kModuleView, kPhaseView}) {
    ResponseView* plot = views_[view];
    // A hidden plot keeps its old bounds until it is shown again.
    if (!shown[view]) {
      plot->Hide();
      continue;
    }
    const PlatformRect& rect = *rects[view];
    plot->SetBounds(rect.left, rect.top, rect.Width(), rect.Height());
    plot->Show();
  }
}

void FrequencyPage::ApplyScale() {
  moduleLimits_->SetRules(scale_.Rules());
  moduleLimits_->Show(scale_.Limits());
  ResponseView* module = views_[kModuleView];
  // Only the module plot takes the linear flag; the phase plot's level scale is never changed
  // here.
  if (scale_.Linear()) {
    module->AddPlotFlags(kPlotLinearLevel);
  } else {
    module->RemovePlotFlags(kPlotLinearLevel);
  }
  module->SetVerticalRange(scale_.Limits().upper, scale_.Limits().lower);
}

void FrequencyPage::ApplyVisibleRange() {
  const PageZoom& zoom = zoom_->Zoom();
  // Both plots, hidden ones included, get the same range, so a plot is already in step when it is
  // shown again.
  for (ResponseView* plot : views_) plot->SetHorizontalRange(zoom.VisibleLeft(), zoom.VisibleRight());
}

void FrequencyPage::EnableLimitFields() {
  const bool module = moduleBox_->Checked();
  moduleLimits_->SetEnabled(module);
  // The linear box is enabled only with the module view, because linear scaling applies only to
  // the module plot.
  linearBox_->SetEnabled(module);
  phaseLimits_->SetEnabled(phaseBox_->Checked());
}

void FrequencyPage::OnViewBox(void* context, Zell_Window* sender) {
  auto* self = static_cast<FrequencyPage*>(context);
  auto* box = static_cast<Zell_TextButton*>(sender);
  Zell_TextButton* other = box == self->moduleBox_ ? self->phaseBox_ : self->moduleBox_;
  // One of the two views is always shown.
  const bool keep = KeepOneViewShown(box->Checked(), other->Checked());
  if (keep != box->Checked()) box->SetChecked(keep);
  self->EnableLimitFields();
  self->LayOut();
}

void FrequencyPage::OnLinearBox(void* context, Zell_Window* sender) {
  auto* self = static_cast<FrequencyPage*>(context);
  self->scale_.SetLinear(static_cast<Zell_TextButton*>(sender)->Checked());
  self->ApplyScale();
}

void FrequencyPage::OnModuleLimits(void* context, bool upper, double value) {
  auto* self = static_cast<FrequencyPage*>(context);
  if (upper) {
    self->scale_.EditUpper(value);
  } else {
    self->scale_.EditLower(value);
  }
  self->ApplyScale();
}

void FrequencyPage::OnPhaseLimits(void* context, bool upper, double value) {
  auto* self = static_cast<FrequencyPage*>(context);
  // The edit goes through kPhaseLimits, and the kept value is shown back, so the fields display
  // what was accepted rather than what was typed.
  self->phase_ = upper ? EditUpperLimit(kPhaseLimits, self->phase_, value)
                       : EditLowerLimit(kPhaseLimits, self->phase_, value);
  self->phaseLimits_->Show(self->phase_);
  self->views_[kPhaseView]->SetVerticalRange(self->phase_.upper, self->phase_.lower);
}

void FrequencyPage::OnZoom(void* context, bool) {
  auto* self = static_cast<FrequencyPage*>(context);
  self->ApplyVisibleRange();
  // Layout is redone only when Synchronise returns true.
  if (self->zoom_->Synchronise()) self->LayOut();
}

void FrequencyPage::OnMarkerDragged(void* context, Zell_Window* sender, uint32_t index, double hertz) {
  auto* self = static_cast<FrequencyPage*>(context);
  // Any sender other than the module plot is taken as the phase plot.
  const SessionView view = sender == self->views_[kModuleView] ? kModuleView : kPhaseView;
  // The drag reaches the session only through the window's RunHandler, not by calling the session
  // directly.
  self->window_.RunHandler([&](FilterSession& session) { session.DragMarker(view, index, hertz); });
}

}  // namespace tapsmith
