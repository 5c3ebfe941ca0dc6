/*
 * Checks every VectorRoutines variant this processor can run against plain expectations. It covers
 * which variant GetVectorRoutines picks, swapBytes at many alignments and lengths, and the copy
 * and conversion routines compared bit for bit with memcpy and static_cast. Variants gathers the
 * non-null VectorRoutinesFor results in level order, so the plain one comes first. kLengths covers
 * the empty case, lengths on each side of 8, 16, 32 and 64, and longer odd lengths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "runtime/system_information.h"
#include "runtime/vector_routines.h"

namespace tapsmith {
namespace {

// Every variant built for this processor, the plain one first.
std::vector<const VectorRoutines*> Variants() {
  std::vector<const VectorRoutines*> variants;
  // A level gives nullptr when its variant is not built or not supported; the next test shows the
  // SSE2 entry is non-null exactly when both hold.
  for (uint32_t level = 0; level < kIsaLevelCount; ++level) {
    if (const VectorRoutines* variant = VectorRoutinesFor(static_cast<IsaLevel>(level))) variants.push_back(variant);
  }
  return variants;
}

constexpr std::size_t kLengths[] = {0, 1, 3, 7, 8, 15, 31, 32, 33, 63, 64, 65, 100, 257};

TEST(VectorRoutines, ChosenVariantFollowsTheProcessor) {
  const VectorRoutines& chosen = GetVectorRoutines();
  const bool sse2 = IsaLevelBuilt(IsaLevel::kSse2) && GetSystemInformation().Supports(IsaLevel::kSse2);
  ASSERT_NE(VectorRoutinesFor(IsaLevel::kPlain), nullptr);
  EXPECT_EQ(VectorRoutinesFor(IsaLevel::kSse2) != nullptr, sse2);
  // Function pointers identify which variant was chosen: the chosen table's swapBytes must be that
  // of SSE2 when it is usable, else the plain one's.
  EXPECT_EQ(chosen.swapBytes, VectorRoutinesFor(sse2 ? IsaLevel::kSse2 : IsaLevel::kPlain)->swapBytes);
  // No variant beyond SSE2 exists.
  EXPECT_EQ(VectorRoutinesFor(IsaLevel::kAvx), nullptr);
}

TEST(VectorRoutines, SwapExchangesExactlyTheRangesAtAnyAlignment) {
  std::mt19937 random(3);
  for (const VectorRoutines* variant : Variants()) {
    // offsetA runs 0, 5, ..., 30 and offsetB is 0, 1 or 17. The 80 spare bytes keep every range
    // inside its vector, and bytes outside the range are compared with the originals to catch
    // stray writes.
    for (std::size_t offsetA = 0; offsetA < 33; offsetA += 5) {
      for (std::size_t offsetB : {std::size_t{0}, std::size_t{1}, std::size_t{17}}) {
        for (std::size_t length : kLengths) {
          std::vector<unsigned char> a(length + 80), b(length + 80);
          for (auto& byte : a) byte = static_cast<unsigned char>(random());
          for (auto& byte : b) byte = static_cast<unsigned char>(random());
          std::vector<unsigned char> a0 = a, b0 = b;
          variant->swapBytes(a.data() + offsetA, b.data() + offsetB, length);
          for (std::size_t i = 0; i < a.size(); ++i) {
            bool insideA = i >= offsetA && i < offsetA + length;
            // Inside the range byte i of a comes from b's range at the same distance: with offsetA
            // 5 and offsetB 17, a[5] must equal the old b[17].
            ASSERT_EQ(a[i], insideA ? b0[i - offsetA + offsetB] : a0[i]) << offsetA << " " << length;
          }
          for (std::size_t i = 0; i < b.size(); ++i) {
            bool insideB = i >= offsetB && i < offsetB + length;
            ASSERT_EQ(b[i], insideB ? a0[i - offsetB + offsetA] : b0[i]) << offsetB << " " << length;
          }
        }
      }
    }
  }
}

// Values that conversions must round the C way: ties, subnormals, overflow,
// infinities, signed zero, NaN.
std::vector<double> AwkwardDoubles(std::size_t count, std::mt19937& random) {
  // 1 + 2^-24 lies halfway between two floats near 1, so the cast rounds it to even (1.0), while 1
  // + 3·2^-24 rounds up. 1e-40 becomes a float subnormal, -1e-46 underflows to negative zero, and
  // 3.5e38 overflows to infinity. Every third value comes from this list, cycling through its
  // twelve entries.
  const double special[] = {0.0, -0.0, 1.0 + std::ldexp(1.0, -24), 1.0 + 3 * std::ldexp(1.0, -24),
                            1e-40, -1e-46, 3.5e38, -1e300, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(), 0.1, 1.0 / 3.0};
  std::uniform_real_distribution<double> uniform(-1e6, 1e6);
  std::vector<double> values(count);
  for (std::size_t i = 0; i < count; ++i)
    values[i] = i % 3 == 0 ? special[(i / 3) % (sizeof special / sizeof special[0])] : uniform(random);
  return values;
}

template <typename T>
bool SameBits(const T* x, const T* y, std::size_t count) {
  return std::memcmp(x, y, count * sizeof(T)) == 0;
}

TEST(VectorRoutines, CopiesAndConversionsMatchThePlainVariant) {
  std::mt19937 random(5);
  const VectorRoutines& plain = *VectorRoutinesFor(IsaLevel::kPlain);
  for (const VectorRoutines* variant : Variants()) {
    // Offsets 0 to 2 shift source and destination together, so routines meet unaligned pointers.
    for (std::size_t offset = 0; offset < 3; ++offset) {
      for (std::size_t length : kLengths) {
        std::vector<double> doubles = AwkwardDoubles(length + 4, random);
        std::vector<float> floats(length + 4);
        // Float inputs come from the plain conversion of the awkward doubles, so they too contain
        // zeros, subnormals, infinities and NaN.
        plain.doublesToFloats(floats.data(), doubles.data(), floats.size());
        const double* sourceD = doubles.data() + offset;
        const float* sourceF = floats.data() + offset;
        // Sentinels after the range catch writes past its end.
        std::vector<double> outD(length + 4, 42.0), expectD(length + 4, 42.0);
        std::vector<float> outF(length + 4, 42.0f), expectF(length + 4, 42.0f);

        variant->copyDoubles(outD.data() + offset, sourceD, length);
        std::memcpy(expectD.data() + offset, sourceD, length * sizeof(double));
        // Whole buffers, sentinels included, are compared as bytes, so NaN and negative zero must
        // match exactly where == could not tell them apart.
        EXPECT_TRUE(SameBits(outD.data(), expectD.data(), outD.size())) << "copyDoubles " << length;

        variant->copyFloats(outF.data() + offset, sourceF, length);
        std::memcpy(expectF.data() + offset, sourceF, length * sizeof(float));
        EXPECT_TRUE(SameBits(outF.data(), expectF.data(), outF.size())) << "copyFloats " << length;

        std::fill(outF.begin(), outF.end(), 42.0f);
        std::fill(expectF.begin(), expectF.end(), 42.0f);
        variant->doublesToFloats(outF.data() + offset, sourceD, length);
        // static_cast defines the expected rounding, so every variant must convert exactly as the
        // C conversion does.
        for (std::size_t i = 0; i < length; ++i) expectF[offset + i] = static_cast<float>(sourceD[i]);
        EXPECT_TRUE(SameBits(outF.data(), expectF.data(), outF.size())) << "doublesToFloats " << length;

        std::fill(outD.begin(), outD.end(), 42.0);
        std::fill(expectD.begin(), expectD.end(), 42.0);
        variant->floatsToDoubles(outD.data() + offset, sourceF, length);
        for (std::size_t i = 0; i < length; ++i) expectD[offset + i] = static_cast<double>(sourceF[i]);
        EXPECT_TRUE(SameBits(outD.data(), expectD.data(), outD.size())) << "floatsToDoubles " << length;
      }
    }
  }
}

}  // namespace
}  // namespace tapsmith
