// SampledPlot: point buffer, pixel buffer, grid and curves.
#include "plots/sampled_plot.h"

#include <algorithm>
#include <cmath>

#include "design/time_domain_curve.h"
#include "plots/plot_geometry.h"

namespace tapsmith {

SampledPlot::SampledPlot(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : Plot(parent, x, y, width, height) {}

SampledPlot::~SampledPlot() {
  FreeImage(pixels_);
  FreeImage(overlaid_);
}

// Channels are stored one after another, so resizing at the end keeps the rows of the channels
// that remain. Growing appends zeroed rows and shrinking drops the last ones. A count of 0 is
// taken as 1.
void SampledPlot::ResizeChannels(uint32_t channels) {
  channels = std::max<uint32_t>(channels, 1);
  if (channels == channels_) return;
  channels_ = channels;
  values_.resize(std::size_t(points_) * channels_, 0.0f);
  // Colours set for channels that come and go are kept.
  if (channelColours_.size() < channels_) channelColours_.resize(channels_, kCurveColour);
}

// Changed is raised after the lock is released, and only when the count really changed.
void SampledPlot::SetPointCount(uint32_t points) {
  bool changed;
  {
    auto lock = Lock();
    bufferOutOfDate_ = true;
    changed = StorePointCount(points);
  }
  if (changed) Changed();
}

// Each channel is copied to its offset at the new stride. For example, 512 to 300 points with 2
// channels moves channel 1 from offset 512 to 300 and keeps its points 0 to 299. Going from 300 to
// 512 points leaves points 300 to 511 at 0.
bool SampledPlot::StorePointCount(uint32_t points) {
  points = std::max<uint32_t>(points, 1);
  if (points == points_) return false;
  bufferOutOfDate_ = true;
  ZoneVector<float> resized(std::size_t(points) * channels_, 0.0f);
  const uint32_t kept = std::min(points, points_);
  for (uint32_t c = 0; c < channels_; ++c) {
    std::copy_n(values_.begin() + std::size_t(c) * points_, kept, resized.begin() + std::size_t(c) * points);
  }
  values_.swap(resized);
  points_ = points;
  return true;
}

void SampledPlot::SetPointSpacing(double first, double step) {
  bool changed;
  {
    auto lock = Lock();
    bufferOutOfDate_ = true;
    changed = StorePointSpacing(first, step);
  }
  if (changed) Changed();
}

bool SampledPlot::StorePointSpacing(double first, double step) {
  // The negated test also catches NaN, so a zero, negative, NaN or infinite step becomes 1. The
  // first value is taken as it is.
  if (!(step > 0.0) || !std::isfinite(step)) step = 1.0;
  if (first == firstValue_ && step == pointStep_) return false;
  bufferOutOfDate_ = true;
  firstValue_ = first;
  pointStep_ = step;
  return true;
}

// Changed is raised even when the data are unchanged. A null array is filled as 0 frames, which
// leaves every channel at 0.
void SampledPlot::SetCurveData(const double* values, uint32_t count, uint32_t channels) {
  {
    auto lock = Lock();
    bufferOutOfDate_ = true;
    ResizeChannels(channels);
    for (uint32_t c = 0; c < channels_; ++c) {
      FillTimeDomainRow(values, values ? count : 0, channels_, c, values_.data() + std::size_t(c) * points_, points_);
    }
  }
  Changed();
}

void SampledPlot::SetCurveRow(uint32_t channel, uint32_t channels, const float* values, uint32_t count) {
  {
    auto lock = Lock();
    bufferOutOfDate_ = true;
    StoreCurveRow(channel, channels, values, count);
  }
  Changed();
}

// The channel count becomes the larger of `channels` and channel + 1, so it can also shrink the
// plot to fewer channels.
void SampledPlot::StoreCurveRow(uint32_t channel, uint32_t channels, const float* values, uint32_t count) {
  bufferOutOfDate_ = true;
  ResizeChannels(std::max(channels, channel + 1));
  float* row = values_.data() + std::size_t(channel) * points_;
  const uint32_t shown = values ? std::min(count, points_) : 0;
  for (uint32_t i = 0; i < shown; ++i) {
    // Only the last `shown` values are taken: 1000 values into 512 points copy values 488 to 999.
    // With 100 values, the first 100 points are filled and the rest set to 0.
    const float v = values[count - shown + i];
    row[i] = v == v ? v : 0.0f;  // NaN would have no row
  }
  std::fill(row + shown, row + points_, 0.0f);
}

void SampledPlot::SetChannelColour(uint32_t channel, ColourRef colour) {
  {
    auto lock = Lock();
    bufferOutOfDate_ = true;
    // The colour list grows to reach the channel, with new entries in kCurveColour. It stays at
    // least as long as channels_ only through ResizeChannels and this call.
    if (channel >= channelColours_.size()) channelColours_.resize(channel + 1, kCurveColour);
    if (channelColours_[channel] == colour) return;
    channelColours_[channel] = colour;
  }
  Changed();
}

void SampledPlot::SetPointSize(double radius) {
  {
    auto lock = Lock();
    bufferOutOfDate_ = true;
    // A negative, NaN or infinite radius counts as 0, which means single pixels.
    radius = radius > 0.0 && std::isfinite(radius) ? radius : 0.0;
    if (radius == pointSize_) return;
    pointSize_ = radius;
  }
  Changed();
}

void SampledPlot::SetColourRanges(const ColourRange* ranges, uint32_t count) {
  {
    auto lock = Lock();
    bufferOutOfDate_ = true;
    ranges_.clear();
    for (uint32_t i = 0; i < count; ++i) {
      // The colours are converted to pixels once here, so the rasteriser can write them directly.
      // Each call replaces all earlier ranges, and a count of 0 clears them.
      ranges_.push_back(ColourRange{ranges[i].first, ranges[i].last, PixelFromColour(ranges[i].colour)});
    }
  }
  Changed();
}

void SampledPlot::SetStems(bool stems) {
  {
    auto lock = Lock();
    bufferOutOfDate_ = true;
    if (stems == stems_) return;
    stems_ = stems;
  }
  Changed();
}

void SampledPlot::SetHorizontalMinorDivisions(uint32_t divisions) {
  {
    auto lock = Lock();
    bufferOutOfDate_ = true;
    // Keeping at least 1 avoids a division and a modulo by zero in RasteriseGrid.
    divisions = std::max<uint32_t>(divisions, 1);
    if (divisions == horizontalMinor_) return;
    horizontalMinor_ = divisions;
  }
  Changed();
}

void SampledPlot::SetVerticalMinorDivisions(uint32_t divisions) {
  {
    auto lock = Lock();
    bufferOutOfDate_ = true;
    divisions = std::max<uint32_t>(divisions, 1);
    if (divisions == verticalMinor_) return;
    verticalMinor_ = divisions;
  }
  Changed();
}

void SampledPlot::PaintArea(const PlatformRect& area) {
  RefreshPoints();
  // The buffer has the area's device size, so that curves are drawn at the
  // screen's own resolution and copied pixel for pixel.
  const PlatformRect device = PaintMapping().Rect(area);
  const int32_t width = device.Width();
  const int32_t height = device.Height();
  // An empty device area paints nothing at all.
  if (width < 1 || height < 1) return;
  const bool enabled = IsEnabledChain();
  const bool sized = pixels_.pixels && pixels_.width == width && pixels_.height == height;
  // The cached grid and curves are rebuilt after a setter, a size change, a new layout version or
  // a change of enabled state. Otherwise the old buffer is reused.
  if (bufferOutOfDate_ || !sized || bufferLayout_ != LayoutVersion() || bufferEnabled_ != enabled) {
    // A buffer that cannot take the new size keeps its old one, drawn at
    // that size and stretched to the area.
    if (!ResizeImage(pixels_, width, height) && !pixels_.pixels) {
      Plot::PaintArea(area);
      return;
    }
    ImageFill(pixels_, PixelFromColour(Colours().area));
    RasteriseGrid(pixels_.width, pixels_.height);
    const uint32_t panes = PanesInUse();
    // Integer division leaves the remainder rows at the bottom without curves. A height of 301
    // with 2 panes gives a pitch of 150, so row 300 gets no curve.
    const int32_t pitch = pixels_.height / static_cast<int32_t>(panes);
    if (pitch > 0) {
      for (uint32_t c = 0; c < channels_; ++c) {
        const uint32_t pane = (PlotFlags() & kPlotMultiPane) ? std::min(c, panes - 1) : 0;
        RasteriseCurve(c, pixels_.width, static_cast<int32_t>(pane) * pitch, pitch);
      }
    }
    bufferOutOfDate_ = false;
    bufferLayout_ = LayoutVersion();
    bufferEnabled_ = enabled;
  }
  const PixelImage* shown = &pixels_;
  // The overlay is drawn over a fresh copy at every paint, so the cached buffer stays clean of it.
  // If the copy cannot be sized, the plain buffer is shown.
  if (HasOverlay() && ResizeImage(overlaid_, pixels_.width, pixels_.height)) {
    std::copy_n(pixels_.pixels, std::size_t(pixels_.width) * pixels_.height, overlaid_.pixels);
    RasteriseOverlay(overlaid_);
    shown = &overlaid_;
  }
  PaintImage(*shown, area.left, area.top, area.Width(), area.Height(), 0, 0, shown->width, shown->height);
}

double SampledPlot::CurveRadius() const {
  // The pen is one logical pixel wide: at scale 1 single pixels, on a denser
  // screen soft dots as wide as a logical pixel, so that curves do not thin
  // to a hairline there.
  const double scale = DisplayScale();
  // At scale 1 the radius is 0 (single pixels) and at scale 2 it is 0.5. A point size of 1.5 at
  // scale 2 gives 3.
  return pointSize_ > 0.0 ? pointSize_ * scale : (scale - 1.0) / 2.0;
}

void SampledPlot::RasteriseGrid(int32_t width, int32_t height) {
  const uint32_t major = PixelFromColour(Colours().grid);
  const uint32_t minor = PixelFromColour(Blend(Colours().area, Colours().grid, 2, 1));
  auto column = [&](double value, bool isMajor) {
    const int32_t x = ColumnOf(value, Left(), Right(), width);
    if (x < 0 || x >= width) return;
    // Major lines are solid, while minor lines are dotted on every second pixel starting at 1.
    for (int32_t y = isMajor ? 0 : 1; y < height; y += isMajor ? 1 : 2)
      pixels_.pixels[y * width + x] = isMajor ? major : minor;
  };
  const double hStep = HorizontalStepInUse();
  const ZoneVector<double>& hTicks = HorizontalTicks();
  if (hStep > 0.0 && !hTicks.empty()) {
    const double low = std::min(Left(), Right()), high = std::max(Left(), Right());
    const double minorStep = hStep / horizontalMinor_;
    // This walks the minor positions from one step before the first tick to one after the last.
    // Every horizontalMinor_-th position falls on a major tick and is skipped. With ticks 0, 10,
    // 20 and 5 divisions, the values run -8, -6, ..., 30, skipping 0, 10, 20 and 30, and those
    // outside the range are dropped.
    for (uint32_t j = 1; j <= horizontalMinor_ * (hTicks.size() + 1); ++j) {
      const double value = hTicks.front() - hStep + j * minorStep;
      if (j % horizontalMinor_ != 0 && value >= low && value <= high) column(value, false);
    }
    for (double tick : hTicks) column(tick, true);
  }
  const uint32_t panes = PanesInUse();
  const int32_t pitch = height / static_cast<int32_t>(panes);
  const ZoneVector<double>& vTicks = VerticalTicks();
  const double vStep = VerticalStepInUse();
  if (pitch < 1 || vTicks.empty()) return;
  const double low = std::min(Top(), Bottom()), high = std::max(Top(), Bottom());
  // Each pane gets its own copy of the vertical grid, with its rows mapped into that pane's pitch.
  for (uint32_t pane = 0; pane < panes; ++pane) {
    auto row = [&](double value, bool isMajor) {
      const int32_t y = static_cast<int32_t>(pane) * pitch + RowOf(value, Top(), Bottom(), pitch);
      uint32_t* line = pixels_.pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
      for (int32_t x = isMajor ? 0 : 1; x < width; x += isMajor ? 1 : 2) line[x] = isMajor ? major : minor;
    };
    if (vStep > 0.0) {
      const double minorStep = vStep / verticalMinor_;
      for (uint32_t j = 1; j <= verticalMinor_ * (vTicks.size() + 1); ++j) {
        const double value = vTicks.front() - vStep + j * minorStep;
        if (j % verticalMinor_ != 0 && value >= low && value <= high) row(value, false);
      }
    }
    for (double tick : vTicks) row(tick, true);
  }
}

void SampledPlot::RasteriseCurve(uint32_t channel, int32_t width, int32_t paneTop, int32_t paneHeight) {
  ColourRef colour = channel < channelColours_.size() ? channelColours_[channel] : kCurveColour;
  if (colour == kCurveColour) colour = Colours().curve;
  // A disabled plot, or one whose parent is disabled, draws its curves blended toward the area
  // colour.
  if (!IsEnabledChain()) colour = Blend(Colours().area, colour, 2, 1);
  const CurvePen pen{PixelFromColour(colour), CurveRadius(), ranges_.data(), static_cast<uint32_t>(ranges_.size())};
  const RasterArea area{&pixels_, paneTop, paneTop + paneHeight - 1};
  // Only the points over the visible range, and one beyond each end so that
  // the curve runs to the edges.
  const double low = std::min(Left(), Right()), high = std::max(Left(), Right());
  const double lastIndex = static_cast<double>(points_) - 1.0;
  // With first value 0, step 1 and a visible range [100.5, 200.2], this gives from 99 and to 202,
  // both clamped to the point indices.
  const double from = std::clamp(std::floor((low - firstValue_) / pointStep_) - 1.0, 0.0, lastIndex);
  const double to = std::clamp(std::ceil((high - firstValue_) / pointStep_) + 1.0, 0.0, lastIndex);
  // The negated comparison also stops a NaN from a non-finite range.
  if (!(from <= to)) return;
  const float* values = values_.data() + std::size_t(channel) * points_;
  // Row values are left unclamped, so a point beyond the pane still gives the segment toward it
  // its direction. The RasterArea carries the pane's first and last row.
  const int32_t zeroRow = paneTop + UnclampedRowOf(0.0, Top(), Bottom(), paneHeight);
  int32_t previousX = 0, previousY = 0;
  for (auto i = static_cast<uint32_t>(from); i <= static_cast<uint32_t>(to); ++i) {
    const int32_t x = ColumnOf(firstValue_ + i * pointStep_, Left(), Right(), width);
    const int32_t y = paneTop + UnclampedRowOf(values[i], Top(), Bottom(), paneHeight);
    if (i == static_cast<uint32_t>(from)) {
      RasterSegment(area, x, y, x, y, pen);  // the first point only starts the line
    } else {
      RasterSegment(area, previousX, previousY, x, y, pen);
    }
    if (stems_) RasterVerticalRun(area, x, zeroRow, y, pen);
    previousX = x;
    previousY = y;
  }
}

}  // namespace tapsmith
