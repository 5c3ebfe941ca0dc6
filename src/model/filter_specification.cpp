/*
 * Builds the data format labels at compile time, resolves stored labels to selector indices by
 * exact comparison (0 when none matches), bounds table indices to entry 0, and converts gain
 * between linear amplitude and decibels.
 */
#include "model/filter_specification.h"

#include <array>
#include <cmath>
#include <cstring>

namespace tapsmith {
namespace {

// "Floating point", then "%u-bit integer" for 1 ... 32, built at compile time.
struct DataFormatLabels {
  // Sixteen bytes hold the longest label, "32-bit integer", with its terminator; the braces zero
  // every byte first.
  std::array<std::array<char, 16>, kDataFormatCount> text{};
  constexpr DataFormatLabels() {
    constexpr char kFloating[] = "Floating point";
    for (std::size_t i = 0; i < sizeof kFloating; ++i) text[0][i] = kFloating[i];
    constexpr char kSuffix[] = "-bit integer";
    for (std::size_t bits = 1; bits < kDataFormatCount; ++bits) {
      std::size_t at = 0;
      // A second digit is written only from 10 up: bits 12 writes '1', '2', then the suffix with
      // its NUL, giving "12-bit integer".
      if (bits >= 10) text[bits][at++] = static_cast<char>('0' + bits / 10);
      text[bits][at++] = static_cast<char>('0' + bits % 10);
      for (std::size_t i = 0; i < sizeof kSuffix; ++i) text[bits][at++] = kSuffix[i];
    }
  }
};

constexpr DataFormatLabels kDataFormatLabels;

}  // namespace

void CopyLabel(char* buffer, std::size_t bufferSize, std::string_view text) {
  if (bufferSize == 0) return;
  // One byte is kept for the terminator: bufferSize 4 and "Low-pass" copy "Low" and a NUL; a
  // zero-sized buffer is left untouched.
  const std::size_t length = text.size() < bufferSize - 1 ? text.size() : bufferSize - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

const char* DataFormatLabel(uint32_t index) {
  return index < kDataFormatCount ? kDataFormatLabels.text[index].data() : nullptr;
}

uint32_t ResolveShapeLabel(std::string_view label) {
  for (uint32_t i = 0; i < kFilterShapeCount; ++i)
    if (label == FilterShapeTable[i].label) return i;
  return 0;
}

uint32_t ResolveWindowLabel(std::string_view label) {
  for (uint32_t i = 0; i < kWindowFunctionCount; ++i)
    if (label == WindowFunctionTable[i].label) return i;
  return 0;
}

uint32_t ResolveDataFormatLabel(std::string_view label) {
  for (uint32_t i = 0; i < kDataFormatCount; ++i)
    if (label == DataFormatLabel(i)) return i;
  return 0;
}

const FilterShapeEntry& ShapeEntry(uint32_t index) {
  return FilterShapeTable[index < kFilterShapeCount ? index : 0];
}

const WindowFunctionEntry& WindowEntry(uint32_t index) {
  return WindowFunctionTable[index < kWindowFunctionCount ? index : 0];
}

uint32_t ShapeIndexOfEngineIdentifier(uint32_t engineIdentifier) {
  for (uint32_t i = 0; i < kFilterShapeCount; ++i)
    if (FilterShapeTable[i].engineIdentifier == engineIdentifier) return i;
  return 0;
}

// -6 dB gives 10^-0.3, about 0.501; in the reverse conversion an amplitude of 0 gives negative
// infinity.
double AmplitudeFromDecibels(double decibels) { return std::pow(10.0, 0.05 * decibels); }

double DecibelsFromAmplitude(double amplitude) { return 20.0 * std::log10(amplitude); }

}  // namespace tapsmith
