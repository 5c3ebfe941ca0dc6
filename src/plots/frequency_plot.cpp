/*
 * Sets up the frequency and dB axes and turns blocks of samples into a dB spectrum curve.
 * SetSamples and SetAnalysisWindow only store data under the lock and raise samplesChanged_; the
 * transform itself waits for RefreshPoints at the next paint. That call creates the analyser on
 * first use, sizes it to the stored buffer, converts each magnitude to dB and hands the points on
 * with their spacing. The analyser is deleted with the plot.
 */
#include "plots/frequency_plot.h"

#include <algorithm>

#include "design/response_curve.h"

namespace tapsmith {

FrequencyPlot::FrequencyPlot(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : SampledPlot(parent, x, y, width, height) {
  SetHorizontalLabelFormat("%.*lf%sHz");
  SetHorizontalRange(0.0, 5512.5);
  SetVerticalLabelFormat("%.*lf%sdB");
  SetVerticalRange(0.0, -100.0);
  AddPlotFlags(kPlotHorizontalSi);
}

SpectrumPlot::SpectrumPlot(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : FrequencyPlot(parent, x, y, width, height) {}

SpectrumPlot::~SpectrumPlot() { delete analyser_; }

void SpectrumPlot::SetSamples(const double* samples, uint32_t count, double samplingRate) {
  bool newRate = false;
  {
    auto lock = Lock();
    // Two real samples per bin: 2N holds them all.
    const uint32_t bins = FftAnalyser::RoundSize(std::max<uint32_t>((count + 1) / 2, 1));
    // For 1000 samples: (1000 + 1) / 2 = 500 bins, rounded to 512, so 1024 floats with the last 24
    // zero. With no samples one bin is still kept.
    samples_.assign(std::size_t(2) * bins, 0.0f);
    // A null pointer leaves the whole buffer at zero.
    for (uint32_t i = 0; i < count && samples; ++i) samples_[i] = static_cast<float>(samples[i]);
    samplesChanged_ = true;
    // A rate of zero or less keeps the previous rate and axis range.
    newRate = samplingRate > 0.0 && samplingRate != samplingRate_;
    if (newRate) samplingRate_ = samplingRate;
  }
  // Called outside the lock; it takes the lock itself and relayouts only when the range really
  // changes.
  if (newRate) SetHorizontalRange(0.0, samplingRate * 0.5);
  Changed();
}

void SpectrumPlot::SetAnalysisWindow(uint32_t code) {
  {
    auto lock = Lock();
    if (code == window_) return;
    window_ = code;
    samplesChanged_ = true;
  }
  Changed();
}

void SpectrumPlot::RefreshPoints() {
  if (!samplesChanged_ || samples_.empty()) return;
  samplesChanged_ = false;
  if (!analyser_) analyser_ = new FftAnalyser();
  const auto bins = static_cast<uint32_t>(samples_.size() / 2);
  // Without room for the transform the last spectrum stays on show.
  if (!analyser_->SetSize(bins) || analyser_->Size() != bins) return;
  analyser_->SetWindow(window_);
  spectrum_.resize(bins);
  if (!analyser_->TransformReal(samples_.data(), spectrum_.data())) return;
  for (float& value : spectrum_) value = ModuleToDecibels(value);
  StorePointCount(bins);
  // At 44100 Hz with 512 bins each point is 22050 / 512 ≈ 43.07 Hz apart; without a known rate the
  // spacing is 1.
  StorePointSpacing(0.0, samplingRate_ > 0.0 ? samplingRate_ * 0.5 / bins : 1.0);
  StoreCurveRow(0, 1, spectrum_.data(), bins);
}

}  // namespace tapsmith
