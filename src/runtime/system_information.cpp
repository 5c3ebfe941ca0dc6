/*
 * Gathers processor and system facts once per process: vendor, feature flags, cache sizes,
 * supported ISA levels, processor count and the frequency of the tick clock.
 * FillProcessorInformation reads everything through a CpuidSource: leaf 0, then leaves 1 and 7,
 * the extended leaves, and the vendor's cache leaves. It then clears flags the operating system
 * cannot back. GetSystemInformation builds the record on first use, and that also sets
 * gTicksFromTimeStampCounter. ReadClockTicks relies on that flag, returning time-stamp ticks when
 * calibration succeeded and monotonic nanoseconds otherwise.
 */
#include "runtime/system_information.h"

#include <time.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define TAPSMITH_X86_CPUID 1
#endif

namespace tapsmith {
namespace {

constexpr uint32_t kAvxFlag = 1u << 28;       // leaf 1 ECX
constexpr uint32_t kOsXsaveFlag = 1u << 27;   // leaf 1 ECX
constexpr uint64_t kNanosecondsPerSecond = 1000000000;

// Leaf 2: every byte of every register whose bit 31 is clear is a
// descriptor, except the low byte of EAX (the repeat count).
void ApplyDescriptorRegister(SystemInformation& info, uint32_t value, bool skipLowByte) {
  if (value & 0x80000000u) return;  // the register holds no descriptors
  for (int byte = skipLowByte ? 1 : 0; byte < 4; ++byte) {
    const CacheDescriptor* row = FindCacheDescriptor(static_cast<uint8_t>(value >> (8 * byte)));
    if (!row) continue;
    // A later descriptor overrides what an earlier one said.
    if (row->level1InstructionKiB) info.level1InstructionCacheBytes = row->level1InstructionKiB * 1024u;
    if (row->level1DataKiB) info.level1DataCacheBytes = row->level1DataKiB * 1024u;
    if (row->level2KiB) info.level2CacheBytes = row->level2KiB * 1024u;
    // Widened to 64 bits before multiplying, so a large level-3 size cannot wrap in 32-bit
    // arithmetic.
    if (row->level3KiB) info.level3CacheBytes = uint64_t{row->level3KiB} * 1024u;
  }
}

void ReadIntelCaches(SystemInformation& info, const CpuidSource& cpuid) {
  // Leaf 4 is preferred. Below it the leaf 2 descriptors are used, and below leaf 2 the cache
  // fields keep their defaults.
  if (info.maximumLeaf < 4) {
    if (info.maximumLeaf < 2) return;
    CpuidRegisters first = cpuid.Query(2, 0);
    // The low byte of the first answer's EAX is how many times leaf 2 must be read.
    unsigned rounds = first.eax & 0xFF;
    if (rounds > 16) rounds = 16;  // a sane bound; real processors say 1
    CpuidRegisters answer = first;
    for (unsigned round = 0; round < rounds; ++round) {
      // Round 0 reuses the first answer. Only there is EAX's low byte skipped as the repeat count.
      if (round > 0) answer = cpuid.Query(2, 0);
      ApplyDescriptorRegister(info, answer.eax, round == 0);
      ApplyDescriptorRegister(info, answer.ebx, false);
      ApplyDescriptorRegister(info, answer.ecx, false);
      ApplyDescriptorRegister(info, answer.edx, false);
    }
    return;
  }
  // Leaf 4: one sub-leaf per cache until a cache type of 0.
  for (uint32_t subleaf = 0; subleaf < 64; ++subleaf) {
    CpuidRegisters answer = cpuid.Query(4, subleaf);
    if ((answer.eax & 0x1F) == 0) break;
    uint64_t ways = (answer.ebx >> 22) + 1;
    uint64_t partitions = ((answer.ebx >> 12) & 0x3FF) + 1;
    uint64_t lineSize = (answer.ebx & 0xFFF) + 1;
    uint64_t sets = uint64_t{answer.ecx} + 1;
    // Every field holds its value minus one. For example, 8 ways, 1 partition, 64-byte lines and
    // 64 sets give 8*1*64*64 = 32768 bytes.
    uint64_t size = ways * partitions * lineSize * sets;
    // 0x21 is level 1 type 1 and 0x22 level 1 type 2, stored as data and instruction. 0x43 and
    // 0x63 are type 3 at levels 2 and 3.
    switch (answer.eax & 0xFF) {  // level in bits 5-7, type in bits 0-4
      case 0x21: info.level1DataCacheBytes = static_cast<uint32_t>(size); break;
      case 0x22: info.level1InstructionCacheBytes = static_cast<uint32_t>(size); break;
      case 0x43: info.level2CacheBytes = static_cast<uint32_t>(size); break;
      case 0x63: info.level3CacheBytes = size; break;
      default: break;
    }
  }
}

// Fields whose extended leaf is missing keep their earlier values.
void ReadAmdCaches(SystemInformation& info, const CpuidSource& cpuid) {
  if (info.maximumExtendedLeaf >= 0x80000005) {
    CpuidRegisters level1 = cpuid.Query(0x80000005, 0);
    info.level1DataCacheBytes = (level1.ecx >> 24) * 1024u;
    info.level1InstructionCacheBytes = (level1.edx >> 24) * 1024u;
  }
  if (info.maximumExtendedLeaf >= 0x80000006) {
    CpuidRegisters levels = cpuid.Query(0x80000006, 0);
    info.level2CacheBytes = (levels.ecx >> 16) * 1024u;
    // EDX bits 18 and up count 512 KiB units. For example, 64 gives 64*512 KiB = 32 MiB.
    info.level3CacheBytes = uint64_t{levels.edx >> 18} * 512 * 1024;
  }
}

void ReadExtendedLeaves(SystemInformation& info, const CpuidSource& cpuid) {
  uint32_t maximum = cpuid.Query(0x80000000, 0).eax;
  // Processors without extended leaves answer with a standard leaf's data.
  info.maximumExtendedLeaf = (maximum & 0x80000000u) && maximum <= 0x8000FFFFu ? maximum : 0;
  if (info.maximumExtendedLeaf >= 0x80000001) {
    CpuidRegisters features = cpuid.Query(0x80000001, 0);
    info.extendedFeaturesEdx = features.edx;
    info.extendedFeaturesEcx = features.ecx;
  }
  if (info.maximumExtendedLeaf >= 0x80000004) {
    // Leaves 0x80000002 to 0x80000004 give 16 bytes each, 48 in all, and the terminator goes at
    // index 48.
    for (uint32_t part = 0; part < 3; ++part) {
      CpuidRegisters text = cpuid.Query(0x80000002 + part, 0);
      uint32_t words[4] = {text.eax, text.ebx, text.ecx, text.edx};
      std::memcpy(info.brand + 16 * part, words, 16);
    }
    info.brand[48] = '\0';
  }
  if (info.maximumExtendedLeaf >= 0x8000001A) {
    CpuidRegisters leaf = cpuid.Query(0x8000001A, 0);
    info.leaf8000001A[0] = leaf.eax;
    info.leaf8000001A[1] = leaf.ebx;
    info.leaf8000001A[2] = leaf.ecx;
    info.leaf8000001A[3] = leaf.edx;
  }
}

#if TAPSMITH_X86_CPUID
class ProcessorCpuid final : public CpuidSource {
 public:
  CpuidRegisters Query(uint32_t leaf, uint32_t subleaf) const override {
    CpuidRegisters r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
  }
  uint64_t ReadXcr0() const override {
    uint32_t low = 0, high = 0;
    // XGETBV with ECX 0 reads XCR0. It is only reached when the OSXSAVE flag is set.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (uint64_t{high} << 32) | low;
  }
};
#endif

uint64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * kNanosecondsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

#if TAPSMITH_X86_CPUID
// The monotonic time with the time stamp read around it: of a few tries, the
// one least disturbed (a thread switched out between the two reads would
// spoil the calibration).
uint64_t PairedReading(uint64_t& ticks) {
  uint64_t bestGap = UINT64_MAX, bestTime = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    uint64_t before = __rdtsc();
    uint64_t time = MonotonicNanoseconds();
    uint64_t after = __rdtsc();
    // The attempt with the smallest tick gap wins, and its tick value is the midpoint. For
    // example, before 1000 and after 1300 give a gap of 300 and ticks of 1150.
    if (after - before < bestGap) {
      bestGap = after - before;
      bestTime = time;
      ticks = before + bestGap / 2;
    }
  }
  return bestTime;
}
#endif

// What one level needs besides the levels below it.
struct IsaRequirement {
  const char* name;
  uint32_t leaf1Edx, leaf1Ecx, leaf7Ebx;
  IsaState state;
};

// Entry 0 requires nothing. Supports demands every entry up to the asked level, so the
// requirements add up level by level.
constexpr IsaRequirement kIsaRequirements[kIsaLevelCount] = {
    {"plain", 0u, 0u, 0u, kIsaStateVector},
#define TAPSMITH_ISA_LEVEL(level, suffix, name, flags, edx, ecx, ebx, state) {name, edx, ecx, ebx, state},
#include "runtime/system_information_isa_levels.inc"
#undef TAPSMITH_ISA_LEVEL
};

bool MeetsRequirement(const SystemInformation& info, const IsaRequirement& need) {
  if ((info.standardFeaturesEdx & need.leaf1Edx) != need.leaf1Edx) return false;
  if ((info.standardFeaturesEcx & need.leaf1Ecx) != need.leaf1Ecx) return false;
  if ((info.structuredFeaturesEbx & need.leaf7Ebx) != need.leaf7Ebx) return false;
  // Only the wide state needs the AVX-512 OS check here. AVX support is already cleared from the
  // flags when the OS does not save YMM state.
  return need.state != kIsaStateWide || info.osSavesAvx512State;
}

// Set once by the process-wide record, before anyone can read ticks.
bool gTicksFromTimeStampCounter = false;

SystemInformation FillSystemInformation() {
  SystemInformation info;
#if TAPSMITH_X86_CPUID
  // A zero maximum leaf means CPUID is not usable, so the processor fields keep their defaults.
  if (__get_cpuid_max(0, nullptr) != 0) FillProcessorInformation(info, ProcessorCpuid());
#endif
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  // Falls back when sysconf fails or reports no processors. hardware_concurrency may itself return
  // 0.
  info.processorCount = online > 0 ? static_cast<uint32_t>(online) : std::thread::hardware_concurrency();
  MeasureClockFrequency(info);
  // Set before the record is returned, so it is written while the static in GetSystemInformation
  // is being initialised.
  gTicksFromTimeStampCounter = info.clockIsTimeStampCounter;
  return info;
}

}  // namespace

