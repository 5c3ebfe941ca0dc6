// Pixel images: 32-bit pixels (0x00RRGGBB, rows top to bottom) that controls
// draw smooth shapes into before copying them to a window, and the operations
// that draw into them. Every operation is clipped to the image; ranges include
// both ends. A negative bitsPerPixel marks byte-run compressed pixel data.
#pragma once

#include <cstdint>

#include "runtime/memory_zone.h"

namespace tapsmith {

struct PixelImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 32;
  uint32_t paletteCount = 0;
  uint32_t* palette = nullptr;
  uint32_t* pixels = nullptr;   // zone memory when owned; compressed bytes when bitsPerPixel < 0
  uint32_t compressedSize = 0;  // bytes of compressed data
  uint32_t bytesPerRow = 0;
};

// Gives the image width x height 32-bit pixels (contents undefined when the
// size changed). False when memory is exhausted or a side is below 1.
bool ResizeImage(PixelImage& image, int32_t width, int32_t height);
// Frees the pixels and palette of an image that owns them.
void FreeImage(PixelImage& image);

void ImageFill(PixelImage& image, uint32_t pixel);
void ImageRow(PixelImage& image, int32_t x0, int32_t x1, int32_t y, uint32_t pixel);
void ImageColumn(PixelImage& image, int32_t x, int32_t y0, int32_t y1, uint32_t pixel);
void ImageLine(PixelImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pixel);
void ImageFillRect(PixelImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pixel);
// Pixels closer than r to the centre take the colour; those between r and
// r + 1 blend toward it (a one-pixel soft edge).
void ImageDisc(PixelImage& image, uint32_t pixel, float cx, float cy, float r);
// The part of the ring between radii inner and outer whose angle lies from
// `startDegrees` counter-clockwise over `sweepDegrees` (0 degrees pointing
// right, y up); one-pixel soft edges on both radii and both ends.
void ImageRing(PixelImage& image, uint32_t pixel, float cx, float cy, float inner, float outer,
               float startDegrees, float sweepDegrees);

}  // namespace tapsmith
