// SampledPlot: a plot of curves given as points. It keeps a single-precision
// point buffer (PointCount() points per channel, channel after channel) and a
// pixel buffer the size of the plot area, into which the grid and the curves
// are rasterised with integer arithmetic (again only when they changed); a
// layer with an overlay (the response views) draws it over a copy of that
// buffer at every paint. One copy then takes the image to the window
// (stretched when the buffer could not take the area's size).
//
// Point i of every channel lies at the horizontal value first + i * step
// (SetPointSpacing); only the points over the visible range are drawn. With
// kPlotMultiPane channel c is drawn in pane c (the last pane takes the rest),
// otherwise all in one.
#pragma once

#include <cstdint>

#include "plots/curve_raster.h"
#include "plots/plot.h"
#include "toolkit/pixel_image.h"

namespace tapsmith {

// A channel colour that follows the plot's curve colour.
inline constexpr ColourRef kCurveColour = 0xFFFFFFFFu;

class SampledPlot : public Plot {
 public:
  // 512 points per channel, points at 0, 1, 2, ..., no curve until data
  // are given; the grid divides each horizontal step into 5 and each
  // vertical step into 2.
  SampledPlot(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  ~SampledPlot() override;

  // Points per channel (at least 1); the values are kept where they fit,
  // new points are 0.
  void SetPointCount(uint32_t points);
  uint32_t PointCount() const { return points_; }
  uint32_t ChannelCount() const { return channels_; }
  // Horizontal value of point 0 and between points (a step of 0 counts as 1).
  void SetPointSpacing(double first, double step);
  double FirstPointValue() const { return firstValue_; }
  double PointStep() const { return pointStep_; }

  // `count` frames of `channels` interleaved values: the plot takes that many
  // channels; of more frames than PointCount() only the last are kept, fewer
  // leave the rest of each channel 0; values beyond the single-precision
  // range are held at +-3.4028235e38 (NaN becomes 0).
  void SetCurveData(const double* values, uint32_t count, uint32_t channels);
  // One channel from single-precision values (count values, the rest 0),
  // among `channels` channels (the others kept where they were).
  void SetCurveRow(uint32_t channel, uint32_t channels, const float* values, uint32_t count);
  // The point buffer: channel c starts at c * PointCount().
  const float* CurveValues() const { return values_.data(); }

  // kCurveColour: the plot's curve colour.
  void SetChannelColour(uint32_t channel, ColourRef colour);
  // 0 draws single pixels; above, dots of that radius.
  void SetPointSize(double radius);
  // Columns of the plot area whose points take another colour (the last
  // matching range wins).
  void SetColourRanges(const ColourRange* ranges, uint32_t count);
  // Each point also as a vertical run from the level 0 (impulse responses).
  void SetStems(bool stems);
  void SetHorizontalMinorDivisions(uint32_t divisions);
  void SetVerticalMinorDivisions(uint32_t divisions);

 protected:
  void PaintArea(const PlatformRect& area) override;
  // Called under the lock before the buffer is drawn, to bring the point
  // buffer up to date (the spectrum plot transforms its samples here).
  virtual void RefreshPoints() {}
  // Whether the layer draws an overlay, and drawing it into `image` (a copy
  // of the grid and curves, the plot area's size) under the lock. Nothing in
  // the base layers.
  virtual bool HasOverlay() const { return false; }
  virtual void RasteriseOverlay(PixelImage& image) { (void)image; }
  // The setters' changes without invalidating (for use under the lock while
  // painting); true when something changed.
  bool StorePointCount(uint32_t points);
  bool StorePointSpacing(double first, double step);
  void StoreCurveRow(uint32_t channel, uint32_t channels, const float* values, uint32_t count);
  // Radius of the curve pen's dots in buffer pixels (0: single pixels).
  double CurveRadius() const;

 private:
  void ResizeChannels(uint32_t channels);
  void RasteriseGrid(int32_t width, int32_t height);
  void RasteriseCurve(uint32_t channel, int32_t width, int32_t paneTop, int32_t paneHeight);

  ZoneVector<float> values_;
  ZoneVector<ColourRef> channelColours_;
  ZoneVector<ColourRange> ranges_;  // pixel colours
  uint32_t points_ = 512;
  uint32_t channels_ = 0;
  double firstValue_ = 0.0;
  double pointStep_ = 1.0;
  double pointSize_ = 0.0;
  bool stems_ = false;
  uint32_t horizontalMinor_ = 5;
  uint32_t verticalMinor_ = 2;
  PixelImage pixels_;
  PixelImage overlaid_;  // pixels_ with the overlay drawn over it
  // The buffer holds the grid and curves of layout `bufferLayout_`, drawn
  // enabled or not, unless a setter changed what it shows since.
  bool bufferOutOfDate_ = true;
  uint64_t bufferLayout_ = 0;
  bool bufferEnabled_ = true;
};

}  // namespace tapsmith
