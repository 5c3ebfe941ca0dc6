// The system information record: processor vendor, feature flags, caches,
// brand, generation, processor count and a high-resolution clock frequency.
// Filled once, on first use, before any window exists; numeric code paths (FFT
// kernels, phasor, response evaluation, vector routines) choose their
// variants from it through Supports().
// On a non-x86 build the processor fields stay zero and plain variants serve.
#pragma once

#include <cstdint>

namespace tapsmith {

// Vendor codes; the generation code of a processor starts with its vendor's.
inline constexpr uint32_t kVendorCodeIntel = 0x10000000;
inline constexpr uint32_t kVendorCodeAmd = 0x20000000;

// Processor state the operating system must save for a level's registers.
enum IsaState : uint32_t { kIsaStateVector, kIsaStateWide };

// Instruction-set levels of the numeric routines, lowest first; each level
// includes the lower ones. The list, with each level's processor features and
// compiler flags, is runtime/system_information_isa_levels.inc.
enum class IsaLevel : uint32_t {
  kPlain,  // portable code, every processor
#define TAPSMITH_ISA_LEVEL(level, ...) level,
#include "runtime/system_information_isa_levels.inc"
#undef TAPSMITH_ISA_LEVEL
};
inline constexpr uint32_t kIsaLevelCount = 1u
#define TAPSMITH_ISA_LEVEL(...) +1u
#include "runtime/system_information_isa_levels.inc"
#undef TAPSMITH_ISA_LEVEL
    ;

// "plain", "SSE2", "SSE3", "AVX", "AVX2+FMA", "AVX-512".
const char* IsaLevelName(IsaLevel level);
// Whether this build contains code compiled for `level` (x86 builds contain
// every level, others only the plain one).
constexpr bool IsaLevelBuilt(IsaLevel level) {
#if defined(__x86_64__) || defined(__i386__)
  (void)level;
  return true;
#else
  return level == IsaLevel::kPlain;
#endif
}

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
  uint64_t clockFrequency = 0;  // ticks per second of ReadClockTicks()
  uint32_t generationCode = 0;
  char vendor[13] = {};
  char brand[49] = {};
  // Leaf 7 sub-leaf 0 (EBX, ECX): AVX2, FMA's companions and AVX-512 live here.
  uint32_t structuredFeaturesEbx = 0;
  uint32_t structuredFeaturesEcx = 0;
  // The operating system saves the AVX (YMM) and AVX-512 (ZMM, opmask) state.
  bool osSavesAvxState = false;
  bool osSavesAvx512State = false;
  uint32_t vendorCode = 0;         // kVendorCodeIntel, kVendorCodeAmd or 0
  uint32_t maximumLeaf = 0;        // EAX of leaf 0
  uint32_t maximumExtendedLeaf = 0;  // EAX of leaf 80000000 (0 when absent)
  // True when clockFrequency counts time-stamp counter ticks, false when it is
  // the monotonic clock's nanoseconds.
  bool clockIsTimeStampCounter = false;

  bool HasTimeStampCounter() const { return standardFeaturesEdx & (1u << 4); }
  // Whether the processor and the operating system run code of `level` (and
  // so of every lower level).
  bool Supports(IsaLevel level) const;
  // The highest level Supports() accepts.
  IsaLevel HighestIsaLevel() const;
};

// The process-wide record, filled on first call (thread-safe).
const SystemInformation& GetSystemInformation();

// Whether this build has code of `level` and this processor runs it.
inline bool IsaLevelUsable(IsaLevel level) { return IsaLevelBuilt(level) && GetSystemInformation().Supports(level); }

// The variant of a family of routines for the highest level the processor
// supports: `variantFor` gives a level's variant, or null where the family has
// none for that level, this build lacks it or the processor does not support
// it. The plain level must always have one.
template <class Variant>
const Variant& HighestIsaVariant(const Variant* (*variantFor)(IsaLevel)) {
  const Variant* chosen = variantFor(IsaLevel::kPlain);
  for (uint32_t level = 1; level < kIsaLevelCount; ++level) {
    if (const Variant* variant = variantFor(static_cast<IsaLevel>(level))) chosen = variant;
  }
  return *chosen;
}

// Ticks of the clock the record describes: the time-stamp counter when
// clockIsTimeStampCounter, else the monotonic clock in nanoseconds.
uint64_t ReadClockTicks();

// ---------------------------------------------------------------------------
// The pieces the record is made of, usable with any source of answers.

struct CpuidRegisters {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Where processor identification answers come from: the processor itself,
// or a table in tests.
class CpuidSource {
 public:
  virtual ~CpuidSource() = default;
  virtual CpuidRegisters Query(uint32_t leaf, uint32_t subleaf) const = 0;
  // Extended control register 0; only read when the OSXSAVE flag is set.
  virtual uint64_t ReadXcr0() const = 0;
};

// Vendor code of a 12-character vendor string, 0 for an unknown vendor.
uint32_t VendorCodeOf(const char* vendor);
// Generation code from the model table; 0 for vendor code 0.
uint32_t GenerationCodeOf(uint32_t vendorCode, uint32_t signature);

// Cache sizes in KiB that one leaf-2 descriptor byte states (0: says nothing).
struct CacheDescriptor {
  uint8_t descriptor;
  uint16_t level1InstructionKiB;
  uint16_t level1DataKiB;
  uint16_t level2KiB;
  uint16_t level3KiB;
};
// Null for a descriptor that names no cache (TLBs, prefetch, unknown).
const CacheDescriptor* FindCacheDescriptor(uint8_t descriptor);

// Fills every processor field of the record (vendor, features, caches, brand,
// generation, AVX permission) from the answers of `cpuid`.
void FillProcessorInformation(SystemInformation& info, const CpuidSource& cpuid);

// Ticks per second: the time-stamp counter calibrated against the monotonic
// clock when the record says there is one, else 1e9 (the monotonic clock's
// nanoseconds). Sets clockIsTimeStampCounter accordingly.
void MeasureClockFrequency(SystemInformation& info);

}  // namespace tapsmith
