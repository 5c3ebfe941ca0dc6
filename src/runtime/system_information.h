// The system information record: processor vendor, feature flags, caches,
// brand, generation, processor count and a high-resolution clock frequency.
// Filled once, on first use, before any window exists; numeric code paths (FFT
// kernels, phasor, vector routines) choose their variants from it.
// On a non-x86 build the processor fields stay zero and plain variants serve.
#pragma once

#include <cstdint>

namespace tapsmith {

struct SystemInformation {
  // Processor identification leaf 1.
  uint32_t standardFeaturesEdx = 0;
  uint32_t standardFeaturesEcx = 0;
  // Leaf 80000001.
  uint32_t extendedFeaturesEdx = 0;
  uint32_t extendedFeaturesEcx = 0;
  // Leaf 8000001A (zero when not available).
  uint32_t leaf8000001A[4] = {};
  uint32_t processorCount = 0;
  uint32_t signature = 0;  // EAX of leaf 1
  uint32_t level1InstructionCacheBytes = 0;
  uint32_t level1DataCacheBytes = 0;
  uint32_t level2CacheBytes = 0;
  uint64_t level3CacheBytes = 0;
  uint64_t clockFrequency = 0;  // ticks per second of the tick source
  uint32_t generationCode = 0;
  char vendor[13] = {};
  char brand[49] = {};
  // Leaf 7 sub-leaf 0 (EBX, ECX): AVX2, FMA's companions and AVX-512 live here.
  uint32_t structuredFeaturesEbx = 0;
  uint32_t structuredFeaturesEcx = 0;
  // The operating system saves the AVX (YMM) and AVX-512 (ZMM, opmask) state.
  bool osSavesAvxState = false;
  bool osSavesAvx512State = false;

  bool HasTimeStampCounter() const { return standardFeaturesEdx & (1u << 4); }
  bool HasSse() const { return standardFeaturesEdx & (1u << 25); }
  bool HasSse2() const { return standardFeaturesEdx & (1u << 26); }
  bool HasSse3() const { return standardFeaturesEcx & (1u << 0); }
  bool HasSsse3() const { return standardFeaturesEcx & (1u << 9); }
  bool HasSse41() const { return standardFeaturesEcx & (1u << 19); }
  bool HasFma() const { return HasAvx() && (standardFeaturesEcx & (1u << 12)); }
  // The AVX flag is cleared while the record is filled when the OS does not save the state.
  bool HasAvx() const { return standardFeaturesEcx & (1u << 28); }
  bool HasAvx2() const { return HasAvx() && (structuredFeaturesEbx & (1u << 5)); }
  bool HasAvx512() const {
    // F, DQ, BW and VL together, as the AVX-512 kernels use them.
    constexpr uint32_t kNeeded = (1u << 16) | (1u << 17) | (1u << 30) | (1u << 31);
    return HasAvx2() && osSavesAvx512State && (structuredFeaturesEbx & kNeeded) == kNeeded;
  }
};

// The process-wide record, filled on first call (thread-safe).
const SystemInformation& GetSystemInformation();

}  // namespace tapsmith
