// The time-domain curve: taps (or interleaved multi-channel samples) copied
// into a plot row as single-precision values. Not quantised.
#pragma once

#include <cstdint>

namespace tapsmith {

// Writes row[0 ... points-1] from channel `channel` of `count` frames of
// `channels` interleaved values (frame i, channel c at source[i*channels + c];
// taps are one channel). Each value is clamped to the finite float range
// (NaN becomes 0). When count exceeds points only the last `points` frames are
// shown; points beyond count are 0. A channel outside the frame gives a row of 0.
void FillTimeDomainRow(const double* source, uint32_t count, uint32_t channels, uint32_t channel, float* row,
                       uint32_t points);

}  // namespace tapsmith
