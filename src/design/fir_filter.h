// FirFilter: one filter design. It keeps the design parameters (single
// precision, as the engine has always held them), clamps every new value to
// the ranges a design accepts, and turns them into N double-precision taps.
//
// Parameter ranges after clamping (all frequencies in Hz):
//   sampling rate fs >= 4; 2 <= upper cut-off <= fs/2; 1 <= lower cut-off < upper;
//   tap count 1 ... kMaxDesignTapCount; window code 0 ... 8; data format 0 ... 32.
// Each setter does nothing when the clamped value equals the current one;
// otherwise it stores the value and, where the value matters to the current
// shape, designs again. After every design the padded copy of the taps is
// brought up to date and the taps-changed flag is set.
#pragma once

#include <atomic>
#include <cstdint>

#include "design/fir_filter_shapes.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

// The longest filter a design is given (the FIR size field's maximum).
inline constexpr uint32_t kMaxDesignTapCount = 10001;
// The smallest values a design accepts, in Hz; smaller ones are raised to them.
inline constexpr float kMinimumSamplingRate = 4.0f;
inline constexpr float kMinimumUpperCutoff = 2.0f;
inline constexpr float kMinimumLowerCutoff = 1.0f;

class FirFilter : public ZoneObject {
 public:
  // What a setter did: `changed` when the stored value changed, `redesigned`
  // when the taps were computed again. The accepted (clamped) values, and
  // the other cut-off a rule may have moved, are read back with the getters.
  struct Update {
    bool changed = false;
    bool redesigned = false;
  };

  // Low-pass parameters at their historic defaults (3000 Hz upper, 1000 Hz
  // lower, 11025 Hz rate, Blackman window), shape "None", 31 taps.
  FirFilter();
  FirFilter(const FirFilter&) = delete;
  FirFilter& operator=(const FirFilter&) = delete;

  // Recomputes the taps from the parameters, in place; loaded taps are left
  // as they are.
  void Design();

  Update SetTapCount(uint32_t count);        // clamped to 1 ... kMaxDesignTapCount
  Update SetShape(uint32_t code);            // a ShapeCode; unknown codes design an impulse
  Update SetWindow(uint32_t code);           // a WindowType; unknown codes become Rectangular
  Update SetUpperCutoff(float hertz);
  Update SetLowerCutoff(float hertz);
  Update SetSamplingRate(float hertz);
  Update SetRamp(float decibelsPerOctave);  // designs again only for Low-pass and Band-pass
  Update SetGain(float amplitude);
  Update SetDecimation(uint32_t factor);     // designs again only for the CIC-like shape
  Update SetDataFormat(uint32_t bits);       // 0 floating point, 1 ... 32 integer; above 32 gives 0
  // A NaN or infinity given to a floating-point setter leaves the design untouched.

  // Takes `count` taps as they are (shape "User-defined / Loaded taps"); at
  // most kMaxDesignTapCount are taken, and no values leave the taps unchanged.
  void LoadTaps(const double* values, uint32_t count);

  const double* Taps() const { return taps_.data(); }
  uint32_t TapCount() const { return tapCount_; }
  // The taps followed by zeros up to a multiple of 16 values.
  const double* PaddedTaps() const { return paddedTaps_.data(); }
  uint32_t PaddedTapCount() const { return static_cast<uint32_t>(paddedTaps_.size()); }

  uint32_t Shape() const { return shape_; }
  uint32_t Window() const { return window_; }
  uint32_t Decimation() const { return decimation_; }
  uint32_t DataFormat() const { return dataFormat_; }
  float UpperCutoff() const { return upperCutoff_; }
  float LowerCutoff() const { return lowerCutoff_; }
  float SamplingRate() const { return samplingRate_; }
  float Ramp() const { return ramp_; }
  float Gain() const { return gain_; }
  float RollOff() const { return rollOff_; }

  // Set after every design and load; a view that draws the response clears
  // it with TakeTapsChanged, which returns the previous state. Safe to use
  // from the drawing thread while the interface thread designs.
  void MarkTapsChanged() { tapsChanged_.store(true, std::memory_order_release); }
  bool TakeTapsChanged() { return tapsChanged_.exchange(false, std::memory_order_acq_rel); }
  bool TapsChanged() const { return tapsChanged_.load(std::memory_order_acquire); }

 private:
  void ResizeTaps(uint32_t count);
  void RefreshPaddedTaps();
  Update Redesign();

  ZoneVector<double> frequencySamples_;  // amplitude samples of a ramp design
  ZoneVector<double> scratch_;           // per-design working space of the ramp synthesis
  ZoneVector<double> taps_;              // tap count values, never fewer than 3 allocated
  float rollOff_ = 0.25f;                // roll-off of the square-root raised cosine
  float upperCutoff_ = 3000.0f;
  float lowerCutoff_ = 1000.0f;
  uint32_t decimation_ = 1;
  uint32_t shape_ = kShapeNone;
  float ramp_ = 0.0f;
  float samplingRate_ = 11025.0f;
  float gain_ = 1.0f;
  uint32_t tapCount_ = 0;
  uint32_t window_ = 4;  // Blackman
  uint32_t dataFormat_ = 0;
  ZoneVector<double> paddedTaps_;
  std::atomic<bool> tapsChanged_{false};
};

}  // namespace tapsmith
