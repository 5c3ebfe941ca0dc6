// Zell_ScrollBar: values and their rules, the thumb geometry, paging with
// auto-repeat, dragging, the arrows and the wheel, and the face.
#include "toolkit/zell_scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "toolkit/gui_thread.h"
#include "toolkit/repeat_timer.h"

namespace tapsmith {

namespace {

// The arrows act once on the press, then repeat after this delay at the period below.
constexpr uint32_t kArrowFirstDelayMs = 500;
constexpr uint32_t kArrowRepeatMs = 100;
// The wheel delta of one notch; smaller deltas accumulate in wheelRest_.
constexpr int32_t kWheelNotch = 120;
// A thumb at least this long shows grip lines across its middle.
constexpr int32_t kGripMinimum = 14;

}  // namespace

Zell_ScrollBar::Zell_ScrollBar(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                               uint32_t flags)
    : Zell_Window(parent, x, y, width, height, flags) {
  backColour = 0x302020;
  frameColour = 0x604040;
  if (flags & kScrollArrows) {
    bool horizontal = (flags & kScrollHorizontal) != 0;
    for (int i = 0; i < 2; ++i) {
      uint32_t glyph = horizontal ? 7u + static_cast<uint32_t>(i) : 5u + static_cast<uint32_t>(i);
      auto* arrow = new Zell_GlyphButton(this, 0, 0, 1, 1, glyph);
      arrow->SetKind(ButtonKind::kRepeat);
      arrow->firstDelay = kArrowFirstDelayMs;
      arrow->repeatPeriod = kArrowRepeatMs;
      arrow->onAction.Set(OnArrow, this);
      arrow->Show();
      // arrows_[0] is the top or left arrow, as LayOutArrows places it; OnArrow steps toward the
      // start for it.
      arrows_[i] = arrow;
    }
    LayOutArrows();
  }
}

// A page repeat still running for this bar would otherwise tick on a destroyed bar.
Zell_ScrollBar::~Zell_ScrollBar() { StopRepeatFor(this); }

double Zell_ScrollBar::Position() const { return values_.position; }
double Zell_ScrollBar::Max() const { return values_.maxPos; }
double Zell_ScrollBar::Min() const { return values_.minPos; }
double Zell_ScrollBar::Page() const { return values_.page; }
double Zell_ScrollBar::ArrowStep() const { return values_.arrowStep; }
float Zell_ScrollBar::ThumbFraction() const { return values_.thumbFraction; }

void Zell_ScrollBar::SetPosition(double value) {
  if (std::isnan(value)) return;
  // NaN is ignored and the value is clamped to the limits; an equal value costs nothing.
  value = std::clamp(value, values_.minPos, values_.maxPos);
  if (value == values_.position) return;
  values_.position = value;
  // onScroll is reported here only while paging or dragging; StepBy reports its own steps, and a
  // position set by the owner reports nothing.
  if (HasState(kStatePaging | kStateDragging)) onScroll(this, value);
  Invalidate(true);
}

void Zell_ScrollBar::SetMax(double value) {
  if (std::isnan(value) || value == values_.maxPos) return;
  values_.maxPos = value;
  // The minimum is pushed below a maximum set at or under it: max 5 with min 10 makes min 4, and
  // the position is lowered to at most 5.
  if (values_.minPos >= value) values_.minPos = value - 1;
  values_.position = std::min(values_.position, value);
  Invalidate(true);
}

void Zell_ScrollBar::SetMin(double value) {
  if (std::isnan(value) || value == values_.minPos) return;
  values_.minPos = value;
  if (values_.maxPos <= value) values_.maxPos = value + 1;
  values_.position = std::max(values_.position, value);
  Invalidate(true);
}

void Zell_ScrollBar::SetRange(double minimum, double maximum) {
  // The order keeps each call from crossing the other bound: 0..10 to 20..30 sets max 30 first, so
  // SetMin(20) then finds the maximum already above it and pushes nothing.
  if (minimum < Max()) {
    SetMin(minimum);
    SetMax(maximum);
  } else {
    SetMax(maximum);
    SetMin(minimum);
  }
}

// Page, arrow step and wheel step are stored as given, without checks, and do not repaint.
void Zell_ScrollBar::SetPage(double value) { values_.page = value; }
void Zell_ScrollBar::SetArrowStep(double value) { values_.arrowStep = value; }
void Zell_ScrollBar::SetWheelStep(double value) { values_.wheelStep = value; }

void Zell_ScrollBar::SetThumbFraction(float fraction) {
  if (std::isnan(fraction)) return;
  // The thumb's share of the track is kept within 0 to 1.
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  if (fraction == values_.thumbFraction) return;
  values_.thumbFraction = fraction;
  Invalidate(true);
}

void Zell_ScrollBar::SetThumbEdge(int32_t edge) {
  edge = std::max(edge, 0);
  if (edge == values_.thumbEdge) return;
  values_.thumbEdge = edge;
  Invalidate(true);
}

void Zell_ScrollBar::SetTrackBevelWidth(int32_t bevel) {
  // The track bevel is at most half the bar's width and height, never negative.
  bevel = std::max(0, std::min({bevel, width / 2, height / 2}));
  if (bevel == trackBevel_) return;
  trackBevel_ = bevel;
  Invalidate(true);
}

// ---- Geometry ----

void Zell_ScrollBar::LayOutArrows() {
  if (!arrows_[0]) return;
  // With a frame the arrows sit inside it.
  int32_t inset = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  int32_t innerW = std::max(width - 2 * inset, 0);
  int32_t innerH = std::max(height - 2 * inset, 0);
  if (IsHorizontal()) {
    // Arrows are square when they can be, but each takes at most half the length: a 100x16 bar
    // with a 1-pixel frame has 98x14 inside, so 14-pixel arrows at x 1 and 85.
    int32_t side = std::min(innerH, innerW / 2);
    arrows_[0]->SetBounds(inset, inset, side, innerH);
    arrows_[1]->SetBounds(inset + innerW - side, inset, side, innerH);
  } else {
    int32_t side = std::min(innerW, innerH / 2);
    arrows_[0]->SetBounds(inset, inset, innerW, side);
    arrows_[1]->SetBounds(inset, inset + innerH - side, innerW, side);
  }
}

void Zell_ScrollBar::Resize(int32_t newWidth, int32_t newHeight) {
  Zell_Window::Resize(newWidth, newHeight);
  // A smaller bar may need a thinner track bevel and new arrow places.
  trackBevel_ = std::max(0, std::min({trackBevel_, width / 2, height / 2}));
  LayOutArrows();
}

PlatformRect Zell_ScrollBar::ContentRect() const {
  int32_t inset = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  // The track is what lies inside the frame, the arrows and the bevel, never of negative size.
  PlatformRect r{inset, inset, width - inset, height - inset};
  if (arrows_[0]) {
    if (IsHorizontal()) {
      r.left += arrows_[0]->width;
      r.right -= arrows_[1]->width;
    } else {
      r.top += arrows_[0]->height;
      r.bottom -= arrows_[1]->height;
    }
  }
  r.left += trackBevel_;
  r.top += trackBevel_;
  r.right -= trackBevel_;
  r.bottom -= trackBevel_;
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

PlatformRect Zell_ScrollBar::ThumbFor(const Values& v) const {
  PlatformRect content = ContentRect();
  // With equal limits the thumb fills the whole track.
  if (v.maxPos == v.minPos) return content;
  bool horizontal = IsHorizontal();
  int32_t length = horizontal ? content.Width() : content.Height();
  auto thumb = static_cast<int32_t>(static_cast<float>(length) * v.thumbFraction);
  // The thumb is the fraction of the length, at least twice thumbEdge, at most the length: length
  // 200, fraction 0.1 and thumbEdge 15 give 30.
  thumb = std::min(std::max(thumb, 2 * v.thumbEdge), length);
  double f = (v.position - v.minPos) / (v.maxPos - v.minPos);
  // A vertical bar measures the offset from the bottom, so minPos is at the bottom: limits 0 to
  // 100 at 25 with length 200 and thumb 30 give 0.25 times 170, truncated to 42.
  auto offset = static_cast<int32_t>(f * (length - thumb));
  PlatformRect r = content;
  if (horizontal) {
    r.left = content.left + offset;
    r.right = r.left + thumb;
  } else {
    r.bottom = content.bottom - offset;
    r.top = r.bottom - thumb;
  }
  return r;
}

PlatformRect Zell_ScrollBar::ThumbRect() const { return ThumbFor(values_); }

// The inverse of ThumbFor: p is the thumb's left or top edge. A vertical track of 170 with p at
// its top plus 85 gives maxPos minus half the range.
double Zell_ScrollBar::PositionForThumbEdge(int32_t p) const {
  const Values& v = values_;
  PlatformRect content = ContentRect();
  PlatformRect thumb = ThumbFor(v);
  double range = v.maxPos - v.minPos;
  if (IsHorizontal()) {
    int32_t track = content.Width() - thumb.Width();
    if (p <= content.left || track <= 0) return v.minPos;
    if (p < content.left + track) return v.minPos + (p - content.left) * range / track;
    return v.maxPos;
  }
  int32_t track = content.Height() - thumb.Height();
  if (p <= content.top || track <= 0) return v.maxPos;
  if (p < content.top + track) return v.maxPos - (p - content.top) * range / track;
  return v.minPos;
}

// ---- Steps ----

void Zell_ScrollBar::StepBy(double amount, bool towardStart) {
  // Toward the top is up a vertical bar's values; toward the left is down a
  // horizontal bar's.
  bool grow = towardStart != IsHorizontal();
  double before = Position();
  SetPosition(grow ? before + amount : before - amount);
  double after = Position();
  // While paging or dragging SetPosition has reported already, so StepBy reports only outside
  // them.
  if (after != before && !HasState(kStatePaging | kStateDragging)) onScroll(this, after);
}

void Zell_ScrollBar::OnArrow(void* context, Zell_Window* sender) {
  auto* bar = static_cast<Zell_ScrollBar*>(context);
  if (OnGuiThreadOf(bar)) {
    bar->StepBy(bar->ArrowStep(), sender == bar->arrows_[0]);  // the press
    return;
  }
  // A repeat: the step is the GUI thread's (the owner's onScroll may reach
  // the platform). Nothing more to do when it cannot be posted.
  static_cast<void>(RunOnGuiThread(bar, ArrowTask, sender));
}

void Zell_ScrollBar::ArrowTask(void* context, Zell_Window* target) {
  auto* bar = static_cast<Zell_ScrollBar*>(target);
  auto* arrow = static_cast<Zell_GlyphButton*>(context);
  if (!arrow->Pressed()) return;  // a repeat that arrives after the release
  bar->StepBy(bar->ArrowStep(), arrow == bar->arrows_[0]);
}

// Pages toward the pointer; a pointer over the thumb pages nothing, so held paging stops once the
// thumb reaches it. A vertical bar grows when the pointer is above the thumb.
void Zell_ScrollBar::PageOnce() {
  const Values& v = values_;
  PlatformRect thumb = ThumbFor(v);
  int32_t px = pointerX_;
  int32_t py = pointerY_;
  if (IsHorizontal()) {
    if (px >= thumb.right) {
      SetPosition(v.position + v.page);
    } else if (px < thumb.left) {
      SetPosition(v.position - v.page);
    }
  } else if (py < thumb.top) {
    SetPosition(v.position + v.page);
  } else if (py >= thumb.bottom) {
    SetPosition(v.position - v.page);
  }
}

void Zell_ScrollBar::PageTick(void* context) {
  auto* bar = static_cast<Zell_ScrollBar*>(context);
  // Each tick sets the interval to kPageRepeatMs; the repeat stops once paging has ended or the
  // step cannot be posted to the GUI thread.
  SetRepeatInterval(kPageRepeatMs);
  if (!bar->HasState(kStatePaging) || !RunOnGuiThread(bar, PageTask, nullptr)) StopRepeat();
}

void Zell_ScrollBar::PageTask(void*, Zell_Window* target) {
  auto* bar = static_cast<Zell_ScrollBar*>(target);
  if (!bar->HasState(kStatePaging)) return;  // released meanwhile
  // A bar hidden or disabled meanwhile stops paging (its release may go elsewhere).
  if (!bar->IsVisibleChain() || !bar->IsEnabledChain()) {
    bar->EndPagingAndDragging();
    return;
  }
  // The step itself runs on the GUI thread, where SetPosition may call onScroll.
  bar->PageOnce();
}

void Zell_ScrollBar::EndPagingAndDragging() {
  // ClearWidgetState returns the bits set before, so the repeat is stopped only for paging and the
  // repaint comes only after a drag, whose thumb face differs.
  uint32_t old = ClearWidgetState(kStatePaging | kStateDragging);
  if (old & kStatePaging) StopRepeatFor(this);
  if (old & kStateDragging) Invalidate(true);
}

// ---- Mouse ----

void Zell_ScrollBar::OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  switch (kind) {
    case MouseKind::kLeftDown:
    case MouseKind::kLeftDouble: {
      const Values& v = values_;
      // With no range, or disabled, a press does nothing, not even capture.
      if (v.maxPos == v.minPos || !IsEnabledChain()) return;
      PlatformRect thumb = ThumbFor(v);
      bool onThumb = mx >= thumb.left && mx < thumb.right && my >= thumb.top && my < thumb.bottom;
      // Captured so moves and the release reach the bar when the pointer leaves it.
      CaptureMouse();
      if (onThumb) {
        // The pointer's distance from the thumb's leading edge: pressed 6 pixels below a vertical
        // thumb's top, the top then follows the pointer's y minus 6.
        grabOffset_ = IsHorizontal() ? mx - thumb.left : my - thumb.top;
        SetWidgetState(kStateDragging);
        Invalidate(true);
        return;
      }
      pointerX_ = mx;
      pointerY_ = my;
      SetWidgetState(kStatePaging);
      WindowWatch watch(this);
      PageOnce();
      // PageOnce may call onScroll, whose handler can destroy the bar or end the paging.
      if (!watch.Alive() || !HasState(kStatePaging)) return;
      // Without a worker thread the press pages once.
      static_cast<void>(StartRepeat(PageTick, this, kPageRepeatMs));
      return;
    }
    case MouseKind::kMove:
      // A move without the left button during paging or dragging means the release never arrived.
      if (HasState(kStatePaging | kStateDragging) && !(keys & kMouseLeft)) {
        // The release went elsewhere (the capture was taken away).
        EndPagingAndDragging();
        return;
      }
      if (HasState(kStatePaging)) {
        pointerX_ = mx;
        pointerY_ = my;
        return;
      }
      if (HasState(kStateDragging)) {
        // The thumb's leading edge follows the pointer less the grab offset, turned back into a
        // position.
        SetPosition(PositionForThumbEdge((IsHorizontal() ? mx : my) - grabOffset_));
        return;
      }
      Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
      return;
    case MouseKind::kLeftUp: {
      EndPagingAndDragging();
      ReleaseMouse();
      return;
    }
    case MouseKind::kWheel: {
      if (!IsEnabledChain()) return;
      wheelRest_ += wheelDelta;
      int32_t notches = wheelRest_ / kWheelNotch;
      wheelRest_ -= notches * kWheelNotch;
      if (notches == 0) return;
      // Without a wheel step the arrow step is used: delta 240 with arrow step 5 gives 2 notches
      // and a step of 10 toward the start.
      double step = values_.wheelStep != 0.0 ? values_.wheelStep : values_.arrowStep;
      StepBy(step * std::abs(notches), notches > 0);
      return;
    }
    default:
      Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
      return;
  }
}

// ---- Face ----

void Zell_ScrollBar::Paint() {
  PaintRect(clipRect, backColour);
  PlatformRect track = clipRect;
  // The track lies between the arrows, which paint themselves.
  if (arrows_[0]) {
    if (IsHorizontal()) {
      track.left += arrows_[0]->width;
      track.right -= arrows_[1]->width;
    } else {
      track.top += arrows_[0]->height;
      track.bottom -= arrows_[1]->height;
    }
  }
  bool enabled = IsEnabledChain();
  PaintBevel(BevelStyle::kSunken, trackBevel_, frameColour, track);
  PaintRect(track, trackColour);

  PlatformRect thumb = ThumbRect();
  // An empty thumb (a track with no room) draws nothing more.
  if (thumb.Empty()) return;
  ColourRef face = faceColour;
  // Disabled and dragging faces are faceColour scaled by these ratios; disabled takes precedence
  // over dragging.
  if (!enabled) {
    face = Scale(faceColour, 6, 7);
  } else if (HasState(kStateDragging)) {
    face = Scale(faceColour, 9, 8);
  }
  PlatformRect inner = thumb;
  PaintBevel(BevelStyle::kRaised, 1, face, inner);
  PaintRect(inner, face);
  // A disabled thumb gets no grip lines.
  if (!enabled) return;
  // Three short grip lines across the middle of a long enough thumb.
  bool horizontal = IsHorizontal();
  int32_t length = horizontal ? thumb.Width() : thumb.Height();
  int32_t across = horizontal ? inner.Height() : inner.Width();
  // Grip lines need a thumb at least kGripMinimum long and 6 pixels across.
  if (length < kGripMinimum || across < 6) return;
  int32_t middle = horizontal ? (thumb.left + thumb.right) / 2 : (thumb.top + thumb.bottom) / 2;
  for (int32_t i = -1; i <= 1; ++i) {
    // Three pairs around the middle: middle 50 gives lines at 46, 49 and 52, each followed one
    // pixel on by a line in a second shade.
    int32_t at = middle + 3 * i - 1;
    if (horizontal) {
      SetPenLook(Scale(face, 3, 2), PenStyle::kSolid, 1);
      PaintLine(at, inner.top + 3, at, inner.bottom - 3);
      SetPenLook(Scale(face, 1, 2), PenStyle::kSolid, 1);
      PaintLine(at + 1, inner.top + 3, at + 1, inner.bottom - 3);
    } else {
      SetPenLook(Scale(face, 3, 2), PenStyle::kSolid, 1);
      PaintLine(inner.left + 3, at, inner.right - 3, at);
      SetPenLook(Scale(face, 1, 2), PenStyle::kSolid, 1);
      PaintLine(inner.left + 3, at + 1, inner.right - 3, at + 1);
    }
  }
}

}  // namespace tapsmith
