// Lines and polylines: one-pixel lines stepped exactly along their longer
// axis (the end point left out), dashed styles, and wide round-ended lines.
#include <algorithm>
#include <cmath>

#include "platform/surface.h"
#include "platform/surface_raster.h"

namespace tapsmith {
namespace {

// Alternating on/off run lengths in pixels, starting with "on".
struct DashRuns {
  // Points into one of the static run tables in RunsOf; `count` entries alternate on, off, on, and
  // so on.
  const uint8_t* runs;
  int count;
};

// Solid, null and any other style get no table, which callers treat as an unbroken line. The
// periods are 24 for dash, dash-dot and dash-dot-dot and 6 for dot.
DashRuns RunsOf(PenStyle style) {
  static const uint8_t kDash[] = {18, 6};
  static const uint8_t kDot[] = {3, 3};
  static const uint8_t kDashDot[] = {9, 6, 3, 6};
  static const uint8_t kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case PenStyle::kDash: return {kDash, 2};
    case PenStyle::kDot: return {kDot, 2};
    case PenStyle::kDashDot: return {kDashDot, 4};
    case PenStyle::kDashDotDot: return {kDashDotDot, 6};
    default: return {nullptr, 0};
  }
}

// Extends [lo, hi] by another interval (an empty start has lo > hi).
void Include(double& lo, double& hi, double a, double b) {
  // Only a non-empty interval widens the range. The range keeps just the outer bounds, which is
  // enough here because every shape fed to it is convex per row.
  if (a > b) return;
  lo = std::min(lo, a);
  hi = std::max(hi, b);
}

}  // namespace

bool PenPatternOn(PenStyle style, int64_t step) {
  if (style == PenStyle::kNull) return false;
  DashRuns runs = RunsOf(style);
  if (!runs.runs) return true;
  int64_t period = 0;
  for (int i = 0; i < runs.count; ++i) period += runs.runs[i];
  // Normalises negative steps into [0, period). For a dot pen at step -1: ((-1 % 6) + 6) % 6 = 5,
  // which falls in the second run (3..5), so the answer is off.
  int64_t at = ((step % period) + period) % period;
  for (int i = 0; i < runs.count; ++i) {
    if (at < runs.runs[i]) return i % 2 == 0;
    at -= runs.runs[i];
  }
  return false;
}

LinePainter::LinePainter(const SurfaceRaster& raster, const Pen& pen)
    : raster_(raster),
      ink_(PixelFromColour(pen.colour)),
      paper_(PixelFromColour(raster.State().backgroundColour)),
      draws_(pen.style != PenStyle::kNull && !raster.ClipEmpty()),
      paintGaps_(raster.State().backgroundMode == BackgroundMode::kOpaque),
      width_(pen.width < 1 ? 1 : pen.width),
      dashOn_(),
      period_(0) {
  DashRuns runs = RunsOf(pen.style);
  // Only one-pixel pens get a pattern, so a wider dashed pen keeps period_ at 0 and draws solid.
  // Each run is expanded pixel by pixel; for a dash pen that gives 18 true and then 6 false
  // entries, and period_ ends at 24.
  if (width_ == 1 && runs.runs) {
    for (int i = 0; i < runs.count; ++i)
      for (int k = 0; k < runs.runs[i]; ++k) dashOn_[period_++] = (i % 2) == 0;
  }
}

void LinePainter::Segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  // A null pen or an empty clip draws nothing, though Dot still advances the phase.
  if (!draws_) return;
  if (width_ == 1) Thin(x0, y0, x1, y1);
  else Wide(x0, y0, x1, y1);
}

void LinePainter::Dot(int64_t x, int64_t y) {
  bool on = period_ == 0 || dashOn_[phase_ % period_];
  // The phase moves on even for pixels that are not drawn, so the pattern stays continuous.
  ++phase_;
  if (draws_ && (on || paintGaps_)) raster_.Plot(x, y, on ? ink_ : paper_);
}

