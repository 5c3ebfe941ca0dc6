// The built-in button symbols, drawn into a pixel image of any size with W
// and H its width and height (integer divisions throughout).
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

}  // namespace

bool DrawGlyph(PixelImage& image, uint32_t glyph, uint32_t pixel) {
  const int32_t w = image.width, h = image.height;
  switch (glyph) {
    case 1: {  // close cross: two diagonals two pixels thick inside a three-pixel margin
      int32_t n = std::min(w, h) - 6;
      for (int32_t i = 0; i < n; ++i) {
        int32_t dx = n > 1 ? i * (w - 8) / (n - 1) : 0;
        int32_t dy = n > 1 ? i * (h - 7) / (n - 1) : 0;
        ImageRow(image, 3 + dx, 4 + dx, 3 + dy, pixel);
        ImageRow(image, w - 5 - dx, w - 4 - dx, 3 + dy, pixel);
      }
      return true;
    }
    case 2:  // minimise bar
      ImageRow(image, 2, w - 3, h - 3, pixel);
      ImageRow(image, 2, w - 3, h - 4, pixel);
      return true;
    case 3:  // maximise box
      ImageRow(image, 1, w - 3, 1, pixel);
      ImageRow(image, 1, w - 3, 2, pixel);
      ImageRow(image, 1, w - 3, h - 3, pixel);
      ImageColumn(image, 1, 1, h - 3, pixel);
      ImageColumn(image, w - 3, 1, h - 3, pixel);
      return true;
    case 4: {  // restore: a small box in front of another, offset up and right
      int32_t offset = std::max(w / 5, 2);
      // Back box: only its top and right edges show.
      ImageRow(image, 1 + offset, w - 2, 1, pixel);
      ImageRow(image, 1 + offset, w - 2, 2, pixel);
      ImageColumn(image, w - 2, 1, h - 3 - offset, pixel);
      ImageColumn(image, 1 + offset, 1, 1 + offset, pixel);
      // Front box.
      ImageRow(image, 1, w - 2 - offset, 1 + offset, pixel);
      ImageRow(image, 1, w - 2 - offset, 2 + offset, pixel);
      ImageRow(image, 1, w - 2 - offset, h - 3, pixel);
      ImageColumn(image, 1, 1 + offset, h - 3, pixel);
      ImageColumn(image, w - 2 - offset, 1 + offset, h - 3, pixel);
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
                static_cast<float>((w - 7) / 2));
      return true;
    case 12: {  // zoom to the whole range: two brackets facing outward
      int32_t top = h / 4, bottom = h - h / 4 - 1;
      ImageColumn(image, w / 4, top, bottom, pixel);
      ImageColumn(image, w / 4 + 1, top, bottom, pixel);
      ImageColumn(image, w - w / 4 - 1, top, bottom, pixel);
      ImageColumn(image, w - w / 4 - 2, top, bottom, pixel);
      ImageRow(image, w / 4, w / 4 + 3, top, pixel);
      ImageRow(image, w / 4, w / 4 + 3, bottom, pixel);
      ImageRow(image, w - w / 4 - 4, w - w / 4 - 1, top, pixel);
      ImageRow(image, w - w / 4 - 4, w - w / 4 - 1, bottom, pixel);
      return true;
    }
    case 13: {  // step: a bar and a triangle pointing at it
      int32_t top = h / 4, bottom = h - h / 4 - 1;
      ImageColumn(image, w - w / 4 - 1, top, bottom, pixel);
      ImageColumn(image, w - w / 4 - 2, top, bottom, pixel);
      HorizontalTriangle(image, w / 4, w - w / 4 - 4, (h - 1) / 2, h / 4, false, pixel);
      return true;
    }
    case 14: {  // circular arrow: three quarters of a ring and an arrow head at its open end
      float cx = static_cast<float>(w - 1) / 2.0f, cy = static_cast<float>(h - 1) / 2.0f;
      float outer = static_cast<float>(std::min(w, h)) / 2.0f - 3.0f;
      ImageRing(image, pixel, cx, cy, outer - 2.0f, outer, 90.0f, 270.0f);
      int32_t tipX = static_cast<int32_t>(cx), tipY = static_cast<int32_t>(cy - outer + 1.0f);
      int32_t head = std::max(static_cast<int32_t>(outer) / 2, 2);
      ImageLine(image, tipX, tipY - head, tipX + head, tipY, pixel);
      ImageLine(image, tipX, tipY + head, tipX + head, tipY, pixel);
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
  float radius = static_cast<float>(std::min(w, h)) / 2.0f - 1.5f;
  if (radius < 2.0f) return false;
  ImageDisc(image, PixelFromColour(Scale(face, 7, 10)), cx, cy, radius);
  ColourRef inner = Blend(face, 0xD0D0D0, 10, enabled ? 1 : 9);
  ImageDisc(image, PixelFromColour(inner), cx, cy, radius - 1.5f);
  uint32_t symbol = enabled ? 0 : PixelFromColour(Scale(face, 1, 2));
  int32_t arm = std::max(static_cast<int32_t>(radius * 0.55f), 1);
  int32_t mx = static_cast<int32_t>(cx), my = static_cast<int32_t>(cy);
  switch (glyph) {
    case 16:  // plus
      ImageFillRect(image, mx - arm, my - 1, mx + arm, my + 1, symbol);
      ImageFillRect(image, mx - 1, my - arm, mx + 1, my + arm, symbol);
      break;
    case 17:  // minus: the plus sign's bar alone
      ImageFillRect(image, mx - arm, my - 1, mx + arm, my + 1, symbol);
      break;
    case 18:  // cross
      for (int32_t i = -arm; i <= arm; ++i) {
        ImageRow(image, mx + i - 1, mx + i + 1, my + i, symbol);
        ImageRow(image, mx - i - 1, mx - i + 1, my + i, symbol);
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
