// Drawing into 32-bit pixel images, and copying them to a window.
#include "toolkit/pixel_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/byte_run_decoder.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

namespace {

// Used by ImageRing to turn the angle returned by atan2 from radians into degrees.
constexpr float kPi = 3.14159265358979f;

// Callers must clip x and y to the image first. The offset is computed in size_t, so a large width
// times y cannot overflow int32_t.
uint32_t* PixelAt(PixelImage& image, int32_t x, int32_t y) {
  return image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
}

// Every drawing operation checks this first, so it does nothing on an image without pixels or with
// a palette or compressed data.
bool Drawable(const PixelImage& image) { return image.pixels && image.bitsPerPixel == 32; }

// Puts `pixel` over the existing one with coverage 0..1 (1 replaces it).
void Cover(PixelImage& image, int32_t x, int32_t y, uint32_t pixel, float coverage) {
  // Coverage is scaled to a Blend weight out of 127. For example, 0.5 becomes weight 63, and
  // coverage 0 or below leaves the pixel untouched.
  uint32_t* target = PixelAt(image, x, y);
  if (coverage >= 1.0f) {
    *target = pixel;
  } else if (coverage > 0.0f) {
    *target = Blend(*target, pixel, 127, static_cast<int32_t>(coverage * 127.0f));
  }
}

}  // namespace

bool ResizeImage(PixelImage& image, int32_t width, int32_t height) {
  if (width < 1 || height < 1) return false;
  // An image already at this size keeps its buffer and contents.
  if (image.pixels && image.bitsPerPixel == 32 && image.width == width && image.height == height) return true;
  // For example, 100 x 50 pixels needs 20000 bytes.
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  // Only a 32-bit buffer is handed on for reallocation. Compressed bytes are never reused as
  // pixels, so null is passed in their place.
  void* memory = ZoneReallocate(image.bitsPerPixel == 32 ? image.pixels : nullptr, bytes, 0);
  if (!memory) return false;
  image.pixels = static_cast<uint32_t*>(memory);
  image.width = width;
  image.height = height;
  image.bitsPerPixel = 32;
  image.bytesPerRow = static_cast<uint32_t>(width) * 4;
  // The pixels are now plain, so the compressed size no longer applies.
  image.compressedSize = 0;
  return true;
}

void FreeImage(PixelImage& image) {
  ZoneFree(image.pixels);
  ZoneFree(image.palette);
  // Resetting to the defaults leaves a zero-sized image with bitsPerPixel back at 32.
  image = PixelImage{};
}

void ImageFill(PixelImage& image, uint32_t pixel) {
  if (!Drawable(image)) return;
  std::fill(image.pixels, image.pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height), pixel);
}

void ImageRow(PixelImage& image, int32_t x0, int32_t x1, int32_t y, uint32_t pixel) {
  if (!Drawable(image) || y < 0 || y >= image.height) return;
  if (x0 > x1) std::swap(x0, x1);
  x0 = std::max(x0, 0);
  x1 = std::min(x1, image.width - 1);
  // Rows are stored contiguously, so this writes one run of memory.
  for (int32_t x = x0; x <= x1; ++x) *PixelAt(image, x, y) = pixel;
}

void ImageColumn(PixelImage& image, int32_t x, int32_t y0, int32_t y1, uint32_t pixel) {
  if (!Drawable(image) || x < 0 || x >= image.width) return;
  if (y0 > y1) std::swap(y0, y1);
  y0 = std::max(y0, 0);
  y1 = std::min(y1, image.height - 1);
  for (int32_t y = y0; y <= y1; ++y) *PixelAt(image, x, y) = pixel;
}

