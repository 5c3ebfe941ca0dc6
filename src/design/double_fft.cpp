#include "design/double_fft.h"

#include <cmath>

namespace tapsmith {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// e^(-2 pi i numerator/denominator) (denominator a multiple of 8), with the
// angle brought into [0, pi/4] by exact symmetries first, so that every
// entry is within about an ulp of the true root.
void RootOfUnity(uint64_t numerator, uint64_t denominator, double* out) {
  const uint64_t quarter = denominator / 4;
  const uint64_t reduced = numerator % denominator;
  const uint64_t quadrant = reduced / quarter;
  const uint64_t within = reduced % quarter;
  double c, s;  // cos and sin of 2 pi within/denominator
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
  out[1] = -s;
}

}  // namespace

const DoubleFftKernels* DoubleFftKernelsFor(IsaLevel level) {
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

std::size_t DoubleFftTwiddleEntries(uint32_t log2) {
  const std::size_t n = std::size_t(1) << log2;
  std::size_t entries = 0, block = n;
  if ((log2 - 2) % 2) {
    entries += n / 2;
    block = n / 2;
  }
  for (; block >= 16; block /= 4) entries += 3 * (block / 4);
  return entries;
}

void FillDoubleFftTwiddles(double* twiddles, uint32_t log2) {
  const uint64_t n = uint64_t(1) << log2;
  uint64_t block = n;
  double* out = twiddles;
  if ((log2 - 2) % 2) {
    for (uint64_t j = 0; j < n / 2; ++j, out += 2) RootOfUnity(j, n, out);
    block = n / 2;
  }
  for (; block >= 16; block /= 4) {
    const uint64_t q = block / 4;
    for (uint64_t power = 1; power <= 3; ++power) {
      for (uint64_t j = 0; j < q; ++j, out += 2) RootOfUnity(power * j, block, out);
    }
  }
}

DoubleFft::DoubleFft() : kernels_(HighestIsaVariant(&DoubleFftKernelsFor)) {}

bool DoubleFft::SetSize(uint32_t log2) {
  if (log2 == log2_) return true;
  if (log2 < kDoubleFftMinLog2 || log2 > kDoubleFftMaxLog2) return false;
  twiddles_.resize(2 * DoubleFftTwiddleEntries(log2));
  FillDoubleFftTwiddles(twiddles_.data(), log2);
  log2_ = log2;
  return true;
}

}  // namespace tapsmith
