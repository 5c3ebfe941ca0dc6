/*
 * Tests the float FFT analyser, which owns a window table, a work array of 2N floats and, when the
 * caller passes no output array, its own magnitudes. The tests check that requested sizes round to
 * a power of two between 8 and 2^25, and that construction and SetSize reset the work array and
 * rebuild the rectangular window. The complex path windows symmetrically and moves frequency zero
 * to the middle bin, and the real path gives a one-sided spectrum of 2N samples. Analysers of one
 * size share reference-counted twiddle tables. A size whose tables cannot be allocated is refused
 * without disturbing the current state, which is checked in a child process under an address-space
 * cap.
 */
#include "design/fft_analyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "address_space_limit.h"
#include "design/fft_test_support.h"
#include "design/fft_twiddles.h"
#include "design/window_functions.h"

namespace tapsmith {
namespace {

using fft_test::RandomSignal;
using fft_test::ReferenceDft;

// 0 and 1 round up to the minimum of 8. Requests above 2^25, even 0xFFFFFFFF, clamp to 2^25
// instead of failing.
TEST(FftAnalyser, RoundsRequestsToSupportedPowersOfTwo) {
  const struct {
    uint32_t requested, size;
  } cases[] = {{0, 8}, {1, 8}, {8, 8}, {9, 16}, {256, 256}, {257, 512}, {1u << 25, 1u << 25},
               {(1u << 25) + 1, 1u << 25}, {0xFFFFFFFFu, 1u << 25}};
  for (const auto& c : cases) EXPECT_EQ(FftAnalyser::RoundSize(c.requested), c.size) << c.requested;
}

// The default analyser is 256 points with window code 0, which the next lines show is rectangular.
// It has no magnitudes until a transform writes its own.
TEST(FftAnalyser, ConstructionSizesFor256RectangularPoints) {
  FftAnalyser analyser;
  EXPECT_EQ(analyser.Size(), 256u);
  EXPECT_EQ(analyser.Window(), 0u);
  EXPECT_EQ(analyser.Magnitudes(), nullptr);
  // Rectangular, normalised over 2N points.
  for (uint32_t i = 0; i < 256; ++i) ASSERT_FLOAT_EQ(analyser.WindowValues()[i], 1.0f / 512);
  // The work array holds N complex values, 512 floats for 256 points.
  for (uint32_t i = 0; i < 512; ++i) ASSERT_EQ(analyser.Work()[i], 0.0f);
}

// Because frequency zero is centred, a constant block puts all its energy in bin N/2. That is 64 ×
// 1/128 = 0.5 at bin 32.
TEST(FftAnalyser, ConstantComplexBlockLandsInTheMiddleBin) {
  FftAnalyser analyser;
  ASSERT_TRUE(analyser.SetSize(64));
  std::vector<float> ones(128);
  for (uint32_t i = 0; i < 64; ++i) ones[2 * i] = 1.0f;
  // A null output makes the analyser keep the magnitudes itself, which Magnitudes() then returns.
  ASSERT_TRUE(analyser.TransformComplex(ones.data(), nullptr));
  const float* magnitudes = analyser.Magnitudes();
  ASSERT_NE(magnitudes, nullptr);
  // 64 samples x 1/128 each.
  EXPECT_FLOAT_EQ(magnitudes[32], 0.5f);
  for (uint32_t k = 0; k < 64; ++k) {
    if (k != 32) {
      EXPECT_NEAR(magnitudes[k], 0.0f, 1e-6) << k;
    }
  }
}

// The complex path against a direct DFT of the input windowed as documented
// (sample k and N-1-k by window[2k]), halves exchanged.
TEST(FftAnalyser, ComplexTransformWindowsSymmetricallyAndCentresFrequencyZero) {
  for (uint32_t code : {uint32_t(kWindowHann), uint32_t(kWindowBlackmanHarris)}) {
    FftAnalyser analyser;
    analyser.SetWindow(code);
    ASSERT_TRUE(analyser.SetSize(128));
    const uint32_t n = 128;
    std::vector<float> half(n);
    // The half window is built over 2N points, and its even entries are the N-point weights.
    MakeHalfWindowSingle(half.data(), 2 * n, code, 1.0);
    const std::vector<float> input = RandomSignal(2 * n, code);
    std::vector<float> windowed(2 * n);
    for (uint32_t k = 0; k < n; ++k) {
      // Sample k and sample N−1−k share the weight half[2k]. With n = 128, sample 100 uses k = 27
      // and so half[54].
      const float w = half[2 * (k < n / 2 ? k : n - 1 - k)];
      windowed[2 * k] = input[2 * k] * w;
      windowed[2 * k + 1] = input[2 * k + 1] * w;
    }
    const auto expected = ReferenceDft(windowed);
    std::vector<float> output(n);
    ASSERT_TRUE(analyser.TransformComplex(input.data(), output.data()));
    EXPECT_EQ(analyser.Magnitudes(), nullptr);  // an output array was given
    double largest = 0.0;
    for (const auto& v : expected) largest = std::max(largest, std::abs(v));
    for (uint32_t k = 0; k < n; ++k) {
      // Output bin (k + n/2) mod n holds DFT bin k, so the two halves are exchanged. The tolerance
      // is relative to the largest reference magnitude.
      EXPECT_NEAR(output[(k + n / 2) % n], std::abs(expected[k]), 1e-5 * largest) << "code " << code << " bin " << k;
    }
  }
}

// 2N real samples: bin 0 once, every other bin twice the one-sided amplitude.
TEST(FftAnalyser, RealTransformGivesOneSidedSpectrum) {
  // 2N = 512 real samples give N = 256 bins. The cosine completes 10 cycles per block and the sine
  // 100, so they land in bins 10 and 100.
  const uint32_t n = 256;
  FftAnalyser analyser;
  ASSERT_TRUE(analyser.SetSize(n));
  std::vector<float> samples(2 * n);
  for (uint32_t j = 0; j < 2 * n; ++j) {
    samples[j] = 0.25f + std::cos(2.0 * M_PI * 10 * j / (2 * n)) + 0.5f * std::sin(2.0 * M_PI * 100 * j / (2 * n));
  }
  std::vector<float> output(n);
  ASSERT_TRUE(analyser.TransformReal(samples.data(), output.data()));
  // Rectangular window 1/(2N): DC 0.25, cosine 1 -> 1, sine 0.5 -> 0.5.
  EXPECT_NEAR(output[0], 0.25f, 1e-6);
  EXPECT_NEAR(output[10], 1.0f, 1e-6);
  EXPECT_NEAR(output[100], 0.5f, 1e-6);
  for (uint32_t k = 1; k < n; ++k) {
    if (k != 10 && k != 100) {
      EXPECT_NEAR(output[k], 0.0f, 1e-6) << k;
    }
  }
}

TEST(FftAnalyser, RealTransformMatchesDftOfWindowedBlock) {
  const uint32_t n = 64;
  FftAnalyser analyser;
  analyser.SetWindow(kWindowHamming);
  ASSERT_TRUE(analyser.SetSize(n));
  const std::vector<float> samples = RandomSignal(2 * n, 5);
  // Work array filled by the caller, transformed with a null input.
  for (uint32_t j = 0; j < 2 * n; ++j) analyser.Work()[j] = samples[j];
  // A null input transforms what the caller left in Work(). A null output keeps the magnitudes
  // inside the analyser.
  ASSERT_TRUE(analyser.TransformReal(nullptr, nullptr));
  // The 2N real samples sit at even indices of a complex buffer, so the reference DFT has 2N bins.
  std::vector<float> windowed(4 * n, 0.0f);  // as complex with zero imaginary parts
  for (uint32_t j = 0; j < 2 * n; ++j) {
    // The N window values are mirrored over the second half. With n = 64, sample 100 uses weight
    // 2n − 1 − 100 = 27.
    const float w = analyser.WindowValues()[j < n ? j : 2 * n - 1 - j];
    windowed[2 * j] = samples[j] * w;
  }
  const auto expected = ReferenceDft(windowed);
  const float* output = analyser.Magnitudes();
  ASSERT_NE(output, nullptr);
  EXPECT_NEAR(output[0], std::abs(expected[0]), 1e-6);
  // Every bin past 0 is doubled, because the real path reports the one-sided amplitude.
  for (uint32_t k = 1; k < n; ++k) EXPECT_NEAR(output[k], 2 * std::abs(expected[k]), 1e-5) << k;
}

// SetSize(1000) rounds to 1024, so both analysers use the log2 10 table and each adds one
// reference. They are heap-allocated so the test controls when each releases its references.
TEST(FftAnalyser, AnalysersOfOneSizeShareTwiddleTables) {
  const uint32_t before = FftTwiddleReferences(10);
  auto* first = new FftAnalyser;
  auto* second = new FftAnalyser;
  ASSERT_TRUE(first->SetSize(1024));
  ASSERT_TRUE(second->SetSize(1000));
  EXPECT_EQ(FftTwiddleReferences(10), before + 2);
  delete first;
  EXPECT_EQ(FftTwiddleReferences(10), before + 1);
  std::vector<float> ones(2048);
  for (uint32_t i = 0; i < 1024; ++i) ones[2 * i] = 1.0f;
  std::vector<float> output(1024);
  ASSERT_TRUE(second->TransformComplex(ones.data(), output.data()));
  // 1024 ones × 1/2048 = 0.5, so the second analyser still works on the shared table after the
  // first is gone.
  EXPECT_FLOAT_EQ(output[512], 0.5f);
  // A new size takes the new tables and drops those it no longer needs.
  ASSERT_TRUE(second->SetSize(64));
  EXPECT_EQ(FftTwiddleReferences(10), before);
  EXPECT_EQ(second->Size(), 64u);
  delete second;
}

// Besides zeroing the work array, SetSize drops magnitudes from the old size and rebuilds the
// rectangular window as 1/(2·32) = 1/64.
TEST(FftAnalyser, NewSizeZeroesWorkAndDropsOwnMagnitudes) {
  FftAnalyser analyser;
  ASSERT_TRUE(analyser.SetSize(16));
  for (uint32_t i = 0; i < 32; ++i) analyser.Work()[i] = 1.0f;
  ASSERT_TRUE(analyser.TransformComplex(nullptr, nullptr));
  ASSERT_NE(analyser.Magnitudes(), nullptr);
  ASSERT_TRUE(analyser.SetSize(32));
  EXPECT_EQ(analyser.Magnitudes(), nullptr);
  for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(analyser.Work()[i], 0.0f);
  for (uint32_t i = 0; i < 32; ++i) ASSERT_FLOAT_EQ(analyser.WindowValues()[i], 1.0f / 64);
}


// Run in a child process whose address space is capped 64 MB above what it
// uses: the 2^25-point twiddle table (256 MB) cannot be had, so the new size
// is refused and the analyser keeps its old size, tables and results.
void RefuseSizeWithoutMemory() {
  // Each failed check leaves the child with its own exit code. _Exit skips destructors and exit
  // handlers, and a cap that cannot be set counts as a failure, not a pass.
  if (!CapAddressSpace(rlim_t(64) << 20)) std::_Exit(2);

  FftAnalyser analyser;
  ASSERT_TRUE(analyser.SetSize(64));
  // The counts are recorded so the test can show that a refused size neither keeps nor leaks any
  // table references.
  const uint32_t held = FftTwiddleReferences(6), largest = FftTwiddleReferences(25);
  if (analyser.SetSize(1u << 25)) std::_Exit(4);
  if (analyser.Size() != 64 || FftTwiddleReferences(6) != held || FftTwiddleReferences(25) != largest) std::_Exit(5);
  std::vector<float> ones(128), output(64);
  for (uint32_t i = 0; i < 64; ++i) ones[2 * i] = 1.0f;
  // The old 64-point tables still transform correctly: 64 × 1/128 = 0.5 at bin 32.
  if (!analyser.TransformComplex(ones.data(), output.data()) || std::fabs(output[32] - 0.5f) > 1e-6f) std::_Exit(6);
  std::_Exit(0);
}

TEST(FftAnalyserDeathTest, SizeWhoseTablesCannotBeHadIsRefused) {
#ifdef TAPSMITH_TEST_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address-space limits do not mix with the sanitizers";
#endif
  // The "threadsafe" style re-runs the test binary for the child, so the cap applies to a fresh
  // process. Only exit code 0 passes, and the output is not matched.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RefuseSizeWithoutMemory(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tapsmith
