// The double-precision FFT and the chirp-z transform built on it, against
// sums in long double.
#include "design/chirp_z_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "design/double_fft.h"
#include "design/fft_test_support.h"

namespace tapsmith {
namespace {

using LongComplex = std::complex<long double>;
// 2π in long double, so the phases of the reference sums carry more bits than the double code
// under test.
constexpr long double kTwoPiL = 6.283185307179586476925286766559006L;

// Widens the float test signal to double, so every input value is exactly a float.
std::vector<double> RandomValues(std::size_t count, uint32_t seed) {
  const std::vector<float> values = fft_test::RandomSignal(count, seed);
  return std::vector<double>(values.begin(), values.end());
}

// Where a decimation in frequency leaves bin k of a size 2^b or 3 x 2^b:
// a radix-3 step sends bin 3k' + r to block r, position k' (digit reversal),
// then the bits of k' are reversed within the block.
uint32_t Position(uint32_t k, uint32_t size) {
  uint32_t offset = 0;
  // A size divisible by 3 is 3 × 2^b here. The residue k mod 3 picks a block of size/3 entries.
  // For example, size 24 and k = 7 give offset 1 × 8 = 8 and k' = 2, which reverses to 2 within 3
  // bits, so the position is 10.
  if (size % 3 == 0) {
    size /= 3;
    offset = (k % 3) * size;
    k /= 3;
  }
  uint32_t reversed = 0;
  // The loop runs log2(size) times and builds the reversal most significant bit first. For size 8
  // and k = 1 it yields 1, then 2, then 4.
  for (uint32_t bit = 1; bit < size; bit <<= 1) reversed = (reversed << 1) | ((k & bit) ? 1 : 0);
  return offset + reversed;
}

// e^(-2 pi i k / n) with the exponent reduced exactly.
LongComplex Root(uint64_t k, uint64_t n) {
  // Reducing k mod n in integers keeps the angle within (−2π, 0], so cos and sin never see a large
  // argument.
  const long double angle = -kTwoPiL * static_cast<long double>(k % n) / static_cast<long double>(n);
  return {std::cos(angle), std::sin(angle)};
}

// An O(n²) reference on interleaved re/im pairs. The n roots are tabulated once and indexed by
// (k·j) mod n, which the periodicity of the root allows. k·j stays small for the sizes tested
// here.
std::vector<LongComplex> Dft(const std::vector<double>& data) {
  const std::size_t n = data.size() / 2;
  std::vector<LongComplex> roots(n), out(n);
  for (std::size_t k = 0; k < n; ++k) roots[k] = Root(k, n);
  for (std::size_t k = 0; k < n; ++k) {
    LongComplex sum = 0.0L;
    for (std::size_t j = 0; j < n; ++j) sum += LongComplex(data[2 * j], data[2 * j + 1]) * roots[(k * j) % n];
    out[k] = sum;
  }
  return out;
}

// Largest |a - b| over the largest |b|.
double Error(const std::vector<double>& actual, const std::vector<LongComplex>& expected) {
  // The worst absolute error is divided by the largest expected magnitude, so one bound serves
  // every bin. The count comes from `expected`, while `actual` is read as interleaved pairs.
  long double largest = 0.0L, error = 0.0L;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    largest = std::max(largest, std::abs(expected[i]));
    error = std::max(error, std::abs(LongComplex(actual[2 * i], actual[2 * i + 1]) - expected[i]));
  }
  return static_cast<double>(error / largest);
}

// Collects the kernel set of every ISA level that DoubleFftKernelsFor does not return null for, so
// a test loops only over what this build and processor can run.
std::vector<const DoubleFftKernels*> Variants() {
  std::vector<const DoubleFftKernels*> variants;
  for (uint32_t level = 0; level < kIsaLevelCount; ++level) {
    if (const DoubleFftKernels* kernels = DoubleFftKernelsFor(static_cast<IsaLevel>(level)))
      variants.push_back(kernels);
  }
  return variants;
}

// Split form: the n real parts, then the n imaginary parts.
std::vector<double> Split(const std::vector<double>& interleaved) {
  // The kernels take separate real and imaginary pointers (data and data + n), so the tests
  // convert their interleaved vectors to that form and back.
  const std::size_t n = interleaved.size() / 2;
  std::vector<double> split(2 * n);
  for (std::size_t k = 0; k < n; ++k) {
    split[k] = interleaved[2 * k];
    split[n + k] = interleaved[2 * k + 1];
  }
  return split;
}

// The inverse of Split: element k and element n + k become pair k again.
std::vector<double> Interleave(const std::vector<double>& split) {
  const std::size_t n = split.size() / 2;
  std::vector<double> interleaved(2 * n);
  for (std::size_t k = 0; k < n; ++k) {
    interleaved[2 * k] = split[k];
    interleaved[2 * k + 1] = split[n + k];
  }
  return interleaved;
}

// Runs the forward kernel in place on a split copy and does not reorder it. The result stays in
// the kernel's order, which the first test expects to be digit-reversed.
std::vector<double> Forward(const DoubleFftKernels& kernels, const DoubleFft& fft, const std::vector<double>& input) {
  std::vector<double> data = Split(input);
  const std::size_t n = data.size() / 2;
  kernels.forward(data.data(), data.data() + n, fft.Size(), fft.Twiddles());
  return Interleave(data);
}

// The filter is transformed forward first. `convolve` then takes the input and that spectrum with
// the same size and twiddles, and leaves its result in `data`.
std::vector<double> Convolve(const DoubleFftKernels& kernels, const DoubleFft& fft, const std::vector<double>& input,
                             const std::vector<double>& filter) {
  std::vector<double> spectrum = Split(filter), data = Split(input);
  const std::size_t n = data.size() / 2;
  kernels.forward(spectrum.data(), spectrum.data() + n, fft.Size(), fft.Twiddles());
  kernels.convolve(data.data(), data.data() + n, spectrum.data(), spectrum.data() + n, fft.Size(), fft.Twiddles());
  return Interleave(data);
}

// Mixes 2^b and 3 × 2^b sizes from 16 to 3072, so the radix-3 step runs at each scale.
constexpr uint32_t kSmallSizes[] = {16, 24, 32, 48, 64, 96, 128, 256, 384, 512, 1024, 1536, 2048, 3072};

TEST(DoubleFft, EveryVariantIsTheDftInDigitReversedOrder) {
  ASSERT_NE(DoubleFftKernelsFor(IsaLevel::kPlain), nullptr);
  for (uint32_t size : kSmallSizes) {
    DoubleFft fft;
    ASSERT_TRUE(fft.SetSize(size));
    const std::vector<double> input = RandomValues(2 * size, size);
    const std::vector<LongComplex> dft = Dft(input);
    std::vector<LongComplex> expected(size);
    // Places each DFT bin where Position says the kernel leaves it, so the kernel output can be
    // compared without a reordering step.
    for (uint32_t k = 0; k < size; ++k) expected[Position(k, size)] = dft[k];
    // The bound grows with the number of stages. For size 1024 it is 4e-15.
    const double bound = 4e-16 * std::log2(double(size));
    for (const DoubleFftKernels* kernels : Variants()) {
      EXPECT_LT(Error(Forward(*kernels, fft, input), expected), bound) << kernels->name << " " << size;
    }
  }
}

TEST(DoubleFft, ConvolveIsTheCyclicConvolutionTimesTheSize) {
  for (uint32_t size : kSmallSizes) {
    DoubleFft fft;
    ASSERT_TRUE(fft.SetSize(size));
    const std::vector<double> input = RandomValues(2 * size, 3 * size), filter = RandomValues(2 * size, 5 * size);
    std::vector<LongComplex> expected(size);
    for (uint32_t i = 0; i < size; ++i) {
      LongComplex sum = 0.0L;
      for (uint32_t j = 0; j < size; ++j) {
        // Adding size before subtracting j keeps the unsigned index from wrapping, so k is (i − j)
        // mod size.
        const uint32_t k = (i + size - j) % size;
        sum += LongComplex(input[2 * j], input[2 * j + 1]) * LongComplex(filter[2 * k], filter[2 * k + 1]);
      }
      // The test name and this scaling say that convolve returns the cyclic convolution multiplied
      // by the size.
      expected[i] = sum * static_cast<long double>(size);
    }
    // Twice the forward bound, because the result passes through two transforms and a product.
    const double bound = 8e-16 * std::log2(double(size));
    for (const DoubleFftKernels* kernels : Variants()) {
      EXPECT_LT(Error(Convolve(*kernels, fft, input, filter), expected), bound) << kernels->name << " " << size;
    }
  }
}

// The largest sizes of a response evaluation, every variant against the plain one.
TEST(DoubleFft, VariantsAgreeWithThePlainOneOnLargeSizes) {
  // These sizes include 12288 = 3 × 4096. They are too large for the O(n²) reference, so the plain
  // kernels' own convolution serves as the expectation.
  for (uint32_t size : {12288u, 16384u, 1u << 17}) {
    DoubleFft fft;
    ASSERT_TRUE(fft.SetSize(size));
    const std::vector<double> input = RandomValues(2 * size, size), filter = RandomValues(2 * size, 7);
    const std::vector<double> plain = Convolve(*DoubleFftKernelsFor(IsaLevel::kPlain), fft, input, filter);
    std::vector<LongComplex> expected(plain.size() / 2);
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = {plain[2 * i], plain[2 * i + 1]};
    for (const DoubleFftKernels* kernels : Variants()) {
      EXPECT_LT(Error(Convolve(*kernels, fft, input, filter), expected), 1e-14) << kernels->name << " " << size;
    }
  }
}

TEST(DoubleFft, SizesArePowersOfTwoOrThreeTimesThemWithinTheRange) {
  // These sizes are rejected: 0, sizes below 16 (8 and 12), sizes with an odd factor of 5 (20, 40,
  // 80, and 1000 = 8 × 125), and sizes above 2^24 (3 × 2^23 and 2^25). A refused SetSize leaves
  // Size() at 0.
  for (uint32_t size : {0u, 8u, 12u, 20u, 40u, 80u, 1000u, 3u << 23, 1u << 25}) {
    EXPECT_FALSE(DoubleFftSizeValid(size)) << size;
    DoubleFft fft;
    EXPECT_FALSE(fft.SetSize(size)) << size;
    EXPECT_EQ(fft.Size(), 0u);
  }
  // 3 × 2^22 lies below 2^24 and is accepted, as is 2^24 itself.
  for (uint32_t size : {16u, 24u, 48u, 1536u, 3u << 22, 1u << 24}) EXPECT_TRUE(DoubleFftSizeValid(size)) << size;
  // The size is rounded up to the next valid one. 1 gives the minimum of 16. 17 gives 24. 2100
  // skips 2048 for 3072 = 3 × 1024. 6144 is already valid. 6145 gives 8192. Anything past 2^24
  // gives 0.
  EXPECT_EQ(DoubleFftSizeAtLeast(1), 16u);
  EXPECT_EQ(DoubleFftSizeAtLeast(17), 24u);
  EXPECT_EQ(DoubleFftSizeAtLeast(25), 32u);
  EXPECT_EQ(DoubleFftSizeAtLeast(2100), 3072u);
  EXPECT_EQ(DoubleFftSizeAtLeast(6144), 6144u);
  EXPECT_EQ(DoubleFftSizeAtLeast(6145), 8192u);
  EXPECT_EQ(DoubleFftSizeAtLeast(1u << 24), 1u << 24);
  EXPECT_EQ(DoubleFftSizeAtLeast((1u << 24) + 1), 0u);
}

// The exact fraction from the integer significand of `cycles`.
long double ExactFraction(double cycles, uint64_t count) {
  int exponent = 0;
  // frexp gives a mantissa of magnitude in [0.5, 1) with its sign. Scaling it by 2^53 therefore
  // gives the exact integer significand.
  const double mantissa = std::frexp(cycles, &exponent);  // cycles = mantissa 2^exponent
  const auto significand = static_cast<__int128>(std::ldexp(mantissa, 53));
  // Every `cycles` in the test has magnitude below 1, so the exponent is at most 0 and the shift
  // is at least 53.
  const int shift = 53 - exponent;  // cycles = significand / 2^shift, shift > 0 here
  // The significand is below 2^53 and the count is at most 2^47, so the product fits in 2^100,
  // well inside __int128.
  const __int128 product = significand * count;
  const __int128 one = __int128(1) << shift;
  // C++ `%` keeps the sign of the dividend, so a negative remainder is lifted into [0, one) first.
  // Then anything above half wraps down into (−one/2, one/2]. A fraction of 0.7, for example,
  // becomes −0.3.
  __int128 remainder = product % one;
  if (remainder < 0) remainder += one;
  if (2 * remainder > one) remainder -= one;
  return std::ldexp(static_cast<long double>(remainder), -shift);
}

// The counts go up to 2^47. The test requires the result to stay within ±0.5 and within 2e-16 of
// the fraction that the integer arithmetic above derives exactly.
TEST(ChirpZTransform, FractionOfCyclesHoldsHugeProducts) {
  for (double cycles : {0.1, 1.0 / 3.0, 0.4999999999, -0.0123456789, 3.2e-5}) {
    for (uint64_t count : {uint64_t(1), uint64_t(7), uint64_t(10001), uint64_t(123456789), uint64_t(1) << 47}) {
      const double fraction = FractionOfCycles(cycles, static_cast<double>(count));
      EXPECT_LE(std::fabs(fraction), 0.5 + 1e-16);
      EXPECT_NEAR(fraction, static_cast<double>(ExactFraction(cycles, count)), 2e-16)
          << cycles << " x " << count;
    }
  }
}

// X_i with the phase reduced in long double, at every `stride`-th point (the
// others stay 0 and are not compared).
std::vector<LongComplex> DirectSums(const std::vector<double>& x, double first, double step, uint32_t points,
                                    uint32_t stride) {
  std::vector<LongComplex> out(points);
  // Only every stride-th point is summed, which bounds the O(inputs × points) cost. The skipped
  // points stay zero.
  for (uint32_t i = 0; i < points; i += stride) {
    const long double frequency = static_cast<long double>(first) + static_cast<long double>(i) * step;
    LongComplex sum = 0.0L;
    for (std::size_t n = 0; n < x.size(); ++n) {
      long double cycles = frequency * static_cast<long double>(n);
      // The whole cycles are removed before multiplying by 2π, so the trigonometric functions get
      // arguments within about ±π.
      cycles -= std::nearbyint(cycles);
      // The minus sign on sin gives e^(−2πi·cycles), the forward sign convention.
      sum += static_cast<long double>(x[n]) * LongComplex(std::cos(kTwoPiL * cycles), -std::sin(kTwoPiL * cycles));
    }
    out[i] = sum;
  }
  return out;
}

TEST(ChirpZTransform, MatchesTheDirectSums) {
  struct Case {
    uint32_t inputs, points;
    double first, step;
  } cases[] = {
      {1, 1, 0.0, 0.0},           {1, 7, 0.1, 0.01},        {5, 1, 0.25, 0.5},
      {31, 100, 0.0, 0.005},      {1001, 1600, 0.0, 0.5 / 1600}, {1001, 333, 0.1, 1e-4},
      {2000, 700, 0.45, -0.0006}, {501, 64, 0.2, 0.0},       {4001, 4800, 0.0, 1.0 / 9600},
  };
  // A single transform object is reused for every case, so each Prepare must fully replace the
  // state of the previous case, including smaller sizes after larger ones.
  ChirpZTransform transform;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "M " << c.inputs << " P " << c.points << " first " << c.first);
    const std::vector<double> x = RandomValues(c.inputs, c.inputs + c.points);
    ASSERT_TRUE(transform.Prepare(c.inputs, c.points, c.first, c.step));
    std::vector<double> re(c.points), im(c.points);
    transform.Transform(x.data(), re.data(), im.data());
    // The stride keeps the compared points under about a hundred. For 4800 points the stride is
    // 50, giving 96 compared points. For 100 points it is 2.
    const uint32_t stride = 1 + c.points / 97;
    const std::vector<LongComplex> expected = DirectSums(x, c.first, c.step, c.points, stride);
    // The unsampled points stay 0 both here and in `expected`, so they add nothing to the error.
    std::vector<double> interleaved(2 * c.points);
    for (uint32_t i = 0; i < c.points; i += stride) {
      interleaved[2 * i] = re[i];
      interleaved[2 * i + 1] = im[i];
    }
    // Relative to the largest value; the values of a random sequence lie within
    // a factor of about sqrt(M) of each other.
    EXPECT_LT(Error(interleaved, expected), 4e-15);
  }
}

// All of these expectations fit rounding inputs + points − 1 up to a valid FFT size. For example,
// 5001 + 1600 − 1 = 6600 gives 8192, and 5001 + 4800 − 1 = 9800 gives 12288. 2^23 + 2^23 + 1 − 1 =
// 2^24 is the maximum, and one more point gives 0.
TEST(ChirpZTransform, TooLongTransformsAreRefused) {
  EXPECT_EQ(ChirpZTransform::TransformSize(1, 1), kDoubleFftMinSize);
  EXPECT_EQ(ChirpZTransform::TransformSize(5001, 1600), 8192u);
  EXPECT_EQ(ChirpZTransform::TransformSize(5001, 4800), 12288u);
  EXPECT_EQ(ChirpZTransform::TransformSize(1u << 23, (1u << 23) + 1), kDoubleFftMaxSize);
  EXPECT_EQ(ChirpZTransform::TransformSize(1u << 23, (1u << 23) + 2), 0u);
  ChirpZTransform transform;
  // 2^24 inputs and 2^24 points need far more than the largest size, so Prepare returns false.
  EXPECT_FALSE(transform.Prepare(1u << 24, 1u << 24, 0.0, 1e-8));
}

}  // namespace
}  // namespace tapsmith
