// Inside the platform layer: the window table shared by both back ends, the
// operations a back end implements, and the calls a back end makes to report
// what the system did (input, geometry, focus). Not for the toolkit.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/platform.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

struct NativeWindowRecord : ZoneObject {
  NativeWindow id = 0;
  uint32_t windowClass = 0;
  WindowKind kind = kWindowPopup;
  uint32_t style = 0;
  NativeWindow owner = 0;
  PopupRole popupRole = PopupRole::kPopupMenu;
  PlatformRect rect;         // client area on the screen
  PlatformRect restoreRect;  // before maximising (back ends that maximise themselves)
  int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  std::atomic<bool> visible{false};  // read by InvalidateNativeWindow on any thread
  bool enabled = true;
  bool maximised = false;
  bool minimised = false;
  bool topmost = false;
  bool cancelQueued = false;  // a kMessageCancelMode waits in the queue (one is enough)
  void* userData = nullptr;
  ZoneVector<char> title;  // UTF-8, no terminator
  void* backEndData = nullptr;
};

struct WindowClassRecord : ZoneObject {
  uint32_t id = 0;
  WindowProcedure procedure = nullptr;
  uint32_t styles = 0;
  ZoneVector<char> name;
};

struct CursorRecord : ZoneObject {
  CursorHandle handle = 0;
  bool system = true;
  SystemCursor shape = SystemCursor::kArrow;
  uint8_t white[kCursorImageBytes] = {};
  uint8_t black[kCursorImageBytes] = {};
  int hotX = 0, hotY = 0;
  uintptr_t backEndData = 0;
};

// What a back end does. All calls come on the GUI thread except Wake.
class PlatformBackEnd : public ZoneObject {
 public:
  virtual ~PlatformBackEnd() = default;
  virtual PlatformKind Kind() const = 0;

  virtual bool CreateWindow(NativeWindowRecord& window, const WindowClassRecord& windowClass) = 0;
  virtual void DestroyWindow(NativeWindowRecord& window) = 0;
  virtual void ApplyTitle(NativeWindowRecord& window) = 0;
  // `count` valid pictures (0: remove the icon).
  virtual void ApplyIcon(NativeWindowRecord& window, const IconImage* images, int count) = 0;
  virtual void ApplyStyle(NativeWindowRecord& window) = 0;
  virtual void ApplySizeLimits(NativeWindowRecord& window) = 0;
  virtual void ApplyTopmost(NativeWindowRecord& window) = 0;
  // The window was enabled or disabled (a disabled window offers the window
  // manager no close, minimise or maximise).
  virtual void ApplyEnabled(NativeWindowRecord& window) = 0;
  // Changes visibility and the maximised/minimised state; reports geometry
  // changes through ReportGeometry.
  virtual void Show(NativeWindowRecord& window, ShowCommand command) = 0;
  virtual void Raise(NativeWindowRecord& window) = 0;
  // Moves and resizes the client area; the caller has already reported the new
  // rectangle.
  virtual void Move(NativeWindowRecord& window) = 0;
  virtual bool Present(NativeWindowRecord& window, const uint32_t* pixels, int width, int height, int stride,
                       const PlatformRect& dirty) = 0;

  // Asks the system to focus the window (it may refuse); the back end reports
  // the outcome through ReportFocus.
  virtual void RequestFocus(NativeWindowRecord& window) = 0;
  // A capture moved to the window (null: released). Without `popup` the
  // pointer is grabbed only while a button is held, and the back end lets the
  // grab go at the last release; with it the grab lasts until released. The
  // back end reports pointer input to the capture holder (PointerTarget) and
  // a move outside all windows once, when the pointer leaves them without a
  // grab. False when the system refused the grab: nothing changed.
  virtual bool Capture(NativeWindowRecord* window, bool popup) = 0;
  virtual void PointerPosition(int32_t& x, int32_t& y) = 0;

  virtual int MonitorCount() = 0;
  virtual bool Monitor(int index, MonitorInfo& out) = 0;

  virtual bool CreateCursor(CursorRecord& cursor) = 0;
  virtual void ApplyCursor(const CursorRecord* cursor) = 0;  // null hides the pointer
  virtual void DestroyCursor(CursorRecord& cursor) = 0;

