// FrequencyPlot: a sampled plot with a frequency axis ("%.*lf%sHz" with SI
// prefixes, 0 to 5512.5 Hz) and a level axis ("%.*lf%sdB", -100 to 0 dB).
// SpectrumPlot adds its own FFT analyser: it shows the magnitude spectrum in
// dB of the samples it is given.
#pragma once

#include <cstdint>

#include "design/fft_analyser.h"
#include "plots/sampled_plot.h"

namespace tapsmith {

class FrequencyPlot : public SampledPlot {
 public:
  FrequencyPlot(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);
};

class SpectrumPlot : public FrequencyPlot {
 public:
  SpectrumPlot(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  ~SpectrumPlot() override;

  // Takes `count` real samples taken at `samplingRate` Hz; they are
  // transformed at the next paint: the smallest power-of-two transform that
  // holds them (zero-padded) gives one point per bin from 0 Hz up to, not
  // including, fs/2. A new rate sets the horizontal range to 0 ... fs/2.
  void SetSamples(const double* samples, uint32_t count, double samplingRate);
  // Window code (0 ... 8) of the analysis window; Rectangular by default.
  void SetAnalysisWindow(uint32_t code);

 protected:
  void RefreshPoints() override;

 private:
  FftAnalyser* analyser_ = nullptr;  // created with the first samples
  ZoneVector<float> samples_;
  ZoneVector<float> spectrum_;
  double samplingRate_ = 0.0;
  uint32_t window_ = 0;
  bool samplesChanged_ = false;
};

}  // namespace tapsmith
