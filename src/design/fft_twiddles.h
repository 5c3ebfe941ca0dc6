// The process-wide registry of FFT twiddle tables, shared by every analyser
// and reference-counted per size under one lock.
//
// Table k (3 ... 25) serves transforms of 2^(k+1) complex points and the real
// post-processing of 2^k complex points. With M = 2^k and theta = pi/M it
// holds, as complex floats (real part first):
//   M/2 + 1 entries (cos(n theta), -sin(n theta)), n = 0 ... M/2 (a quarter circle),
//   3 zero entries,
//   M/2 entries (cos(3n theta), -sin(3n theta)), n = 0 ... M/2 - 1 (third powers),
// M*8 + 32 bytes in all.
//
// Beside table k, for transforms of 2^5 ... 2^11 points, the registry keeps
// the stage table of the vector kernels' radix-4 step of 2^(k+1) points:
// for q = M/2 values j, in blocks of 8 j, six runs of 16 floats holding
// Re W^j, Im W^j, Re W^2j, Im W^2j, Re W^3j, Im W^3j (W = e^(-2 pi i/2^(k+1))),
// each value stored twice in a row (ready to multiply interleaved samples).
// Larger transforms derive W^2j on the fly instead: their stage tables would
// outgrow the first-level cache that the data itself needs.
#pragma once

#include <cstdint>

#include "design/fft_operations.h"

namespace tapsmith {

inline constexpr uint32_t kFftMinTwiddleTable = 3;
inline constexpr uint32_t kFftMaxTwiddleTable = 25;

// Offset, in complex entries, of the third powers in table k.
constexpr uint32_t FftThirdPowerOffset(uint32_t k) { return (1u << k) / 2 + 4; }
inline constexpr uint32_t kFftMinStageTable = 4;
inline constexpr uint32_t kFftMaxStageTable = 10;
inline constexpr uint32_t kFftStageBlockFloats = 96;  // per 8 values of j

// Takes a reference on table k, building it when it does not exist yet (the
// table is computed outside the lock; if another caller installed it
// meanwhile, the fresh copy is freed and the installed one used). Returns
// null, taking no reference, when k is out of range or memory is exhausted.
const float* AcquireFftTwiddles(uint32_t k);
// The stage table beside table k (null when k is outside 4 ... 10 or the table
// is not held); valid while a reference on table k is held.
const float* FftStageTable(uint32_t k);
// Drops a reference on table k; the last one frees the table.
void ReleaseFftTwiddles(uint32_t k);
// Current reference count of table k (for diagnostics and tests).
uint32_t FftTwiddleReferences(uint32_t k);

// The twiddle tables a transform of 2^log2 points needs: every k from log2
// down to 3 (table log2 serves the real post-processing).
class FftTwiddleSet {
 public:
  FftTwiddleSet() = default;
  ~FftTwiddleSet() { Release(); }
  FftTwiddleSet(const FftTwiddleSet&) = delete;
  FftTwiddleSet& operator=(const FftTwiddleSet&) = delete;

  // Releases the current tables, then acquires those of 2^log2 points. A table
  // that cannot be built stops the acquisition and returns false (the set is
  // then empty).
  bool Acquire(uint32_t log2);
  void Release();
  void Swap(FftTwiddleSet& other);
  bool Valid() const { return log2_ != 0; }
  FftTwiddleTables Tables() const { return twiddles_; }
  const float* Table(uint32_t k) const { return twiddles_.table[k]; }

 private:
  FftTwiddles twiddles_ = {};
  uint32_t log2_ = 0;
};

// Constant twiddles of the vector kernels' in-register stages: for stage sizes
// m = 4, 8, ..., 256 and j = 0 ... m/2-1, entry m/2-2+j of each array holds
// cos(2 pi j/m) (re) or -sin(2 pi j/m) (im), each stored twice in a row; the
// third powers for the radix-4 pairs of stages, m = 8, ..., 256 and
// j = 0 ... m/4-1, sit at entry m/4-2+j of re3 and im3 (cos and -sin of 6 pi j/m).
struct FftStageTwiddles {
  float re[2 * 254];
  float im[2 * 254];
  float re3[2 * 126];
  float im3[2 * 126];
};
const FftStageTwiddles& GetFftStageTwiddles();
constexpr uint32_t FftStageTwiddleOffset(uint32_t m) { return m / 2 - 2; }
constexpr uint32_t FftStageThirdPowerOffset(uint32_t m) { return m / 4 - 2; }

}  // namespace tapsmith
