// The display scale: every length the toolkit and the program use (positions,
// sizes, font sizes, pen and frame widths, hit distances) is a logical pixel,
// and one scale factor turns logical pixels into the device pixels of the
// screen. The factor comes from the desktop's font resolution (96 dpi is 1)
// or the TAPSMITH_SCALE environment variable, and is limited to 1 .. 4 in
// quarter steps: with a whole number of device pixels every quarter-step of
// logical pixels, edges of neighbouring rectangles map to the same device
// column and nothing leaves a gap. At scale 1 the mapping is the identity.
//
// The conversions below are the only place where lengths are multiplied.
// Back buffers and native windows are in device pixels; Zell_Window geometry,
// layout and drawing calls stay logical.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "runtime/text_string.h"

namespace tapsmith {

// The scale in quarters: 4 is 1.0, 6 is 1.5, 16 is 4.0.
inline constexpr int32_t kScaleQuartersMinimum = 4;
inline constexpr int32_t kScaleQuartersMaximum = 16;

// The scale for a font resolution (0: none published) and the text of
// TAPSMITH_SCALE (null: unset), rounded to the nearest quarter and limited to
// 1 .. 4. An override that is not a positive number is ignored and described
// in `complaint`.
int32_t ChooseScaleQuarters(double dpi, const char* overrideText, TextString& complaint);

// The scale in use. Chosen from DisplayDpi() and TAPSMITH_SCALE on first use
// (a bad override is reported on stderr) unless set before.
int32_t DisplayScaleQuarters();
double DisplayScale();
// Sets the scale (clamped to 1 .. 4). Only while no window exists: back
// buffers and window geometry are not converted again.
void SetDisplayScaleQuarters(int32_t quarters);

// Lengths without a position (font sizes, pen widths): a positive length
// stays at least one device pixel.
int32_t ScaleLength(int32_t logical);

// Screen coordinates: logical edge to device edge; device edge back to the
// logical edge (the smallest logical edge at or right of it, so that sizes
// round trip); the logical pixel a device pixel lies in.
int32_t ToDevice(int32_t logical);
PlatformRect ToDevice(const PlatformRect& logical);
int32_t EdgeToLogical(int32_t device);
PlatformRect EdgesToLogical(const PlatformRect& device);
int32_t PixelToLogical(int32_t device);

// Logical pixels to the device pixels of a window's back buffer. A window's
// logical (0, 0) lies at some logical offset in its native window; with a
// fractional scale the device edges inside it depend on that offset's
// fraction (its phase), so that a child's image lines up exactly with what
// its parent would have drawn there.
struct DeviceMapping {
  int32_t quarters = 4;
  int32_t phaseX = 0;  // (offset x * quarters) mod 4
  int32_t phaseY = 0;

  bool Identity() const { return quarters == 4; }
  int32_t X(int32_t logical) const;
  int32_t Y(int32_t logical) const;
  PlatformRect Rect(const PlatformRect& logical) const;
  bool operator==(const DeviceMapping& other) const = default;
};

// The mapping of a window whose origin lies at this logical offset in its
// native window, at the current scale.
DeviceMapping MappingAt(int32_t offsetX, int32_t offsetY);

// Monitors and the work area in logical screen coordinates.
int LogicalMonitorFromPoint(int32_t x, int32_t y);
bool GetLogicalMonitor(int index, MonitorInfo& out);
PlatformRect LogicalDesktopWorkArea();

}  // namespace tapsmith
