/*
 * Checks the code that fills a SystemInformation record from processor identification answers.
 * Fill passes a FakeCpuid to FillProcessorInformation; the fake answers each query from a table
 * keyed by leaf and sub-leaf, and tests build it with chained Vendor and Set calls. Other tests
 * call the pure lookups VendorCodeOf, GenerationCodeOf and FindCacheDescriptor directly. Others
 * check the instruction-set levels derived from feature bits and the saved-register mask, and the
 * clock calibration. The last test uses the real process-wide record and measures its tick rate
 * against the steady clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "runtime/system_information.h"

namespace tapsmith {
namespace {

// Processor identification answers from a table; missing leaves answer zero.
class FakeCpuid final : public CpuidSource {
 public:
  // Stores or overwrites the answer for one (leaf, subleaf) pair and returns the fake so calls
  // chain; a later Set for the same pair replaces the earlier one.
  FakeCpuid& Set(uint32_t leaf, CpuidRegisters registers, uint32_t subleaf = 0) {
    answers_[{leaf, subleaf}] = registers;
    return *this;
  }
  // Leaf 0 with a vendor string and a maximum leaf.
  FakeCpuid& Vendor(const char* name, uint32_t maximumLeaf) {
    CpuidRegisters r;
    r.eax = maximumLeaf;
    // The twelve vendor characters are split four bytes per register in the order ebx, edx, ecx,
    // so name must have at least 12 readable bytes; its terminating NUL is not copied.
    std::memcpy(&r.ebx, name, 4);
    std::memcpy(&r.edx, name + 4, 4);
    std::memcpy(&r.ecx, name + 8, 4);
    return Set(0, r);
  }
  CpuidRegisters Query(uint32_t leaf, uint32_t subleaf) const override {
    auto found = answers_.find({leaf, subleaf});
    // A sub-leaf with no entry of its own falls back to sub-leaf 0 of the same leaf, so a leaf set
    // once answers every sub-leaf; only a leaf with no entry at all answers all zeros.
    if (found == answers_.end()) found = answers_.find({leaf, 0});
    // Counts every query, including those answered with zeros; mutable because Query is const.
    ++queries_;
    return found == answers_.end() ? CpuidRegisters{} : found->second;
  }
  // Returns the public xcr0 field, which tests set before Fill to say which register states the
  // operating system saves.
  uint64_t ReadXcr0() const override { return xcr0; }

  uint64_t xcr0 = 0;
  mutable int queries_ = 0;

 private:
  std::map<std::pair<uint32_t, uint32_t>, CpuidRegisters> answers_;
};

// Starts from a default-constructed record, so any field a test does not feed keeps its default.
SystemInformation Fill(const FakeCpuid& cpuid) {
  SystemInformation info;
  FillProcessorInformation(info, cpuid);
  return info;
}

TEST(SystemInformation, VendorCodes) {
  EXPECT_EQ(VendorCodeOf("GenuineIntel"), 0x10000000u);
  EXPECT_EQ(VendorCodeOf("AuthenticAMD"), 0x20000000u);
  EXPECT_EQ(VendorCodeOf("CentaurHauls"), 0u);
  EXPECT_EQ(VendorCodeOf("GenuineIntex"), 0u);

  FakeCpuid cpuid;
  // The signature 0x500 would match a row under vendor code 0x20000000 in the table test, but this
  // vendor string maps to code 0, so the generation stays 0.
  cpuid.Vendor("HygonGenuine", 1).Set(1, {0x500, 0, 0, 0});
  SystemInformation info = Fill(cpuid);
  EXPECT_STREQ(info.vendor, "HygonGenuine");
  EXPECT_EQ(info.vendorCode, 0u);
  EXPECT_EQ(info.generationCode, 0u);  // vendor 0 matches no row
}

// Each case's comment names the row expected to match: the signature is masked and compared with
// the row's value, rows tried in order. For example 0x10676 masked with F0FF0 gives 0x10670, which
// no F0FF0 row holds, and masked with FF0 gives 0x670, the later row. A signature matching no row
// falls to the vendor's catch-all, the bare vendor code.
TEST(SystemInformation, GenerationTableRows) {
  struct Case {
    uint32_t vendor, signature, generation;
  } cases[] = {
      {0x20000000, 0x500, 0x20005001},    // mask FF0 value 500
      {0x20000000, 0x58C, 0x20006001},    // stepping bits ignored
      {0x20000000, 0x5A2, 0x20006003},
      {0x20000000, 0x6A0, 0x20007000},    // mask F00: any family-6 model
      {0x20000000, 0xF4A, 0x20008000},    // family F, extended family 0
      {0x20000000, 0x100F42, 0x20009001}, // extended family 1, model 4
      {0x20000000, 0x500F10, 0x2000A000},
      {0x20000000, 0x800F11, 0x20000000}, // no row: the vendor's catch-all
      {0x10000000, 0x206A7, 0x1000600D},  // mask F0FF0: extended model 2, model A
      {0x10000000, 0x106A5, 0x1000600B},
      {0x10000000, 0x306A9, 0x1000600E},
      {0x10000000, 0x20655, 0x10006009},
      {0x10000000, 0x10676, 0x10006003},  // mask FF0 row 670 after the F0FF0 rows
      {0x10000000, 0x543, 0x10005000},
      {0x10000000, 0x6F6, 0x10006007},
      {0x10000000, 0xF29, 0x10006008},
      {0x10000000, 0x906EA, 0x10006006},  // only the FF0 row 6E0 matches
      {0x10000000, 0xA0655, 0x10006001},  // FF0 row 650
      {0x10000000, 0x400, 0x10000000},    // no row: the vendor's catch-all
      {0, 0x206A7, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GenerationCodeOf(c.vendor, c.signature), c.generation) << std::hex << c.signature;
}

// Only a signature with 0x50F's generation and a low byte below 0x10 has EDX bit 9 moved to bit
// 13; other EDX bits pass through, as bit 0 in the second case shows.
TEST(SystemInformation, EarlyGenerationMovesFeatureBit9To13) {
  struct Case {
    uint32_t signature, edxIn, edxOut;
  } cases[] = {
      {0x50F, 1u << 9, 1u << 13},                 // low byte below 16: moved
      {0x50F, (1u << 9) | 1u, (1u << 13) | 1u},
      {0x510, 1u << 9, 1u << 9},                  // low byte 0x10: kept
      {0x560, 1u << 9, 1u << 9},                  // another generation: kept
  };
  for (const Case& c : cases) {
    FakeCpuid cpuid;
    cpuid.Vendor("AuthenticAMD", 1).Set(1, {c.signature, 0, 0, c.edxIn});
    EXPECT_EQ(Fill(cpuid).standardFeaturesEdx, c.edxOut) << std::hex << c.signature;
  }
}

// Each case gives the four sizes in KiB the descriptor's row holds; the bytes in the second loop,
// including 0x00 and 0xFF, have no row and return nullptr.
TEST(SystemInformation, CacheDescriptorRows) {
  struct Case {
    uint8_t descriptor;
    uint16_t instruction, data, level2, level3;
  } cases[] = {
      {0x06, 8, 0, 0, 0},  {0x08, 16, 0, 0, 0}, {0x09, 32, 0, 0, 0},    {0x0A, 0, 8, 0, 0},
      {0x0C, 0, 16, 0, 0}, {0x0D, 0, 16, 0, 0}, {0x0E, 0, 24, 0, 0},    {0x21, 0, 0, 256, 0},
      {0x49, 0, 0, 4096, 0}, {0x2C, 0, 32, 0, 0}, {0xEC, 0, 0, 0, 24576}, {0xD0, 0, 0, 0, 512},
  };
  for (const Case& c : cases) {
    const CacheDescriptor* row = FindCacheDescriptor(c.descriptor);
    ASSERT_NE(row, nullptr) << std::hex << int{c.descriptor};
    EXPECT_EQ(row->level1InstructionKiB, c.instruction);
    EXPECT_EQ(row->level1DataKiB, c.data);
    EXPECT_EQ(row->level2KiB, c.level2);
    EXPECT_EQ(row->level3KiB, c.level3);
  }
  for (uint8_t none : {0x00, 0x01, 0x40, 0xB0, 0xF0, 0xFF}) EXPECT_EQ(FindCacheDescriptor(none), nullptr);
}

TEST(SystemInformation, Leaf2DescriptorsLaterOverrideEarlier) {
  FakeCpuid cpuid;
  // EAX: count 1 in the low byte (0x01 must not be looked up as a descriptor),
  // then 0x0A (data 8 KiB) and 0x06 (instruction 8 KiB); EBX: 0x0C (data 16
  // KiB) overrides 0x0A, 0x21 (L2 256 KiB); ECX has bit 31 set: ignored; EDX:
  // 0x49 (L2 4 MiB) overrides 0x21, 0x22 (L3 512 KiB).
  cpuid.Vendor("GenuineIntel", 3)
      .Set(1, {0x6B1, 0, 0, 0})
      .Set(2, {0x00060A01, 0x0000210C, 0x80000030, 0x00002249});
  // Maximum leaf 3 makes leaf 2 reachable and leaf 4 not, so the sizes come only from the leaf 2
  // descriptors.
  SystemInformation info = Fill(cpuid);
  // Sizes are stored in bytes: the 16 KiB descriptor gives 16 × 1024 = 16384.
  EXPECT_EQ(info.level1DataCacheBytes, 16u * 1024);
  EXPECT_EQ(info.level1InstructionCacheBytes, 8u * 1024);
  EXPECT_EQ(info.level2CacheBytes, 4096u * 1024);
  EXPECT_EQ(info.level3CacheBytes, 512u * 1024);
  EXPECT_EQ(info.generationCode, 0x10006003u);
}

// Leaf 4 registers for a cache: type-and-level byte and its geometry.
CpuidRegisters Leaf4(uint32_t typeAndLevel, uint32_t ways, uint32_t partitions, uint32_t line, uint32_t sets) {
  // Each geometry field is stored minus one: ways from bit 22 up, partitions from bit 12 up and
  // line size in the low bits of EBX, and sets minus one in ECX. In the tests, the top three bits
  // of the type-and-level byte give the level (0x21, 0x43 and 0x63 are levels 1, 2 and 3). The low
  // bits give the type (1 data, 2 instruction).
  return {typeAndLevel, ((ways - 1) << 22) | ((partitions - 1) << 12) | (line - 1), sets - 1, 0};
}

TEST(SystemInformation, Leaf4SizesAreWaysTimesPartitionsTimesLineTimesSets) {
  FakeCpuid cpuid;
  cpuid.Vendor("GenuineIntel", 0xB)
      .Set(1, {0x306A9, 0, 0, 0})
      .Set(4, Leaf4(0x21, 8, 1, 64, 64), 0)      // 32 KiB data
      .Set(4, Leaf4(0x22, 8, 1, 64, 64), 1)      // 32 KiB instruction
      .Set(4, Leaf4(0x43, 4, 1, 64, 1024), 2)    // 256 KiB
      .Set(4, Leaf4(0x63, 20, 1, 64, 8192), 3)   // 10 MiB
      .Set(4, CpuidRegisters{}, 4);              // type 0 ends the list
  // A later sub-leaf that must not be reached.
  cpuid.Set(4, Leaf4(0x21, 1, 1, 64, 1), 5);
  // Maximum leaf 0xB makes leaf 4 reachable. Traced sizes: 8 × 1 × 64 × 64 = 32768 bytes for each
  // first-level cache, and 20 × 1 × 64 × 8192 = 10485760 bytes, 10 MiB, for level 3. The empty
  // sub-leaf 4 ends the walk before sub-leaf 5's one-line data cache.
  SystemInformation info = Fill(cpuid);
  EXPECT_EQ(info.level1DataCacheBytes, 32u * 1024);
  EXPECT_EQ(info.level1InstructionCacheBytes, 32u * 1024);
  EXPECT_EQ(info.level2CacheBytes, 256u * 1024);
  EXPECT_EQ(info.level3CacheBytes, 10ull * 1024 * 1024);
}

TEST(SystemInformation, AmdCachesBrandAndExtendedLeaves) {
  FakeCpuid cpuid;
  // 48 characters plus the terminating NUL; the memcpy copies only the 48 characters spread over
  // the three brand leaves, four registers each.
  const char brand[49] = "AMD Ryzen 7 5800X 8-Core Processor              ";
  uint32_t words[12];
  std::memcpy(words, brand, 48);
  cpuid.Vendor("AuthenticAMD", 0x10)
      .Set(1, {0xA20F10, 0, 0, 0})
      .Set(0x80000000, {0x80000020, 0, 0, 0})
      .Set(0x80000001, {0, 0, 0x75C237FF, 0x2FD3FBFF})
      .Set(0x80000002, {words[0], words[1], words[2], words[3]})
      .Set(0x80000003, {words[4], words[5], words[6], words[7]})
      .Set(0x80000004, {words[8], words[9], words[10], words[11]})
      .Set(0x80000005, {0, 0, 32u << 24 | 0x080140, 64u << 24 | 0x080140})
      .Set(0x80000006, {0, 0, 512u << 16 | 0x8140, 64u << 18 | 0x9140})
      .Set(0x8000001A, {1, 2, 3, 4});
  // The extended maximum 0x80000020 covers every extended leaf set here. In 0x80000005 the top
  // byte of ECX gives the data cache (32 KiB) and that of EDX the instruction cache (64 KiB). In
  // 0x80000006 the top 16 bits of ECX give level 2 (512 KiB) and EDX from bit 18 gives level 3.
  // Signature 0xA20F10 matches no row.
  SystemInformation info = Fill(cpuid);
  EXPECT_EQ(info.level1DataCacheBytes, 32u * 1024);
  EXPECT_EQ(info.level1InstructionCacheBytes, 64u * 1024);
  EXPECT_EQ(info.level2CacheBytes, 512u * 1024);
  EXPECT_EQ(info.level3CacheBytes, 32ull * 1024 * 1024);  // 64 units of 512 KiB
  EXPECT_STREQ(info.brand, brand);
  EXPECT_EQ(info.extendedFeaturesEcx, 0x75C237FFu);
  EXPECT_EQ(info.extendedFeaturesEdx, 0x2FD3FBFFu);
  EXPECT_EQ(info.leaf8000001A[0], 1u);
  EXPECT_EQ(info.leaf8000001A[3], 4u);
  EXPECT_EQ(info.generationCode, 0x20000000u);
}

TEST(SystemInformation, MissingExtendedLeavesLeaveZeros) {
  FakeCpuid cpuid;
  cpuid.Vendor("AuthenticAMD", 1).Set(1, {0x510, 0, 0, 0}).Set(0x80000000, {0x80000004, 0, 0, 0});
  cpuid.Set(0x80000005, {0, 0, 32u << 24, 32u << 24}).Set(0x8000001A, {9, 9, 9, 9});
  // The extended maximum 0x80000004 puts leaves 0x80000005 and 0x8000001A beyond reach, so their
  // registered answers are never read and the fields keep zero.
  SystemInformation info = Fill(cpuid);
  EXPECT_EQ(info.level1DataCacheBytes, 0u);  // leaf 80000005 lies beyond the maximum
  EXPECT_EQ(info.leaf8000001A[0], 0u);
}

// Feature bits of leaf 1 (EDX, ECX) and leaf 7 (EBX).
constexpr uint32_t kSse2 = 1u << 26;
constexpr uint32_t kSse3 = 1u << 0, kFma = 1u << 12, kOsXsave = 1u << 27, kAvx = 1u << 28;
constexpr uint32_t kAvx2 = 1u << 5;
constexpr uint32_t kAvx512 = (1u << 16) | (1u << 17) | (1u << 30) | (1u << 31);  // F, DQ, BW, VL
// Saved-state masks the tests feed as xcr0: 0x7 sets bits 0 to 2, 0xE7 adds bits 5 to 7; 0x3 in
// the cases below lacks bit 2.
constexpr uint64_t kYmmState = 0x7, kZmmState = 0xE7;

// A level needs its own features, those of every lower level and the
// operating system's saving of its registers; the highest level is the last
// one that holds.
TEST(SystemInformation, InstructionSetLevelsNeedEveryLowerLevelAndTheSavedState) {
  // Levels are ordered by their numeric value from kPlain to kAvx512; a missing level stops the
  // climb even if higher bits are present. "AVX without SSE3" stops at kSse2, "AVX2 without FMA"
  // at kAvx despite AVX-512 bits, and dropping bit 30 stops at kAvx2. Supports must be true for
  // exactly the levels at or below the highest.
  struct Case {
    const char* what;
    uint32_t edx, ecx, ebx;
    uint64_t xcr0;
    IsaLevel highest;
  } cases[] = {
      {"nothing", 0, 0, 0, 0, IsaLevel::kPlain},
      {"SSE3 without SSE2", 0, kSse3, 0, 0, IsaLevel::kPlain},
      {"SSE2", kSse2, 0, 0, 0, IsaLevel::kSse2},
      {"AVX without SSE3", kSse2, kAvx | kOsXsave, 0, kYmmState, IsaLevel::kSse2},
      {"AVX, no OSXSAVE", kSse2, kSse3 | kAvx | kFma, kAvx2, kYmmState, IsaLevel::kSse3},
      {"AVX, YMM not saved", kSse2, kSse3 | kAvx | kOsXsave | kFma, kAvx2, 0x3, IsaLevel::kSse3},
      {"AVX", kSse2, kSse3 | kAvx | kOsXsave, kAvx2, kYmmState, IsaLevel::kAvx},
      {"AVX2 without FMA", kSse2, kSse3 | kAvx | kOsXsave, kAvx2 | kAvx512, kZmmState, IsaLevel::kAvx},
      {"AVX2+FMA", kSse2, kSse3 | kAvx | kOsXsave | kFma, kAvx2, kYmmState, IsaLevel::kAvx2},
      {"AVX-512, ZMM not saved", kSse2, kSse3 | kAvx | kOsXsave | kFma, kAvx2 | kAvx512, kYmmState, IsaLevel::kAvx2},
      {"AVX-512 without BW", kSse2, kSse3 | kAvx | kOsXsave | kFma, kAvx2 | (kAvx512 & ~(1u << 30)), kZmmState,
       IsaLevel::kAvx2},
      {"AVX-512", kSse2, kSse3 | kAvx | kOsXsave | kFma, kAvx2 | kAvx512, kZmmState, IsaLevel::kAvx512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeCpuid cpuid;
    // Registers are given in eax, ebx, ecx, edx order: leaf 1 carries the signature in eax and the
    // case's feature words in ecx and edx, and leaf 7 the case's ebx.
    cpuid.Vendor("GenuineIntel", 7).Set(1, {0x906EA, 0, c.ecx, c.edx}).Set(7, {0, c.ebx, 0, 0});
    cpuid.xcr0 = c.xcr0;
    SystemInformation info = Fill(cpuid);
    EXPECT_EQ(info.HighestIsaLevel(), c.highest);
    for (uint32_t level = 0; level < kIsaLevelCount; ++level)
      EXPECT_EQ(info.Supports(static_cast<IsaLevel>(level)), level <= static_cast<uint32_t>(c.highest)) << level;
  }
}

// The same fake is reused with only xcr0 changed; each Fill builds a fresh record, so the AVX bit
// is cleared or kept by that call's saved state alone.
TEST(SystemInformation, AvxFlagIsClearedWhenTheOperatingSystemDoesNotSaveItsState) {
  FakeCpuid cpuid;
  cpuid.Vendor("GenuineIntel", 7).Set(1, {0x906EA, 0, kAvx | kOsXsave, 0});
  cpuid.xcr0 = 0x3;
  EXPECT_EQ(Fill(cpuid).standardFeaturesEcx & kAvx, 0u);
  cpuid.xcr0 = kYmmState;
  EXPECT_EQ(Fill(cpuid).standardFeaturesEcx & kAvx, kAvx);
}

// A default record has feature bit 4 clear, so calibration reports a 1000000000 ticks-per-second
// clock and does not use the time-stamp counter.
TEST(SystemInformation, WithoutTimeStampCounterTheClockIsTheMonotonicOne) {
  SystemInformation info;  // feature bit 4 clear
  MeasureClockFrequency(info);
  EXPECT_EQ(info.clockFrequency, 1000000000u);
  EXPECT_FALSE(info.clockIsTimeStampCounter);
}

TEST(SystemInformation, ProcessRecordTicksAtItsStatedFrequency) {
  const SystemInformation& info = GetSystemInformation();
  EXPECT_GE(info.processorCount, 1u);
  ASSERT_GT(info.clockFrequency, 0u);
  uint64_t startTicks = ReadClockTicks();
  auto start = std::chrono::steady_clock::now();
  // Busy-waits about 50 ms on the steady clock; the ticks counted over that span divided by the
  // elapsed seconds must be within 5 percent of the stated frequency.
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(50)) {
  }
  uint64_t ticks = ReadClockTicks() - startTicks;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double measured = static_cast<double>(ticks) / seconds;
  EXPECT_NEAR(measured / static_cast<double>(info.clockFrequency), 1.0, 0.05);
}

}  // namespace
}  // namespace tapsmith
