// The windowing half of the platform layer: what the toolkit asks of the
// operating system. The toolkit draws every control itself; this layer only
// gives it top-level ("native") windows, one message queue with input and paint
// requests, focus, mouse capture, cursors, monitors, the clipboard, a clock and
// the shell's "open". Two back ends implement it: X11 and an in-memory
// headless screen (see headless/headless_platform.h for its test controls).
//
// Threads: the thread that calls InitialisePlatform is the GUI thread. Every
// function runs on it, except those marked "any thread": posting messages,
// waking a waiting GetMessage, asking for a repaint, the clock and thread ids.
//
// Coordinates are pixels. Window positions and sizes are those of the client
// area on the screen; window-manager decorations lie outside it, so the frame
// metrics are zero. Message parameters pack values as the toolkit expects:
// two 16-bit halves in lParam (see the helpers at the end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/virtual_keys.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

// ---------------------------------------------------------------------------
// Start and end

enum class PlatformKind : uint32_t {
  kAutomatic,  // X11 when a display opens and TAPSMITH_HEADLESS is unset (or "0"), else headless
  kX11,
  kHeadless,
};

// Opens the back end; false when the requested one cannot start (kX11 without
// a display). kAutomatic never fails. Calling it again without ShutdownPlatform
// returns true and keeps the running back end.
bool InitialisePlatform(PlatformKind kind = PlatformKind::kAutomatic);
// Destroys every native window and cursor left and closes the back end.
void ShutdownPlatform();
// The running back end; kAutomatic when none runs.
PlatformKind CurrentPlatformKind();

// A native window id; 0 is no window. Ids are never reused within a run, so a
// stale id is simply unknown: every operation on it does nothing or returns 0.
using NativeWindow = uint32_t;

// ---------------------------------------------------------------------------
// Rectangles and monitors

// Right and bottom exclusive.
struct PlatformRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct MonitorInfo {
  PlatformRect area;      // the whole monitor
  PlatformRect workArea;  // without panels and docks
  bool primary = false;
};

int MonitorCount();
// False for an index out of range.
bool GetMonitor(int index, MonitorInfo& out);
// The monitor holding the point, or -1 when it lies on none.
int MonitorFromPoint(int32_t x, int32_t y);
// The monitor that holds most of the window, or -1 when it meets none.
int MonitorFromNativeWindow(NativeWindow window);
// Work area of the primary monitor (the desktop work area).
PlatformRect DesktopWorkArea();

// ---------------------------------------------------------------------------
// Messages

// Message codes. They carry the numeric values of the Windows messages the
// toolkit's translation table is written for.
enum MessageCode : uint32_t {
  kMessageMove = 0x0003,            // lParam: client x | y << 16 (signed halves)
  kMessageSize = 0x0005,            // wParam: SizeKind; lParam: width | height << 16
  kMessageSetFocus = 0x0007,        // keyboard focus arrived
  kMessageKillFocus = 0x0008,       // keyboard focus left
  kMessageEnable = 0x000A,          // wParam: new enabled state (sent by EnableNativeWindow)
  kMessagePaint = 0x000F,           // the window should be drawn and presented
  kMessageClose = 0x0010,           // posted by the toolkit; the window procedure destroys
  kMessageQuit = 0x0012,            // wParam: exit code; ends GetMessage
  // Posted to each visible pop-up and tooltip of a window that loses the
  // keyboard focus (to another program, too), is hidden or is minimised,
  // after its pop-up capture was released: pop-ups close on it.
  kMessageCancelMode = 0x001F,
  kMessageKeyDown = 0x0100,         // wParam: VirtualKey; lParam bit 30: was down (repeat)
  kMessageKeyUp = 0x0101,           // wParam: VirtualKey
  kMessageCharacter = 0x0102,       // wParam: one UTF-16 unit (surrogates come as two messages)
  kMessageSystemCommand = 0x0112,   // wParam: SystemCommand
  kMessageMouseMove = 0x0200,       // wParam: MouseKeys; lParam: client x | y << 16
  kMessageLeftDown = 0x0201,
  kMessageLeftUp = 0x0202,
  kMessageLeftDoubleClick = 0x0203,
  kMessageRightDown = 0x0204,
  kMessageRightUp = 0x0205,
  kMessageRightDoubleClick = 0x0206,
  kMessageMiddleDown = 0x0207,
  kMessageMiddleUp = 0x0208,
  kMessageMiddleDoubleClick = 0x0209,
  kMessageMouseWheel = 0x020A,      // wParam: MouseKeys | delta << 16 (±120 a notch); lParam: SCREEN x | y << 16
  kMessageCaptureChanged = 0x0215,  // sent to the window that lost the capture; lParam: new holder
  kMessageFirstPrivate = 0x8000,    // codes from here on are the program's own (posted) messages
};

