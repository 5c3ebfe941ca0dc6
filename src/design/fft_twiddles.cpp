/*
 * Builds the FFT twiddle tables and shares them between callers. Each size k has a slot in one
 * mutex-guarded registry: the first acquirer builds the table (and, for k 4 ... 10, its stage
 * table) outside the lock and installs it, later acquirers only add a reference, and the last
 * release frees both. FftTwiddleSet takes references on every size from its log2 down to 3 and
 * drops them all on Release. GetFftStageTwiddles fills a separate constant table once per process.
 */
#include "design/fft_twiddles.h"

#include <cmath>
#include <mutex>

#include "runtime/memory_zone.h"

namespace tapsmith {
namespace {

// Indexed directly by k, so the slots below kFftMinTwiddleTable stay unused. A stage table is
// installed and freed together with table k.
struct TwiddleRegistry {
  std::mutex lock;
  uint32_t references[kFftMaxTwiddleTable + 1] = {};
  float* tables[kFftMaxTwiddleTable + 1] = {};
  float* stages[kFftMaxTwiddleTable + 1] = {};
};

TwiddleRegistry& Registry() {
  static TwiddleRegistry registry;
  return registry;
}

// Builds table k. The quarter circle is computed on one octant and mirrored
// (cos and sin exchange around pi/4), the third powers are folded back onto
// the quarter circle, so every value is the correctly rounded double result
// stored as a float.
float* BuildTable(uint32_t k) {
  // For k = 3: m = 8, quarter = 4, 2m + 8 = 24 floats, with the third powers starting at complex
  // entry 8.
  const uint32_t m = 1u << k;
  const uint32_t quarter = m / 2;  // entries 0 ... quarter
  float* table = static_cast<float*>(ZoneAllocate(std::size_t(m) * 8 + 32));
  if (!table) return nullptr;
  const double theta = M_PI / m;
  // n runs over one octant (0 ... quarter/2); its mirror covers the rest. n = 0 also writes entry
  // quarter as (0, -1).
  for (uint32_t n = 0; n <= quarter / 2; ++n) {
    const double angle = theta * n;
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    table[2 * n] = c;
    table[2 * n + 1] = -s;
    const uint32_t mirror = quarter - n;  // angle pi/2 - n theta
    table[2 * mirror] = s;
    table[2 * mirror + 1] = -c;
  }
  // Zeroes the three entries quarter+1 ... quarter+3 that lie between the two halves.
  for (uint32_t n = quarter + 1; n < quarter + 4; ++n) table[2 * n] = table[2 * n + 1] = 0.0f;
  float* third = table + 2 * FftThirdPowerOffset(k);
  for (uint32_t n = 0; n < quarter; ++n) {
    // 3n theta in [0, 3 pi/2): fold to the quarter circle.
    const uint32_t j = 3 * n;
    float re, im;
    if (j <= quarter) {
      re = table[2 * j];
      im = table[2 * j + 1];
    } else if (j <= m) {  // pi - angle: cos flips sign, sin stays
      re = -table[2 * (m - j)];
      im = table[2 * (m - j) + 1];
    } else {  // pi + angle: both flip
      re = -table[2 * (j - m)];
      im = -table[2 * (j - m) + 1];
    }
    third[2 * n] = re;
    third[2 * n + 1] = im;
  }
  return table;
}

// The stage table of the radix-4 step of 2^(k+1) points, in double precision
// rounded once to float.
float* BuildStageTable(uint32_t k) {
  if (k < kFftMinStageTable || k > kFftMaxStageTable) return nullptr;
  const uint32_t quarter = (1u << k) / 2;
  // quarter/8 blocks of 96 floats; for k = 4 that is one block.
  float* stage = static_cast<float*>(ZoneAllocate(std::size_t(quarter / 8) * kFftStageBlockFloats * 4));
  if (!stage) return nullptr;
  const double unit = M_PI / (1u << k);  // 2 pi / 2^(k+1)
  for (uint32_t j = 0; j < quarter; ++j) {
    // Within a block, j % 8 picks a float pair; each power adds a 32-float step, and its imaginary
    // run sits 16 floats after the real one.
    float* block = stage + (j / 8) * kFftStageBlockFloats + 2 * (j % 8);
    for (uint32_t power = 1; power <= 3; ++power) {
      const double angle = unit * (power * j);
      const float re = static_cast<float>(std::cos(angle)), im = static_cast<float>(-std::sin(angle));
      float* run = block + 32 * (power - 1);
      run[0] = run[1] = re;
      run[16] = run[17] = im;
    }
  }
  return stage;
}

}  // namespace

const float* AcquireFftTwiddles(uint32_t k) {
  if (k < kFftMinTwiddleTable || k > kFftMaxTwiddleTable) return nullptr;
  TwiddleRegistry& registry = Registry();
  {
    std::lock_guard<std::mutex> guard(registry.lock);
    if (registry.tables[k]) {
      ++registry.references[k];
      return registry.tables[k];
    }
  }
  // Building outside the lock lets acquirers of sizes that already exist go ahead meanwhile; a
  // racing duplicate is discarded below.
  float* fresh = BuildTable(k);
  if (!fresh) return nullptr;
  // A null stage table does not fail the acquisition.
  float* freshStage = BuildStageTable(k);  // optional: the kernels fall back without it
  std::lock_guard<std::mutex> guard(registry.lock);
  if (registry.tables[k]) {
    ZoneFree(fresh);  // another caller installed the same table meanwhile
    ZoneFree(freshStage);
  } else {
    registry.tables[k] = fresh;
    registry.stages[k] = freshStage;
  }
  ++registry.references[k];
  return registry.tables[k];
}

void ReleaseFftTwiddles(uint32_t k) {
  if (k < kFftMinTwiddleTable || k > kFftMaxTwiddleTable) return;
  TwiddleRegistry& registry = Registry();
  float* doomed = nullptr;
  float* doomedStage = nullptr;
  {
    std::lock_guard<std::mutex> guard(registry.lock);
    // A release with no reference held changes nothing, so the count never wraps below zero.
    if (registry.references[k] == 0) return;
    if (--registry.references[k] == 0) {
      doomed = registry.tables[k];
      doomedStage = registry.stages[k];
      registry.tables[k] = nullptr;
      registry.stages[k] = nullptr;
    }
  }
  // Frees outside the lock, after the slots are already cleared.
  ZoneFree(doomed);
  ZoneFree(doomedStage);
}

const float* FftStageTable(uint32_t k) {
  if (k < kFftMinStageTable || k > kFftMaxStageTable) return nullptr;
  TwiddleRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  return registry.stages[k];
}

uint32_t FftTwiddleReferences(uint32_t k) {
  if (k < kFftMinTwiddleTable || k > kFftMaxTwiddleTable) return 0;
  TwiddleRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  return registry.references[k];
}

bool FftTwiddleSet::Acquire(uint32_t log2) {
  Release();
  if (log2 < kFftMinTwiddleTable || log2 > kFftMaxTwiddleTable) return false;
  // Walks from log2 down to 3; k is unsigned, but the loop stops at 2, so it cannot wrap. For log2
  // = 5 it takes tables 5, 4 and 3.
  for (uint32_t k = log2; k >= kFftMinTwiddleTable; --k) {
    twiddles_.table[k] = AcquireFftTwiddles(k);
    if (!twiddles_.table[k]) {
      // Drops only the tables above k that were already taken.
      for (uint32_t held = log2; held > k; --held) ReleaseFftTwiddles(held);
      twiddles_ = {};
      return false;
    }
    twiddles_.stage[k] = FftStageTable(k);
  }
  log2_ = log2;
  return true;
}

void FftTwiddleSet::Release() {
  // log2_ is 0 only while the set is empty; a successful Acquire always leaves it at 3 or more.
  if (log2_ == 0) return;
  for (uint32_t k = log2_; k >= kFftMinTwiddleTable; --k) ReleaseFftTwiddles(k);
  twiddles_ = {};
  log2_ = 0;
}

// Only exchanges the pointers and sizes, so every reference count stays the same.
void FftTwiddleSet::Swap(FftTwiddleSet& other) {
  const FftTwiddles twiddles = twiddles_;
  twiddles_ = other.twiddles_;
  other.twiddles_ = twiddles;
  const uint32_t log2 = log2_;
  log2_ = other.log2_;
  other.log2_ = log2;
}

const FftStageTwiddles& GetFftStageTwiddles() {
  // Example: m = 4 fills entries 0 and 1, m = 8 fills entries 2 ... 5; sizes up to 256 fill 254
  // entries, and the third powers fill 126.
  static const FftStageTwiddles twiddles = [] {
    FftStageTwiddles t{};
    for (uint32_t m = 4; m <= 256; m *= 2) {
      for (uint32_t j = 0; j < m / 2; ++j) {
        const double angle = 2.0 * M_PI * j / m;
        const uint32_t at = 2 * (FftStageTwiddleOffset(m) + j);
        t.re[at] = t.re[at + 1] = static_cast<float>(std::cos(angle));
        t.im[at] = t.im[at + 1] = static_cast<float>(-std::sin(angle));
      }
    }
    for (uint32_t m = 8; m <= 256; m *= 2) {
      for (uint32_t j = 0; j < m / 4; ++j) {
        const double angle = 2.0 * M_PI * 3 * j / m;
        const uint32_t at = 2 * (FftStageThirdPowerOffset(m) + j);
        t.re3[at] = t.re3[at + 1] = static_cast<float>(std::cos(angle));
        t.im3[at] = t.im3[at + 1] = static_cast<float>(-std::sin(angle));
      }
    }
    return t;
  }();
  return twiddles;
}

}  // namespace tapsmith
