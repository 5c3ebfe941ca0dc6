#include "design/response_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "address_space_limit.h"
#include "design/fft_test_support.h"

namespace tapsmith {
namespace {

std::vector<double> RandomTaps(uint32_t count, uint32_t seed) {
  const std::vector<float> values = fft_test::RandomSignal(count, seed);
  return std::vector<double>(values.begin(), values.end());
}

// The exact sum in long double with directly computed sines and cosines.
void ExactSum(const std::vector<double>& taps, long double frequency, long double rate, long double* re,
              long double* im) {
  const long double w = 2.0L * 3.141592653589793238462643383279503L * frequency / rate;
  long double sumRe = 0.0L, sumIm = 0.0L;
  for (std::size_t n = 0; n < taps.size(); ++n) {
    // Reduce the angle exactly enough: n*w grows to thousands of radians.
    const long double angle = std::fmod(w * n, 2.0L * 3.141592653589793238462643383279503L);
    sumRe += taps[n] * std::cos(angle);
    sumIm -= taps[n] * std::sin(angle);
  }
  *re = sumRe;
  *im = sumIm;
}

// Taps of every kind the evaluation distinguishes: arbitrary, symmetric and
// antisymmetric about a centre tap (folded), and symmetric followed by a zero
// (an even design whose last tap is 0).
std::vector<std::vector<double>> TapSets() {
  std::vector<std::vector<double>> sets;
  for (uint32_t count : {0u, 1u, 2u, 31u, 1001u}) sets.push_back(RandomTaps(count, count));
  for (uint32_t half : {1u, 15u, 500u}) {
    const std::vector<double> side = RandomTaps(half + 1, half);
    std::vector<double> symmetric(2 * half + 1), antisymmetric(2 * half + 1);
    for (uint32_t k = 0; k <= half; ++k) {
      symmetric[half + k] = symmetric[half - k] = side[k];
      antisymmetric[half + k] = side[k];
      antisymmetric[half - k] = -side[k];
    }
    antisymmetric[half] = 0.0;
    sets.push_back(symmetric);
    sets.push_back(antisymmetric);
    symmetric.push_back(0.0);
    sets.push_back(symmetric);
  }
  return sets;
}

class ResponseVariantTest : public testing::TestWithParam<IsaLevel> {};

TEST_P(ResponseVariantTest, MatchesPlainForEveryKindOfTapsAndPointCount) {
  for (const std::vector<double>& taps : TapSets()) {
    const uint32_t count = uint32_t(taps.size());
    for (uint32_t points : {1u, 7u, 37u, 100u}) {
      std::vector<double> plainRe(points), plainIm(points), re(points), im(points);
      ASSERT_TRUE(EvaluateResponseSumsWith(IsaLevel::kPlain, taps.data(), count, 8000.0, 12.5, 39.0625,
                                           points, plainRe.data(), plainIm.data()));
      if (!EvaluateResponseSumsWith(GetParam(), taps.data(), count, 8000.0, 12.5, 39.0625, points, re.data(),
                                    im.data())) {
        GTEST_SKIP() << "variant not available on this processor";
      }
      for (uint32_t i = 0; i < points; ++i) {
        const double scale = 1e-12 * (1.0 + count);
        ASSERT_NEAR(re[i], plainRe[i], scale) << "count " << count << " point " << i;
        ASSERT_NEAR(im[i], plainIm[i], scale) << "count " << count << " point " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, ResponseVariantTest,
                         testing::Values(IsaLevel::kSse2, IsaLevel::kAvx, IsaLevel::kAvx512));

// The values the curves store stay within 1e-6 of the exact sums relative to
// the largest module, at N = 10001 over the whole band.
TEST(ResponseEvaluation, LongFiltersStayWithinOneMillionthOfTheExactSum) {
  const uint32_t count = 10001, points = 1600;
  const double rate = 48000.0, step = rate / 2 / points;
  std::vector<double> taps = RandomTaps(count, 3);
  std::vector<double> re(points), im(points);
  EvaluateResponseSumsDirectly(taps.data(), count, rate, 0.0, step, points, re.data(), im.data());
  double largest = 0.0;
  for (uint32_t i = 0; i < points; ++i) largest = std::max(largest, std::hypot(re[i], im[i]));
  for (uint32_t i = 0; i < points; i += 53) {
    long double exactRe, exactIm;
    ExactSum(taps, 0.0L + i * (long double)step, rate, &exactRe, &exactIm);
    EXPECT_LT(std::fabs(static_cast<double>(re[i] - exactRe)), 1e-6 * largest) << "point " << i;
    EXPECT_LT(std::fabs(static_cast<double>(im[i] - exactIm)), 1e-6 * largest) << "point " << i;
  }
}

// The evaluation split between threads gives what one thread gives.
TEST(ResponseEvaluation, SplitEvaluationEqualsSingleThreadBitForBit) {
  const uint32_t count = 4001, points = 777;
  const std::vector<double> taps = RandomTaps(count, 9);
  std::vector<double> re(points), im(points), oneRe(points), oneIm(points);
  EvaluateResponseSumsDirectly(taps.data(), count, 11025.0, 100.0, 7.0, points, re.data(), im.data());
  for (IsaLevel variant : {IsaLevel::kAvx512, IsaLevel::kAvx, IsaLevel::kSse2, IsaLevel::kPlain}) {
    if (EvaluateResponseSumsWith(variant, taps.data(), count, 11025.0, 100.0, 7.0, points, oneRe.data(),
                                 oneIm.data())) {
      break;  // the widest available one is what the dispatch uses
    }
  }
  EXPECT_EQ(re, oneRe);
  EXPECT_EQ(im, oneIm);
}


// In a child process whose address space is capped 4 MB above what it uses,
// no second thread (and its stack) can be had: the evaluation must still
// finish, on the calling thread, with the usual values.
void EvaluateWithoutRoomForAThread() {
  const uint32_t count = 4001, points = 777;
  const std::vector<double> taps = RandomTaps(count, 9);
  std::vector<double> re(points), im(points), oneRe(points), oneIm(points);
  // The one-thread reference, without starting a thread (a finished thread's
  // stack would be kept for the next one).
  for (IsaLevel variant : {IsaLevel::kAvx512, IsaLevel::kAvx, IsaLevel::kSse2, IsaLevel::kPlain}) {
    if (EvaluateResponseSumsWith(variant, taps.data(), count, 11025.0, 100.0, 7.0, points, oneRe.data(),
                                 oneIm.data())) {
      break;
    }
  }
  if (!CapAddressSpace(rlim_t(4) << 20)) std::_Exit(2);
  EvaluateResponseSumsDirectly(taps.data(), count, 11025.0, 100.0, 7.0, points, re.data(), im.data());
  std::_Exit(re == oneRe && im == oneIm ? 0 : 4);
}

TEST(ResponseEvaluationDeathTest, FinishesOnOneThreadWhenNoSecondCanStart) {
#ifdef TAPSMITH_TEST_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address-space limits do not mix with the sanitizers";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EvaluateWithoutRoomForAThread(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tapsmith