// Pointer messages: motion, the buttons and the wheel. Their wParam holds
// the MouseKeys and their lParam a point.
constexpr bool IsPointerMessage(uint32_t code) { return code >= kMessageMouseMove && code <= kMessageMouseWheel; }

enum SizeKind : uint32_t {
  kSizeRestored = 0,
  kSizeMinimised = 1,
  kSizeMaximised = 2,
};

enum SystemCommand : uint32_t {
  kCommandMinimise = 0xF020,
  kCommandMaximise = 0xF030,
  kCommandClose = 0xF060,  // the window manager's close button; the toolkit may refuse it
  kCommandRestore = 0xF120,
};

// Button and modifier state in wParam of mouse messages.
enum MouseKeys : uint32_t {
  kMouseLeft = 0x01,
  kMouseRight = 0x02,
  kMouseShift = 0x04,
  kMouseControl = 0x08,
  kMouseMiddle = 0x10,
};

struct Message {
  NativeWindow window = 0;  // 0 for messages to the thread (quit, private ones)
  uint32_t code = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  uint32_t time = 0;  // TickCount() when the message was queued
};

// Called for every dispatched or sent message of a window of its class.
using WindowProcedure = intptr_t (*)(NativeWindow window, uint32_t code, uintptr_t wParam, intptr_t lParam);

// Appends a message to the queue. Any thread. False when the window id is
// unknown (a window of 0 posts to the thread).
bool PostMessage(NativeWindow window, uint32_t code, uintptr_t wParam = 0, intptr_t lParam = 0);
// Calls the window's procedure at once and returns its result (GUI thread).
// 0 for an unknown window.
intptr_t SendMessage(NativeWindow window, uint32_t code, uintptr_t wParam = 0, intptr_t lParam = 0);
// Queues the quit message; it is handed out once the queue holds nothing else
// that was queued before it.
void PostQuitMessage(int exitCode);

// Order of delivery: posted and input messages first in first out, then the
// quit message, then paint requests (one per window however many times it was
// invalidated), exactly when nothing else is queued.
//
// Waits for the next message. Returns true for a message to dispatch, false
// for the quit message (out then holds it). Blocks on the system's event
// source and the wake-up descriptor, using no CPU while idle.
bool GetMessage(Message& out);
// The same without waiting: false when nothing is queued. With remove false the
// message stays at the head of the queue.
bool PeekMessage(Message& out, bool remove = true);
// GetMessage with a time limit in milliseconds; false when it expired (out.code
// is then 0) or on quit (out.code is kMessageQuit).
bool GetMessageTimeout(Message& out, uint32_t milliseconds);
// Sends the message to its window's procedure and returns the result; a thread
// message (window 0) or an unknown window gives 0.
intptr_t DispatchMessage(const Message& message);
// Makes a waiting GetMessage look at the queue again. Any thread.
void WakeMessageWait();
// What a window procedure returns for messages it leaves to the system: a
// close command sends kMessageClose, minimise/maximise/restore commands act on
// the window, kMessageClose destroys the window; everything else returns 0.
intptr_t DefaultWindowProcedure(NativeWindow window, uint32_t code, uintptr_t wParam, intptr_t lParam);

// Whether a key was down when the last message handed out was queued (the
// toolkit asks for Shift and Control this way). VirtualKey codes.
bool IsKeyDown(uint32_t key);

// ---------------------------------------------------------------------------
// Native windows

