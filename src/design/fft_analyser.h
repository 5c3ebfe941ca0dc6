// The spectrum analyser behind the plots' spectrum views: windows a block of
// samples, transforms it with a power-of-two FFT in single precision and turns
// the result into a magnitude spectrum.
#pragma once

#include <cstdint>

#include "design/fft_twiddles.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

class FftAnalyser : public ZoneObject {
 public:
  // Sized for 256 points, Rectangular analysis window.
  FftAnalyser();
  ~FftAnalyser();
  FftAnalyser(const FftAnalyser&) = delete;
  FftAnalyser& operator=(const FftAnalyser&) = delete;

  // The transform size for a requested count: the smallest power of two not
  // below it, at least 8 and at most 2^25.
  static uint32_t RoundSize(uint32_t requested);

  // Sets the size for `requested` points (see RoundSize). On a change the work
  // array is zeroed and the analysis window rewritten. Returns false, keeping
  // the previous size, when the twiddle tables or the buffer cannot be had.
  bool SetSize(uint32_t requested);
  uint32_t Size() const { return size_; }

  // Window code of the analysis window (0 ... 8; Rectangular at construction).
  // The window is the left half of a length-2N window normalised to sum 1.
  void SetWindow(uint32_t code);
  uint32_t Window() const { return window_; }
  const float* WindowValues() const { return buffer_; }

  // The complex work array, N samples (re, im interleaved); a caller may fill
  // it and transform with a null input.
  float* Work() { return work_; }

  // Windows `input` (N complex samples; null: the work array in place),
  // transforms, reorders and writes N magnitudes to `output` (null: the
  // analyser's own Magnitudes()), frequency 0 at index N/2. False when the
  // analyser has no size or no output array could be had.
  bool TransformComplex(const float* input, float* output);
  // The same for 2N real samples (null: the work array read as 2N reals); the
  // N magnitudes are bins 0 ... N-1 of the 2N-point spectrum, every bin but 0
  // at twice the one-sided amplitude; no exchange of halves.
  bool TransformReal(const float* input, float* output);

  // The analyser's own magnitudes (null until a transform was given no output).
  const float* Magnitudes() const { return magnitudes_; }

 private:
  void WriteWindow();
  float* OutputFor(float* output);

  float* buffer_ = nullptr;      // 48 N bytes: the window (N floats), then the work array
  float* magnitudes_ = nullptr;  // N floats, created on demand
  float* work_ = nullptr;
  uint32_t size_ = 0;
  uint32_t window_ = 0;
  uint32_t log2_ = 0;
  FftTwiddleSet twiddles_;
};

}  // namespace tapsmith
