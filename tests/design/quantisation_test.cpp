/*
 * Tests tap quantisation built on a signed 32-bit word. ToFixed32 scales by 2^31 − 1, truncates
 * toward zero and clamps to ±(2^31 − 1), turning NaN into 0. A B-bit format keeps floor(word /
 * 2^(32−B)): ToIntegerFormat returns that integer and QuantiseTap returns it times 2^(1−B).
 * Positive taps therefore lose magnitude and negative taps may gain one quantum. QuantiseTaps
 * applies the same rule in place, and a width of 0 leaves the taps untouched.
 */
#include "design/quantisation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tapsmith {
namespace {

TEST(Quantisation, FixedWord) {
  EXPECT_EQ(ToFixed32(1.5), 2147483647);
  EXPECT_EQ(ToFixed32(-1.5), -2147483647);
  EXPECT_EQ(ToFixed32(1.0), 2147483647);
  EXPECT_EQ(ToFixed32(-1.0), -2147483647);
  EXPECT_EQ(static_cast<uint32_t>(ToFixed32(0.5)), 0x3FFFFFFFu);  // 1073741823.5 truncated
  // −0.5·(2^31 − 1) truncates to −1073741823, whose two's-complement bits are C0000001.
  EXPECT_EQ(static_cast<uint32_t>(ToFixed32(-0.5)), 0xC0000001u);
  // 1e-10·(2^31 − 1) ≈ 0.21 truncates to 0.
  EXPECT_EQ(ToFixed32(1e-10), 0);
  // −1e-9·(2^31 − 1) ≈ −2.147 truncates toward zero to −2, not −3.
  EXPECT_EQ(ToFixed32(-1e-9), -2);
  EXPECT_EQ(ToFixed32(std::numeric_limits<double>::infinity()), 2147483647);
  // NaN maps to the zero word rather than to either clamp.
  EXPECT_EQ(ToFixed32(std::nan("")), 0);
}

TEST(Quantisation, SixteenBitCases) {
  struct Case {
    double tap, quantised;
    int32_t integer;
  } cases[] = {
      {0.5, 16383.0 / 32768.0, 16383},  // word 3FFF0000
      {-0.5, -0.5, -16384},             // word C0000000
      {1.5, 32767.0 / 32768.0, 32767},
      {1.0, 32767.0 / 32768.0, 32767},
      {-1.5, -1.0, -32768},
      {-1.0, -1.0, -32768},
      {0.0, 0.0, 0},
      {1e-6, 0.0, 0},                      // below one quantum, positive
      {-1e-6, -1.0 / 32768.0, -1},         // below one quantum, negative
      {0.25 + 1.0 / 65536, 8192.0 / 32768, 8192},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuantiseTap(c.tap, 16), c.quantised) << c.tap;
    EXPECT_EQ(ToIntegerFormat(c.tap, 16), c.integer) << c.tap;
    // For every case, the quantised tap is exactly the 16-bit integer times 2^−15.
    EXPECT_EQ(QuantiseTap(c.tap, 16), ToIntegerFormat(c.tap, 16) * std::ldexp(1.0, -15));
  }
}

TEST(Quantisation, WidthExtremes) {
  // One bit: 0 or -1.
  EXPECT_EQ(QuantiseTap(0.9, 1), 0.0);
  // The word is −2, and floor(−2 / 2^31) = −1, so even a tiny negative tap becomes −1.0 at one
  // bit.
  EXPECT_EQ(QuantiseTap(-1e-9, 1), -1.0);
  EXPECT_EQ(QuantiseTap(-1e-10, 1), 0.0);  // truncates to word 0
  EXPECT_EQ(ToIntegerFormat(-0.3, 1), -1);
  // 32 bits: the word itself, scaled by 2^-31.
  EXPECT_EQ(QuantiseTap(1.0, 32), 2147483647.0 / 2147483648.0);
  EXPECT_EQ(QuantiseTap(-1.0, 32), -2147483647.0 / 2147483648.0);
  EXPECT_EQ(ToIntegerFormat(-1.0, 32), -2147483647);
  // Every width: -1.0 stays exact below 32 bits, 1.0 lands one quantum low.
  for (uint32_t bits = 1; bits < 32; ++bits) {
    // The word for −1.0 is −(2^31 − 1); the floor division lands exactly on −2^(B−1).
    EXPECT_EQ(QuantiseTap(-1.0, bits), -1.0) << bits;
    EXPECT_EQ(QuantiseTap(1.0, bits), 1.0 - std::ldexp(1.0, 1 - static_cast<int>(bits))) << bits;
  }
}

// Every width against floor division of the truncated word: the B-bit value
// is floor(word / 2^(32-B)) and the quantised tap that value times 2^(1-B).
TEST(Quantisation, EveryWidthIsFloorOfTheWord) {
  const double taps[] = {0.5, -0.5, 0.3, -0.3, 0.999999, -0.999999, 3e-6, -3e-6, 1e-9, -1e-9, 0.0};
  for (uint32_t bits = 1; bits <= 32; ++bits) {
    const double quantum = std::ldexp(1.0, 32 - static_cast<int>(bits));
    for (double tap : taps) {
      // This mirrors ToFixed32 for in-range taps: scale by 2^31 − 1 and truncate.
      const double word = std::trunc(tap * 2147483647.0);
      const double integer = std::floor(word / quantum);
      EXPECT_EQ(ToIntegerFormat(tap, bits), static_cast<int64_t>(integer)) << bits << " " << tap;
      EXPECT_EQ(QuantiseTap(tap, bits), integer * std::ldexp(1.0, 1 - static_cast<int>(bits)))
          << bits << " " << tap;
    }
  }
}

TEST(Quantisation, VectorAndFloatingPoint) {
  const std::vector<double> taps = {0.1, -0.2, 0.30000000000000004, 1.5, std::nextafter(0.0, 1.0)};
  std::vector<double> copy = taps;
  // Width 0 must leave every bit unchanged, including the smallest subnormal, which memcmp
  // verifies.
  QuantiseTaps(copy.data(), copy.size(), 0);
  EXPECT_EQ(std::memcmp(copy.data(), taps.data(), taps.size() * sizeof(double)), 0);
  QuantiseTaps(copy.data(), copy.size(), 12);
  for (size_t n = 0; n < taps.size(); ++n) {
    EXPECT_EQ(copy[n], QuantiseTap(taps[n], 12));
    // At 12 bits the quantum is 2^(1−12) = 2^−11, so scaling by 2048 must give an integer.
    const double steps = copy[n] * 2048.0;
    EXPECT_EQ(steps, std::floor(steps));  // a multiple of 2^-11
    EXPECT_LE(copy[n], taps[n]);          // rounded down
  }
}

}  // namespace
}  // namespace tapsmith
