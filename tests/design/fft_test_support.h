// Helpers shared by the FFT tests: deterministic signals, a double-precision
// DFT and error measures.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace tapsmith::fft_test {

inline constexpr double kFloatEpsilon = 1.1920928955078125e-07;

// Interleaved complex samples in [-1, 1) from a fixed linear congruential sequence.
inline std::vector<float> RandomSignal(std::size_t floats, uint32_t seed) {
  std::vector<float> values(floats);
  uint64_t state = 0x9E3779B97F4A7C15ull ^ seed;
  for (float& v : values) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    v = static_cast<float>(static_cast<double>(state >> 40) / double(1ull << 23) - 1.0);
  }
  return values;
}

// Forward DFT (exponent -i) of interleaved complex floats, in double precision.
inline std::vector<std::complex<double>> ReferenceDft(const std::vector<float>& data) {
  const std::size_t n = data.size() / 2;
  std::vector<std::complex<double>> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    std::complex<double> sum = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      const double angle = -2.0 * M_PI * double((k * j) % n) / double(n);
      sum += std::complex<double>(data[2 * j], data[2 * j + 1]) * std::polar(1.0, angle);
    }
    out[k] = sum;
  }
  return out;
}

// ||a - b|| / ||b|| over interleaved complex floats.
inline double RelativeError(const std::vector<float>& a, const std::vector<float>& b) {
  double error = 0.0, norm = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = double(a[i]) - double(b[i]);
    error += d * d;
    norm += double(b[i]) * double(b[i]);
  }
  return std::sqrt(error / norm);
}

inline double RelativeError(const std::vector<float>& a, const std::vector<std::complex<double>>& b) {
  double error = 0.0, norm = 0.0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    error += std::norm(std::complex<double>(a[2 * i], a[2 * i + 1]) - b[i]);
    norm += std::norm(b[i]);
  }
  return std::sqrt(error / norm);
}

// Single-precision rounding bound of a transform of 2^log2 points: a few
// units of float rounding per stage.
inline double RoundingBound(uint32_t log2) { return kFloatEpsilon * (1.0 + 0.5 * log2); }

}  // namespace tapsmith::fft_test
