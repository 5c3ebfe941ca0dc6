// PNG output of 32-bit pixel buffers (screenshots, test images).
#pragma once

#include <cstdint>

namespace tapsmith {

// Writes `pixels` (0x00RRGGBB per pixel, rows `strideInPixels` apart, top row
// first; the top byte is ignored) as an 8-bit RGB PNG, replacing `path`.
// The image data is a zlib stream of stored (uncompressed) deflate blocks: the
// files are larger than compressed ones but writing is fast and exact.
// Returns false when an argument is invalid (null, width or height < 1,
// stride < width; `path` is then not touched) or when the file cannot be
// written completely (the partial file is removed).
bool WritePng(const char* path, const uint32_t* pixels, int width, int height, int strideInPixels);

// As WritePng, for pixels 0xAARRGGBB with straight (not premultiplied) alpha,
// written as an 8-bit RGBA PNG (icons and other images with transparency).
bool WritePngWithAlpha(const char* path, const uint32_t* pixels, int width, int height, int strideInPixels);

}  // namespace tapsmith
