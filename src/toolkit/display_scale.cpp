// The display scale and every conversion between logical and device pixels.
#include "toolkit/display_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tapsmith {

namespace {

constexpr double kReferenceDpi = 96.0;

// The scale in quarters that every conversion shares. It stays 0 until DisplayScaleQuarters
// chooses it or SetDisplayScaleQuarters stores one, and that stored value is always at least 4.
int32_t gQuarters = 0;  // 0: not chosen yet

// Rounds to the nearest quarter, then limits to 4 .. 16: scale 1.3 gives round(5.2) = 5 quarters
// (1.25), 0.5 gives 2 and is raised to 4, and 6.0 gives 24 and is lowered to 16.
int32_t QuartersOf(double scale) {
  double quarters = std::round(scale * 4.0);
  return static_cast<int32_t>(std::clamp(quarters, double{kScaleQuartersMinimum}, double{kScaleQuartersMaximum}));
}

// Rounds toward minus infinity where C++ division truncates: -5 / 4 is -1 with a nonzero
// remainder, so -2 is returned. Edges left of or above the origin then map like the others. The
// divisor is positive at every call here.
int64_t FloorDivide(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// The ceiling, taken through the floor of the negation: CeilDivide(5, 4) = -FloorDivide(-5, 4) =
// 2.
int64_t CeilDivide(int64_t value, int64_t divisor) { return -FloorDivide(-value, divisor); }

// The one multiplication: a logical edge, `phase` quarter pixels past a
// device edge, to the device edge left of it.
int32_t ScaledEdge(int32_t logical, int32_t quarters, int32_t phase) {
  // At 6 quarters with phase 0, logical 3 gives floor(18 / 4) = 4 and logical 4 gives 6. The
  // product is formed in 64 bits.
  return static_cast<int32_t>(FloorDivide(int64_t{logical} * quarters + phase, 4));
}

}  // namespace

int32_t ChooseScaleQuarters(double dpi, const char* overrideText, TextString& complaint) {
  complaint.Clear();
  if (overrideText && *overrideText) {
    std::string_view text(overrideText);
    double value = 0.0;
    auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "1.5x" leaves characters unread, and "inf" or "nan", which
    // from_chars accepts, fail isfinite.
    if (error == std::errc() && rest == text.data() + text.size() && std::isfinite(value) && value > 0.0) {
      return QuartersOf(value);
    }
    AppendFormatted(complaint, "TAPSMITH_SCALE=\"%s\" is not a positive number; ignored", overrideText);
  }
  // NaN and a missing or negative dpi fail the first test and infinity fails the second; each
  // gives scale 1. Otherwise 144 dpi, for example, gives 6 quarters.
  if (!(dpi > 0.0) || !std::isfinite(dpi)) return kScaleQuartersMinimum;
  return QuartersOf(dpi / kReferenceDpi);
}

int32_t DisplayScaleQuarters() {
  if (gQuarters == 0) {
    TextString complaint;
    gQuarters = ChooseScaleQuarters(DisplayDpi(), std::getenv("TAPSMITH_SCALE"), complaint);
    if (!complaint.Empty()) std::fprintf(stderr, "tapsmith: %s\n", complaint.CStr());
  }
  return gQuarters;
}

double DisplayScale() { return DisplayScaleQuarters() / 4.0; }

void SetDisplayScaleQuarters(int32_t quarters) {
  gQuarters = std::clamp(quarters, kScaleQuartersMinimum, kScaleQuartersMaximum);
}

int32_t ScaleLength(int32_t logical) {
  int32_t device = ScaledEdge(logical, DisplayScaleQuarters(), 0);
  return logical > 0 ? std::max(device, 1) : device;
}

int32_t ToDevice(int32_t logical) { return ScaledEdge(logical, DisplayScaleQuarters(), 0); }

PlatformRect ToDevice(const PlatformRect& logical) {
  return {ToDevice(logical.left), ToDevice(logical.top), ToDevice(logical.right), ToDevice(logical.bottom)};
}

int32_t EdgeToLogical(int32_t device) {
  // The ceiling makes sizes round trip: at 6 quarters device edge 5 gives ceil(20 / 6) = 4, the
  // first logical edge whose device edge, floor(24 / 4) = 6, is not left of it.
  return static_cast<int32_t>(CeilDivide(int64_t{device} * 4, DisplayScaleQuarters()));
}

PlatformRect EdgesToLogical(const PlatformRect& device) {
  return {EdgeToLogical(device.left), EdgeToLogical(device.top), EdgeToLogical(device.right),
          EdgeToLogical(device.bottom)};
}

// At 6 quarters device pixel 5 gives ceil(24 / 6) - 1 = 3. Logical pixel 3 spans device edges 4 to
// 6, so it holds device pixels 4 and 5.
int32_t PixelToLogical(int32_t device) {
  // The last logical pixel whose left edge lies at or before the device pixel.
  return static_cast<int32_t>(CeilDivide((int64_t{device} + 1) * 4, DisplayScaleQuarters()) - 1);
}

int32_t DeviceMapping::X(int32_t logical) const { return ScaledEdge(logical, quarters, phaseX); }
int32_t DeviceMapping::Y(int32_t logical) const { return ScaledEdge(logical, quarters, phaseY); }

PlatformRect DeviceMapping::Rect(const PlatformRect& logical) const {
  return {X(logical.left), Y(logical.top), X(logical.right), Y(logical.bottom)};
}

DeviceMapping MappingAt(int32_t offsetX, int32_t offsetY) {
  int32_t quarters = DisplayScaleQuarters();
  // C++ % keeps the sign of the dividend, so 4 is added and the remainder taken again: offset -1
  // at 6 quarters gives -6 % 4 = -2, then 2.
  auto phase = [quarters](int32_t offset) { return static_cast<int32_t>(((int64_t{offset} * quarters) % 4 + 4) % 4); };
  return {quarters, phase(offsetX), phase(offsetY)};
}

int LogicalMonitorFromPoint(int32_t x, int32_t y) { return MonitorFromPoint(ToDevice(x), ToDevice(y)); }

bool GetLogicalMonitor(int index, MonitorInfo& out) {
  if (!GetMonitor(index, out)) return false;
  out.area = EdgesToLogical(out.area);
  out.workArea = EdgesToLogical(out.workArea);
  return true;
}

PlatformRect LogicalDesktopWorkArea() { return EdgesToLogical(DesktopWorkArea()); }

}  // namespace tapsmith