void LinePainter::Thin(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  int64_t dx = x1 - x0, dy = y1 - y0;
  int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  // On an exact diagonal the x axis is the major axis.
  bool xMajor = adx >= ady;
  int64_t count = xMajor ? adx : ady;  // pixels drawn: the end point is left out
  // A zero-length segment draws nothing and leaves the phase unchanged.
  if (count == 0) return;
  if (period_ == 0 && dy == 0) {  // solid horizontal line: one span
    // The span is half-open. Drawing leftward from x0 = 5 to x1 = 2 covers [3, 6), which is pixels
    // 5, 4 and 3, keeping the end point excluded.
    raster_.SolidSpan(y0, dx > 0 ? x0 : x1 + 1, dx > 0 ? x1 : x0 + 1, ink_);
    phase_ += count;
    return;
  }
  int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  int64_t majorDelta = xMajor ? adx : ady, minorDelta = xMajor ? ady : adx;
  int64_t majorLo = xMajor ? raster_.ClipLeft() : raster_.ClipTop();
  int64_t majorHi = xMajor ? raster_.ClipRight() : raster_.ClipBottom();
  int64_t minorLo = xMajor ? raster_.ClipTop() : raster_.ClipLeft();
  int64_t minorHi = xMajor ? raster_.ClipBottom() : raster_.ClipRight();

  // Steps whose major coordinate lies inside the clip; only those are walked.
  int64_t first, last;
  // Step k lies at major0 + majorStep * k. Solving majorLo <= that < majorHi for k gives a
  // half-open range, which is then limited to the count [0, count).
  if (majorStep > 0) {
    first = majorLo - major0;
    last = majorHi - major0;
  } else {
    first = major0 - majorHi + 1;
    last = major0 - majorLo + 1;
  }
  first = std::max<int64_t>(first, 0);
  last = std::min(last, count);
  if (first < last) {
    // Step k moves the minor axis by floor((2 k minorDelta + majorDelta) / (2 majorDelta)):
    // the nearest pixel to the ideal line, halves rounded forward.
    int64_t denominator = 2 * majorDelta;
    // The product is formed in 128 bits so it cannot overflow. The offset and remainder for the
    // first visible step are then derived directly instead of being walked. With majorDelta 4 and
    // minorDelta 1, step 2 gives floor(8 / 8) = 1.
    __int128 numerator = static_cast<__int128>(2 * first) * minorDelta + majorDelta;
    int64_t offset = static_cast<int64_t>(numerator / denominator);
    int64_t remainder = static_cast<int64_t>(numerator % denominator);
    // The dash index starts as if the clipped steps had been walked.
    int64_t dash = period_ ? (phase_ + first) % period_ : 0;
    for (int64_t k = first; k < last; ++k) {
      int64_t major = major0 + majorStep * k;
      int64_t minor = minor0 + minorStep * offset;
      if (minor >= minorLo && minor < minorHi) {
        bool on = period_ == 0 || dashOn_[dash];
        if (on || paintGaps_) {
          int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
          // Both coordinates have already been checked against the clip, so the row is written
          // directly.
          raster_.Row(y)[x] = on ? ink_ : paper_;
        }
      }
      remainder += 2 * minorDelta;
      if (remainder >= denominator) {
        remainder -= denominator;
        ++offset;
      }
      if (period_ && ++dash == period_) dash = 0;
    }
  }
  // The phase advances by the full count, including clipped steps, so the next segment continues
  // the pattern.
  phase_ += count;
}

