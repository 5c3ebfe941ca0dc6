// Controls of the headless back end for tests and tools: a virtual screen with
// configurable monitors, injected input, and a read-back of what the program
// set (focus, capture, cursor, titles, geometry, clipboard, presented pixels).
// Every function does nothing (or returns false/0) unless the running back end
// is the headless one. GUI thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace tapsmith {

// Replaces the monitors (at least one; the first is primary unless another
// says so). Without a call the screen is one 1920 x 1080 monitor whose work
// area leaves 40 pixels at the bottom for a panel.
bool HeadlessSetMonitors(const MonitorInfo* monitors, int count);

// Moves the clock (TickCount and event times) forward.
void HeadlessAdvanceClock(uint32_t milliseconds);
void HeadlessSetDoubleClickTime(uint32_t milliseconds);
// The font resolution the virtual screen publishes (DisplayDpi); 0, the
// default, publishes none.
void HeadlessSetDisplayDpi(double dpi);

// Pointer input at screen coordinates, delivered like a real pointer: to the
// capture holder, else to the topmost visible window under the pointer
// (tooltips let it through). Outside every window of the program, input
// reaches it only while the pointer is grabbed (a button held since a press
// on one of its windows, or a pop-up capture); a capture without a grab gets
// one move as the pointer leaves. A press on a framed window gives it the
// focus, as a window manager does.
void HeadlessMovePointer(int32_t x, int32_t y);
void HeadlessPressButton(PointerButton button);
void HeadlessReleaseButton(PointerButton button);
// Moves, presses and releases.
void HeadlessClick(int32_t x, int32_t y, PointerButton button = PointerButton::kLeft);
// Notches away from the user are positive; each is 120.
void HeadlessWheel(int32_t notches);
// Keys go to the focus window. Shift and Control also set the modifier bits of
// later pointer messages.
void HeadlessKey(uint32_t virtualKey, bool pressed);
// A typed code point (above 0xFFFF it arrives as a surrogate pair).
void HeadlessType(uint32_t codePoint);
// A single UTF-16 unit as it stands (lone surrogates included).
void HeadlessTypeUnit(char16_t unit);
// The window under a screen point, or 0.
NativeWindow HeadlessWindowAt(int32_t x, int32_t y);

// The window manager's close button.
void HeadlessRequestClose(NativeWindow window);

// Whether the program holds a grab of the system's pointer (other programs
// get no pointer input meanwhile).
bool HeadlessPointerGrabbed();
// Acts as another program holding a grab: the program's grabs are refused.
void HeadlessRefuseGrabs(bool refuse);
// Another program takes the keyboard focus (Alt+Tab).
void HeadlessFocusOtherProgram();

struct HeadlessCursorState {
  bool shown = false;  // false: no cursor set (hidden)
  bool system = false;
  SystemCursor shape = SystemCursor::kArrow;
  int hotX = 0;
  int hotY = 0;
};
HeadlessCursorState HeadlessCursor();

std::string_view HeadlessWindowTitle(NativeWindow window);
// Size of the largest picture of the icon set last; 0 x 0 without one.
void HeadlessWindowIconSize(NativeWindow window, int& width, int& height);
// Number of pictures of the icon set last.
int HeadlessWindowIconCount(NativeWindow window);
bool HeadlessWindowTopmost(NativeWindow window);
// The window's image as last presented: window-sized, black where nothing was
// presented. A resized window keeps its image at the top left, and only a
// window that grew asks for a paint, as on X.
bool HeadlessReadPixels(NativeWindow window, ZoneVector<uint32_t>& out, int& width, int& height);
// One pixel, 0x00RRGGBB; false outside the window.
bool HeadlessPixel(NativeWindow window, int32_t x, int32_t y, uint32_t& out);
// Number of PresentPixels calls the window received.
uint32_t HeadlessPresentCount(NativeWindow window);
bool HeadlessWritePng(NativeWindow window, const char* path);

// Clipboard states another program could leave: holding something that is not
// text, or not answering at all.
void HeadlessSetClipboardForeign();
void HeadlessSetClipboardUnavailable(bool unavailable);

}  // namespace tapsmith
