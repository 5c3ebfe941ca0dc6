// Text output: glyph coverage blended in the text colour, placed by the text
// anchor, with an optional opaque cell behind it.
#include <algorithm>

#include "platform/surface.h"
#include "platform/surface_raster.h"

namespace tapsmith {
namespace {

// Per-channel mix of two pixels: (a * weight + b * (255 - weight) + 127) / 255,
// the exact value rounded to nearest; weight 0..255. Red and blue share one
// 32-bit word in 16-bit lanes; for v <= 255 * 255, (v + 127) / 255 equals
// (t + (t >> 8)) >> 8 with t = v + 128.
inline uint32_t MixPixels(uint32_t a, uint32_t b, uint32_t weight) {
  // Weights add up to 255, so weight 255 gives a and 0 gives b.
  uint32_t inverse = 255 - weight;
  // Each 16-bit lane holds at most 255 * 255 + 128 = 65153, so red never carries into blue's lane.
  uint32_t redBlue = (a & 0xFF00FFu) * weight + (b & 0xFF00FFu) * inverse + 0x00800080u;
  // The rounding divide runs in both lanes at once, and masking (redBlue >> 8) keeps each lane's
  // high byte in its own lane. Example for one channel: a = 200, weight 255 gives t = 51128; 51128
  // + 199 = 51327, and 51327 >> 8 = 200.
  redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t green = ((a >> 8) & 0xFFu) * weight + ((b >> 8) & 0xFFu) * inverse + 128u;
  green = ((green + (green >> 8)) >> 8) & 0xFFu;
  return redBlue | (green << 8);
}

// Moves the pen and baseline by the text anchor, paints the opaque cell if needed, then blends
// each glyph's coverage into the clipped rows.
void PaintText(SurfaceRaster& raster, int32_t x, int32_t y, std::string_view utf8) {
  const Surface::State& state = raster.State();
  Font* font = state.font.Get();
  if (!font || utf8.empty() || raster.ClipEmpty()) return;
  const FontMetrics& metrics = font->Metrics();
  uint32_t anchor = state.textAnchor;
  bool opaque = state.backgroundMode == BackgroundMode::kOpaque;
  int64_t width = 0;
  // Left-aligned transparent text never needs the width, so it is measured only when an anchor or
  // the opaque cell uses it.
  if ((anchor & (kTextCentre | kTextRight)) || opaque) width = font->MeasureText(utf8);

  int64_t penX = raster.DeviceX(x);
  int64_t baseline = raster.DeviceY(y);
  if (anchor & kTextRight) penX -= width;
  else if (anchor & kTextCentre) penX -= width / 2;
  // The bottom anchor lifts the baseline by the descent; with neither the bottom nor the baseline
  // flag, the anchor is the top and the baseline drops by the ascent.
  if (anchor & kTextBottom) baseline -= metrics.descent;
  else if (!(anchor & kTextBaseline)) baseline += metrics.ascent;

  if (opaque) {
    uint32_t paper = PixelFromColour(state.backgroundColour);
    for (int64_t row = baseline - metrics.ascent; row < baseline + metrics.descent; ++row)
      raster.SolidSpan(row, penX, penX + width, paper);
  }

  uint32_t ink = PixelFromColour(state.textColour);
  std::size_t position = 0;
  char32_t codePoint;
  while (NextCodePoint(utf8, position, codePoint)) {
    const Glyph& glyph = font->GlyphOf(codePoint);
    int64_t left = penX + glyph.left, top = baseline - glyph.top;
    // The pen advances before clipping, so glyphs after a clipped one keep their places.
    penX += glyph.advance;
    int64_t x0 = std::max(left, raster.ClipLeft()), x1 = std::min(left + glyph.width, raster.ClipRight());
    int64_t y0 = std::max(top, raster.ClipTop()), y1 = std::min(top + glyph.height, raster.ClipBottom());
    if (x0 >= x1 || y0 >= y1) continue;
    for (int64_t py = y0; py < y1; ++py) {
      // Offset by -left so that coverage[px] is indexed directly by the device x.
      const uint8_t* coverage = glyph.coverage + (py - top) * glyph.width - left;
      uint32_t* row = raster.Row(py);
      for (int64_t px = x0; px < x1; ++px) {
        uint32_t c = coverage[px];
        // Full coverage stores the ink, zero coverage keeps the pixel, and anything between is
        // mixed.
        if (c == 255) row[px] = ink;
        else if (c != 0) row[px] = MixPixels(ink, row[px], c);
      }
    }
  }
}

}  // namespace

void Surface::DrawText(int32_t x, int32_t y, std::string_view utf8) {
  SurfaceRaster raster(*this);
  PaintText(raster, x, y, utf8);
}

void Surface::DrawTextClipped(int32_t x, int32_t y, std::string_view utf8, const PlatformRect& clip) {
  SurfaceRaster raster(*this);
  // The clip rectangle is logical, like x and y, so it is moved by the origin before narrowing.
  raster.Narrow(raster.DeviceX(clip.left), raster.DeviceY(clip.top), raster.DeviceX(clip.right),
                raster.DeviceY(clip.bottom));
  PaintText(raster, x, y, utf8);
}

int32_t Surface::MeasureText(std::string_view utf8) const {
  Font* font = state_.font.Get();
  // Without a font, text measures 0, as PaintText draws nothing.
  return font ? font->MeasureText(utf8) : 0;
}

}  // namespace tapsmith
