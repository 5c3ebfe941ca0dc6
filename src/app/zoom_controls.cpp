/*
 * Builds one page's zoom buttons and scroll bar and routes their events into the PageZoom, then to
 * the page's callback. The buttons change the zoom at once, while scroll-bar moves are posted to
 * the GUI thread, read back from the bar and scrolled into the zoom. In both cases the page is
 * told with `layout` false and calls Synchronise, which copies the zoom's state into the widgets
 * and reports whether the bar came or went.
 */
#include "app/zoom_controls.h"

#include "toolkit/gui_thread.h"
#include "toolkit/zell_button.h"
#include "toolkit/zell_scroll_bar.h"

namespace tapsmith {
namespace {

// Round-button glyphs: plus, minus, and the square of the whole range.
constexpr uint32_t kZoomGlyphs[3] = {16, 17, 20};
constexpr int32_t kButtonGap = 2;
constexpr int32_t kRightMargin = 4;
constexpr int32_t kTop = 4;

}  // namespace

ZoomControls::ZoomControls(Zell_Window* page, ChangeFunction onChange, void* context)
    : onChange_(onChange), context_(context) {
  // The buttons are laid out from the right margin: on an 800-pixel page they sit at 738, 758 and
  // 778, and the last one ends at 796.
  int32_t left = page->width - kRightMargin - 3 * kZoomButtonSize - 2 * kButtonGap;
  for (int i = 0; i < 3; ++i) {
    auto* button = new Zell_RoundButton(page, left, kTop, kZoomButtonSize, kZoomButtonSize, kZoomGlyphs[i]);
    button->SetOptions(Zell_Window::AnchorRight);
    button->onAction.Set(OnButton, this);
    button->Show();
    buttons_[i] = button;
    left += kZoomButtonSize + kButtonGap;
  }
  // The bar is not shown here; Synchronise shows it only while the page is zoomed.
  scrollBar_ = new Zell_ScrollBar(page, 0, page->height - kZoomScrollBarHeight, page->width, kZoomScrollBarHeight,
                                  kScrollHorizontal | kScrollArrows);
  scrollBar_->SetOptions(Zell_Window::AnchorWidth | Zell_Window::AnchorBottom);
  scrollBar_->onScroll.Set(OnScroll, this);
  Synchronise();
}

int32_t ZoomControls::ScrollBarHeight() const { return scrollBar_->IsVisible() ? scrollBar_->height : 0; }

bool ZoomControls::Synchronise() {
  const bool zoomed = zoom_.Zoomed();
  buttons_[1]->SetEnabled(zoomed);
  buttons_[2]->SetEnabled(zoomed);
  buttons_[0]->SetEnabled(zoom_.CanZoomIn());
  const double visible = zoom_.VisibleWidth();
  // While not zoomed, the bar is hidden and gets a fixed range of 0 to 1.
  scrollBar_->SetRange(0.0, zoomed ? zoom_.MaxScrollPosition() : 1.0);
  scrollBar_->SetThumbFraction(static_cast<float>(zoom_.VisibleShare()));
  scrollBar_->SetPage(visible);
  // An arrow click moves a tenth of the visible width: with 50 taps visible, that is 5 taps.
  scrollBar_->SetArrowStep(visible / 10.0);
  scrollBar_->SetPosition(zoom_.ScrollPosition());
  // Returns false when the visibility already matches, so the page lays out again only on a
  // change.
  if (zoomed == scrollBar_->IsVisible()) return false;
  if (zoomed) {
    scrollBar_->Show();
  } else {
    scrollBar_->Hide();
  }
  return true;
}

void ZoomControls::OnButton(void* context, Zell_Window* sender) {
  auto* self = static_cast<ZoomControls*>(context);
  PageZoom& zoom = self->zoom_;
  bool changed;
  // Buttons are told apart by pointer; any sender that is neither of the first two buttons acts as
  // whole range.
  if (sender == self->buttons_[0]) {
    changed = zoom.ZoomIn();
  } else if (sender == self->buttons_[1]) {
    changed = zoom.ZoomOut();
  } else {
    changed = zoom.WholeRange();
  }
  if (!changed) return;
  // The page may lower the level again (the time domain's floor) before the
  // widgets follow; it calls Synchronise itself.
  self->onChange_(self->context_, false);
}

void ZoomControls::OnScroll(void* context, Zell_Window* sender, double) {
  // Nothing to do when it cannot be posted: the window is going.
  (void)RunOnGuiThread(sender, ScrollBarMoved, context);
}

void ZoomControls::ScrollBarMoved(void* context, Zell_Window*) {
  auto* self = static_cast<ZoomControls*>(context);
  const double position = self->scrollBar_->Position();
  // Equal positions, such as repeated posts of one move, return without calling the page.
  if (position == self->zoom_.ScrollPosition()) return;
  self->zoom_.ScrollTo(position);
  self->onChange_(self->context_, false);
}

}  // namespace tapsmith
