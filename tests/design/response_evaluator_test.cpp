// The evaluator's choice of method and its chirp-z path against the direct
// sums (the accuracy of both against long double: response_accuracy_test.cpp).
#include "design/response_evaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "design/fft_test_support.h"

namespace tapsmith {
namespace {

std::vector<double> RandomTaps(uint32_t count, uint32_t seed) {
  const std::vector<float> values = fft_test::RandomSignal(count, seed);
  return std::vector<double>(values.begin(), values.end());
}

// Arbitrary, symmetric, antisymmetric, and symmetric followed by zeros (random
// values: the sums are about 1/8 of the sum of their magnitudes, so rounding
// weighs more than for filters).
std::vector<std::vector<double>> TapSets() {
  std::vector<std::vector<double>> sets = {RandomTaps(700, 1)};
  const std::vector<double> side = RandomTaps(400, 2);
  std::vector<double> symmetric(799), antisymmetric(799);
  for (uint32_t k = 0; k < 400; ++k) {
    symmetric[399 + k] = symmetric[399 - k] = side[k];
    antisymmetric[399 + k] = side[k];
    antisymmetric[399 - k] = -side[k];
  }
  antisymmetric[399] = 0.0;
  sets.push_back(symmetric);
  sets.push_back(antisymmetric);
  symmetric.insert(symmetric.end(), 2, 0.0);
  sets.push_back(symmetric);
  return sets;
}

TEST(ResponseEvaluator, ChoosesTheChirpZTransformForLongFiltersAtManyPoints) {
  EXPECT_EQ(ResponseEvaluator::Choose(5001, 1600), ResponseMethod::kChirpZ);  // 10001 taps, a wide view
  EXPECT_EQ(ResponseEvaluator::Choose(5001, 4800), ResponseMethod::kChirpZ);  // its aliasing bands
  EXPECT_EQ(ResponseEvaluator::Choose(501, 1600), ResponseMethod::kChirpZ);
  EXPECT_EQ(ResponseEvaluator::Choose(5001, 4), ResponseMethod::kDirect);     // a few points
  EXPECT_EQ(ResponseEvaluator::Choose(2, 4), ResponseMethod::kDirect);        // tiny
  EXPECT_EQ(ResponseEvaluator::Choose(1u << 24, 1000), ResponseMethod::kDirect);  // beyond the FFT
}

TEST(ResponseEvaluator, ChirpZAgreesWithTheDirectSumsForEveryKindOfTaps) {
  for (const std::vector<double>& taps : TapSets()) {
    for (double first : {0.0, 1234.5}) {
      const uint32_t points = 913;
      const double rate = 44100.0, step = 17.25;
      std::vector<double> re(points), im(points), directRe(points), directIm(points);
      ResponseEvaluator evaluator;
      evaluator.SetMethod(ResponseMethod::kChirpZ);
      evaluator.Evaluate(taps.data(), uint32_t(taps.size()), rate, first, step, points, re.data(), im.data());
      EXPECT_EQ(evaluator.LastMethod(), ResponseMethod::kChirpZ);
      EvaluateResponseSumsDirectly(taps.data(), uint32_t(taps.size()), rate, first, step, points, directRe.data(),
                                   directIm.data());
      double largest = 0.0, difference = 0.0;
      for (uint32_t i = 0; i < points; ++i) {
        largest = std::max(largest, std::hypot(directRe[i], directIm[i]));
        difference = std::max(difference, std::hypot(re[i] - directRe[i], im[i] - directIm[i]));
      }
      EXPECT_LT(difference, 1e-12 * largest) << "N " << taps.size() << " first " << first;
    }
  }
}

// One evaluator through a change of range, of points and of tap count, and
// back: each result equals a fresh evaluator's, so no table of an earlier
// call is used for a later one.
TEST(ResponseEvaluator, TablesFollowTheRangeThePointsAndTheTaps) {
  const std::vector<std::vector<double>> sets = TapSets();
  struct Call {
    const std::vector<double>* taps;
    double first, step;
    uint32_t points;
  } calls[] = {{&sets[1], 0.0, 10.0, 1000}, {&sets[1], 0.0, 12.0, 1000}, {&sets[1], 50.0, 12.0, 1000},
               {&sets[1], 50.0, 12.0, 1200}, {&sets[0], 50.0, 12.0, 1200}, {&sets[2], 50.0, 12.0, 1200},
               {&sets[1], 0.0, 10.0, 1000}};
  ResponseEvaluator kept;
  kept.SetMethod(ResponseMethod::kChirpZ);
  for (const Call& call : calls) {
    const uint32_t count = uint32_t(call.taps->size());
    std::vector<double> re(call.points), im(call.points), freshRe(call.points), freshIm(call.points);
    kept.Evaluate(call.taps->data(), count, 8000.0, call.first, call.step, call.points, re.data(), im.data());
    ResponseEvaluator fresh;
    fresh.SetMethod(ResponseMethod::kChirpZ);
    fresh.Evaluate(call.taps->data(), count, 8000.0, call.first, call.step, call.points, freshRe.data(),
                   freshIm.data());
    EXPECT_EQ(re, freshRe);
    EXPECT_EQ(im, freshIm);
  }
}

TEST(ResponseEvaluator, NoTapsGiveZerosAndNoPointsWriteNothing) {
  ResponseEvaluator evaluator;
  evaluator.SetMethod(ResponseMethod::kChirpZ);
  std::vector<double> re(300, 7.0), im(300, 7.0);
  const std::vector<double> zeros(50, 0.0);
  evaluator.Evaluate(zeros.data(), 50, 8000.0, 0.0, 10.0, 300, re.data(), im.data());
  for (uint32_t i = 0; i < 300; ++i) {
    EXPECT_EQ(re[i], 0.0);
    EXPECT_EQ(im[i], 0.0);
  }
  std::fill(re.begin(), re.end(), 7.0);
  evaluator.Evaluate(zeros.data(), 50, 8000.0, 0.0, 10.0, 0, re.data(), im.data());
  EXPECT_EQ(re[0], 7.0);
}

}  // namespace
}  // namespace tapsmith