  virtual bool SetClipboardText(std::u16string_view text) = 0;
  virtual ClipboardResult GetClipboardText(ZoneVector<char16_t>& out) = 0;
  // The PRIMARY selection; a system without one refuses (kUnavailable).
  virtual bool SetPrimaryText(std::u16string_view text) = 0;
  virtual ClipboardResult GetPrimaryText(ZoneVector<char16_t>& out) = 0;

  virtual uint32_t DoubleClickTime() = 0;
  virtual int32_t DoubleClickDistance() = 0;
  // 0 when the system publishes no font resolution.
  virtual double DisplayDpi() = 0;
  // Turns pending system events into messages (never blocks).
  virtual void CollectEvents() = 0;
  // Blocks until a system event arrives, the wake-up descriptor becomes
  // readable or the time runs out (negative: no limit).
  virtual void WaitForEvents(int wakeDescriptor, int timeoutMilliseconds) = 0;
};

PlatformBackEnd* CreateHeadlessBackEnd();
// Wraps a back end so that each call checks it comes from the calling
// (GUI) thread; takes ownership. State().backEnd holds the wrapper.
PlatformBackEnd* CheckGuiThread(PlatformBackEnd* backEnd);
// The running back end itself (for tests that reach into it), or null.
PlatformBackEnd* RunningBackEnd();
#if TAPSMITH_HAVE_X11
// Null when no display can be opened.
PlatformBackEnd* CreateX11BackEnd();
#endif

// ---- The window table (GUI thread unless noted) ----

NativeWindowRecord* FindWindowRecord(NativeWindow id);
// Every live window in creation order; `count` receives their number. The
// array stays valid until a window is created or destroyed.
NativeWindowRecord* const* AllWindowRecords(size_t& count);
const WindowClassRecord* FindWindowClass(uint32_t id);
const CursorRecord* CurrentCursorRecord();

// The client rectangle of the window maximised: the work area of the monitor
// it mostly covers (the primary one's when it covers none), cut to its
// maximum size from the top left corner.
PlatformRect MaximisedWindowRect(const NativeWindowRecord& window);

// ---- Reports from a back end ----

// The system placed the window (or the program did: `send` delivers the move
// and size messages at once, as a direct move does, instead of queuing them).
void ReportGeometry(NativeWindowRecord& window, const PlatformRect& rect, bool maximised, bool minimised,
                    bool send);
// The system's keyboard focus moved to this window of ours, or away (null).
void ReportFocus(NativeWindowRecord* window);
// The system broke the pointer grab.
void ReportCaptureLost();
// The owner lost the focus or went away (hidden, minimised): its pop-ups
// close. Releases a pop-up capture held under it and posts kMessageCancelMode
// to its visible pop-ups and tooltips (those owned by them too).
void CancelPopupsOf(NativeWindow owner);
// The window's content was lost and must be painted again.
void ReportExposed(NativeWindowRecord& window);
// The window manager asked to close the window.
void ReportCloseRequest(NativeWindowRecord& window);
void ReportSystemCommand(NativeWindowRecord& window, SystemCommand command);

// Input in client coordinates of `window` (the receiver after capture has been
// applied by the caller). Input to disabled windows is dropped. Double clicks
// are synthesised here. `time` is the event time in TickCount() milliseconds.
void ReportPointerMove(NativeWindowRecord& window, int32_t x, int32_t y, uint32_t keys, uint32_t time);
void ReportPointerButton(NativeWindowRecord& window, PointerButton button, bool pressed, int32_t x, int32_t y,
                         uint32_t keys, uint32_t time);
// `delta` in multiples of 120 per notch, positive away from the user; screen
// coordinates.
void ReportWheel(NativeWindowRecord& window, int32_t delta, int32_t screenX, int32_t screenY, uint32_t keys,
                 uint32_t time);
void ReportKey(NativeWindowRecord& window, uint32_t virtualKey, bool pressed, bool repeat, uint32_t time);
// One Unicode code point; values above 0xFFFF are queued as a surrogate pair.
void ReportCharacter(NativeWindowRecord& window, uint32_t codePoint, uint32_t time);

// The window that receives pointer input at a screen point when the pointer is
// over `under` (or over none): the capture holder wins.
NativeWindowRecord* PointerTarget(NativeWindowRecord* under);

}  // namespace tapsmith