enum WindowClassStyle : uint32_t {
  kClassDoubleClicks = 0x1,  // a second press soon after the first becomes a double click
};

// One class per program is usual; the name identifies the program to the
// window manager. 0 on failure (empty name, null procedure, name in use).
uint32_t RegisterWindowClass(const char* name, WindowProcedure procedure, uint32_t classStyles);
// False while windows of the class exist or for an unknown id.
bool UnregisterWindowClass(uint32_t windowClass);

enum WindowKind : uint32_t {
  kWindowFramed,       // caption, close button and border from the window manager
  kWindowPopup,        // borderless; menus, drop-down lists: never takes the focus
  kWindowToolTopmost,  // borderless, above all others, never takes the focus nor the
                       // pointer: input falls through to the window under it (tooltips)
};

// What a pop-up window is, for the window manager and compositor (their
// placement, shadows and animations follow it).
enum class PopupRole : uint32_t {
  kPopupMenu,     // a context menu or a submenu
  kDropDownMenu,  // a menu dropped from the menu bar
  kDropDownList,  // the list of a drop-down field
};

// Decorations of a framed window, changeable with SetWindowStyle.
enum WindowStyle : uint32_t {
  kStyleResizable = 0x1,     // sizing border; without it the size is fixed
  kStyleMaximiseBox = 0x2,
  kStyleMinimiseBox = 0x4,
  kStyleInTaskbar = 0x8,     // shown in task bars and window lists
};

struct NativeWindowParams {
  uint32_t windowClass = 0;
  WindowKind kind = kWindowPopup;
  uint32_t style = 0;        // WindowStyle bits (framed windows)
  NativeWindow owner = 0;    // dialogs stay above their owner (transient); pop-ups close with it
  PopupRole popupRole = PopupRole::kPopupMenu;  // kWindowPopup only
  int32_t x = 0;             // client area on the screen
  int32_t y = 0;
  int32_t width = 1;         // at least 1
  int32_t height = 1;
  const char* title = "";    // UTF-8
  void* userData = nullptr;
};

// Creates a hidden window. 0 on failure (unknown class, no resources).
NativeWindow CreateNativeWindow(const NativeWindowParams& params);
// Destroys the window at once, without sending it anything; releases its
// capture and focus (the toolkit has already detached its object). Windows it
// owns are not destroyed. False for an unknown id.
bool DestroyNativeWindow(NativeWindow window);
bool IsNativeWindow(NativeWindow window);

void* GetWindowUserData(NativeWindow window);
void SetWindowUserData(NativeWindow window, void* userData);
uint32_t GetWindowStyle(NativeWindow window);
void SetWindowStyle(NativeWindow window, uint32_t style);
// Changes a pop-up's role; takes effect the next time it is shown.
void SetWindowPopupRole(NativeWindow window, PopupRole role);
NativeWindow GetWindowOwner(NativeWindow window);

// UTF-8; invalid sequences are dropped by the back end.
void SetWindowTitle(NativeWindow window, std::string_view utf8);
// One picture of a window's icon: width x height pixels 0xAARRGGBB, straight
// alpha, rows top to bottom.
struct IconImage {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};
// Largest side of an icon picture the back ends accept.
inline constexpr int kMaxIconSide = 1024;
// The window's icon drawn at several sizes, so that the desktop shows each
// place (title bar, task list, switcher) with a picture made for its size
// rather than a scaled one. Pictures without pixels or with a side outside
// 1 .. kMaxIconSide are left out; none left (or count 0) removes the icon.
void SetWindowIcon(NativeWindow window, const IconImage* images, int count);

enum class ShowCommand : uint32_t {
  kHide,
  kShow,            // shown and activated (focus when it may take it)
  kShowInactive,    // shown without activation
  kMinimise,
  kMaximise,        // the work area of its monitor, bounded by the maximum size
  kRestore,         // back from minimised or maximised
};
void ShowNativeWindow(NativeWindow window, ShowCommand command);
// Raises the window above its siblings (and asks to activate a framed one).
void BringNativeWindowToTop(NativeWindow window);
bool IsNativeWindowVisible(NativeWindow window);
bool IsNativeWindowMaximised(NativeWindow window);
bool IsNativeWindowMinimised(NativeWindow window);

