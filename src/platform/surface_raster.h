// Pixel-level helpers shared by the surface's drawing files: spans and pixels
// in buffer ("device") coordinates, clipped to the surface's clip rectangle.
// Device coordinates are 64-bit so that logical coordinates plus the origin
// never overflow. Internal to the surface implementation.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace tapsmith {

class SurfaceRaster {
 public:
  explicit SurfaceRaster(Surface& surface)
      : pixels_(surface.pixels_),
        stride_(surface.stride_),
        clipLeft_(surface.state_.clip.left),
        clipTop_(surface.state_.clip.top),
        clipRight_(surface.state_.clip.right),
        clipBottom_(surface.state_.clip.bottom),
        originX_(surface.state_.origin.x),
        originY_(surface.state_.origin.y),
        state_(surface.state_) {}

  // Narrows the clip further (device coordinates).
  void Narrow(int64_t left, int64_t top, int64_t right, int64_t bottom);

  int64_t DeviceX(int64_t x) const { return x + originX_; }
  int64_t DeviceY(int64_t y) const { return y + originY_; }
  int64_t ClipLeft() const { return clipLeft_; }
  int64_t ClipTop() const { return clipTop_; }
  int64_t ClipRight() const { return clipRight_; }
  int64_t ClipBottom() const { return clipBottom_; }
  bool ClipEmpty() const { return clipLeft_ >= clipRight_ || clipTop_ >= clipBottom_ || !pixels_; }
  uint32_t* Row(int64_t y) const { return pixels_ + y * stride_; }
  const Surface::State& State() const { return state_; }

  // Pixels x0 .. x1 - 1 of row y in one pixel value.
  void SolidSpan(int64_t y, int64_t x0, int64_t x1, uint32_t pixel) const;
  // Pixels x0 .. x1 - 1 of row y with the current brush (solid or hatched,
  // hatch gaps per background mode); a null brush draws nothing.
  void BrushSpan(int64_t y, int64_t x0, int64_t x1) const;
  void Plot(int64_t x, int64_t y, uint32_t pixel) const {
    if (x >= clipLeft_ && x < clipRight_ && y >= clipTop_ && y < clipBottom_) Row(y)[x] = pixel;
  }

 private:
  uint32_t* pixels_;
  int64_t stride_;
  int64_t clipLeft_, clipTop_, clipRight_, clipBottom_;
  int64_t originX_, originY_;
  const Surface::State& state_;
};

// Draws connected line segments with a pen in device coordinates, carrying
// the dash pattern from one segment to the next.
class LinePainter {
 public:
  LinePainter(const SurfaceRaster& raster, const Pen& pen);
  // From (x0, y0) towards (x1, y1). One-pixel pens leave out the end point;
  // wider pens cover every sample within half the width of the segment
  // (round ends), with an even width centred between pixel rows/columns.
  void Segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  bool Dashed() const { return period_ != 0; }
  // One pixel of a one-pixel pen's pattern at the current position of the
  // pattern, which then moves on by one.
  void Dot(int64_t x, int64_t y);

 private:
  void Thin(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  void Wide(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

  const SurfaceRaster& raster_;
  uint32_t ink_;
  uint32_t paper_;
  bool draws_;
  bool paintGaps_;
  int32_t width_;
  bool dashOn_[24];   // pattern, one entry per pixel
  int32_t period_;    // 0: solid
  int64_t phase_ = 0; // pixels drawn so far along the pattern
};

}  // namespace tapsmith