void LinePainter::Wide(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  // Samples are the integer pixel coordinates; an even width puts the line
  // between two rows (columns) so that it covers exactly `width` of them.
  double shift = (width_ % 2 == 0) ? 0.5 : 0.0;
  double ax = static_cast<double>(x0) - shift, ay = static_cast<double>(y0) - shift;
  double bx = static_cast<double>(x1) - shift, by = static_cast<double>(y1) - shift;
  double radius = width_ / 2.0;
  double ex = bx - ax, ey = by - ay;
  double length = std::sqrt(ex * ex + ey * ey);
  const double kSlack = 1e-9;

  // kSlack keeps samples that lie exactly on the boundary despite rounding error.
  int64_t top = static_cast<int64_t>(std::ceil(std::min(ay, by) - radius - kSlack));
  int64_t bottom = static_cast<int64_t>(std::floor(std::max(ay, by) + radius + kSlack));
  top = std::max(top, raster_.ClipTop());
  bottom = std::min(bottom, raster_.ClipBottom() - 1);
  for (int64_t y = top; y <= bottom; ++y) {
    double row = static_cast<double>(y);
    double lo = INFINITY, hi = -INFINITY;
    // The two round ends.
    for (int end = 0; end < 2; ++end) {
      double cx = end ? bx : ax, cy = end ? by : ay;
      double h = radius * radius - (row - cy) * (row - cy);
      if (h >= 0) Include(lo, hi, cx - std::sqrt(h), cx + std::sqrt(h));
    }
    // The band along the segment: |cross| <= radius * length, 0 <= dot <= length².
    if (length > 0) {
      double cLo = -INFINITY, cHi = INFINITY;
      double across = ex * (row - ay);  // cross = across - ey * (x - ax)
      if (ey != 0) {
        // Solves |across - ey * (x - ax)| <= radius * length for x on this row.
        double p = (across - radius * length) / ey + ax, q = (across + radius * length) / ey + ax;
        cLo = std::min(p, q);
        cHi = std::max(p, q);
      } else if (std::fabs(across) > radius * length + kSlack) {
        cLo = INFINITY;
      }
      double along = ey * (row - ay);  // dot = ex * (x - ax) + along
      double dLo = -INFINITY, dHi = INFINITY;
      if (ex != 0) {
        double p = -along / ex + ax, q = (length * length - along) / ex + ax;
        dLo = std::min(p, q);
        dHi = std::max(p, q);
      } else if (along < -kSlack || along > length * length + kSlack) {
        dLo = INFINITY;
      }
      Include(lo, hi, std::max(cLo, dLo), std::min(cHi, dHi));
    }
    if (lo > hi) continue;
    // The left edge is rounded up, and the exclusive right edge is the floor of hi plus one.
    double left = std::max(std::ceil(lo - kSlack), static_cast<double>(raster_.ClipLeft()));
    double right = std::min(std::floor(hi + kSlack) + 1, static_cast<double>(raster_.ClipRight()));
    if (left < right) raster_.SolidSpan(y, static_cast<int64_t>(left), static_cast<int64_t>(right), ink_);
  }
}

// ---------------------------------------------------------------------------

void Surface::LineTo(int32_t x, int32_t y) {
  SurfaceRaster raster(*this);
  // A new painter is made on each call, which is why the dash pattern restarts.
  LinePainter painter(raster, state_.pen);
  painter.Segment(raster.DeviceX(state_.position.x), raster.DeviceY(state_.position.y), raster.DeviceX(x),
                  raster.DeviceY(y));
  // The stored position stays in logical coordinates.
  state_.position = {x, y};
}

void Surface::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  MoveTo(x0, y0);
  LineTo(x1, y1);
}

void Surface::DrawPolyline(const PixelPoint* points, int32_t count) {
  if (!points || count < 2) return;
  SurfaceRaster raster(*this);
  LinePainter painter(raster, state_.pen);
  // One painter serves every segment, so the dash phase runs on across vertices. Because each end
  // point is excluded, each shared vertex is drawn once, by the segment that starts there.
  for (int32_t i = 0; i + 1 < count; ++i)
    painter.Segment(raster.DeviceX(points[i].x), raster.DeviceY(points[i].y), raster.DeviceX(points[i + 1].x),
                    raster.DeviceY(points[i + 1].y));
  // The current position becomes the last point, as it would after a chain of LineTo calls.
  state_.position = points[count - 1];
}

}  // namespace tapsmith
