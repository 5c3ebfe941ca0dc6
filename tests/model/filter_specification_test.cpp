/*
 * Tests the fixed tables and helpers behind the specification record and the field bounds. These
 * cover the default record, label copying and truncation, the shape, window and data-format tables
 * with their label lookups, the mask predicates, the odd-tap rule, CIC order and length, gain
 * conversions and field bounding.
 */
#include "model/filter_specification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/field_limits.h"

namespace tapsmith {
namespace {

TEST(FilterSpecification, DefaultsAndFieldOrder) {
  const FilterSpecification& d = DefaultFilterSpecification;
  EXPECT_STREQ(d.filterShape, "Low-pass");
  EXPECT_STREQ(d.windowFunction, "Blackman (\xCE\xB1=0.16)");
  EXPECT_EQ(std::strlen(d.windowFunction), 18u);  // alpha is two bytes
  EXPECT_EQ(d.firSize, 31u);
  EXPECT_EQ(d.cicDecimation, 2u);
  EXPECT_EQ(d.samplingRate, 8000.0);
  EXPECT_EQ(d.lowerCutoff, 300.0);
  EXPECT_EQ(d.upperCutoff, 3000.0);
  EXPECT_EQ(d.ramp, 0.0);
  EXPECT_EQ(d.filterAmplitude, 1.0);
  // The data format is empty here; the session resolves it to "Floating point" when it applies the
  // record.
  EXPECT_STREQ(d.dataFormat, "");
}

// Over-long text is cut so that the stored label keeps 31 or 63 characters, with room left for the
// terminator.
TEST(FilterSpecification, CopyLabelCutsAtLastByte) {
  FilterSpecification spec = DefaultFilterSpecification;
  const std::string longText(100, 'x');
  CopyLabel(spec.windowFunction, longText);
  EXPECT_EQ(std::string(spec.windowFunction), std::string(31, 'x'));
  CopyLabel(spec.filterShape, longText);
  EXPECT_EQ(std::string(spec.filterShape), std::string(63, 'x'));
  CopyLabel(spec.dataFormat, "16-bit integer");
  EXPECT_STREQ(spec.dataFormat, "16-bit integer");
}

// Each row's index must resolve both from its label and from its engine identifier. Engine
// identifiers are not the indices, since the loaded-taps entry is last but has identifier 1.
TEST(FilterSpecification, ShapeTable) {
  struct Row {
    const char* label;
    uint32_t engine;
    uint32_t mask;
  } rows[] = {{"None", 0, 0x04},
              {"Low-pass", 3, 0x6A},
              {"Low-pass Gaussian", 4, 0x20},
              {"Low-pass Square Root Raised Cosine", 5, 0x2A},
              {"High-pass", 6, 0x1A},
              {"Band-pass", 7, 0x7A},
              {"Band-stop", 8, 0x3A},
              {"Hilbert", 9, 0x0A},
              {"Averaging", 10, 0x0C},
              {"Differentiator", 11, 0x0A},
              {"CIC-like for decimation", 12, 0x05},
              {"User-defined / Loaded taps", 1, 0x80000000u}};
  ASSERT_EQ(kFilterShapeCount, 12u);
  for (uint32_t i = 0; i < 12; ++i) {
    EXPECT_STREQ(FilterShapeTable[i].label, rows[i].label);
    EXPECT_EQ(FilterShapeTable[i].engineIdentifier, rows[i].engine);
    EXPECT_EQ(static_cast<uint32_t>(FilterShapeTable[i].parameterMask), rows[i].mask);
    EXPECT_EQ(ResolveShapeLabel(rows[i].label), i);
    EXPECT_EQ(ShapeIndexOfEngineIdentifier(rows[i].engine), i);
  }
  // As a signed value the loaded-taps mask reads negative.
  EXPECT_LT(FilterShapeTable[11].parameterMask, 0);
}

TEST(FilterSpecification, WindowTable) {
  const char* labels[] = {"Rectangular",     "Triangular (Bartlett)", "Cosine",
                          "Hamming",         "Blackman (\xCE\xB1=0.16)", "Blackman-Harris",
                          "Blackman-Nuttall", "Hann (Hanning)",       "Nuttall 4b"};
  // Hann and Nuttall 4b appear in swapped engine order, so the list index and the engine code
  // differ for them.
  const uint32_t engines[] = {0, 1, 2, 3, 4, 5, 6, 8, 7};
  for (uint32_t i = 0; i < kWindowFunctionCount; ++i) {
    EXPECT_STREQ(WindowFunctionTable[i].label, labels[i]);
    EXPECT_EQ(WindowFunctionTable[i].engineIdentifier, engines[i]);
    EXPECT_EQ(ResolveWindowLabel(labels[i]), i);
  }
}

// Labels exist for bit counts 0 through 32 only; 33 yields nullptr, and every label maps back to
// its bit count.
TEST(FilterSpecification, DataFormatList) {
  EXPECT_STREQ(DataFormatLabel(0), "Floating point");
  EXPECT_STREQ(DataFormatLabel(1), "1-bit integer");
  EXPECT_STREQ(DataFormatLabel(9), "9-bit integer");
  EXPECT_STREQ(DataFormatLabel(16), "16-bit integer");
  EXPECT_STREQ(DataFormatLabel(32), "32-bit integer");
  EXPECT_EQ(DataFormatLabel(33), nullptr);
  for (uint32_t bits = 0; bits <= 32; ++bits) {
    char expected[32];
    if (bits) std::snprintf(expected, sizeof expected, "%u-bit integer", bits);
    else std::snprintf(expected, sizeof expected, "Floating point");
    EXPECT_STREQ(DataFormatLabel(bits), expected);
    EXPECT_EQ(ResolveDataFormatLabel(expected), bits);
  }
}

// Matching is exact, byte for byte, and anything unmatched gives entry 0. ShapeEntry and
// WindowEntry fall back to the first row for an index out of range.
TEST(FilterSpecification, UnknownLabelsResolveToFirstEntry) {
  EXPECT_EQ(ResolveShapeLabel(""), 0u);
  EXPECT_EQ(ResolveShapeLabel("Lowpass"), 0u);
  EXPECT_EQ(ResolveShapeLabel("low-pass"), 0u);   // byte for byte, case matters
  EXPECT_EQ(ResolveShapeLabel("Low-pass "), 0u);
  EXPECT_EQ(ResolveWindowLabel("Blackman (a=0.16)"), 0u);
  EXPECT_EQ(ResolveWindowLabel(""), 0u);
  EXPECT_EQ(ResolveDataFormatLabel(""), 0u);
  EXPECT_EQ(ResolveDataFormatLabel("33-bit integer"), 0u);
  EXPECT_EQ(&ShapeEntry(99), &FilterShapeTable[0]);
  EXPECT_EQ(&WindowEntry(99), &WindowFunctionTable[0]);
}

// What each shape's mask means, one letter per parameter that applies:
// N number of taps, C CIC order and decimation, G gain, O odd taps,
// Z taps numbered from 0, W window, L lower and U upper cut-off, R ramp.
TEST(FilterSpecification, WhichParametersApply) {
  const char* expected[kFilterShapeCount] = {
      "NGZ",      // None
      "NGOWUR",   // Low-pass
      "NGU",      // Low-pass Gaussian
      "NGOWU",    // Low-pass Square Root Raised Cosine
      "NGOWL",    // High-pass
      "NGOWLUR",  // Band-pass
      "NGOWLU",   // Band-stop
      "NGOW",     // Hilbert
      "NGZW",     // Averaging
      "NGOW",     // Differentiator
      "CGZ",      // CIC-like for decimation
      "",         // User-defined / Loaded taps
  };
  // Letters are appended in a fixed order, so each expected string lists them in that order.
  for (uint32_t i = 0; i < kFilterShapeCount; ++i) {
    const int32_t mask = FilterShapeTable[i].parameterMask;
    std::string applies;
    if (MaskUsesTapCount(mask)) applies += 'N';
    if (MaskUsesCic(mask)) applies += 'C';
    if (MaskUsesGain(mask)) applies += 'G';
    if (MaskHas(mask, OddTaps)) applies += 'O';
    if (MaskHas(mask, TapsFromZero)) applies += 'Z';
    if (MaskHas(mask, WindowParameter)) applies += 'W';
    if (MaskHas(mask, LowerCutoffParameter)) applies += 'L';
    if (MaskHas(mask, UpperCutoffParameter)) applies += 'U';
    if (MaskHas(mask, RampParameter)) applies += 'R';
    EXPECT_EQ(applies, expected[i]) << FilterShapeTable[i].label;
  }
}

// An even count drops by one, an odd count is kept, and anything below 3 becomes 3.
TEST(FilterSpecification, OddTapRule) {
  struct Case {
    uint32_t in, out;
  } cases[] = {{31, 31}, {32, 31}, {10001, 10001}, {10000, 9999}, {4, 3}, {3, 3}, {2, 3}, {1, 3}};
  for (const auto& c : cases) EXPECT_EQ(OddTapCount(c.in), c.out) << c.in;
}

TEST(FilterSpecification, CicOrderAndLength) {
  EXPECT_EQ(DerivedCicLength(4, 10), 31u);
  EXPECT_EQ(DerivedCicOrder(31, 5), 7u);
  // A decimation of 1 or 0 gives order 0 instead of dividing by zero.
  EXPECT_EQ(DerivedCicOrder(31, 1), 0u);
  EXPECT_EQ(DerivedCicOrder(31, 0), 0u);
  EXPECT_EQ(DerivedCicLength(256, 256), 65281u);
  // Bounded so the filter fits the FIR size field.
  EXPECT_EQ(MaxCicOrder(256), 39u);
  EXPECT_LE(DerivedCicLength(256, MaxCicOrder(256)), kMaxTapCount);
  // Decimation 2 would allow 10000 / 1 = 10000, but the order is capped at 256; for 41 the limit
  // is 10000 / 40 = 250.
  EXPECT_EQ(MaxCicOrder(2), 256u);
  EXPECT_EQ(MaxCicOrder(41), 250u);
}

TEST(FilterSpecification, GainConversions) {
  EXPECT_EQ(AmplitudeFromDecibels(80.0), 10000.0);
  EXPECT_NEAR(DecibelsFromAmplitude(0.01), -40.0, 1e-12);
  EXPECT_NEAR(AmplitudeFromDecibels(20.0 * std::log10(2.0)), 2.0, 1e-15);
  EXPECT_NEAR(DecibelsFromAmplitude(0.5), -6.0205999132796239, 1e-12);
}

// Values are clamped to each field's range: 20000 becomes 10001, 0 becomes 2 and −12 dB/oct
// becomes −10. A NaN sampling rate becomes the minimum of 4.
TEST(FieldLimits, BoundValues) {
  EXPECT_EQ(BoundToField(kFirSizeLimits, 20000u), 10001u);
  EXPECT_EQ(BoundToField(kFirSizeLimits, 0u), 2u);
  EXPECT_EQ(BoundToField(kRampLimits, -12.0), -10.0);
  EXPECT_EQ(BoundToField(kSamplingRateLimits, std::nan("")), 4.0);
  EXPECT_EQ(BoundToField(kLinearGainLimits, 0.5), 0.5);
  EXPECT_STREQ(kRampLimits.unit, "dB/oct");
  EXPECT_FALSE(kDecibelGainLimits.siPrefix);
}

}  // namespace
}  // namespace tapsmith
