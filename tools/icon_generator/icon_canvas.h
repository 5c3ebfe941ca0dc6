// A small anti-aliased painter for the icon generator. Coordinates are in
// pixels with (0, 0) at the top-left corner of the top-left pixel, so a
// pixel's centre is at (x + 0.5, y + 0.5) and an edge on a whole number falls
// between two pixels: shapes placed on whole numbers come out crisp.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tapsmith::icon {

// Components 0..1 of an sRGB colour.
struct Colour {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};
Colour ColourFromRgb(uint32_t rgb);  // 0xRRGGBB
Colour MixColours(Colour from, Colour to, double amount);

// Signed distance from a point to a shape's edge in pixels, negative inside.
using SignedDistance = std::function<double(double x, double y)>;
// The colour of a shape at a point (for gradients).
using ColourAt = std::function<Colour(double x, double y)>;

class IconCanvas {
 public:
  explicit IconCanvas(int size);

  int Size() const { return size_; }

  // Paints a shape at `opacity` over what is there. Each pixel's coverage is
  // the mean of 4 x 4 samples, each sample softened over its own width, and
  // only pixels in the box [left, right) x [top, bottom) are visited.
  void Paint(const SignedDistance& shape, const ColourAt& colour, double opacity, double left, double top,
             double right, double bottom);

  // Blends `colour` at `opacity` over one whole pixel.
  void Fill(int x, int y, Colour colour, double opacity);

  // Straight-alpha 0xAARRGGBB pixels, rows top to bottom.
  std::vector<uint32_t> ToArgb() const;

 private:
  struct Pixel {
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 0.0;  // premultiplied
  };
  int size_;
  std::vector<Pixel> pixels_;
};

// Distance functions of the shapes the icon uses.
double RoundedBoxDistance(double x, double y, double left, double top, double right, double bottom,
                          double radius);
double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1);

}  // namespace tapsmith::icon
