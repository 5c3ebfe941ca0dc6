// The built-in button symbols, drawn into a pixel image of any size with W
// and H its width and height (integer divisions throughout). The image is in
// device pixels; margins and stroke widths are logical and scaled with it.
#include <algorithm>

#include "toolkit/zell_button.h"

namespace tapsmith {

namespace {

// Triangle rows from `first` to `last` centred on `centre`, half width growing
// from 0 at the tip by (quarter * row / rows); `tipFirst` puts the tip at
// the first row.
void VerticalTriangle(PixelImage& image, int32_t first, int32_t last, int32_t centre, int32_t quarter, bool tipFirst,
                      uint32_t pixel) {
  int32_t rows = std::max(last - first, 1);
  for (int32_t row = 0; row <= last - first; ++row) {
    int32_t step = tipFirst ? row : last - first - row;
    int32_t half = quarter * step / rows;
    ImageRow(image, centre - half, centre + half, first + row, pixel);
  }
}

void HorizontalTriangle(PixelImage& image, int32_t first, int32_t last, int32_t centre, int32_t quarter,
                        bool tipFirst, uint32_t pixel) {
  int32_t columns = std::max(last - first, 1);
  for (int32_t column = 0; column <= last - first; ++column) {
    int32_t step = tipFirst ? column : last - first - column;
    int32_t half = quarter * step / columns;
    ImageColumn(image, first + column, centre - half, centre + half, pixel);
  }
}

// A logical margin or stroke width in the image's device pixels.
int32_t L(int32_t logical) { return ScaleLength(logical); }
float L(float logical) { return logical * static_cast<float>(DisplayScale()); }

}  // namespace

bool DrawGlyph(PixelImage& image, uint32_t glyph, uint32_t pixel) {
  const int32_t w = image.width, h = image.height;
  switch (glyph) {
    case 1: {  // close cross: two diagonals two pixels thick inside a three-pixel margin
      const int32_t margin = L(3), stroke = L(2);
      int32_t n = std::min(w, h) - 2 * margin;
      for (int32_t i = 0; i < n; ++i) {
        int32_t dx = n > 1 ? i * (w - 2 * margin - stroke) / (n - 1) : 0;
        int32_t dy = n > 1 ? i * (h - 2 * margin - 1) / (n - 1) : 0;
        ImageRow(image, margin + dx, margin + stroke - 1 + dx, margin + dy, pixel);
        ImageRow(image, w - margin - stroke - dx, w - margin - 1 - dx, margin + dy, pixel);
      }
      return true;
    }
    case 2:  // minimise bar, two pixels thick
      ImageFillRect(image, L(2), h - L(4), w - 1 - L(2), h - 1 - L(2), pixel);
      return true;
    case 3: {  // maximise box: a two-pixel top edge, one-pixel other edges
      const int32_t one = L(1), right = w - 1 - L(2), bottom = h - 1 - L(2);
      ImageFillRect(image, one, one, right, one + L(2) - 1, pixel);
      ImageFillRect(image, one, bottom - one + 1, right, bottom, pixel);
      ImageFillRect(image, one, one, 2 * one - 1, bottom, pixel);
      ImageFillRect(image, right - one + 1, one, right, bottom, pixel);
      return true;
    }
    case 4: {  // restore: a small box in front of another, offset up and right
      const int32_t one = L(1), two = L(2), right = w - 1 - one, bottom = h - 1 - two;
      int32_t offset = std::max(w / 5, two);
      // Back box: only its top and right edges show.
      ImageFillRect(image, one + offset, one, right, one + two - 1, pixel);
      ImageFillRect(image, right - one + 1, one, right, bottom - offset, pixel);
      ImageFillRect(image, one + offset, one, 2 * one - 1 + offset, one + offset, pixel);
      // Front box.
      ImageFillRect(image, one, one + offset, right - offset, one + two - 1 + offset, pixel);
      ImageFillRect(image, one, bottom - one + 1, right - offset, bottom, pixel);
      ImageFillRect(image, one, one + offset, 2 * one - 1, bottom, pixel);
      ImageFillRect(image, right - offset - one + 1, one + offset, right - offset, bottom, pixel);
      return true;
    }
    case 5:
    case 6:
      VerticalTriangle(image, h / 4, h - (h + 1) / 4, (w - 1) / 2, w / 4, glyph == 5, pixel);
      return true;
    case 7:
    case 8:
      HorizontalTriangle(image, w / 4, w - (w + 1) / 4, (h - 1) / 2, h / 4, glyph == 7, pixel);
      return true;
    case 9:  // filled square, the middle half of the image
      ImageFillRect(image, w / 4, h / 4, w - w / 4 - 1, h - h / 4 - 1, pixel);
      return true;
    case 10: {  // pause: two bars, each a quarter of the inner width
      int32_t inner = w - 2 * (w / 4);
      int32_t bar = std::max(inner / 4, 1);
      ImageFillRect(image, w / 4, h / 4, w / 4 + bar - 1, h - h / 4 - 1, pixel);
      ImageFillRect(image, w - w / 4 - bar, h / 4, w - w / 4 - 1, h - h / 4 - 1, pixel);
      return true;
    }
    case 11:  // disc
      ImageDisc(image, pixel, static_cast<float>((w - 1) / 2), static_cast<float>((h - 1) / 2),
                static_cast<float>((w - L(7)) / 2));
      return true;
    case 12: {  // zoom to the whole range: two brackets facing outward
      const int32_t top = h / 4, bottom = h - h / 4 - 1, left = w / 4, right = w - w / 4 - 1;
      const int32_t stroke = L(2), arm = L(4), one = L(1);
      ImageFillRect(image, left, top, left + stroke - 1, bottom, pixel);
      ImageFillRect(image, right - stroke + 1, top, right, bottom, pixel);
      ImageFillRect(image, left, top, left + arm - 1, top + one - 1, pixel);
      ImageFillRect(image, left, bottom - one + 1, left + arm - 1, bottom, pixel);
      ImageFillRect(image, right - arm + 1, top, right, top + one - 1, pixel);
      ImageFillRect(image, right - arm + 1, bottom - one + 1, right, bottom, pixel);
      return true;
    }
    case 13: {  // step: a bar and a triangle pointing at it
      const int32_t top = h / 4, bottom = h - h / 4 - 1, right = w - w / 4 - 1;
      ImageFillRect(image, right - L(2) + 1, top, right, bottom, pixel);
      HorizontalTriangle(image, w / 4, right - L(3), (h - 1) / 2, h / 4, false, pixel);
      return true;
    }
    case 14: {  // circular arrow: three quarters of a ring and an arrow head at its open end
      float cx = static_cast<float>(w - 1) / 2.0f, cy = static_cast<float>(h - 1) / 2.0f;
      float outer = static_cast<float>(std::min(w, h)) / 2.0f - L(3.0f);
      ImageRing(image, pixel, cx, cy, outer - L(2.0f), outer, 90.0f, 270.0f);
      int32_t tipX = static_cast<int32_t>(cx), tipY = static_cast<int32_t>(cy - outer + L(1.0f));
      int32_t head = std::max(static_cast<int32_t>(outer) / 2, L(2));
      // One-pixel strokes, repeated side by side at larger scales.
      for (int32_t d = 0; d < L(1); ++d) {
        ImageLine(image, tipX, tipY - head + d, tipX + head, tipY + d, pixel);
        ImageLine(image, tipX, tipY + head + d, tipX + head, tipY + d, pixel);
      }
      return true;
    }
    default:
      return false;
  }
}

bool DrawRoundGlyph(PixelImage& image, uint32_t glyph, ColourRef face, bool enabled) {
  if (glyph < 16 || glyph > 20) return false;
  const int32_t w = image.width, h = image.height;
  float cx = static_cast<float>(w - 1) / 2.0f, cy = static_cast<float>(h - 1) / 2.0f;
  float radius = static_cast<float>(std::min(w, h)) / 2.0f - L(1.5f);
  if (radius < L(2.0f)) return false;
  ImageDisc(image, PixelFromColour(Scale(face, 7, 10)), cx, cy, radius);
  ColourRef inner = Blend(face, 0xD0D0D0, 10, enabled ? 1 : 9);
  ImageDisc(image, PixelFromColour(inner), cx, cy, radius - L(1.5f));
  uint32_t symbol = enabled ? 0 : PixelFromColour(Scale(face, 1, 2));
  int32_t arm = std::max(static_cast<int32_t>(radius * 0.55f), 1);
  int32_t mx = static_cast<int32_t>(cx), my = static_cast<int32_t>(cy);
  const int32_t bar = L(1);  // half the stroke beside the centre pixel
  switch (glyph) {
    case 16:  // plus
      ImageFillRect(image, mx - arm, my - bar, mx + arm, my + bar, symbol);
      ImageFillRect(image, mx - bar, my - arm, mx + bar, my + arm, symbol);
      break;
    case 17:  // minus: the plus sign's bar alone
      ImageFillRect(image, mx - arm, my - bar, mx + arm, my + bar, symbol);
      break;
    case 18:  // cross
      for (int32_t i = -arm; i <= arm; ++i) {
        ImageRow(image, mx + i - bar, mx + i + bar, my + i, symbol);
        ImageRow(image, mx - i - bar, mx - i + bar, my + i, symbol);
      }
      break;
    case 19:  // play: a triangle pointing right
      HorizontalTriangle(image, mx - arm / 2 - 1, mx + arm, my, arm, false, symbol);
      break;
    case 20:  // stop: a square
      ImageFillRect(image, mx - arm + 1, my - arm + 1, mx + arm - 1, my + arm - 1, symbol);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace tapsmith
