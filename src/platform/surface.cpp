/*
 * Manages a 32-bit pixel buffer that is either allocated, zeroed and owned (Create) or borrowed
 * from the caller (Wrap), together with drawing state: an origin that maps logical to device
 * coordinates, a clip kept in device coordinates, a brush and a background. Clip calls turn
 * logical rectangles into device ones through DeviceRect, which shifts and limits them in 64 bits.
 * FillRect and GetPixel work on pixels_ directly, while brush and pixel drawing go through a
 * SurfaceRaster built from the surface. Create and Wrap reset the state, and a move leaves the
 * source empty.
 */
#include "platform/surface.h"

#include <algorithm>
#include <cstring>

#include "platform/surface_raster.h"

namespace tapsmith {

// An empty overlap collapses to the default rectangle: {0,0,10,10} and {5,5,20,20} give
// {5,5,10,10}, while disjoint rectangles give PlatformRect{}.
PlatformRect IntersectRects(const PlatformRect& a, const PlatformRect& b) {
  PlatformRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
  if (r.Empty()) return PlatformRect{};
  return r;
}

namespace {

// A logical rectangle moved by the origin and limited to `bounds`, all in 64
// bits so that huge coordinates cannot overflow.
PlatformRect DeviceRect(const PlatformRect& rect, PixelPoint origin, const PlatformRect& bounds) {
  // Example: rect {-5,0,10,10}, origin (3,0) and bounds {0,0,8,8} give left max(-2,0)=0, right
  // min(13,8)=8, bottom 8, so {0,0,8,8}; the results lie within int32 bounds, so the casts below
  // keep them.
  int64_t left = std::max<int64_t>(int64_t{rect.left} + origin.x, bounds.left);
  int64_t top = std::max<int64_t>(int64_t{rect.top} + origin.y, bounds.top);
  int64_t right = std::min<int64_t>(int64_t{rect.right} + origin.x, bounds.right);
  int64_t bottom = std::min<int64_t>(int64_t{rect.bottom} + origin.y, bounds.bottom);
  if (left >= right || top >= bottom) return PlatformRect{};
  return PlatformRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                      static_cast<int32_t>(bottom)};
}

}  // namespace

// ---------------------------------------------------------------------------
// Memory

Surface::Surface(Surface&& other) noexcept { *this = std::move(other); }

// Release frees this surface's own buffer before it takes over the other one's.
Surface& Surface::operator=(Surface&& other) noexcept {
  if (this != &other) {
    Release();
    pixels_ = other.pixels_;
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    ownsPixels_ = other.ownsPixels_;
    state_ = std::move(other.state_);
    // Clearing these before other.Reset keeps that Release from freeing the buffer now held here.
    other.pixels_ = nullptr;
    other.ownsPixels_ = false;
    other.Reset();
  }
  return *this;
}

Surface::~Surface() { Release(); }

void Surface::Release() {
  if (ownsPixels_) ZoneFree(pixels_);
  pixels_ = nullptr;
  ownsPixels_ = false;
  // The drawing state is left alone; Reset clears it as well.
  width_ = height_ = stride_ = 0;
}

void Surface::Reset() {
  Release();
  ResetState();
}

bool Surface::Create(int32_t width, int32_t height) {
  Reset();
  // Reset runs first, so a failed Create leaves an empty surface rather than the old buffer.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(uint32_t);
  auto* pixels = static_cast<uint32_t*>(ZoneAllocate(bytes));
  if (!pixels) return false;
  std::memset(pixels, 0, bytes);
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  stride_ = width;
  ownsPixels_ = true;
  ResetState();
  return true;
}

bool Surface::Wrap(uint32_t* pixels, int32_t width, int32_t height, int32_t strideInPixels) {
  Reset();
  // ownsPixels_ stays false after Reset, so Release never frees the caller's memory.
  if (!pixels || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || strideInPixels < width)
    return false;
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  stride_ = strideInPixels;
  ResetState();
  return true;
}

// ---------------------------------------------------------------------------
// State

void Surface::ResetState() {
  state_ = State{};
  // A fresh state clips to the whole surface.
  state_.clip = PlatformRect{0, 0, width_, height_};
}

void Surface::SetState(const State& state) {
  state_ = state;
  // The clip is taken as device coordinates, not shifted by the origin, and cut to the surface.
  state_.clip = IntersectRects(state.clip, PlatformRect{0, 0, width_, height_});
}

void Surface::SetClip(const PlatformRect& rect) {
  // Replaces the clip, limited only by the surface, whereas IntersectClip can only shrink the
  // current clip.
  state_.clip = DeviceRect(rect, state_.origin, PlatformRect{0, 0, width_, height_});
}

void Surface::IntersectClip(const PlatformRect& rect) {
  state_.clip = DeviceRect(rect, state_.origin, state_.clip);
}

void Surface::ResetClip() { state_.clip = PlatformRect{0, 0, width_, height_}; }

// Converts back to logical coordinates: clip {10,10,50,50} with origin (10,10) gives {0,0,40,40}.
PlatformRect Surface::ClipBox() const {
  const PlatformRect& c = state_.clip;
  if (c.Empty()) return PlatformRect{};
  return PlatformRect{c.left - state_.origin.x, c.top - state_.origin.y, c.right - state_.origin.x,
                      c.bottom - state_.origin.y};
}

