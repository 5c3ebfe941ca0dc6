#include "app/app_icon_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace tapsmith {
namespace {

// The response curve is drawn in the plots' curve colour.
constexpr uint32_t kOpaqueCurve = 0xFF40FF40;

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

bool Greenish(uint32_t pixel) {
  const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
  return green - std::max(red, blue) >= 0x20;
}

TEST(AppIconPixels, OffersTheWindowSizesSmallestFirst) {
  const int sizes[kAppIconImageCount] = {16, 32, 48, 64};
  for (int i = 0; i < kAppIconImageCount; ++i) {
    EXPECT_EQ(kAppIconImages[i].size, sizes[i]);
    EXPECT_NE(kAppIconImages[i].pixels, nullptr);
  }
}

TEST(AppIconPixels, RoundedOpaqueTileWithCleanTransparency) {
  for (const AppIconImage& image : kAppIconImages) {
    const int n = image.size;
    const uint32_t* p = image.pixels;
    SCOPED_TRACE(n);
    for (int corner : {0, n - 1, n * (n - 1), n * n - 1}) EXPECT_LT(Alpha(p[corner]), 0x40u) << corner;
    EXPECT_EQ(Alpha(p[(n / 2) * n + n / 2]), 0xFFu);
    EXPECT_EQ(Alpha(p[(n / 2) * n + n / 4]), 0xFFu);
    // Fully transparent pixels carry no stray colour (window managers may
    // ignore alpha when they scale).
    for (int i = 0; i < n * n; ++i) {
      if (Alpha(p[i]) == 0) {
        ASSERT_EQ(p[i], 0u) << i;
      }
    }
  }
}

// The pass band is a horizontal line on whole pixels at every size: a run of
// pixels in the exact curve colour with no green bleeding into the row above.
// An image scaled down from a larger one has neither.
TEST(AppIconPixels, PassBandIsACrispLineAtEverySize) {
  for (const AppIconImage& image : kAppIconImages) {
    const int n = image.size;
    const uint32_t* p = image.pixels;
    SCOPED_TRACE(n);
    int bestRow = -1, bestStart = 0, bestLength = 0;
    for (int y = 1; y < n; ++y) {
      for (int x = 0, run = 0; x < n; ++x) {
        run = p[y * n + x] == kOpaqueCurve ? run + 1 : 0;
        if (run > bestLength) {
          bestRow = y;
          bestLength = run;
          bestStart = x - run + 1;
        }
      }
    }
    ASSERT_GE(bestLength, n / 4) << "no solid pass band";
    // The line's top row, found in the middle of the run (its ends may be
    // round caps), must have no green above it.
    const int middle = bestStart + bestLength / 2;
    int top = bestRow;
    while (top > 1 && p[(top - 1) * n + middle] == kOpaqueCurve) --top;
    for (int x = bestStart; x < bestStart + bestLength; ++x) {
      if (p[top * n + x] != kOpaqueCurve) continue;
      EXPECT_FALSE(Greenish(p[(top - 1) * n + x])) << "soft edge above the pass band at x=" << x;
    }
  }
}

}  // namespace
}  // namespace tapsmith
