// Zell_Spin: two auto-repeating arrow buttons that step a value between
// limits, with an optional drag strip between them, and the wheel. Number
// fields attach one at their right edge.
#pragma once

#include <cstdint>

#include "toolkit/zell_button.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

// Spin option bits (in the window's options).
enum SpinOption : uint32_t {
  kSpinStrip = 0x40,       // the drag strip between the arrows
  kSpinHorizontal = 0x80,  // arrows side by side: increment left, decrement right
};

// Widget state bit: the strip is being dragged.
inline constexpr uint32_t kSpinDragging = 0x10000;

class Zell_Spin : public Zell_Window {
 public:
  // Milliseconds from an arrow's press to its first repeat, and between repeats.
  static constexpr uint32_t kFirstDelay = 500;
  static constexpr uint32_t kRepeatPeriod = 100;

  Zell_Spin(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);

  void OnMouse(MouseKind kind, uint32_t keys, int32_t x, int32_t y, int32_t wheelDelta) override;
  void Paint() override;
  void Resize(int32_t newWidth, int32_t newHeight) override;

  double Value() const { return value_; }
  // Bounded to the limits; calls nothing back.
  void SetValue(double value);
  double MinValue() const { return minValue_; }
  double MaxValue() const { return maxValue_; }
  // In either order; the value is bounded to the new limits.
  void SetLimits(double minValue, double maxValue);
  double Step() const { return step_; }
  void SetStep(double step) { step_ = step; }
  int32_t StripWidth() const { return stripWidth_; }
  // Pixels each arrow gives up to the strip (the strip is twice as wide).
  void SetStripWidth(int32_t pixels);
  int32_t PixelsPerStep() const { return pixelsPerStep_; }
  // Drag distance of one step; at least 1.
  void SetPixelsPerStep(int32_t pixels);
  // SpinOption bits; they change the layout and the arrows.
  void SetSpinOptions(uint32_t mask);
  void ClearSpinOptions(uint32_t mask);

  // `count` steps up (negative: down), as that many arrow actions at once:
  // the direction's callback, then the bounded value and onValue when it changed.
  void StepBy(int32_t count);

  Zell_GlyphButton* IncrementButton() const { return increment_; }
  Zell_GlyphButton* DecrementButton() const { return decrement_; }
  // Where the strip lies (empty without kSpinStrip).
  PlatformRect StripRect() const;

  WindowCallback<double> onValue;
  WindowCallback<> onIncrement;
  WindowCallback<> onDecrement;
  ColourRef stripColour = 0x806060;

 private:
  static void ArrowAction(void* context, Zell_Window* sender);
  void Layout();
  int32_t AlongDrag(int32_t px, int32_t py) const;

  Zell_GlyphButton* decrement_ = nullptr;
  Zell_GlyphButton* increment_ = nullptr;
  int32_t wheelAccumulator_ = 0;
  int32_t dragAccumulator_ = 0;
  int32_t dragLast_ = 0;
  int32_t stripWidth_ = 1;
  double step_ = 1.0;
  double maxValue_ = 100.0;
  double minValue_ = 0.0;
  double value_ = 0.0;
  int32_t pixelsPerStep_ = 1;
};

// How far a window's frame reaches in from each edge.
int32_t FrameInset(const Zell_Window& w);

}  // namespace tapsmith
