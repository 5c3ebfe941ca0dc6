/*
 * Builds the time-domain page's limit fields, zoom controls and view, and keeps them in step. A
 * new tap count resets the zoom's full range, a zoom change sets the visible range and the grid,
 * and a resize lays the view out again under the controls. The limit fields and zoom controls call
 * back through static handlers that take the page as their context.
 */
#include "app/time_domain_page.h"

#include "app/frequency_page_layout.h"
#include "app/main_window.h"
#include "plots/taps_views.h"

namespace tapsmith {

TimeDomainPage::TimeDomainPage(MainWindow& window, Zell_Window* page)
    : Zell_Window(page, 0, 0, page->width, page->height, 0), window_(window) {
  SetOptions(AnchorWidth | AnchorHeight);
  limits_ = new LimitFields(this, 4, 68, 18, 90, 4, 60, OnLimits, this);
  limits_->SetRules(kTimeDomainLimits);
  limits_->Show(amplitude_);
  zoom_ = new ZoomControls(this, OnZoom, this);
  // Zooming in stops once ten tap positions are visible.
  zoom_->Zoom().SetMinimumVisible(kMinimumVisibleTaps);
  view_ = new TimeDomainView(this, 0, kPageViewsTop, width, height - kPageViewsTop);
  view_->AddPlotFlags(kPlotVerticalAutoStep);
  view_->SetVerticalRange(amplitude_.upper, amplitude_.lower);
  view_->Show();
  Show();
}

TimeDomainPage::~TimeDomainPage() {
  delete limits_;
  delete zoom_;
}

void TimeDomainPage::Resize(int32_t newWidth, int32_t newHeight) {
  Zell_Window::Resize(newWidth, newHeight);
  LayOut();
}

void TimeDomainPage::LayOutTaps(uint32_t count, bool fromZero) {
  view_->LayOutTaps(count, fromZero);
  // The full range must be set before ApplyZoom, so that the floor and the grid work on the new
  // tap count.
  zoom_->Zoom().SetFullRange(view_->FullLeft(), view_->FullRight());
  ApplyZoom();
}

void TimeDomainPage::LoadTaps() {
  const FirFilter& design = window_.Session().Module();
  view_->LoadTaps(design.Taps(), design.TapCount());
}

void TimeDomainPage::LayOut() {
  zoom_->Synchronise();
  view_->SetBounds(0, kPageViewsTop, width, height - kPageViewsTop - zoom_->ScrollBarHeight());
  ApplyGrid();
}

void TimeDomainPage::ApplyZoom() {
  PageZoom& zoom = zoom_->Zoom();
  // Runs before the range is read, so a zoom step that went below ten taps is pulled back before
  // anything is drawn.
  zoom.KeepMinimumVisible();
  double left = zoom.VisibleLeft();
  double right = zoom.VisibleRight();
  // A single tap has no width to show: half a tap either side of it.
  if (right <= left) {
    left -= 0.5;
    right += 0.5;
  }
  view_->SetHorizontalRange(left, right);
  // Synchronise returns true only when the scroll bar appeared or vanished; LayOut then resizes
  // the view and applies the grid itself.
  if (zoom_->Synchronise()) {
    LayOut();
  } else {
    ApplyGrid();
  }
}

void TimeDomainPage::ApplyGrid() {
  const PageZoom& zoom = zoom_->Zoom();
  const TimeDomainGrid grid =
      ChooseTimeDomainGrid(zoom.VisibleLeft(), zoom.VisibleRight(), zoom.FullWidth(), window_.width);
  // grid_ starts as {0, 0}, which ChooseTimeDomainGrid never returns because its step is at least
  // 1, so the first call always reaches the view.
  if (grid == grid_) return;
  grid_ = grid;
  view_->SetHorizontalStep(grid.step);
  view_->SetHorizontalMinorDivisions(grid.minorDivisions);
}

void TimeDomainPage::OnLimits(void* context, bool upper, double value) {
  auto* self = static_cast<TimeDomainPage*>(context);
  // With limits -1 to 1, an upper value of -0.995 leaves a gap of 0.005, below 0.01, so the lower
  // limit is pushed to -1.005.
  self->amplitude_ = upper ? EditUpperLimit(kTimeDomainLimits, self->amplitude_, value)
                           : EditLowerLimit(kTimeDomainLimits, self->amplitude_, value);
  self->limits_->Show(self->amplitude_);
  self->view_->SetVerticalRange(self->amplitude_.upper, self->amplitude_.lower);
}

void TimeDomainPage::OnZoom(void* context, bool) { static_cast<TimeDomainPage*>(context)->ApplyZoom(); }

}  // namespace tapsmith