void ImageLine(PixelImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pixel) {
  if (y0 == y1) return ImageRow(image, x0, x1, y0, pixel);
  if (x0 == x1) return ImageColumn(image, x0, y0, y1, pixel);
  if (!Drawable(image)) return;
  // This is Bresenham's integer line with dy kept negative. For (0,0) to (3,1), error starts at 2
  // and the points are (0,0), (1,0), (2,1) and (3,1).
  int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int32_t error = dx + dy;
  for (;;) {
    // The endpoints may lie off the image, so each point is clipped on its own while the walk
    // still covers the whole line.
    if (x0 >= 0 && y0 >= 0 && x0 < image.width && y0 < image.height) *PixelAt(image, x0, y0) = pixel;
    if (x0 == x1 && y0 == y1) break;
    int32_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void ImageFillRect(PixelImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pixel) {
  if (y0 > y1) std::swap(y0, y1);
  // Rows are clipped here and columns inside ImageRow, which also makes the Drawable check.
  for (int32_t y = std::max(y0, 0); y <= std::min(y1, image.height - 1); ++y) ImageRow(image, x0, x1, y, pixel);
}

void ImageDisc(PixelImage& image, uint32_t pixel, float cx, float cy, float r) {
  // The negated test also rejects a NaN radius.
  if (!Drawable(image) || !(r > 0.0f)) return;
  int32_t top = std::max(0, static_cast<int32_t>(std::floor(cy - r - 1.0f)));
  int32_t bottom = std::min(image.height - 1, static_cast<int32_t>(std::ceil(cy + r + 1.0f)));
  int32_t left = std::max(0, static_cast<int32_t>(std::floor(cx - r - 1.0f)));
  int32_t right = std::min(image.width - 1, static_cast<int32_t>(std::ceil(cx + r + 1.0f)));
  // Squared radii let the inner test skip the square root. For r = 2, a pixel at distance 2.5 has
  // d2 = 6.25, which lies between 4 and 9, so it blends with weight (2.5 - 2) * 127 = 63.
  float inner = r * r, outer = (r + 1.0f) * (r + 1.0f);
  for (int32_t y = top; y <= bottom; ++y) {
    for (int32_t x = left; x <= right; ++x) {
      float fx = static_cast<float>(x) - cx, fy = static_cast<float>(y) - cy;
      float d2 = fx * fx + fy * fy;
      uint32_t* target = PixelAt(image, x, y);
      if (d2 < inner) {
        *target = pixel;
      } else if (d2 < outer) {
        *target = Blend(pixel, *target, 127, static_cast<int32_t>((std::sqrt(d2) - r) * 127.0f));
      }
    }
  }
}

void ImageRing(PixelImage& image, uint32_t pixel, float cx, float cy, float inner, float outer,
               float startDegrees, float sweepDegrees) {
  if (!Drawable(image) || !(outer > inner)) return;
  // A full ring is decided before the sweep is normalised, so -400 still counts as full.
  bool full = std::fabs(sweepDegrees) >= 360.0f;
  // A negative sweep is turned into the same arc running forward. For example, start 90 with sweep
  // -45 becomes start 45 with sweep 45.
  if (sweepDegrees < 0.0f) {
    startDegrees += sweepDegrees;
    sweepDegrees = -sweepDegrees;
  }
  startDegrees = std::fmod(startDegrees, 360.0f);
  // fmod keeps the sign of its input, so a start of -30 becomes 330 here.
  if (startDegrees < 0.0f) startDegrees += 360.0f;
  // Every pixel of the image is tested, with no bounding box.
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      float fx = static_cast<float>(x) - cx, fy = cy - static_cast<float>(y);
      float d = std::sqrt(fx * fx + fy * fy);
      // Radial coverage with a one-pixel soft edge outside each radius.
      float radial = std::min(std::clamp(d - (inner - 1.0f), 0.0f, 1.0f), std::clamp(outer + 1.0f - d, 0.0f, 1.0f));
      // For inner 10 and outer 20, d = 9.5 and d = 20.5 both give radial coverage 0.5.
      if (radial <= 0.0f) continue;
      float angular = 1.0f;
      if (!full) {
        float angle = std::atan2(fy, fx) * 180.0f / kPi;
        float from = angle - startDegrees;
        // The angle lies between -180 and 180 and the start between 0 and 360, so adding 720 makes
        // the value positive before fmod.
        from = std::fmod(from + 720.0f, 360.0f);
        if (from > sweepDegrees) {
          // Distance outside the arc, in pixels along the circle.
          float outside = std::min(from - sweepDegrees, 360.0f - from) * kPi / 180.0f * d;
          angular = std::clamp(1.0f - outside, 0.0f, 1.0f);
        }
      }
      Cover(image, x, y, pixel, radial * angular);
    }
  }
}

void Zell_Window::PaintImage(const PixelImage& image, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                             int32_t sy, int32_t sw, int32_t sh) {
  if (!drawSurface || !image.pixels) return;
  const uint32_t* pixels = image.pixels;
  ByteRunResult unpacked;
  if (image.bitsPerPixel < 0) {
    unpacked = DecodeByteRuns(reinterpret_cast<const uint8_t*>(image.pixels), image.compressedSize);
    // The decoded bytes must hold at least a full 32-bit image. If they do not, the buffer is
    // freed and nothing is painted.
    size_t wanted = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    if (!unpacked.ok || unpacked.length < wanted) {
      ZoneFree(unpacked.data);
      return;
    }
    pixels = reinterpret_cast<const uint32_t*>(unpacked.data);
  } else if (image.bitsPerPixel != 32) {
    return;
  }
  // The row stride is the width in pixels, not bytesPerRow.
  PixelView view{pixels, image.width, image.height, image.width};
  const PlatformRect target = paintMap_.Rect({dx, dy, dx + dw, dy + dh});
  // When paintMap_ leaves the target the same size as the source, a plain copy is made. Otherwise
  // the source is stretched to fit.
  if (target.Width() == sw && target.Height() == sh) {
    drawSurface->CopyFrom(view, target.left, target.top, sw, sh, sx, sy);
  } else {
    drawSurface->StretchFrom(view, target.left, target.top, target.Width(), target.Height(), sx, sy, sw, sh);
  }
  ZoneFree(unpacked.data);
}

}  // namespace tapsmith
