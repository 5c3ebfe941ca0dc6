// Zell_Spin: the arrows, the drag strip and the wheel.
#include "toolkit/zell_spin.h"

#include <algorithm>
#include <cstdint>

#include "toolkit/gui_thread.h"


namespace tapsmith {

namespace {

constexpr uint32_t kGlyphUp = 5;
constexpr uint32_t kGlyphDown = 6;
constexpr uint32_t kGlyphLeft = 7;
constexpr uint32_t kGlyphRight = 8;
constexpr int32_t kWheelNotch = 120;

// An arrow of a spin: an auto-repeat glyph button that hands the wheel on to
// its spin (the arrow holds the capture while the pointer is over it).
class SpinArrow : public Zell_GlyphButton {
 public:
  // The arrow is created at 1x1 and placed later by Zell_Spin::Layout; as a repeat button, its
  // onAction fires on the press and then again every repeatPeriod milliseconds after firstDelay.
  SpinArrow(Zell_Spin* spin, uint32_t glyphNumber) : Zell_GlyphButton(spin, 0, 0, 1, 1, glyphNumber) {
    SetKind(ButtonKind::kRepeat);
    firstDelay = Zell_Spin::kFirstDelay;
    repeatPeriod = Zell_Spin::kRepeatPeriod;
  }
  void OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) override {
    if (kind == MouseKind::kWheel) {
      // The wheel goes to the spin in the spin's coordinates: this arrow's x and y are its offset
      // inside the spin, so adding them turns the arrow's pointer position into the spin's.
      Parent()->OnMouse(kind, keys, mx + x, my + y, wheelDelta);
      return;
    }
    Zell_GlyphButton::OnMouse(kind, keys, mx, my, wheelDelta);
  }
};

void StepOnGuiThread(void* direction, Zell_Window* target) {
  // The step direction (+1 or -1) travels as the pointer value itself, so nothing has to be
  // allocated or freed between the worker and the GUI thread.
  static_cast<Zell_Spin*>(target)->StepBy(static_cast<int32_t>(reinterpret_cast<intptr_t>(direction)));
}

}  // namespace

// Groove and ridge frames are drawn as two bevels and so take twice frameWidth; every other style
// except kNone takes frameWidth once.
int32_t FrameInset(const Zell_Window& w) {
  switch (w.FrameStyle()) {
    case BevelStyle::kNone:
      return 0;
    case BevelStyle::kGroove:
    case BevelStyle::kRidge:
      return 2 * w.frameWidth;
    default:
      return w.frameWidth;
  }
}

