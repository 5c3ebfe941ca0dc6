/*
 * Builds what the FFT kernels need besides the kernels themselves: size checks and rounding up,
 * the length and contents of the twiddle table, the choice of kernel set, and DoubleFft::SetSize,
 * which sizes and fills the table. DoubleFftTwiddleCount, FillDoubleFftTwiddles and the kernels'
 * ListSteps walk the same decomposition: radix 3, an optional radix 2, then radix 4 down to the
 * 8-value base block. All three must add the same runs in the same order, or the kernels read the
 * wrong twiddles.
 */
#include "design/double_fft.h"

#include <cmath>

namespace tapsmith {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// e^(-2 pi i numerator/denominator) (denominator a multiple of 4), with the
// angle brought into [0, pi/4] by exact symmetries first, so that every
// entry is within about an ulp of the true root.
void RootOfUnity(uint64_t numerator, uint64_t denominator, double* out) {
  const uint64_t quarter = denominator / 4;
  const uint64_t reduced = numerator % denominator;
  // Example: 5/16 gives quarter 4, quadrant 1, within 1. That is angle 2 pi/16, then one turn to
  // (-sin, cos), which is cos and sin of 5 pi/8.
  const uint64_t quadrant = reduced / quarter;
  const uint64_t within = reduced % quarter;
  double c, s;  // cos and sin of 2 pi within/denominator
  // Past an eighth of a cycle, the complement angle is used with sin and cos swapped, so std::cos
  // and std::sin only see [0, pi/4].
  if (2 * within <= quarter) {
    const double angle = kTwoPi * static_cast<double>(within) / static_cast<double>(denominator);
    c = std::cos(angle);
    s = std::sin(angle);
  } else {
    const double angle = kTwoPi * static_cast<double>(quarter - within) / static_cast<double>(denominator);
    c = std::sin(angle);
    s = std::cos(angle);
  }
  // Each quadrant turns (c, s) by a quarter: (c, s) -> (-s, c).
  for (uint64_t turn = 0; turn < quadrant; ++turn) {
    const double kept = c;
    c = -s;
    s = kept;
  }
  out[0] = c;
  // Negated because the root is e^(-i angle).
  out[1] = -s;
}

}  // namespace

const DoubleFftKernels* DoubleFftKernelsFor(IsaLevel level) {
  // Checked before the switch, so a level the processor lacks yields null even when its kernels
  // were built.
  if (!IsaLevelUsable(level)) return nullptr;
  switch (level) {
    case IsaLevel::kPlain: return &DoubleFftKernelsPlain();
#if defined(__x86_64__) || defined(__i386__)
    case IsaLevel::kAvx2: return &DoubleFftKernelsAvx2();
    case IsaLevel::kAvx512: return &DoubleFftKernelsAvx512();
#endif
    default: return nullptr;
  }
}

bool DoubleFftSizeValid(uint32_t size) {
  if (size < kDoubleFftMinSize || size > kDoubleFftMaxSize) return false;
  // A power of two is never divisible by 3. Example: 48 gives 16, which is valid; 12 is rejected
  // by the minimum.
  const uint32_t power = size % 3 == 0 ? size / 3 : size;
  return (power & (power - 1)) == 0 && power >= kDoubleFftBaseSize;
}

uint32_t DoubleFftSizeAtLeast(uint64_t count) {
  for (uint64_t power = kDoubleFftBaseSize; power <= kDoubleFftMaxSize; power *= 2) {
    // For each k, 2^k is tried before 3 x 2^(k-1), and both lie below 2^(k+1). The first hit is
    // therefore the smallest valid size.
    for (uint64_t size : {power, 3 * power / 2}) {  // 2^k, then 3 x 2^(k-1)
      if (size >= count && DoubleFftSizeValid(static_cast<uint32_t>(size))) return static_cast<uint32_t>(size);
    }
  }
  // Reached only when count exceeds the largest size.
  return 0;
}

std::size_t DoubleFftTwiddleCount(uint32_t size) {
  std::size_t count = 0, block = size;
  if (block % 3 == 0) {
    block /= 3;
    // Four runs of m (Re and Im of W^j and of W^2j), each followed by its pad.
    count += 4 * (block + kDoubleFftPad);
  }
  uint32_t stages = 0;
  // Counts halvings down to the base block. Example: 64 gives 3, which is odd, so one radix-2 step
  // leaves 32, then one radix-4 step with q = 8.
  for (std::size_t b = block; b > kDoubleFftBaseSize; b /= 2) ++stages;
  if (stages % 2) {
    count += 2 * (block / 2 + kDoubleFftPad);
    block /= 2;
  }
  for (; block >= 4 * kDoubleFftBaseSize; block /= 4) count += 6 * (block / 4 + kDoubleFftPad);
  return count;
}

void FillDoubleFftTwiddles(double* twiddles, uint32_t size) {
  double* out = twiddles;
  double root[2];
  // A run of Re and one of Im of W_denominator^(power j), j < count, padded.
  auto runs = [&](uint64_t count, uint64_t power, uint64_t denominator) {
    for (uint64_t j = 0; j < count; ++j) {
      RootOfUnity(power * j, denominator, root);
      out[j] = root[0];
      out[count + kDoubleFftPad + j] = root[1];
    }
    // The pad after each part is zeroed, so the table holds no uninitialised doubles.
    for (uint64_t k = 0; k < kDoubleFftPad; ++k) out[count + k] = out[2 * count + kDoubleFftPad + k] = 0.0;
    out += 2 * (count + kDoubleFftPad);
  };
  uint64_t block = size;
  if (block % 3 == 0) {
    for (uint64_t power = 1; power <= 2; ++power) runs(block / 3, power, block);
    block /= 3;
  }
  uint32_t stages = 0;
  for (uint64_t b = block; b > kDoubleFftBaseSize; b /= 2) ++stages;
  if (stages % 2) {
    runs(block / 2, 1, block);
    block /= 2;
  }
  for (; block >= 4 * kDoubleFftBaseSize; block /= 4) {
    // Powers 1, 2, 3 in the order Radix4Forward reads w1, w2 and w3.
    for (uint64_t power = 1; power <= 3; ++power) runs(block / 4, power, block);
  }
}

DoubleFft::DoubleFft() : kernels_(HighestIsaVariant(&DoubleFftKernelsFor)) {}

bool DoubleFft::SetSize(uint32_t size) {
  if (!DoubleFftSizeValid(size)) return false;
  // Checked after validity, so an invalid size leaves the old table and size intact, and a
  // repeated size does no work.
  if (size == size_) return true;
  twiddles_.resize(DoubleFftTwiddleCount(size));
  FillDoubleFftTwiddles(twiddles_.data(), size);
  size_ = size;
  return true;
}

}  // namespace tapsmith
