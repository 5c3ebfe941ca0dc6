/*
 * Copies the newest frames of one channel into a float plot row, clamping each value to the finite
 * float range and padding the rest with zeros.
 */
#include "design/time_domain_curve.h"

namespace tapsmith {

void FillTimeDomainRow(const double* source, uint32_t count, uint32_t channels, uint32_t channel, float* row,
                       uint32_t points) {
  constexpr double kLargest = 3.4028234663852886e38;
  if (channels == 0 || channel >= channels) count = 0;  // no such channel: an empty row
  const uint32_t shown = count < points ? count : points;
  // Keeps the newest frames: count 10 and points 4 give start 6, so frames 6 to 9 are shown.
  const uint32_t start = count - shown;
  for (uint32_t i = 0; i < shown; ++i) {
    double value = source[std::size_t(start + i) * channels + channel];
    if (value > kLargest) {
      value = kLargest;
    } else if (value < -kLargest) {
      value = -kLargest;
    } else if (value != value) {
      value = 0.0;
    }
    row[i] = static_cast<float>(value);
  }
  for (uint32_t i = shown; i < points; ++i) row[i] = 0.0f;
}

}  // namespace tapsmith