// ---------------------------------------------------------------------------
// Pixels and rectangles

ColourRef Surface::GetPixel(int32_t x, int32_t y) const {
  // The checks use the surface bounds, not the clip; outside them, or without a buffer, the result
  // is kNoPixel.
  int64_t dx = int64_t{x} + state_.origin.x;
  int64_t dy = int64_t{y} + state_.origin.y;
  if (!pixels_ || dx < 0 || dy < 0 || dx >= width_ || dy >= height_) return kNoPixel;
  return ColourFromPixel(pixels_[dy * stride_ + dx]);
}

void Surface::SetPixel(int32_t x, int32_t y, ColourRef colour) {
  SurfaceRaster raster(*this);
  raster.Plot(raster.DeviceX(x), raster.DeviceY(y), PixelFromColour(colour));
}

void Surface::FillRect(const PlatformRect& rect, ColourRef colour) {
  // Writes the colour directly, ignoring the brush and background mode.
  PlatformRect area = DeviceRect(rect, state_.origin, state_.clip);
  if (area.Empty() || !pixels_) return;
  uint32_t pixel = PixelFromColour(colour);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
    std::fill(row + area.left, row + area.right, pixel);
  }
}

void Surface::FillRectWithBrush(const PlatformRect& rect) {
  SurfaceRaster raster(*this);
  int64_t top = raster.DeviceY(rect.top), bottom = raster.DeviceY(rect.bottom);
  int64_t left = raster.DeviceX(rect.left), right = raster.DeviceX(rect.right);
  // Rows are limited to the raster's clip here; columns are clipped inside BrushSpan.
  for (int64_t y = std::max(top, raster.ClipTop()); y < std::min(bottom, raster.ClipBottom()); ++y)
    raster.BrushSpan(y, left, right);
}

// ---------------------------------------------------------------------------
// Raster helpers

void SurfaceRaster::Narrow(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  // Can only shrink the raster's clip, never widen it.
  clipLeft_ = std::max(clipLeft_, left);
  clipTop_ = std::max(clipTop_, top);
  clipRight_ = std::min(clipRight_, right);
  clipBottom_ = std::min(clipBottom_, bottom);
}

void SurfaceRaster::SolidSpan(int64_t y, int64_t x0, int64_t x1, uint32_t pixel) const {
  if (y < clipTop_ || y >= clipBottom_) return;
  x0 = std::max(x0, clipLeft_);
  x1 = std::min(x1, clipRight_);
  if (x0 >= x1) return;
  uint32_t* row = Row(y);
  std::fill(row + x0, row + x1, pixel);
}

namespace {

// Bit (x & 7) of row (y & 7) of a hatch pattern, bit 0 = column 0.
uint8_t HatchRowMask(HatchStyle hatch, int64_t y) {
  // The pattern repeats every 8 device rows and columns, so hatches line up across separate fills;
  // e.g. row 2 of kForwardDiagonal gives 0x04, column 2.
  int row = static_cast<int>(y & 7);
  uint8_t diagonal = static_cast<uint8_t>(1u << row);            // x == y
  uint8_t antiDiagonal = static_cast<uint8_t>(0x80u >> row);     // x == 7 - y
  switch (hatch) {
    case HatchStyle::kHorizontal: return row == 3 ? 0xFF : 0x00;
    case HatchStyle::kVertical: return 0x10;
    case HatchStyle::kForwardDiagonal: return diagonal;
    case HatchStyle::kBackwardDiagonal: return antiDiagonal;
    case HatchStyle::kCross: return row == 3 ? 0xFF : 0x10;
    case HatchStyle::kDiagonalCross: return diagonal | antiDiagonal;
  }
  return 0;
}

}  // namespace

void SurfaceRaster::BrushSpan(int64_t y, int64_t x0, int64_t x1) const {
  const Brush& brush = state_.brush;
  if (brush.kind == BrushKind::kNull) return;
  uint32_t ink = PixelFromColour(brush.colour);
  if (brush.kind == BrushKind::kSolid) {
    SolidSpan(y, x0, x1, ink);
    return;
  }
  if (y < clipTop_ || y >= clipBottom_) return;
  x0 = std::max(x0, clipLeft_);
  x1 = std::min(x1, clipRight_);
  if (x0 >= x1) return;
  uint8_t mask = HatchRowMask(brush.hatch, y);
  uint32_t* row = Row(y);
  // Opaque mode paints unset pattern bits in the background colour; otherwise they are left
  // untouched, and an all-zero row mask skips the loop.
  if (state_.backgroundMode == BackgroundMode::kOpaque) {
    uint32_t paper = PixelFromColour(state_.backgroundColour);
    for (int64_t x = x0; x < x1; ++x) row[x] = (mask >> (x & 7)) & 1 ? ink : paper;
  } else if (mask != 0) {
    for (int64_t x = x0; x < x1; ++x)
      if ((mask >> (x & 7)) & 1) row[x] = ink;
  }
}

}  // namespace tapsmith