Zell_Spin::Zell_Spin(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : Zell_Window(parent, x, y, width, height, RepaintOnState) {
  backColour = 0x806060;
  frameColour = 0x806060;
  // Both arrows are children of the spin; Layout gives them their glyphs and bounds, so it must
  // run after both exist.
  decrement_ = new SpinArrow(this, kGlyphDown);
  increment_ = new SpinArrow(this, kGlyphUp);
  for (Zell_GlyphButton* arrow : {decrement_, increment_}) {
    arrow->onAction.Set(ArrowAction, this);
    arrow->Show();
  }
  Layout();
}

void Zell_Spin::ArrowAction(void* context, Zell_Window* sender) {
  auto* spin = static_cast<Zell_Spin*>(context);
  // Any sender other than the increment arrow counts as the decrement arrow.
  intptr_t direction = sender == spin->increment_ ? 1 : -1;
  // Repeats come from the auto-repeat worker: the step, and whatever the
  // owner does with the value, run on the GUI thread.
  if (OnGuiThreadOf(spin)) {
    spin->StepBy(static_cast<int32_t>(direction));
  } else {
    // The return value of RunOnGuiThread is discarded; if the post does not happen, that repeat's
    // step is simply lost.
    static_cast<void>(RunOnGuiThread(spin, StepOnGuiThread, reinterpret_cast<void*>(direction)));
  }
}

void Zell_Spin::StepBy(int32_t count) {
  // A zero count fires neither onIncrement nor onDecrement.
  if (count == 0) return;
  // The direction's callback may destroy the spin, so the watch is checked before any member is
  // touched again.
  WindowWatch watch(this);
  (count > 0 ? onIncrement : onDecrement)(this);
  if (!watch.Alive()) return;
  // The callback fires even when the value is already at its limit. Example: value 99, step 1,
  // count 3 gives 102, clamped to 100, and onValue gets 100; a second call then leaves 100
  // unchanged and returns without onValue.
  double next = std::clamp(value_ + count * step_, minValue_, maxValue_);
  if (next == value_) return;
  value_ = next;
  onValue(this, next);
}

void Zell_Spin::SetValue(double value) {
  // Only NaN compares unequal to itself; a NaN value would make std::clamp's result meaningless.
  if (value != value) return;  // NaN
  value_ = std::clamp(value, minValue_, maxValue_);
}

void Zell_Spin::SetLimits(double minValue, double maxValue) {
  if (minValue != minValue || maxValue != maxValue) return;  // NaN
  // Either order works: SetLimits(10, 0) gives minimum 0 and maximum 10.
  minValue_ = std::min(minValue, maxValue);
  maxValue_ = std::max(minValue, maxValue);
  value_ = std::clamp(value_, minValue_, maxValue_);
}

void Zell_Spin::SetStripWidth(int32_t pixels) {
  // A negative width becomes 0, and an unchanged width skips the relayout and repaint.
  pixels = std::max(pixels, 0);
  if (pixels == stripWidth_) return;
  stripWidth_ = pixels;
  Layout();
  Invalidate(true);
}

void Zell_Spin::SetPixelsPerStep(int32_t pixels) { pixelsPerStep_ = std::max(pixels, 1); }

void Zell_Spin::SetSpinOptions(uint32_t mask) {
  // Bits outside kSpinStrip and kSpinHorizontal are dropped, so these two calls cannot change the
  // window's other options.
  SetOptions(mask & (kSpinStrip | kSpinHorizontal));
  Layout();
}

void Zell_Spin::ClearSpinOptions(uint32_t mask) {
  ClearOptions(mask & (kSpinStrip | kSpinHorizontal));
  Layout();
}

void Zell_Spin::Resize(int32_t newWidth, int32_t newHeight) {
  Zell_Window::Resize(newWidth, newHeight);
  Layout();
}

PlatformRect Zell_Spin::StripRect() const {
  if (!HasOption(kSpinStrip)) return {};
  int32_t inset = FrameInset(*this);
  // c is the area inside the frame, the same one Layout divides between the arrows.
  PlatformRect c{inset, inset, width - inset, height - inset};
  if (HasOption(kSpinHorizontal)) {
    int32_t half = c.left + c.Width() / 2;
    return {std::max(half - stripWidth_, c.left), c.top, std::min(half + stripWidth_, c.right), c.bottom};
  }
  int32_t half = c.top + c.Height() / 2;
  // The strip is centred on the middle of the content and reaches stripWidth_ each way, clipped to
  // the content. Example: height 40 and inset 1 give content 1..39 with its middle at 20; strip
  // width 3 gives 17..23.
  return {c.left, std::max(half - stripWidth_, c.top), c.right, std::min(half + stripWidth_, c.bottom)};
}

// Increment in the top (left) half, decrement in the other; each gives up
// the strip's width when the strip is shown.
void Zell_Spin::Layout() {
  bool horizontal = HasOption(kSpinHorizontal);
  // In a horizontal spin the increment arrow sits on the left and shows the left glyph.
  increment_->glyph = horizontal ? kGlyphLeft : kGlyphUp;
  decrement_->glyph = horizontal ? kGlyphRight : kGlyphDown;
  int32_t inset = FrameInset(*this);
  PlatformRect c{inset, inset, width - inset, height - inset};
  int32_t strip = HasOption(kSpinStrip) ? stripWidth_ : 0;
  if (horizontal) {
    int32_t half = c.Width() / 2;
    increment_->SetBounds(c.left, c.top, std::max(half - strip, 0), c.Height());
    decrement_->SetBounds(c.left + half + strip, c.top, std::max(c.Width() - half - strip, 0), c.Height());
  } else {
    int32_t half = c.Height() / 2;
    increment_->SetBounds(c.left, c.top, c.Width(), std::max(half - strip, 0));
    // Example: content height 38 from top 1 and strip width 3 give increment 1..17 and decrement
    // 23..39, which leaves exactly StripRect's 17..23 between them; the sizes never go below 0.
    decrement_->SetBounds(c.left, c.top + half + strip, c.Width(), std::max(c.Height() - half - strip, 0));
  }
  increment_->Invalidate(true);
  decrement_->Invalidate(true);
  Invalidate(true);
}

int32_t Zell_Spin::AlongDrag(int32_t px, int32_t py) const { return HasOption(kSpinHorizontal) ? px : py; }

void Zell_Spin::OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  bool onStrip = StripRect().Contains(mx, my);
  CursorShape dragCursor = HasOption(kSpinHorizontal) ? CursorShape::kSizeWe : CursorShape::kSizeNs;
  switch (kind) {
    case MouseKind::kLeftDown:
    case MouseKind::kLeftDouble:
      // Presses outside the strip are ignored here.
      if (!onStrip) return;
      SetWidgetState(kSpinDragging);
      dragLast_ = AlongDrag(mx, my);
      dragAccumulator_ = 0;
      // The capture keeps moves coming while the drag leaves the spin.
      CaptureMouse();
      return;
    case MouseKind::kMove: {
      if (!HasState(kSpinDragging)) {
        if (onStrip) {
          SetCursorShape(dragCursor);
        } else {
          Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
        }
        return;
      }
      int32_t along = AlongDrag(mx, my);
      dragAccumulator_ += along - dragLast_;
      dragLast_ = along;
      // The accumulator carries the pixels short of a whole step into the next move. Example: with
      // 4 pixels per step, a move of 10 gives 2 steps and keeps 2; integer division truncates
      // toward zero, so an upward remainder is kept the same way.
      int32_t steps = dragAccumulator_ / pixelsPerStep_;
      dragAccumulator_ -= steps * pixelsPerStep_;
      // Towards the increment arrow (up, or left) raises the value.
      StepBy(-steps);
      return;
    }
    case MouseKind::kLeftUp: {
      // The state bits from before the clear show whether a drag was in progress; a release
      // without a drag leaves the capture alone.
      if (!(ClearWidgetState(kSpinDragging) & kSpinDragging)) return;
      ReleaseMouse();
      return;
    }
    case MouseKind::kWheel: {
      wheelAccumulator_ += wheelDelta;
      // One notch is kWheelNotch delta units, and partial deltas add up. Example: two deltas of 60
      // make one step up; a delta of -240 makes two steps down.
      int32_t steps = wheelAccumulator_ / kWheelNotch;
      wheelAccumulator_ -= steps * kWheelNotch;
      StepBy(steps);
      return;
    }
    default:
      Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
      return;
  }
}

void Zell_Spin::Paint() {
  PaintRect(clipRect, backColour);
  PlatformRect strip = StripRect();
  // Without the strip, the arrows cover everything else.
  if (strip.Empty()) return;
  PaintBevel(BevelStyle::kRaised, stripWidth_, stripColour, strip);
  PaintRect(strip, backColour);
}

}  // namespace tapsmith
