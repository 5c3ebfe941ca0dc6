// The filter specification: the one record of design parameters that the
// fields edit, the designs receive and the settings store and configuration
// files keep; its three vocabularies (filter shapes, window functions, data
// formats) and the small rules derived from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "design/fir_filter_shapes.h"
#include "design/window_functions.h"

namespace tapsmith {

// Plain record, stored in this field order. Texts are NUL-terminated UTF-8
// in fixed buffers; a longer text is cut at the buffer's last byte.
struct FilterSpecification {
  char filterShape[64];        // "Filter shape": a label of FilterShapeTable
  char windowFunction[32];     // "Window function": a label of WindowFunctionTable
  uint32_t firSize;            // "FIR size": number of taps
  uint32_t cicDecimation;      // "CIC-like filter decimation"
  double samplingRate;         // "Sampling rate", Hz
  double lowerCutoff;          // "Lower cutoff frequency", Hz
  double upperCutoff;          // "Upper cutoff frequency", Hz
  double ramp;                 // "Ramp", dB per octave
  double filterAmplitude;      // "Filter amplitude", linear factor
  char dataFormat[32];         // "Data format": a label of the data format list
};

// Copied into the live record before stored values are read over it.
inline constexpr FilterSpecification DefaultFilterSpecification = {
    "Low-pass", "Blackman (\xCE\xB1=0.16)", 31, 2, 8000.0, 300.0, 3000.0, 0.0, 1.0, ""};

// Copies `text` into a fixed text buffer, cut so that the terminator fits.
void CopyLabel(char* buffer, std::size_t bufferSize, std::string_view text);
template <std::size_t Size>
void CopyLabel(char (&buffer)[Size], std::string_view text) {
  CopyLabel(buffer, Size, text);
}

// Bits of a shape's parameter mask (a signed word: LoadedTaps makes it negative).
inline constexpr int32_t CicParameters = 0x01;         // order and decimation apply; taps derived
inline constexpr int32_t OddTaps = 0x02;               // the number of taps must be odd
inline constexpr int32_t TapsFromZero = 0x04;          // taps numbered from 0, not centred
inline constexpr int32_t WindowParameter = 0x08;
inline constexpr int32_t LowerCutoffParameter = 0x10;
inline constexpr int32_t UpperCutoffParameter = 0x20;
inline constexpr int32_t RampParameter = 0x40;
inline constexpr int32_t LoadedTaps = static_cast<int32_t>(0x80000000u);  // nothing designed

struct FilterShapeEntry {
  const char* label;
  uint32_t engineIdentifier;
  int32_t parameterMask;
};

inline constexpr std::size_t kFilterShapeCount = 12;
// In the order of the shape selector; the position is the selector's index.
inline constexpr FilterShapeEntry FilterShapeTable[kFilterShapeCount] = {
    {"None", kShapeNone, 0x04},
    {"Low-pass", kShapeLowPass, 0x6A},
    {"Low-pass Gaussian", kShapeGaussian, 0x20},
    {"Low-pass Square Root Raised Cosine", kShapeRootRaisedCosine, 0x2A},
    {"High-pass", kShapeHighPass, 0x1A},
    {"Band-pass", kShapeBandPass, 0x7A},
    {"Band-stop", kShapeBandStop, 0x3A},
    {"Hilbert", kShapeHilbert, 0x0A},
    {"Averaging", kShapeAveraging, 0x0C},
    {"Differentiator", kShapeDifferentiator, 0x0A},
    {"CIC-like for decimation", kShapeCic, 0x05},
    {"User-defined / Loaded taps", kShapeLoadedTaps, LoadedTaps},
};

struct WindowFunctionEntry {
  const char* label;
  uint32_t engineIdentifier;
};

inline constexpr std::size_t kWindowFunctionCount = 9;
// In the order of the window selector: Hann is listed before Nuttall 4b
// although its code is the higher one.
inline constexpr WindowFunctionEntry WindowFunctionTable[kWindowFunctionCount] = {
    {"Rectangular", kWindowRectangular},
    {"Triangular (Bartlett)", kWindowTriangular},
    {"Cosine", kWindowCosine},
    {"Hamming", kWindowHamming},
    {"Blackman (\xCE\xB1=0.16)", kWindowBlackman},
    {"Blackman-Harris", kWindowBlackmanHarris},
    {"Blackman-Nuttall", kWindowBlackmanNuttall},
    {"Hann (Hanning)", kWindowHann},
    {"Nuttall 4b", kWindowNuttall4b},
};

// Data formats: index 0 is floating point, index B (1 to 32) a signed B-bit integer.
inline constexpr std::size_t kDataFormatCount = 33;
const char* DataFormatLabel(uint32_t index);  // null beyond the list

// Label resolution, byte for byte; no match gives index 0.
uint32_t ResolveShapeLabel(std::string_view label);
uint32_t ResolveWindowLabel(std::string_view label);
uint32_t ResolveDataFormatLabel(std::string_view label);

// Entry of a selector index; an index beyond the table gives entry 0.
const FilterShapeEntry& ShapeEntry(uint32_t index);
const WindowFunctionEntry& WindowEntry(uint32_t index);
// Selector index of an engine identifier; 0 when no entry carries it.
uint32_t ShapeIndexOfEngineIdentifier(uint32_t engineIdentifier);

// Which parameters apply to a shape with this mask.
constexpr bool MaskUsesTapCount(int32_t mask) { return mask >= 0 && !(mask & CicParameters); }
constexpr bool MaskUsesCic(int32_t mask) { return mask >= 0 && (mask & CicParameters); }
constexpr bool MaskUsesGain(int32_t mask) { return mask >= 0; }
constexpr bool MaskHas(int32_t mask, int32_t bit) { return mask >= 0 && (mask & bit); }

// CIC order derived from the number of taps and the decimation (0 when the
// decimation is below 2), and the length of a CIC filter of that order.
constexpr uint32_t DerivedCicOrder(uint32_t firSize, uint32_t decimation) {
  return decimation >= 2 ? (firSize - 1) / (decimation - 1) : 0;
}
constexpr uint32_t DerivedCicLength(uint32_t decimation, uint32_t order) {
  return (decimation - 1) * order + 1;
}

// The number of taps under OddTaps: the largest odd count not above n, but
// never below 3, the shortest design an odd-only shape can produce.
constexpr uint32_t OddTapCount(uint32_t n) {
  uint32_t odd = n >= 1 ? ((n - 1) & ~1u) + 1 : 1;
  return odd < 3 ? 3 : odd;
}

// Gain conversions between the linear amplitude and decibels.
double AmplitudeFromDecibels(double decibels);  // 10^(0.05 dB)
double DecibelsFromAmplitude(double amplitude);  // 20 log10(amplitude)

}  // namespace tapsmith
