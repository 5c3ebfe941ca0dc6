// The program's icon: the magnitude response of a low-pass filter in dB, as
// the program plots it (a green curve over a dark plot area with a slate grid
// and an orange cut-off marker), on a rounded dark tile. Each size has its
// own hand-placed layout so that straight lines land on whole pixels and the
// picture stays legible down to 16 pixels; nothing is scaled from another size.
#pragma once

#include <cstdint>
#include <vector>

namespace tapsmith::icon {

inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// The icon at `size` pixels as straight-alpha 0xAARRGGBB pixels, rows top to
// bottom; empty when `size` is not one of kIconSizes.
std::vector<uint32_t> DrawIcon(int size);

}  // namespace tapsmith::icon