// Client rectangle on the screen. Sizes below 1 become 1. A move or resize is
// reported by kMessageMove / kMessageSize.
void MoveNativeWindow(NativeWindow window, int32_t x, int32_t y, int32_t width, int32_t height);
// Client rectangle on the screen; empty for an unknown window.
PlatformRect GetNativeWindowRect(NativeWindow window);
// Minimum and maximum client size (0: no limit), honoured by user resizing and
// maximising. No message asks for them: set them whenever they change.
void SetWindowSizeLimits(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                         int32_t maxHeight);
// Topmost pop-ups and tooltips stay above the program's other windows. A
// framed window's topmost state stays inside the program: an owned (modal)
// window stays above its owner, never above other programs.
void SetWindowTopmost(NativeWindow window, bool topmost);
// A disabled window gets no mouse or keyboard input. Sends kMessageEnable when
// the state changes. Returns the previous state.
bool EnableNativeWindow(NativeWindow window, bool enabled);
bool IsNativeWindowEnabled(NativeWindow window);

// Asks for a kMessagePaint for the window. Any thread. Requests for hidden
// windows are dropped (showing a window asks for a paint itself).
void InvalidateNativeWindow(NativeWindow window);
// Shows pixels (0x00RRGGBB, rows top to bottom, stride in pixels) in the window:
// the dirty rectangle (window coordinates, clipped to both the image and the
// window) is copied from the image at the same place. False for an unknown or
// hidden window or bad arguments.
bool PresentPixels(NativeWindow window, const uint32_t* pixels, int width, int height, int strideInPixels,
                   const PlatformRect& dirty);

// Frame metrics of framed windows; zero where the window manager draws the frame.
struct FrameMetrics {
  int32_t fixedFrameWidth = 0;
  int32_t fixedFrameHeight = 0;
  int32_t sizingFrameWidth = 0;
  int32_t sizingFrameHeight = 0;
  int32_t captionHeight = 0;
};
FrameMetrics GetFrameMetrics();

// ---------------------------------------------------------------------------
// Focus and capture

// Gives the keyboard focus to a window of this program; pop-ups and tool
// windows never take it. kMessageKillFocus and kMessageSetFocus follow through
// the queue. Returns the window that had the focus.
NativeWindow SetFocusWindow(NativeWindow window);
// The window of this program that has the keyboard focus, or 0.
NativeWindow GetFocusWindow();

// Mouse events over every window of the program go to this window until
// released. Without a mouse button held the capture stays inside the program:
// other programs keep their input, and the holder learns that the pointer
// left the program's windows from one move message with that outside
// position. While a button is held the system's pointer is grabbed for the
// holder, so that it also sees moves and the release outside, and the grab
// ends with the last button's release (the capture goes on inside the
// program). A grab the system refuses records no capture. The previous holder
// (if another) is sent kMessageCaptureChanged. Returns the previous holder.
NativeWindow SetCaptureWindow(NativeWindow window);
// The capture of an open pop-up (menu, drop-down list) that must see presses
// outside every window of the program, to close on them: the system's pointer
// is grabbed for it until the capture is released. Keys go to the pop-up
// meanwhile, while the keyboard focus stays where it was. False when the
// system refuses the grab (another program holds one): then no capture is
// recorded and the pop-up should close. Call it after showing the pop-up.
bool SetPopupCaptureWindow(NativeWindow popup);
// Releases the capture; the holder is sent kMessageCaptureChanged.
void ReleaseCaptureWindow();
NativeWindow GetCaptureWindow();

enum class PointerButton : uint32_t { kLeft, kMiddle, kRight };

// Pointer position on the screen.
void GetPointerPosition(int32_t& x, int32_t& y);

// Milliseconds within which a second press is a double click, and the largest
// distance in pixels (each axis) between its presses: the desktop's settings
// where a settings manager publishes them, else 500 ms and 4 pixels.
uint32_t DoubleClickTime();
int32_t DoubleClickDistance();

