/*
 * Paints shapes given as signed distance functions into a square buffer of premultiplied pixels,
 * then packs it into 0xAARRGGBB words. Paint turns each shape's distance into per-pixel coverage
 * and passes it to Fill, which blends over what earlier calls left, so shapes must be painted back
 * to front. ToArgb comes last and undoes the premultiplication.
 */
#include "icon_canvas.h"

#include <algorithm>
#include <cmath>

namespace tapsmith::icon {

Colour ColourFromRgb(uint32_t rgb) {
  return Colour{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

Colour MixColours(Colour from, Colour to, double amount) {
  return Colour{from.red + (to.red - from.red) * amount, from.green + (to.green - from.green) * amount,
                from.blue + (to.blue - from.blue) * amount};
}

// Every pixel starts at zero, fully transparent, so anything never painted exports as 0.
IconCanvas::IconCanvas(int size) : size_(size), pixels_(static_cast<size_t>(size) * size) {}

void IconCanvas::Paint(const SignedDistance& shape, const ColourAt& colour, double opacity, double left,
                       double top, double right, double bottom) {
  constexpr int kSamples = 4;
  // The box is widened to whole pixels and clipped to the canvas, so parts outside are skipped and
  // never index out of range.
  const int x0 = std::max(0, static_cast<int>(std::floor(left)));
  const int y0 = std::max(0, static_cast<int>(std::floor(top)));
  const int x1 = std::min(size_, static_cast<int>(std::ceil(right)));
  const int y1 = std::min(size_, static_cast<int>(std::ceil(bottom)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      double covered = 0.0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = x + (sx + 0.5) / kSamples;
          const double py = y + (sy + 0.5) / kSamples;
          // A sample is a box of 1/kSamples pixels: inside-ness falls from 1
          // to 0 as the edge crosses it.
          covered += std::clamp(0.5 - shape(px, py) * kSamples, 0.0, 1.0);
        }
      }
      const double alpha = opacity * covered / (kSamples * kSamples);
      // The colour is taken once at the pixel's centre, not per sample.
      if (alpha > 0.0) Fill(x, y, colour(x + 0.5, y + 0.5), alpha);
    }
  }
}

void IconCanvas::Fill(int x, int y, Colour colour, double opacity) {
  if (x < 0 || y < 0 || x >= size_ || y >= size_) return;
  Pixel& p = pixels_[static_cast<size_t>(y) * size_ + x];
  // Source-over blending in premultiplied form: opacity 0.5 over an empty pixel stores half the
  // colour's red and alpha 0.5.
  p.red = colour.red * opacity + p.red * (1.0 - opacity);
  p.green = colour.green * opacity + p.green * (1.0 - opacity);
  p.blue = colour.blue * opacity + p.blue * (1.0 - opacity);
  p.alpha = opacity + p.alpha * (1.0 - opacity);
}

std::vector<uint32_t> IconCanvas::ToArgb() const {
  std::vector<uint32_t> out(pixels_.size());
  auto byte = [](double value) { return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); };
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const Pixel& p = pixels_[i];
    const uint32_t alpha = byte(p.alpha);
    if (alpha == 0) continue;  // fully transparent pixels are 0, whatever lies under them
    // Dividing by alpha restores straight colour: premultiplied red 0.25 at alpha 0.5 gives 0.5,
    // byte 128.
    out[i] = alpha << 24 | byte(p.red / p.alpha) << 16 | byte(p.green / p.alpha) << 8 | byte(p.blue / p.alpha);
  }
  return out;
}

double RoundedBoxDistance(double x, double y, double left, double top, double right, double bottom,
                          double radius) {
  const double centreX = (left + right) / 2;
  const double centreY = (top + bottom) / 2;
  const double qx = std::abs(x - centreX) - ((right - left) / 2 - radius);
  const double qy = std::abs(y - centreY) - ((bottom - top) / 2 - radius);
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  // For a box 0..10 with radius 2, the centre gives qx = qy = -3, so -3 - 2 = -5, five pixels
  // inside.
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const double lengthSquared = dx * dx + dy * dy;
  // A zero-length segment falls back to t = 0, the distance to its single point.
  double t = lengthSquared > 0.0 ? ((x - x0) * dx + (y - y0) * dy) / lengthSquared : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

}  // namespace tapsmith::icon
