// Transfers between pixel buffers: copies, constant-alpha blends and
// area-averaging stretches, clipped to the source and to the destination clip.
#include <algorithm>
#include <cstring>

#include "platform/surface.h"
#include "platform/surface_raster.h"

namespace tapsmith {
namespace {

// A transfer rectangle after clipping: destination in device pixels, source
// in the source's pixels, same size.
struct Transfer {
  int64_t dx, dy, sx, sy, width, height;
};

bool ClipTransfer(const SurfaceRaster& raster, const PixelView& source, int32_t dx, int32_t dy, int32_t width,
                  int32_t height, int32_t sx, int32_t sy, Transfer& out) {
  if (!source.pixels || width <= 0 || height <= 0 || raster.ClipEmpty()) return false;
  Transfer t{raster.DeviceX(dx), raster.DeviceY(dy), sx, sy, width, height};
  // Source bounds.
  if (t.sx < 0) t.dx -= t.sx, t.width += t.sx, t.sx = 0;
  if (t.sy < 0) t.dy -= t.sy, t.height += t.sy, t.sy = 0;
  t.width = std::min<int64_t>(t.width, source.width - t.sx);
  t.height = std::min<int64_t>(t.height, source.height - t.sy);
  // Destination clip.
  if (t.dx < raster.ClipLeft()) {
    int64_t cut = raster.ClipLeft() - t.dx;
    t.dx += cut, t.sx += cut, t.width -= cut;
  }
  if (t.dy < raster.ClipTop()) {
    int64_t cut = raster.ClipTop() - t.dy;
    t.dy += cut, t.sy += cut, t.height -= cut;
  }
  t.width = std::min(t.width, raster.ClipRight() - t.dx);
  t.height = std::min(t.height, raster.ClipBottom() - t.dy);
  out = t;
  return t.width > 0 && t.height > 0;
}

bool SameMemory(const PixelView& source, const Surface& surface) {
  auto first = reinterpret_cast<uintptr_t>(surface.Pixels());
  auto last = first + static_cast<uintptr_t>(surface.Stride()) * static_cast<uintptr_t>(surface.Height()) * 4;
  auto sourceFirst = reinterpret_cast<uintptr_t>(source.pixels);
  auto sourceLast = sourceFirst + static_cast<uintptr_t>(source.stride) * static_cast<uintptr_t>(source.height) * 4;
  return sourceFirst < last && first < sourceLast;
}

// dst = (src * weight + dst * (255 - weight) + 127) / 255 per channel, the
// exact value rounded to nearest, computed as (t + (t >> 8)) >> 8 with
// t = v + 128, which equals it for v <= 255 * 255 and keeps every step within
// 16 bits; byte by byte so that compilers turn it into wide vector code. The
// unused top byte is cleared after.
void BlendRow(uint32_t* to, const uint32_t* from, int64_t count, uint32_t weight) {
  auto* target = reinterpret_cast<uint8_t*>(to);
  const auto* source = reinterpret_cast<const uint8_t*>(from);
  const uint16_t w = static_cast<uint16_t>(weight), inverse = static_cast<uint16_t>(255 - weight);
  for (int64_t i = 0; i < 4 * count; ++i) {
    uint16_t v = static_cast<uint16_t>(source[i] * w + target[i] * inverse + 128);
    target[i] = static_cast<uint8_t>((v + (v >> 8)) >> 8);
  }
  for (int64_t i = 0; i < count; ++i) to[i] &= 0xFFFFFFu;
}

}  // namespace

void Surface::CopyFrom(const PixelView& source, int32_t dx, int32_t dy, int32_t width, int32_t height, int32_t sx,
                       int32_t sy) {
  SurfaceRaster raster(*this);
  Transfer t;
  if (!ClipTransfer(raster, source, dx, dy, width, height, sx, sy, t)) return;
  // Rows go bottom-up when they move down within one buffer, so that no source
  // row is overwritten before it is read; memmove handles rows that overlap.
  bool upward = SameMemory(source, *this) && t.dy > t.sy;
  std::size_t bytes = static_cast<std::size_t>(t.width) * sizeof(uint32_t);
  for (int64_t i = 0; i < t.height; ++i) {
    int64_t r = upward ? t.height - 1 - i : i;
    std::memmove(raster.Row(t.dy + r) + t.dx, source.pixels + (t.sy + r) * source.stride + t.sx, bytes);
  }
}

void Surface::BlendFrom(const PixelView& original, int32_t dx, int32_t dy, int32_t width, int32_t height, int32_t sx,
                        int32_t sy, int32_t alpha) {
  alpha = std::clamp(alpha, 0, 255);
  SurfaceRaster raster(*this);
  Transfer t;
  if (alpha == 0 || !ClipTransfer(raster, original, dx, dy, width, height, sx, sy, t)) return;
  PixelView source = original;
  ZoneVector<uint32_t> copy;
  if (SameMemory(source, *this)) {
    copy.resize(static_cast<std::size_t>(t.width * t.height));
    for (int64_t r = 0; r < t.height; ++r)
      std::memcpy(&copy[static_cast<std::size_t>(r * t.width)], source.pixels + (t.sy + r) * source.stride + t.sx,
                  static_cast<std::size_t>(t.width) * sizeof(uint32_t));
    source = PixelView{copy.data(), static_cast<int32_t>(t.width), static_cast<int32_t>(t.height),
                       static_cast<int32_t>(t.width)};
    t.sx = t.sy = 0;
  }
  for (int64_t r = 0; r < t.height; ++r)
    BlendRow(raster.Row(t.dy + r) + t.dx, source.pixels + (t.sy + r) * source.stride + t.sx, t.width,
             static_cast<uint32_t>(alpha));
}

namespace {

// The source pixels covering one destination pixel along one axis and their
// weights. Destination pixel i covers [i * s, (i + 1) * s) and source pixel j
// covers [j * d, (j + 1) * d) in units of 1/d source pixel (s, d the source
// and destination sizes), so the weights are whole numbers summing to s.
struct Taps {
  ZoneVector<int32_t> first;   // per destination pixel: index into source/weight
  ZoneVector<int32_t> source;  // source pixel offsets (relative to the rectangle)
  ZoneVector<uint32_t> weight;
};

void BuildTaps(int64_t sourceSize, int64_t destSize, int64_t from, int64_t to, Taps& taps) {
  for (int64_t i = from; i < to; ++i) {
    taps.first.push_back(static_cast<int32_t>(taps.source.size()));
    int64_t start = i * sourceSize, end = (i + 1) * sourceSize;
    for (int64_t j = start / destSize; j * destSize < end; ++j) {
      int64_t overlap = std::min(end, (j + 1) * destSize) - std::max(start, j * destSize);
      taps.source.push_back(static_cast<int32_t>(j));
      taps.weight.push_back(static_cast<uint32_t>(overlap));
    }
  }
  taps.first.push_back(static_cast<int32_t>(taps.source.size()));
}

}  // namespace

void Surface::StretchFrom(const PixelView& original, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                          int32_t sy, int32_t sw, int32_t sh) {
  if (dw < 1 || dh < 1 || sw < 1 || sh < 1 || !original.pixels) return;
  if (sx < 0 || sy < 0 || sw > original.width - sx || sh > original.height - sy) return;
  if (dw == sw && dh == sh) {
    CopyFrom(original, dx, dy, dw, dh, sx, sy);
    return;
  }
  SurfaceRaster raster(*this);
  if (raster.ClipEmpty()) return;
  int64_t left = raster.DeviceX(dx), top = raster.DeviceY(dy);
  // Destination pixels (relative to the rectangle) inside the clip.
  int64_t c0 = std::max<int64_t>(0, raster.ClipLeft() - left), c1 = std::min<int64_t>(dw, raster.ClipRight() - left);
  int64_t r0 = std::max<int64_t>(0, raster.ClipTop() - top), r1 = std::min<int64_t>(dh, raster.ClipBottom() - top);
  if (c0 >= c1 || r0 >= r1) return;

  PixelView source = original;
  ZoneVector<uint32_t> copy;
  if (SameMemory(source, *this)) {
    copy.resize(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
    for (int32_t r = 0; r < sh; ++r)
      std::memcpy(&copy[static_cast<std::size_t>(r) * sw], source.pixels + (int64_t{sy} + r) * source.stride + sx,
                  static_cast<std::size_t>(sw) * sizeof(uint32_t));
    source = PixelView{copy.data(), sw, sh, sw};
    sx = sy = 0;
  }

  Taps columns, rows;
  BuildTaps(sw, dw, c0, c1, columns);
  BuildTaps(sh, dh, r0, r1, rows);
  int32_t firstColumn = columns.source.front();
  int32_t lastColumn = columns.source.back();
  std::size_t span = static_cast<std::size_t>(lastColumn - firstColumn + 1);
  // Vertical sums of one destination row, per source column and channel;
  // each is at most 255 * sh < 2^24 since sh <= kMaxSide.
  ZoneVector<uint32_t> sums(3 * span);
  uint64_t total = static_cast<uint64_t>(sw) * static_cast<uint64_t>(sh);
  // Rounded quotient sum / total by a reciprocal, corrected to be exact (a
  // sum is below 2^40, so the estimate is off by at most one).
  double reciprocal = 1.0 / static_cast<double>(total);
  auto average = [total, reciprocal](uint64_t sum) -> uint32_t {
    uint64_t n = sum + total / 2;
    uint64_t q = static_cast<uint64_t>(static_cast<double>(n) * reciprocal);
    if (q * total > n) --q;
    else if ((q + 1) * total <= n) ++q;
    return static_cast<uint32_t>(q);
  };

  for (int64_t r = r0; r < r1; ++r) {
    std::fill(sums.begin(), sums.end(), 0u);
    std::size_t rowTap = static_cast<std::size_t>(r - r0);
    for (int32_t k = rows.first[rowTap]; k < rows.first[rowTap + 1]; ++k) {
      uint32_t wy = rows.weight[static_cast<std::size_t>(k)];
      const uint32_t* line = source.pixels + (int64_t{sy} + rows.source[static_cast<std::size_t>(k)]) * source.stride +
                             sx + firstColumn;
      for (std::size_t x = 0; x < span; ++x) {
        uint32_t p = line[x];
        sums[3 * x] += ((p >> 16) & 0xFF) * wy;
        sums[3 * x + 1] += ((p >> 8) & 0xFF) * wy;
        sums[3 * x + 2] += (p & 0xFF) * wy;
      }
    }
    uint32_t* out = raster.Row(top + r) + left;
    for (int64_t c = c0; c < c1; ++c) {
      std::size_t columnTap = static_cast<std::size_t>(c - c0);
      uint64_t red = 0, green = 0, blue = 0;
      for (int32_t k = columns.first[columnTap]; k < columns.first[columnTap + 1]; ++k) {
        uint64_t wx = columns.weight[static_cast<std::size_t>(k)];
        std::size_t x = static_cast<std::size_t>(columns.source[static_cast<std::size_t>(k)] - firstColumn);
        red += sums[3 * x] * wx;
        green += sums[3 * x + 1] * wx;
        blue += sums[3 * x + 2] * wx;
      }
      out[c] = average(red) << 16 | average(green) << 8 | average(blue);
    }
  }
}

}  // namespace tapsmith