// The desktop's font resolution in dots per inch as the X resources publish it
// (`Xft.dpi` in the root window's RESOURCE_MANAGER, else the settings
// manager's `Xft/DPI`); 0 when nothing publishes one. 96 is the resolution
// every length of the toolkit is drawn for.
double DisplayDpi();

// The value of `Xft.dpi` in X resource text ("name:\tvalue" lines); 0 when
// the text has no such line or its value is not a positive number.
double XftDpiFromResources(std::string_view resources);

// ---------------------------------------------------------------------------
// Cursors

enum class SystemCursor : uint32_t {
  kArrow,
  kTextBeam,
  kHand,
  kNotAllowed,
  kMove,             // four-way
  kSizeNorthSouth,
  kSizeWestEast,
  kSizeNorthWestSouthEast,
  kSizeNorthEastSouthWest,
};

// Opaque handle; 0 is none.
using CursorHandle = uint32_t;

CursorHandle CreateSystemCursor(SystemCursor shape);
// 32 x 32 one-bit images, 4 bytes per row, most significant bit leftmost:
// where `white` has a bit the pixel is white; elsewhere, where `black` has a
// bit it is black; all other pixels are transparent. The hot spot is where the
// pointer is.
inline constexpr int kCursorImageSize = 32;
inline constexpr size_t kCursorImageBytes = 128;
CursorHandle CreateImageCursor(const uint8_t* white, const uint8_t* black, int hotX, int hotY);
// The current cursor is shown over every window of the program; 0 hides it.
// Returns the previous one.
CursorHandle SetCurrentCursor(CursorHandle cursor);
CursorHandle GetCurrentCursor();
void DestroyCursor(CursorHandle cursor);

// ---------------------------------------------------------------------------
// Clipboard (Unicode text)

enum class ClipboardResult : uint32_t {
  kOk,
  kUnavailable,  // the clipboard could not be reached (no owner answered in time)
  kNoText,       // it holds something, but no text
  kFailed,       // the owner failed to deliver the text
};

// Replaces the clipboard with the text (UTF-16 units). False when the
// clipboard cannot be taken.
bool SetClipboardText(std::u16string_view text);
// Reads the clipboard's text into out (replacing it). A clipboard that holds
// nothing at all gives kNoText. Waits a bounded time for another program.
ClipboardResult GetClipboardText(ZoneVector<char16_t>& out);

// The X11 PRIMARY selection: the text the user selected last, in any program,
// pasted with the middle button. Offering text replaces what PRIMARY holds
// (false when it cannot be taken); reading follows GetClipboardText. A back
// end without such a selection refuses both (kUnavailable).
bool SetPrimarySelectionText(std::u16string_view text);
ClipboardResult GetPrimarySelectionText(ZoneVector<char16_t>& out);

// ---------------------------------------------------------------------------
// Clock, threads, shell

// Milliseconds since an arbitrary start, wrapping at 2^32. Any thread.
uint32_t TickCount();
// The calling thread's system id. Any thread.
uint32_t CurrentThreadId();
// How many calls reached the back end from a thread other than the GUI
// thread: a fault, which debug and sanitizer builds stop at. Any thread.
uint32_t PlatformCallsOffGuiThread();

// Opens a URL, a "mailto:" address or a file with the desktop's handler
// (xdg-open, or the command named by TAPSMITH_OPEN), started detached; the
// outcome is not reported. Any thread.
void ShellOpen(std::string_view target);

// ---------------------------------------------------------------------------
// Parameter packing

constexpr intptr_t PackPoint(int32_t low, int32_t high) {
  return static_cast<intptr_t>(static_cast<uint32_t>(low & 0xFFFF) | (static_cast<uint32_t>(high & 0xFFFF) << 16));
}
constexpr int32_t SignedLowHalf(uintptr_t value) { return static_cast<int16_t>(value & 0xFFFF); }
constexpr int32_t SignedHighHalf(uintptr_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }
constexpr uint32_t LowHalf(uintptr_t value) { return static_cast<uint32_t>(value & 0xFFFF); }
constexpr uint32_t HighHalf(uintptr_t value) { return static_cast<uint32_t>((value >> 16) & 0xFFFF); }

}  // namespace tapsmith
