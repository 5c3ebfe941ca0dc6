#include "design/fir_filter.h"

#include <algorithm>
#include <cmath>

#include "design/fir_filter_synthesis.h"
#include "design/window_functions.h"

namespace tapsmith {
namespace {

constexpr uint32_t kMinimumTapStorage = 3;

// One hertz below or above a frequency. Where a single-precision value is too
// large for 1 Hz to show (above 2^24 Hz), the neighbouring float is taken, so
// the lower cut-off always stays strictly below the upper one.
float OneHertzBelow(float hertz) {
  const float below = hertz - 1.0f;
  return below < hertz ? below : std::nextafter(hertz, -HUGE_VALF);
}

float OneHertzAbove(float hertz) {
  const float above = hertz + 1.0f;
  return above > hertz ? above : std::nextafter(hertz, HUGE_VALF);
}

}  // namespace

FirFilter::FirFilter() {
  ResizeTaps(1);
  SetTapCount(31);
}

void FirFilter::ResizeTaps(uint32_t count) {
  tapCount_ = count;
  taps_.resize(std::max(count, kMinimumTapStorage), 0.0);
  paddedTaps_.assign((static_cast<size_t>(count) + 15) & ~static_cast<size_t>(15), 0.0);
}

void FirFilter::RefreshPaddedTaps() {
  std::fill(paddedTaps_.begin(), paddedTaps_.end(), 0.0);
  std::copy(taps_.begin(), taps_.begin() + tapCount_, paddedTaps_.begin());
}

void FirFilter::Design() {
  if (shape_ == kShapeLoadedTaps) return;
  const SynthesisParameters parameters = {shape_,        window_,        tapCount_,
                                          decimation_,   upperCutoff_,   lowerCutoff_,
                                          samplingRate_, ramp_,          gain_,
                                          rollOff_};
  SynthesiseTaps(parameters, taps_.data(), frequencySamples_, scratch_);
  RefreshPaddedTaps();
  MarkTapsChanged();
}

FirFilter::Update FirFilter::Redesign() {
  Design();
  return {true, shape_ != kShapeLoadedTaps};
}

FirFilter::Update FirFilter::SetTapCount(uint32_t count) {
  count = std::clamp(count, 1u, kMaxDesignTapCount);
  if (count == tapCount_) return {};
  ResizeTaps(count);
  if (shape_ == kShapeLoadedTaps) {
    // Nothing is designed; the padded copy still follows the new length.
    RefreshPaddedTaps();
    MarkTapsChanged();
    return {true, false};
  }
  return Redesign();
}

FirFilter::Update FirFilter::SetShape(uint32_t code) {
  if (code == shape_) return {};
  shape_ = code;
  return Redesign();
}

FirFilter::Update FirFilter::SetWindow(uint32_t code) {
  if (code >= kWindowTypeCount) code = kWindowRectangular;
  if (code == window_) return {};
  window_ = code;
  return Redesign();
}

FirFilter::Update FirFilter::SetUpperCutoff(float hertz) {
  if (!std::isfinite(hertz)) return {};
  hertz = std::min(std::max(hertz, kMinimumUpperCutoff), samplingRate_ / 2.0f);
  if (hertz == upperCutoff_) return {};
  upperCutoff_ = hertz;
  if (upperCutoff_ <= lowerCutoff_) lowerCutoff_ = OneHertzBelow(upperCutoff_);
  return Redesign();
}

FirFilter::Update FirFilter::SetLowerCutoff(float hertz) {
  if (!std::isfinite(hertz)) return {};
  hertz = std::max(hertz, kMinimumLowerCutoff);
  const float nyquist = samplingRate_ / 2.0f;
  if (hertz >= nyquist) hertz = OneHertzBelow(nyquist);
  if (hertz == lowerCutoff_) return {};
  lowerCutoff_ = hertz;
  // The lower cut-off can lie less than 1 Hz below fs/2 (an odd rate, a
  // fraction of a hertz); the pushed upper cut-off then stops at fs/2.
  if (lowerCutoff_ >= upperCutoff_) upperCutoff_ = std::min(OneHertzAbove(lowerCutoff_), nyquist);
  return Redesign();
}

FirFilter::Update FirFilter::SetSamplingRate(float hertz) {
  if (!std::isfinite(hertz)) return {};
  hertz = std::max(hertz, kMinimumSamplingRate);
  if (hertz == samplingRate_) return {};
  samplingRate_ = hertz;
  if (samplingRate_ < 2.0f * upperCutoff_) {
    upperCutoff_ = samplingRate_ / 2.0f;
    if (upperCutoff_ <= lowerCutoff_) lowerCutoff_ = OneHertzBelow(upperCutoff_);
  }
  return Redesign();
}

FirFilter::Update FirFilter::SetRamp(float decibelsPerOctave) {
  if (!std::isfinite(decibelsPerOctave) || decibelsPerOctave == ramp_) return {};
  ramp_ = decibelsPerOctave;
  // Only the low-pass and band-pass designs have a ramp.
  if (shape_ != kShapeLowPass && shape_ != kShapeBandPass) return {true, false};
  return Redesign();
}

FirFilter::Update FirFilter::SetGain(float amplitude) {
  if (!std::isfinite(amplitude) || amplitude == gain_) return {};
  gain_ = amplitude;
  return Redesign();
}

FirFilter::Update FirFilter::SetDecimation(uint32_t factor) {
  if (factor == decimation_) return {};
  decimation_ = factor;
  if (shape_ != kShapeCic) return {true, false};
  return Redesign();
}

FirFilter::Update FirFilter::SetDataFormat(uint32_t bits) {
  if (bits > 32) bits = 0;
  if (bits == dataFormat_) return {};
  dataFormat_ = bits;
  // The taps stay the same, but the views must quantise them again, loaded
  // taps included.
  const Update update = Redesign();
  MarkTapsChanged();
  return update;
}

void FirFilter::LoadTaps(const double* values, uint32_t count) {
  if (count == 0) return;
  count = std::min(count, kMaxDesignTapCount);
  if (count != tapCount_) ResizeTaps(count);
  std::copy(values, values + count, taps_.begin());
  RefreshPaddedTaps();
  MarkTapsChanged();
}

}  // namespace tapsmith
