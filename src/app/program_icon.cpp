/*
 * Draws the program icon once into a 48 by 48 buffer of 0xAARRGGBB pixels and hands it out as a
 * WindowIcon built from that buffer. Draw first fills every pixel with the tile, whose alpha comes
 * from an outer rounded square and whose colour comes from an inner one. It then blends an opaque
 * baseline and nine stems over the tile, the stem heights following a windowed sinc. ProgramIcon
 * runs Draw inside a function-local static initialiser, so the drawing happens only on the first
 * call.
 */
#include "app/program_icon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tapsmith {
namespace {

constexpr int kSize = kProgramIconSize;
constexpr uint32_t kTile = 0xFF202838;      // 0xAARRGGBB
constexpr uint32_t kTileEdge = 0xFF5A6A88;
constexpr uint32_t kBaseline = 0xFF6A7890;
constexpr uint32_t kStem = 0xFFFFC000;      // the fields' amber

uint32_t gPixels[kSize * kSize];

// Coverage of a pixel centre by a rounded square inset by `inset`, radius `radius`.
double RoundedSquareCoverage(double px, double py, double inset, double radius) {
  // Any point between lo and hi on an axis adds no distance, so distance is how far the centre
  // lies beyond the square's edge. Then 0.5 - distance gives a one-pixel ramp: with inset 1 and
  // radius 8, the centre (0.5, 24.5) gives coverage 0 and (1.5, 24.5) gives 1.
  const double lo = inset + radius;
  const double hi = kSize - inset - radius;
  const double dx = std::max({lo - px, 0.0, px - hi});
  const double dy = std::max({lo - py, 0.0, py - hi});
  const double distance = std::sqrt(dx * dx + dy * dy) - radius;
  return std::clamp(0.5 - distance, 0.0, 1.0);
}

// Interpolates each of the four bytes on its own, alpha included: amount 0 gives `under` and
// amount 1 gives `over`.
uint32_t Mix(uint32_t under, uint32_t over, double amount) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double a = (under >> shift) & 0xFF;
    const double b = (over >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(a + (b - a) * amount)) << shift;
  }
  return out;
}

void Blend(int x, int y, uint32_t colour, double amount) {
  // Clips stems and heads that reach past the icon, and skips any zero or negative coverage.
  if (x < 0 || y < 0 || x >= kSize || y >= kSize || amount <= 0.0) return;
  uint32_t& pixel = gPixels[y * kSize + x];
  pixel = Mix(pixel, colour, std::min(amount, 1.0));
}

void Draw() {
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double outer = RoundedSquareCoverage(x + 0.5, y + 0.5, 1.0, 8.0);
      const double inner = RoundedSquareCoverage(x + 0.5, y + 0.5, 2.5, 6.5);
      uint32_t colour = Mix(kTileEdge, kTile, inner);
      // The alpha byte is replaced by the outer coverage, so pixels outside the outer square
      // become fully transparent.
      colour = (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(std::lround(outer * 255.0)) << 24);
      gPixels[y * kSize + x] = colour;
    }
  }
  constexpr int kTaps = 9;
  constexpr int kBaselineRow = 32;
  constexpr int kLeft = 8;
  constexpr int kPitch = 4;
  for (int x = 5; x < kSize - 5; ++x) Blend(x, kBaselineRow, kBaseline, 1.0);
  for (int i = 0; i < kTaps; ++i) {
    // A Hann-windowed sinc with its cut-off at 0.3 of the rate.
    const double n = i - (kTaps - 1) / 2.0;
    const double sinc = n == 0.0 ? 1.0 : std::sin(0.6 * M_PI * n) / (0.6 * M_PI * n);
    const double window = 0.5 + 0.5 * std::cos(2.0 * M_PI * n / (kTaps + 1));
    // A negative sinc puts the top below the baseline: n = ±2 gives sinc ≈ -0.156 and window ≈
    // 0.654, so top ≈ 34.4. At n = 0, top is 8.
    const double top = kBaselineRow - 24.0 * sinc * window;
    const int column = kLeft + i * kPitch;
    // The span runs from whichever end is higher, so stems that hang below the baseline are drawn
    // as well.
    const int from = static_cast<int>(std::floor(std::min(top, double(kBaselineRow))));
    const int to = static_cast<int>(std::ceil(std::max(top, double(kBaselineRow))));
    for (int y = from; y <= to; ++y) Blend(column, y, kStem, 1.0);
    // A round head on each stem.
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        // A head of radius 1.6 with a half-pixel edge: the centre gives 2.1, which Blend caps at
        // 1; a distance of 2 gives 0.1; the corners give a negative value and are skipped.
        const double distance = std::sqrt(double(dx * dx + dy * dy)) - 1.6;
        Blend(column + dx, static_cast<int>(std::lround(top)) + dy, kStem, 0.5 - distance);
      }
    }
  }
}

}  // namespace

const WindowIcon& ProgramIcon() {
  static const WindowIcon icon = [] {
    Draw();
    return WindowIcon{gPixels, kSize, kSize};
  }();
  return icon;
}

}  // namespace tapsmith
