/*
 * Tests the float FFT operation tables. The plain variant is checked against a double-precision
 * DFT, against a direct bit reversal and on an impulse and a constant. The twiddle tables are
 * checked for their layout and for reference counts under concurrent acquisition. Transform runs a
 * variant's size kernel followed by its reorder, so every comparison is in natural order. Each
 * vector variant, in a parameterised suite that skips levels without operations, must match plain
 * within rounding. On x86 the lane layout must match the register-block build bit for bit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cmath>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "design/fft_operations.h"
#include "design/fft_twiddles.h"
#include "design/fft_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
// The flag is set under AddressSanitizer, detected by GCC's macro or Clang's __has_feature, and is
// used to skip the slowest test.
#define TAPSMITH_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAPSMITH_TEST_SANITIZED 1
#endif
#endif

namespace tapsmith {

#if defined(__x86_64__) || defined(__i386__)
// The variants whose kernels run in the lane layout, built with the register
// blocks instead (fft_block_layout_*.cpp).
const FftOperations& FftAvxBlockOperations();
// These are defined in the block-layout sources, which build the same variants with the
// register-block layout.
const FftOperations& FftAvx2BlockOperations();
#endif

namespace {

using fft_test::RandomSignal;
using fft_test::ReferenceDft;
using fft_test::RelativeError;
using fft_test::RoundingBound;

// Kernel + reordering of one variant on a copy of `input` (natural order).
std::vector<float> Transform(const FftOperations& ops, const std::vector<float>& input, uint32_t log2,
                             const FftTwiddleSet& twiddles) {
  std::vector<float> data = input;
  // The size kernel is chosen by log2 − kFftMinLog2. The reorder that follows brings the kernel's
  // output to natural order.
  ops.kernels[log2 - kFftMinLog2](data.data(), twiddles.Tables());
  ops.reorder(data.data(), 1u << log2);
  return data;
}

uint32_t ReverseBits(uint32_t value, uint32_t bits) {
  uint32_t reversed = 0;
  // Bit b of the value moves to bit bits−1−b. With 3 bits, 1 becomes 4 and 6 becomes 3.
  for (uint32_t b = 0; b < bits; ++b) reversed |= ((value >> b) & 1u) << (bits - 1 - b);
  return reversed;
}

TEST(FftPlain, BitReversalMovesEverySampleToItsReversedIndex) {
  const FftOperations& plain = FftPlainOperations();
  for (uint32_t log2 : {3u, 4u, 7u, 12u}) {
    const uint32_t n = 1u << log2;
    std::vector<float> data(2 * n);
    // Each index is stored in the real part and its negation in the imaginary part, so the test
    // sees that both halves of a pair move together.
    for (uint32_t i = 0; i < n; ++i) {
      data[2 * i] = float(i);
      data[2 * i + 1] = -float(i);
    }
    plain.bitReverse(data.data(), n);
    for (uint32_t i = 0; i < n; ++i) {
      ASSERT_EQ(data[2 * i], float(ReverseBits(i, log2))) << "n=" << n << " i=" << i;
      ASSERT_EQ(data[2 * i + 1], -float(ReverseBits(i, log2)));
    }
  }
}

TEST(FftPlain, MatchesDoublePrecisionDftOnSmallSizes) {
  const FftOperations& plain = FftPlainOperations();
  for (uint32_t log2 = 3; log2 <= 10; ++log2) {
    FftTwiddleSet twiddles;
    ASSERT_TRUE(twiddles.Acquire(log2));
    const std::vector<float> input = RandomSignal(2u << log2, log2);
    EXPECT_LT(RelativeError(Transform(plain, input, log2, twiddles), ReferenceDft(input)), RoundingBound(log2))
        << "n=" << (1u << log2);
  }
}

// An impulse must give 1 in every bin. A constant of ones must give n in bin 0 and about 0
// elsewhere.
TEST(FftPlain, ImpulseAndConstantGiveFlatAndSingleBinSpectra) {
  const FftOperations& plain = FftPlainOperations();
  const uint32_t log2 = 6, n = 64;
  FftTwiddleSet twiddles;
  ASSERT_TRUE(twiddles.Acquire(log2));
  std::vector<float> impulse(2 * n, 0.0f);
  impulse[0] = 1.0f;
  const std::vector<float> flat = Transform(plain, impulse, log2, twiddles);
  for (uint32_t k = 0; k < n; ++k) {
    EXPECT_FLOAT_EQ(flat[2 * k], 1.0f);
    EXPECT_FLOAT_EQ(flat[2 * k + 1], 0.0f);
  }
  std::vector<float> constant(2 * n);
  for (uint32_t i = 0; i < n; ++i) constant[2 * i] = 1.0f;
  const std::vector<float> single = Transform(plain, constant, log2, twiddles);
  EXPECT_FLOAT_EQ(single[0], float(n));
  for (uint32_t k = 1; k < n; ++k) EXPECT_NEAR(std::hypot(single[2 * k], single[2 * k + 1]), 0.0, 1e-5);
}

TEST(FftTwiddles, TablesHoldQuarterCircleAndThirdPowers) {
  const uint32_t k = 6, m = 1u << k;
  const float* table = AcquireFftTwiddles(k);
  ASSERT_NE(table, nullptr);
  // Entries 0 to m/2 hold e^(−iπn/m), whose angles run from 0 to π/2. For k = 6 that is 33 pairs.
  for (uint32_t n = 0; n <= m / 2; ++n) {
    EXPECT_NEAR(table[2 * n], std::cos(M_PI * n / m), 1e-7);
    EXPECT_NEAR(table[2 * n + 1], -std::sin(M_PI * n / m), 1e-7);
  }
  // At least three zero pairs follow the quarter circle.
  for (uint32_t n = m / 2 + 1; n < m / 2 + 4; ++n) {
    EXPECT_EQ(table[2 * n], 0.0f);
    EXPECT_EQ(table[2 * n + 1], 0.0f);
  }
  // The third powers, e^(−3iπn/m), start at FftThirdPowerOffset(k) pairs into the table.
  const float* third = table + 2 * FftThirdPowerOffset(k);
  for (uint32_t n = 0; n < m / 2; ++n) {
    EXPECT_NEAR(third[2 * n], std::cos(3 * M_PI * n / m), 1e-7);
    EXPECT_NEAR(third[2 * n + 1], -std::sin(3 * M_PI * n / m), 1e-7);
  }
  ReleaseFftTwiddles(k);
}

TEST(FftTwiddles, ReferenceCountsPerTable) {
  const uint32_t before = FftTwiddleReferences(11);
  const uint32_t before12 = FftTwiddleReferences(12);
  const uint32_t before3 = FftTwiddleReferences(3);
  {
    FftTwiddleSet first, second;
    ASSERT_TRUE(first.Acquire(11));
    ASSERT_TRUE(second.Acquire(12));
    EXPECT_EQ(first.Table(11), second.Table(11));  // shared
    EXPECT_EQ(FftTwiddleReferences(11), before + 2);
    EXPECT_EQ(FftTwiddleReferences(12), before12 + 1);
    // Each set also holds smaller tables: the set for 12 holds 11, and both sets hold 3, hence two
    // references.
    EXPECT_EQ(FftTwiddleReferences(3), before3 + 2);
    second.Release();
    EXPECT_EQ(FftTwiddleReferences(11), before + 1);
    EXPECT_EQ(first.Table(11)[0], 1.0f);
  }
  EXPECT_EQ(FftTwiddleReferences(11), before);
  EXPECT_EQ(FftTwiddleReferences(12), before12);
  // Log2 values 2 and 26 lie outside the supported range, so no table is returned.
  EXPECT_EQ(AcquireFftTwiddles(2), nullptr);
  EXPECT_EQ(AcquireFftTwiddles(26), nullptr);
}

// Racing acquisitions build the table at most once per holder set and never
// lose a reference: the counts return to where they were.
TEST(FftTwiddles, ConcurrentAcquireAndReleaseKeepCountsConsistent) {
  const uint32_t before = FftTwiddleReferences(9);
  std::vector<std::thread> threads;
  // Each thread writes only its own flag, so the flags need no synchronisation until the threads
  // are joined.
  bool allValid[4] = {true, true, true, true};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &allValid] {
      for (int i = 0; i < 200; ++i) {
        const float* table = AcquireFftTwiddles(9);
        // Checks only the first pair, which is e^0 = 1 + 0i.
        if (!table || table[0] != 1.0f || table[1] != 0.0f) allValid[t] = false;
        ReleaseFftTwiddles(9);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (bool valid : allValid) EXPECT_TRUE(valid);
  EXPECT_EQ(FftTwiddleReferences(9), before);
}

// Callers that build the same missing table at once all end up holding the
// one that was installed first; the other copies are dropped.
TEST(FftTwiddles, SimultaneousFirstAcquisitionsShareOneTable) {
  // If the table already exists the race cannot be tested, so the test skips instead of failing.
  const uint32_t k = 21;  // large enough that the builds overlap
  if (FftTwiddleReferences(k) != 0) GTEST_SKIP() << "table already held";
  constexpr int kThreads = 4;
  std::atomic<int> ready{0};
  const float* tables[kThreads] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &ready, &tables] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      tables[t] = AcquireFftTwiddles(k);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(FftTwiddleReferences(k), uint32_t(kThreads));
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_NE(tables[t], nullptr);
    EXPECT_EQ(tables[t], tables[0]) << t;
  }
  // The test releases one reference for each thread's acquisition, bringing the count back to 0.
  for (int t = 0; t < kThreads; ++t) ReleaseFftTwiddles(k);
  EXPECT_EQ(FftTwiddleReferences(k), 0u);
}

// The largest sizes: the plain reference is computed once per size and every
// variant this processor runs is compared with it.
TEST(FftVariants, KernelsMatchPlainOnLargestSizes) {
#ifdef TAPSMITH_TEST_SANITIZED
  GTEST_SKIP() << "minutes under the sanitizers; the release build runs it";
#endif
  // Level 0 is plain itself, so the variant loop below starts at 1. Levels without operations are
  // skipped.
  for (uint32_t log2 = 21; log2 <= kFftMaxLog2; ++log2) {
    FftTwiddleSet twiddles;
    ASSERT_TRUE(twiddles.Acquire(log2));
    const std::vector<float> input = RandomSignal(2u << log2, 100 + log2);
    const std::vector<float> expected = Transform(FftPlainOperations(), input, log2, twiddles);
    for (uint32_t level = 1; level < kIsaLevelCount; ++level) {
      const FftOperations* ops = GetFftOperations(static_cast<IsaLevel>(level));
      if (!ops) continue;
      EXPECT_LT(RelativeError(Transform(*ops, input, log2, twiddles), expected), RoundingBound(log2))
          << ops->name << " n=" << (1u << log2);
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The lane layout changes where values live between the steps, never the
// arithmetic: every size gives exactly the bits of the register-block layout
// followed by the bit reversal (compared as bit patterns, so that the sign of
// a zero counts too).
TEST(FftLaneLayout, GivesTheBitsOfTheRegisterBlockLayout) {
  // Each level is paired with the block-layout build of the same variant. The test runs only for
  // levels whose lane build this processor has.
  const std::pair<IsaLevel, const FftOperations*> variants[] = {{IsaLevel::kAvx, &FftAvxBlockOperations()},
                                                                {IsaLevel::kAvx2, &FftAvx2BlockOperations()}};
  bool ran = false;
  for (const auto& [level, blocks] : variants) {
    const FftOperations* lanes = GetFftOperations(level);
    if (!lanes) continue;
    ran = true;
    for (uint32_t log2 = kFftMinLog2; log2 <= 22; ++log2) {
      FftTwiddleSet twiddles;
      ASSERT_TRUE(twiddles.Acquire(log2));
      const std::vector<float> input = RandomSignal(2u << log2, 300 + log2);
      const std::vector<float> expected = Transform(*blocks, input, log2, twiddles);
      const std::vector<float> actual = Transform(*lanes, input, log2, twiddles);
      const auto differs = [](float a, float b) { return std::bit_cast<uint32_t>(a) != std::bit_cast<uint32_t>(b); };
      // mismatch with not_fn(differs) stops at the first element whose bit patterns differ.
      // bit_cast makes +0 and −0, and different NaNs, count as different.
      const auto first = std::mismatch(actual.begin(), actual.end(), expected.begin(), std::not_fn(differs));
      ASSERT_TRUE(first.first == actual.end())
          << lanes->name << " n=" << (1u << log2) << " first difference at float " << (first.first - actual.begin())
          << ": " << *first.first << " instead of " << *first.second;
    }
  }
  // The test is skipped only when neither level ran.
  if (!ran) GTEST_SKIP() << "the processor runs neither AVX nor AVX2+FMA";
}
#endif

// Every vector variant against the plain one.
class FftVariantTest : public testing::TestWithParam<IsaLevel> {
 protected:
  void SetUp() override {
    ops_ = GetFftOperations(GetParam());
    // Skipping in SetUp keeps the test bodies from running, so they can use ops_ without checking
    // for null.
    if (!ops_) GTEST_SKIP() << IsaLevelName(GetParam()) << " not built or not supported by this processor";
  }
  const FftOperations* ops_ = nullptr;
  const FftOperations& plain_ = FftPlainOperations();
};

// The reference for each size is plain's own result, since a direct DFT of 2^20 points would be
// too slow.
TEST_P(FftVariantTest, KernelsMatchPlainOnEverySizeUpTo2To20) {
  for (uint32_t log2 = kFftMinLog2; log2 <= 20; ++log2) {
    FftTwiddleSet twiddles;
    ASSERT_TRUE(twiddles.Acquire(log2));
    const std::vector<float> input = RandomSignal(2u << log2, 100 + log2);
    const std::vector<float> expected = Transform(plain_, input, log2, twiddles);
    const std::vector<float> actual = Transform(*ops_, input, log2, twiddles);
    EXPECT_LT(RelativeError(actual, expected), RoundingBound(log2)) << ops_->name << " n=" << (1u << log2);
  }
}

TEST_P(FftVariantTest, MatchesDoublePrecisionDftOnSmallSizes) {
  for (uint32_t log2 = kFftMinLog2; log2 <= 10; ++log2) {
    FftTwiddleSet twiddles;
    ASSERT_TRUE(twiddles.Acquire(log2));
    const std::vector<float> input = RandomSignal(2u << log2, 200 + log2);
    EXPECT_LT(RelativeError(Transform(*ops_, input, log2, twiddles), ReferenceDft(input)), RoundingBound(log2))
        << ops_->name << " n=" << (1u << log2);
  }
}

// The permutation must be identical, so exact equality is required.
TEST_P(FftVariantTest, BitReversalIsTheSamePermutation) {
  for (uint32_t log2 = kFftMinLog2; log2 <= 22; ++log2) {
    const std::vector<float> input = RandomSignal(2u << log2, log2);
    std::vector<float> expected = input, actual = input;
    plain_.bitReverse(expected.data(), 1u << log2);
    ops_->bitReverse(actual.data(), 1u << log2);
    ASSERT_EQ(actual, expected) << ops_->name << " n=" << (1u << log2);
  }
}

TEST_P(FftVariantTest, ElementwiseOperationsEqualPlainBitForBit) {
  for (uint32_t log2 : {3u, 4u, 5u, 6u, 9u, 13u}) {
    const uint32_t n = 1u << log2;
    SCOPED_TRACE(testing::Message() << ops_->name << " n=" << n);
    const std::vector<float> input = RandomSignal(2 * n, log2);
    // n random weights, one per complex sample.
    const std::vector<float> window = RandomSignal(n, 7 * log2);
    std::vector<float> expected(2 * n), actual(2 * n);

    plain_.windowCopyComplex(expected.data(), input.data(), window.data(), n);
    ops_->windowCopyComplex(actual.data(), input.data(), window.data(), n);
    EXPECT_EQ(actual, expected);
    // The in-place operations need the input restored on both sides before each comparison.
    expected = actual = input;
    plain_.windowComplex(expected.data(), window.data(), n);
    ops_->windowComplex(actual.data(), window.data(), n);
    EXPECT_EQ(actual, expected);

    plain_.windowCopyReal(expected.data(), input.data(), window.data(), n);
    ops_->windowCopyReal(actual.data(), input.data(), window.data(), n);
    EXPECT_EQ(actual, expected);
    expected = actual = input;
    plain_.windowReal(expected.data(), window.data(), n);
    ops_->windowReal(actual.data(), window.data(), n);
    EXPECT_EQ(actual, expected);

    std::vector<float> plainMagnitudes(n), magnitudes(n);
    plain_.magnitude(input.data(), plainMagnitudes.data(), n);
    ops_->magnitude(input.data(), magnitudes.data(), n);
    EXPECT_EQ(magnitudes, plainMagnitudes);

    expected = actual = input;
    // The first n floats are swapped with the next n.
    plain_.exchange(expected.data(), expected.data() + n, n);
    ops_->exchange(actual.data(), actual.data() + n, n);
    EXPECT_EQ(actual, expected);

    FftTwiddleSet twiddles;
    ASSERT_TRUE(twiddles.Acquire(log2));
    expected = actual = input;
    plain_.realPost(expected.data(), n, twiddles.Table(log2));
    ops_->realPost(actual.data(), n, twiddles.Table(log2));
    EXPECT_EQ(actual, expected);
  }
}

// The expectation comes from the values without their NaNs, never from a
// kernel. All values lie on one side of 0, so a NaN read as 0 (or as any
// number) moves one of the two results; a NaN first or last catches a
// kernel that starts from the first value or mishandles the tail.
TEST_P(FftVariantTest, MinMaxSkipsNanAndHandlesTails) {
  enum class Nan { kNone, kFirst, kMiddle, kLast, kAll };
  for (uint32_t count : {0u, 1u, 5u, 16u, 37u, 1000u}) {
    for (float offset : {2.0f, -2.0f}) {
      for (Nan where : {Nan::kNone, Nan::kFirst, Nan::kMiddle, Nan::kLast, Nan::kAll}) {
        std::vector<float> values = RandomSignal(count, count);
        for (float& v : values) v += offset;  // [1, 3) or [-3, -1)
        std::vector<float> numbers = values;
        // With count 0 both vectors stay empty, so the expected low and high are +∞ and −∞.
        if (count > 0 && where != Nan::kNone) {
          // kAll also computes an index but does not use it, since the whole vector is filled with
          // NaN.
          const uint32_t at = where == Nan::kFirst ? 0 : where == Nan::kMiddle ? count / 2 : count - 1;
          if (where == Nan::kAll) {
            std::fill(values.begin(), values.end(), NAN);
            numbers.clear();
          } else {
            values[at] = NAN;
            numbers.erase(numbers.begin() + at);
          }
        }
        const float expectedLow = numbers.empty() ? INFINITY : *std::min_element(numbers.begin(), numbers.end());
        const float expectedHigh = numbers.empty() ? -INFINITY : *std::max_element(numbers.begin(), numbers.end());
        // Plain is held to the same expectation, so plain and the variant are each checked against
        // the NaN-free values and neither serves as the reference for the other.
        for (const FftOperations* ops : {&plain_, ops_}) {
          float low = 0, high = 0;
          ops->minMax(values.data(), count, &low, &high);
          EXPECT_EQ(low, expectedLow) << ops->name << " count=" << count << " nan=" << static_cast<int>(where);
          EXPECT_EQ(high, expectedHigh) << ops->name << " count=" << count << " nan=" << static_cast<int>(where);
        }
      }
    }
  }
}

// gtest parameter names may hold only letters, digits and underscores, so every other character of
// the level name, such as a '+', is dropped.
std::string VariantName(const testing::TestParamInfo<IsaLevel>& info) {
  std::string name;
  for (const char* c = IsaLevelName(info.param); *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

// Plain is absent from this list because it is the reference. Listed levels that were not built or
// are not supported skip in SetUp.
INSTANTIATE_TEST_SUITE_P(Variants, FftVariantTest,
                         testing::Values(IsaLevel::kSse2, IsaLevel::kSse3, IsaLevel::kAvx, IsaLevel::kAvx2,
                                         IsaLevel::kAvx512),
                         VariantName);

}  // namespace
}  // namespace tapsmith
