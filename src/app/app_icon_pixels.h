// The program's icon for its windows (_NET_WM_ICON): the picture installed in
// the icon theme, drawn for each size by tools/icon_generator at build time.
#pragma once

#include <cstdint>

namespace tapsmith {

// `size` x `size` pixels 0xAARRGGBB, straight (not premultiplied) alpha,
// rows top to bottom.
struct AppIconImage {
  int size;
  const uint32_t* pixels;
};

inline constexpr int kAppIconImageCount = 4;
// 16, 32, 48 and 64 pixels, smallest first.
extern const AppIconImage kAppIconImages[kAppIconImageCount];

}  // namespace tapsmith