const char* IsaLevelName(IsaLevel level) {
  const auto index = static_cast<uint32_t>(level);
  // Out-of-range levels get an empty name instead of reading past the table.
  return index < kIsaLevelCount ? kIsaRequirements[index].name : "";
}

bool SystemInformation::Supports(IsaLevel level) const {
  const auto highest = static_cast<uint32_t>(level);
  if (highest >= kIsaLevelCount) return false;
  for (uint32_t index = 0; index <= highest; ++index) {
    if (!MeetsRequirement(*this, kIsaRequirements[index])) return false;
  }
  return true;
}

IsaLevel SystemInformation::HighestIsaLevel() const {
  uint32_t level = 0;
  while (level + 1 < kIsaLevelCount && Supports(static_cast<IsaLevel>(level + 1))) ++level;
  return static_cast<IsaLevel>(level);
}

void FillProcessorInformation(SystemInformation& info, const CpuidSource& cpuid) {
  CpuidRegisters leaf0 = cpuid.Query(0, 0);
  info.maximumLeaf = leaf0.eax;
  std::memcpy(info.vendor + 0, &leaf0.ebx, 4);
  std::memcpy(info.vendor + 4, &leaf0.edx, 4);
  std::memcpy(info.vendor + 8, &leaf0.ecx, 4);
  info.vendor[12] = '\0';
  info.vendorCode = VendorCodeOf(info.vendor);
  // With leaf 0 as the only leaf, just the vendor is known.
  if (info.maximumLeaf == 0) return;

  CpuidRegisters leaf1 = cpuid.Query(1, 0);
  info.signature = leaf1.eax;
  info.standardFeaturesEdx = leaf1.edx;
  info.standardFeaturesEcx = leaf1.ecx;
  if (info.maximumLeaf >= 7) {
    CpuidRegisters leaf7 = cpuid.Query(7, 0);
    info.structuredFeaturesEbx = leaf7.ebx;
    info.structuredFeaturesEcx = leaf7.ecx;
  }
  ReadExtendedLeaves(info, cpuid);
  if (info.vendorCode == kVendorCodeIntel) ReadIntelCaches(info, cpuid);
  if (info.vendorCode == kVendorCodeAmd) ReadAmdCaches(info, cpuid);

  info.generationCode = GenerationCodeOf(info.vendorCode, info.signature);
  // Early processors of this generation report the global-page flag in bit 9.
  if (info.generationCode == 0x20005001 && (info.signature & 0xFF) < 16 &&
      (info.standardFeaturesEdx & (1u << 9))) {
    // The flag is moved from bit 9 to bit 13, and only for this generation with a signature low
    // byte below 16.
    info.standardFeaturesEdx = (info.standardFeaturesEdx & ~(1u << 9)) | (1u << 13);
  }

  // AVX needs the OS to save the YMM state: OSXSAVE, then XCR0 bits 1 and 2;
  // AVX-512 also the opmask and ZMM state (bits 5 to 7).
  if (info.standardFeaturesEcx & kOsXsaveFlag) {
    uint64_t xcr0 = cpuid.ReadXcr0();
    // 0x6 is XCR0 bits 1 and 2. 0xE6 adds bits 5, 6 and 7.
    info.osSavesAvxState = (xcr0 & 0x6) == 0x6;
    info.osSavesAvx512State = (xcr0 & 0xE6) == 0xE6;
  }
  if (!info.osSavesAvxState) info.standardFeaturesEcx &= ~kAvxFlag;
}

