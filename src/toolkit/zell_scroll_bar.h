// Zell_ScrollBar: a vertical or horizontal bar with a track, a thumb that the
// user drags, paging by a press on the track (repeated while held), optional
// auto-repeat arrow buttons at both ends, and the mouse wheel.
//
// Directions: a vertical bar has its maximum at the top, a horizontal bar its
// minimum at the left. The up arrow, the left arrow and the wheel turned away
// from the user all move the thumb toward the top or the left (a vertical
// bar's position grows, a horizontal bar's shrinks).
//
// Threads: the repeats of the arrows and of paging are timed by the
// auto-repeat worker, which hands each step to the GUI thread: the values
// change, and onScroll is called, on the GUI thread only.
#pragma once

#include "toolkit/zell_button.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

// Creation flags of a scroll bar, beside Zell_Window::Flag.
enum ScrollBarFlag : uint32_t {
  kScrollArrows = 0x80,       // arrow buttons at both ends
  kScrollHorizontal = 0x100,  // horizontal; vertical without it
};

class Zell_ScrollBar : public Zell_Window {
 public:
  // Widget state bits.
  static constexpr uint32_t kStatePaging = kStateFirstWidget;         // 0x10000
  static constexpr uint32_t kStateDragging = kStateFirstWidget << 1;  // 0x20000
  // Milliseconds between page steps while the track is held.
  static constexpr uint32_t kPageRepeatMs = 250;

  // flags: ScrollBarFlag bits (and Zell_Window::Flag bits).
  Zell_ScrollBar(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
  ~Zell_ScrollBar() override;

  void OnMouse(MouseKind kind, uint32_t keys, int32_t x, int32_t y, int32_t wheelDelta) override;
  void Paint() override;
  void Resize(int32_t newWidth, int32_t newHeight) override;

  bool IsHorizontal() const { return HasFlag(kScrollHorizontal); }
  double Position() const;
  double Max() const;
  double Min() const;
  double Page() const;
  double ArrowStep() const;
  float ThumbFraction() const;

  // Clamped into [Min, Max]; calls onScroll only while the user drags or pages.
  void SetPosition(double value);
  // A maximum not above the minimum moves the minimum to value - 1; the
  // position is limited to the new maximum.
  void SetMax(double value);
  // A minimum not below the maximum moves the maximum to value + 1; the
  // position is limited to the new minimum.
  void SetMin(double value);
  // Both limits in the order that keeps either from moving the other (a
  // maximum not above the minimum still moves the minimum below it).
  void SetRange(double minimum, double maximum);
  // The step of a page press (default 1).
  void SetPage(double value);
  // The step of an arrow (default 1); also the wheel's step unless SetWheelStep set one.
  void SetArrowStep(double value);
  // The step of one wheel notch; 0 (the default) uses the arrow step.
  void SetWheelStep(double value);
  // The thumb's length as a share of the track, 0..1 (default 0.1).
  void SetThumbFraction(float fraction);
  // The thumb is at least twice this long (default 1).
  void SetThumbEdge(int32_t edge);
  // The track's bevel, at most half the width and half the height (default 1).
  void SetTrackBevelWidth(int32_t bevel);

  // Geometry, in the bar's coordinates: the area the thumb runs in (inside the
  // arrows and the track's bevel), and the thumb for the current values.
  PlatformRect ContentRect() const;
  PlatformRect ThumbRect() const;
  // The position a drag puts the thumb's leading edge (top or left) at `pixel`.
  double PositionForThumbEdge(int32_t pixel) const;

  Zell_GlyphButton* UpOrLeftArrow() const { return arrows_[0]; }
  Zell_GlyphButton* DownOrRightArrow() const { return arrows_[1]; }

  // Called with the new position: on a change by the user (arrows, paging,
  // dragging, wheel). Programmatic SetPosition outside a drag stays silent.
  WindowCallback<double> onScroll;
  ColourRef faceColour = 0x806060;   // thumb
  ColourRef trackColour = 0x302020;  // inside the track's bevel

 private:
  struct Values {
    double page = 1.0;
    double maxPos = 100.0;
    double minPos = 0.0;
    double position = 50.0;
    double arrowStep = 1.0;
    double wheelStep = 0.0;
    float thumbFraction = 0.1f;
    int32_t thumbEdge = 1;
  };

  // One arrow's or wheel notch's step toward the top/left (towardStart) or the
  // other way, through SetPosition, then onScroll when the position changed.
  void StepBy(double amount, bool towardStart);
  void PageOnce();
  void EndPagingAndDragging();
  void LayOutArrows();
  // The repeat worker's ticks and the GUI-thread steps they post.
  static void PageTick(void* context);
  static void PageTask(void* context, Zell_Window* target);
  static void OnArrow(void* context, Zell_Window* sender);
  static void ArrowTask(void* context, Zell_Window* target);
  PlatformRect ThumbFor(const Values& values) const;

  Values values_;
  Zell_GlyphButton* arrows_[2] = {nullptr, nullptr};
  int32_t trackBevel_ = 1;
  int32_t grabOffset_ = 0;  // pointer less the thumb's leading edge while dragging
  int32_t pointerX_ = 0;    // remembered while paging
  int32_t pointerY_ = 0;
  int32_t wheelRest_ = 0;   // wheel delta short of a whole notch
};

}  // namespace tapsmith
