#include "app/app_icon_pixels.h"

namespace tapsmith {

// kAppIconImages is defined in the generated app_icon_images.cpp.

const uint32_t* AppIconPixels(int size) {
  for (const AppIconImage& image : kAppIconImages) {
    if (image.size == size) return image.pixels;
  }
  return nullptr;
}

}  // namespace tapsmith