void MeasureClockFrequency(SystemInformation& info) {
  // Nanosecond defaults match the monotonic-clock fallback of ReadClockTicks whenever calibration
  // is skipped or fails.
  info.clockFrequency = kNanosecondsPerSecond;
  info.clockIsTimeStampCounter = false;
#if TAPSMITH_X86_CPUID
  if (!info.HasTimeStampCounter()) return;
  // Count time-stamp ticks over about 10 ms of the monotonic clock (at most
  // 5,000,000 reads), which keeps start-up short and the error near 1e-5.
  constexpr uint64_t kIntervalNanoseconds = 10000000;
  uint64_t startTicks = 0, endTicks = 0;
  uint64_t startTime = PairedReading(startTicks);
  int reads = 0;
  do {
    // Reading the counter in batches of 256 keeps clock_gettime calls rare while the interval
    // runs.
    for (int i = 0; i < 256; ++i) (void)__rdtsc();
    reads += 256;
  } while (reads < 5000000 && MonotonicNanoseconds() - startTime < kIntervalNanoseconds);
  uint64_t endTime = PairedReading(endTicks);
  uint64_t elapsed = endTime - startTime;
  // A clock that did not advance, or ticks that did not increase, leave the nanosecond defaults in
  // place.
  if (elapsed == 0 || endTicks <= startTicks) return;
  // The 128-bit product cannot overflow. For example, 30,000,000 ticks over 10,000,000 ns give
  // 3e7*1e9/1e7 = 3,000,000,000 ticks per second.
  auto frequency = static_cast<uint64_t>((static_cast<unsigned __int128>(endTicks - startTicks) *
                                          kNanosecondsPerSecond) / elapsed);
  if (frequency == 0) return;
  info.clockFrequency = frequency;
  info.clockIsTimeStampCounter = true;
#endif
}

const SystemInformation& GetSystemInformation() {
  // A function-local static is initialised once, even with concurrent first callers, so the CPUID
  // reads and calibration run one time.
  static const SystemInformation info = FillSystemInformation();
  return info;
}

uint64_t ReadClockTicks() {
  // Forces the record, and with it the tick flag, to exist before the flag is read.
  GetSystemInformation();
#if TAPSMITH_X86_CPUID
  if (gTicksFromTimeStampCounter) return __rdtsc();
#endif
  return MonotonicNanoseconds();
}

}  // namespace tapsmith
