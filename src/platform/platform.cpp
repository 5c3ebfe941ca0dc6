// Back-end choice, the message functions, focus, capture, cursors, monitors,
// clipboard and clock: the parts of the platform layer that both back ends share.
#include "platform/platform.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/platform_state.h"

namespace tapsmith {

// Added to every TickCount reading; it is atomic so any thread can read it, and the sum wraps with
// the 32-bit clock.
std::atomic<uint32_t> gClockOffset{0};

PlatformState& State() {
  // Function-local static initialisation is thread-safe, so the first caller on any thread creates
  // the state exactly once.
  static PlatformState* state = new PlatformState();  // lives until exit; other threads may still post
  return *state;
}

// ---------------------------------------------------------------------------
// Start and end

bool InitialisePlatform(PlatformKind kind) {
  PlatformState& state = State();
  // A second call succeeds without changing the back end, even when it asks for a different kind.
  if (state.backEnd) return true;
  PlatformBackEnd* backEnd = nullptr;
#if TAPSMITH_HAVE_X11
  const char* headless = std::getenv("TAPSMITH_HEADLESS");
  // Any non-empty value other than "0" selects the headless back end, but only for kAutomatic. An
  // explicit kX11 ignores it and fails if X11 cannot start, while kAutomatic falls back to
  // headless.
  bool headlessAsked = headless && *headless && std::string_view(headless) != "0";
  if (kind == PlatformKind::kX11 || (kind == PlatformKind::kAutomatic && !headlessAsked)) {
    backEnd = CreateX11BackEnd();
    if (!backEnd && kind == PlatformKind::kX11) return false;
  }
#else
  if (kind == PlatformKind::kX11) return false;
#endif
  if (!backEnd) backEnd = CreateHeadlessBackEnd();
  auto* queue = new MessageQueue();
  // The queue needs a working eventfd. On any failure both objects are freed and the state stays
  // untouched, so a later call can try again.
  if (!backEnd || !queue->Valid()) {
    delete backEnd;
    delete queue;
    return false;
  }
  // The queue is stored before the back end, so code that checks backEnd can rely on queue being
  // set.
  state.queue = queue;
  state.backEnd = CheckGuiThread(backEnd);
  return true;
}

void ShutdownPlatform() {
  PlatformState& state = State();
  if (!state.backEnd) return;
  while (!state.windows.empty()) DestroyNativeWindow(state.windows.back()->id);
  state.backEnd->ApplyCursor(nullptr);
  state.currentCursor = 0;
  while (!state.cursors.empty()) DestroyCursor(state.cursors.back()->handle);
  for (WindowClassRecord* record : state.classes) delete record;
  state.classes.clear();
  delete state.backEnd;
  state.backEnd = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(state.windowsMutex);
    MessageQueue* queue = state.queue;
    state.queue = nullptr;
    delete queue;
  }
  state.focus = 0;
  state.capture = 0;
  state.popupCapture = false;
  state.clickWindow = 0;
  std::fill(std::begin(state.keyDown), std::end(state.keyDown), false);
}

PlatformKind CurrentPlatformKind() {
  PlatformBackEnd* backEnd = State().backEnd;
  // kAutomatic here means no back end is running.
  return backEnd ? backEnd->Kind() : PlatformKind::kAutomatic;
}

// ---------------------------------------------------------------------------
// Monitors

int MonitorCount() {
  PlatformBackEnd* backEnd = State().backEnd;
  return backEnd ? backEnd->MonitorCount() : 0;
}

bool GetMonitor(int index, MonitorInfo& out) {
  PlatformBackEnd* backEnd = State().backEnd;
  return backEnd && index >= 0 && backEnd->Monitor(index, out);
}

// Returns the first monitor, in index order, whose area contains the point, or -1 when none does.
int MonitorFromPoint(int32_t x, int32_t y) {
  int count = MonitorCount();
  MonitorInfo monitor;
  for (int index = 0; index < count; ++index) {
    if (GetMonitor(index, monitor) && monitor.area.Contains(x, y)) return index;
  }
  return -1;
}

// Chooses the monitor with the largest overlap. Ties go to the lower index because the test is
// strict, and -1 means the window overlaps no monitor. For example, window {0,0,100,100} against a
// monitor starting at x = 50 overlaps 50 x 100 = 5000; int64 keeps large products from
// overflowing.
int MonitorFromNativeWindow(NativeWindow window) {
  NativeWindowRecord* record = FindWindowRecord(window);
  if (!record) return -1;
  int count = MonitorCount();
  int best = -1;
  int64_t bestArea = 0;
  MonitorInfo monitor;
  for (int index = 0; index < count; ++index) {
    if (!GetMonitor(index, monitor)) continue;
    int64_t w = std::min(record->rect.right, monitor.area.right) - std::max(record->rect.left, monitor.area.left);
    int64_t h = std::min(record->rect.bottom, monitor.area.bottom) - std::max(record->rect.top, monitor.area.top);
    if (w > 0 && h > 0 && w * h > bestArea) {
      bestArea = w * h;
      best = index;
    }
  }
  return best;
}

// Returns the primary monitor's work area, else the first monitor's, else an empty rectangle when
// no monitor answers.
PlatformRect DesktopWorkArea() {
  int count = MonitorCount();
  MonitorInfo monitor;
  PlatformRect first;
  for (int index = 0; index < count; ++index) {
    if (!GetMonitor(index, monitor)) continue;
    if (monitor.primary) return monitor.workArea;
    if (index == 0) first = monitor.workArea;
  }
  return first;
}

// Uses the work area of the window's monitor, or of the desktop when the window is on none, capped
// by the maximum size and kept at the top left. A 1920 x 1040 area with maxWidth 800 gives
// {0,0,800,1040}.
PlatformRect MaximisedWindowRect(const NativeWindowRecord& window) {
  int monitor = MonitorFromNativeWindow(window.id);
  MonitorInfo info;
  PlatformRect area = monitor >= 0 && GetMonitor(monitor, info) ? info.workArea : DesktopWorkArea();
  int32_t width = area.Width();
  int32_t height = area.Height();
  if (window.maxWidth > 0) width = std::min(width, window.maxWidth);
  if (window.maxHeight > 0) height = std::min(height, window.maxHeight);
  return {area.left, area.top, area.left + width, area.top + height};
}

// ---------------------------------------------------------------------------
// Messages

namespace {

// Runs only when a message is removed, so keyDown follows input as the program consumes it, not as
// it arrives. Clearing cancelQueued lets CancelPopupsOf post another cancel later.
void NoteHandedOut(const Message& message) {
  bool* keys = State().keyDown;
  switch (message.code) {
    case kMessageCancelMode:
      if (NativeWindowRecord* record = FindWindowRecord(message.window)) record->cancelQueued = false;
      break;
    case kMessageKeyDown:
    case kMessageKeyUp:
      // Key codes at or above kVirtualKeyCount are not tracked.
      if (message.wParam < kVirtualKeyCount) keys[message.wParam] = message.code == kMessageKeyDown;
      break;
    default:
      if (!IsPointerMessage(message.code)) break;
      // Each pointer message overwrites the modifier and button states from its wParam bits.
      keys[kKeyShift] = (message.wParam & kMouseShift) != 0;
      keys[kKeyControl] = (message.wParam & kMouseControl) != 0;
      keys[kKeyLeftButton] = (message.wParam & kMouseLeft) != 0;
      keys[kKeyRightButton] = (message.wParam & kMouseRight) != 0;
      keys[kKeyMiddleButton] = (message.wParam & kMouseMiddle) != 0;
      break;
  }
}

// timeout: 0 do not wait, negative wait without limit.
bool NextMessage(Message& out, bool remove, int timeout) {
  PlatformState& state = State();
  out = Message{};
  if (!state.backEnd) return false;
  uint32_t start = TickCount();
  for (;;) {
    state.backEnd->CollectEvents();
    // Posted messages always come before paints, so a paint is handed out only when nothing else
    // is queued.
    if (state.queue->TakePosted(out, remove)) {
      if (remove) NoteHandedOut(out);
      return true;
    }
    NativeWindow window;
    while (state.queue->TakePaint(window, remove)) {
      NativeWindowRecord* record = FindWindowRecord(window);
      // Requests for windows that have vanished or been hidden are skipped rather than handed out.
      if (record && record->visible) {
        out = Message{window, kMessagePaint, 0, 0, TickCount()};
        return true;
      }
      // When only peeking, TakePaint leaves the request in place, so it has to be removed
      // explicitly or the loop would keep finding it.
      if (!remove) state.queue->TakePaint(window, true);  // a stale request: drop it
    }
    int wait = -1;
    if (timeout == 0) return false;
    if (timeout > 0) {
      // Unsigned subtraction keeps elapsed correct across a clock wrap. With timeout 100 and
      // elapsed 30, the wait is 70.
      uint32_t elapsed = TickCount() - start;
      if (elapsed >= static_cast<uint32_t>(timeout)) return false;
      wait = timeout - static_cast<int>(elapsed);
    }
    // A Wake that lands after CollectEvents leaves the descriptor readable, so it is not lost.
    // Drain then resets it, and the loop collects again.
    state.backEnd->WaitForEvents(state.queue->WakeDescriptor(), wait);
    state.queue->Drain();
  }
}

}  // namespace

bool PostMessage(NativeWindow window, uint32_t code, uintptr_t wParam, intptr_t lParam) {
  PlatformState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.windowsMutex);
  // Window 0 is accepted for thread messages such as quit, and unknown windows are refused. The
  // lock keeps ShutdownPlatform from deleting the queue in the middle of the post.
  if (!state.queue || (window != 0 && !FindWindowRecord(window))) return false;
  state.queue->Post(Message{window, code, wParam, lParam, TickCount()});
  return true;
}

// Runs the class procedure directly on the calling thread, bypassing the queue; it returns 0 for
// an unknown window or class.
intptr_t SendMessage(NativeWindow window, uint32_t code, uintptr_t wParam, intptr_t lParam) {
  NativeWindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  const WindowClassRecord* windowClass = FindWindowClass(record->windowClass);
  return windowClass ? windowClass->procedure(window, code, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode) { PostMessage(0, kMessageQuit, static_cast<uintptr_t>(exitCode), 0); }

bool GetMessage(Message& out) {
  // Without a back end nothing can ever arrive: report it like the quit message.
  if (!NextMessage(out, true, -1)) return false;
  return out.code != kMessageQuit;
}

bool PeekMessage(Message& out, bool remove) { return NextMessage(out, remove, 0); }

bool GetMessageTimeout(Message& out, uint32_t milliseconds) {
  // Limits above INT_MAX are clamped to 0x7FFFFFFF so they stay positive, because a negative value
  // would mean waiting forever. Zero becomes 1 ms, because 0 would mean no wait at all.
  int limit = static_cast<int>(std::min<uint32_t>(milliseconds, 0x7FFFFFFF));
  if (!NextMessage(out, true, limit == 0 ? 1 : limit)) {
    // Returns false both on timeout and on quit; callers tell them apart by code, which is 0 after
    // a timeout.
    out.code = 0;
    return false;
  }
  return out.code != kMessageQuit;
}

intptr_t DispatchMessage(const Message& message) {
  // Thread messages (window 0) have no procedure and are not dispatched.
  if (message.window == 0) return 0;
  return SendMessage(message.window, message.code, message.wParam, message.lParam);
}

void WakeMessageWait() {
  PlatformState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.windowsMutex);
  if (state.queue) state.queue->Wake();
}

intptr_t DefaultWindowProcedure(NativeWindow window, uint32_t code, uintptr_t wParam, intptr_t) {
  switch (code) {
    case kMessageSystemCommand:
      // The low four bits of the command are masked off before matching.
      switch (wParam & 0xFFF0) {
        case kCommandClose:
          // Close goes through kMessageClose, so a procedure can refuse it; the default below
          // destroys the window.
          SendMessage(window, kMessageClose);
          break;
        case kCommandMinimise:
          ShowNativeWindow(window, ShowCommand::kMinimise);
          break;
        case kCommandMaximise:
          ShowNativeWindow(window, ShowCommand::kMaximise);
          break;
        case kCommandRestore:
          ShowNativeWindow(window, ShowCommand::kRestore);
          break;
        default:
          break;
      }
      return 0;
    case kMessageClose:
      DestroyNativeWindow(window);
      return 0;
    default:
      return 0;
  }
}

bool IsKeyDown(uint32_t key) { return key < kVirtualKeyCount && State().keyDown[key]; }

// ---------------------------------------------------------------------------
// Focus and capture

NativeWindow SetFocusWindow(NativeWindow window) {
  PlatformState& state = State();
  NativeWindow previous = state.focus;
  NativeWindowRecord* record = FindWindowRecord(window);
  // Only enabled framed windows that are not already focused are requested. The focus changes only
  // when the back end calls ReportFocus, so GetFocusWindow may still return the old window right
  // after this returns.
  if (!record || record->kind != kWindowFramed || !record->enabled || window == state.focus) return previous;
  state.backEnd->RequestFocus(*record);
  return previous;
}

NativeWindow GetFocusWindow() { return State().focus; }

namespace {

// Moves the capture to the window; false (nothing changed) when the system
// refused the grab it needs.
bool TakeCapture(NativeWindow window, bool popup) {
  PlatformState& state = State();
  NativeWindowRecord* record = FindWindowRecord(window);
  // The back end is asked first, and a refused grab leaves the state untouched. The previous
  // holder is then told synchronously, with the new holder in lParam.
  if (!record || !state.backEnd || !state.backEnd->Capture(record, popup)) return false;
  NativeWindow previous = state.capture;
  state.capture = window;
  state.popupCapture = popup;
  if (previous != 0 && previous != window) SendMessage(previous, kMessageCaptureChanged, 0, window);
  return true;
}

}  // namespace

NativeWindow SetCaptureWindow(NativeWindow window) {
  NativeWindow previous = State().capture;
  // Returns the previous holder even when the grab is refused.
  TakeCapture(window, false);
  return previous;
}

bool SetPopupCaptureWindow(NativeWindow popup) {
  NativeWindowRecord* record = FindWindowRecord(popup);
  // Only visible, non-framed windows can hold a pop-up capture.
  if (!record || record->kind == kWindowFramed || !record->visible) return false;
  return TakeCapture(popup, true);
}

void ReleaseCaptureWindow() {
  PlatformState& state = State();
  NativeWindow previous = state.capture;
  if (previous == 0) return;
  state.capture = 0;
  state.popupCapture = false;
  state.backEnd->Capture(nullptr, false);
  // The previous holder is told synchronously, with lParam 0 since no window takes over.
  SendMessage(previous, kMessageCaptureChanged, 0, 0);
}

NativeWindow GetCaptureWindow() { return State().capture; }

void GetPointerPosition(int32_t& x, int32_t& y) {
  x = y = 0;
  if (PlatformBackEnd* backEnd = State().backEnd) backEnd->PointerPosition(x, y);
}

uint32_t DoubleClickTime() {
  PlatformBackEnd* backEnd = State().backEnd;
  // Without a back end, 500 ms and 4 pixels are the fallback values.
  return backEnd ? backEnd->DoubleClickTime() : 500;
}

int32_t DoubleClickDistance() {
  PlatformBackEnd* backEnd = State().backEnd;
  return backEnd ? backEnd->DoubleClickDistance() : 4;
}

double DisplayDpi() {
  PlatformBackEnd* backEnd = State().backEnd;
  return backEnd ? backEnd->DisplayDpi() : 0.0;
}

// Called by back ends when the system focus changes. Pop-ups of the old window are cancelled
// first, then kill-focus and set-focus are posted. Kill-focus is skipped when the old window no
// longer exists.
void ReportFocus(NativeWindowRecord* window) {
  PlatformState& state = State();
  NativeWindow next = window ? window->id : 0;
  NativeWindow previous = state.focus;
  if (next == previous) return;
  state.focus = next;
  // Menus and lists of a window that lost the focus (Alt+Tab, a dialog
  // opening) must not float over what took it.
  if (previous) CancelPopupsOf(previous);
  if (previous && FindWindowRecord(previous)) PostMessage(previous, kMessageKillFocus, next, 0);
  if (next) PostMessage(next, kMessageSetFocus, previous, 0);
}

// The system has already dropped the grab, so only the state is cleared; the holder learns of it
// through a posted message, not a sent one.
void ReportCaptureLost() {
  PlatformState& state = State();
  NativeWindow previous = state.capture;
  if (previous == 0) return;
  state.capture = 0;
  state.popupCapture = false;
  PostMessage(previous, kMessageCaptureChanged, 0, 0);
}

namespace {

// The framed window a pop-up belongs to, through pop-ups owned by pop-ups.
NativeWindow TopOwnerOf(const NativeWindowRecord& window) {
  const NativeWindowRecord* current = &window;
  // Follows owners up to the first framed window, which is returned as is. The depth cap of 64
  // stops owner cycles, and a chain ending at a missing window gives 0.
  for (int depth = 0; current && current->kind != kWindowFramed && depth < 64; ++depth) {
    current = FindWindowRecord(current->owner);
  }
  return current ? current->id : 0;
}

}  // namespace

void CancelPopupsOf(NativeWindow owner) {
  PlatformState& state = State();
  NativeWindowRecord* holder = FindWindowRecord(state.capture);
  // A pop-up capture held by the owner, or by any pop-up under it, is dropped first.
  if (holder && state.popupCapture && (holder->id == owner || TopOwnerOf(*holder) == owner)) {
    state.backEnd->Capture(nullptr, false);
    ReportCaptureLost();
  }
  size_t count = 0;
  NativeWindowRecord* const* windows = AllWindowRecords(count);
  for (size_t i = 0; i < count; ++i) {
    NativeWindowRecord& window = *windows[i];
    // Each visible pop-up under the owner gets one kMessageCancelMode. cancelQueued blocks repeats
    // until NoteHandedOut clears it.
    if (window.kind != kWindowFramed && window.visible && !window.cancelQueued && window.id != owner &&
        TopOwnerOf(window) == owner) {
      window.cancelQueued = true;
      PostMessage(window.id, kMessageCancelMode);
    }
  }
}

NativeWindowRecord* PointerTarget(NativeWindowRecord* under) {
  PlatformState& state = State();
  // The capture holder gets pointer input even when the pointer is over another window; a capture
  // id whose window is gone falls back to the window under the pointer.
  if (state.capture) {
    if (NativeWindowRecord* holder = FindWindowRecord(state.capture)) return holder;
  }
  return under;
}

// ---------------------------------------------------------------------------
// Cursors

namespace {

CursorRecord* FindCursor(CursorHandle handle) {
  for (CursorRecord* record : State().cursors) {
    if (record->handle == handle) return record;
  }
  return nullptr;
}

CursorHandle AddCursor(CursorRecord* record) {
  PlatformState& state = State();
  if (!state.backEnd) {
    delete record;
    return 0;
  }
  // The handle is taken before the back end is asked, so a failed creation still uses up a number.
  record->handle = state.nextCursor++;
  if (!state.backEnd->CreateCursor(*record)) {
    delete record;
    return 0;
  }
  state.cursors.push_back(record);
  return record->handle;
}

}  // namespace

CursorHandle CreateSystemCursor(SystemCursor shape) {
  // Shapes beyond the last known enumerator are rejected with 0.
  if (static_cast<uint32_t>(shape) > static_cast<uint32_t>(SystemCursor::kSizeNorthEastSouthWest)) return 0;
  auto* record = new CursorRecord();
  record->system = true;
  record->shape = shape;
  return AddCursor(record);
}

CursorHandle CreateImageCursor(const uint8_t* white, const uint8_t* black, int hotX, int hotY) {
  // The hotspot must lie inside the image; each plane copies exactly kCursorImageBytes from the
  // caller.
  if (!white || !black || hotX < 0 || hotY < 0 || hotX >= kCursorImageSize || hotY >= kCursorImageSize) return 0;
  auto* record = new CursorRecord();
  record->system = false;
  std::copy(white, white + kCursorImageBytes, record->white);
  std::copy(black, black + kCursorImageBytes, record->black);
  record->hotX = hotX;
  record->hotY = hotY;
  return AddCursor(record);
}

CursorHandle SetCurrentCursor(CursorHandle cursor) {
  PlatformState& state = State();
  CursorHandle previous = state.currentCursor;
  CursorRecord* record = FindCursor(cursor);
  // An unknown handle becomes 0, which means no cursor. Nothing reaches the back end when the
  // cursor is unchanged, and the old handle is returned either way.
  if (!record) cursor = 0;
  if (cursor == previous || !state.backEnd) return previous;
  state.currentCursor = cursor;
  state.backEnd->ApplyCursor(record);
  return previous;
}

CursorHandle GetCurrentCursor() { return State().currentCursor; }

const CursorRecord* CurrentCursorRecord() { return FindCursor(State().currentCursor); }

void DestroyCursor(CursorHandle cursor) {
  PlatformState& state = State();
  CursorRecord* record = FindCursor(cursor);
  if (!record) return;
  // The current cursor is cleared before destruction, so the back end never shows a freed cursor.
  if (state.currentCursor == cursor) {
    state.currentCursor = 0;
    state.backEnd->ApplyCursor(nullptr);
  }
  state.backEnd->DestroyCursor(*record);
  state.cursors.erase(std::find(state.cursors.begin(), state.cursors.end(), record));
  delete record;
}

// ---------------------------------------------------------------------------
// Clipboard

bool SetClipboardText(std::u16string_view text) {
  PlatformBackEnd* backEnd = State().backEnd;
  return backEnd && backEnd->SetClipboardText(text);
}

ClipboardResult GetClipboardText(ZoneVector<char16_t>& out) {
  // The output is cleared first, so it is empty whenever no text is read.
  out.clear();
  PlatformBackEnd* backEnd = State().backEnd;
  return backEnd ? backEnd->GetClipboardText(out) : ClipboardResult::kUnavailable;
}

bool SetPrimarySelectionText(std::u16string_view text) {
  PlatformBackEnd* backEnd = State().backEnd;
  return backEnd && backEnd->SetPrimaryText(text);
}

ClipboardResult GetPrimarySelectionText(ZoneVector<char16_t>& out) {
  out.clear();
  PlatformBackEnd* backEnd = State().backEnd;
  return backEnd ? backEnd->GetPrimaryText(out) : ClipboardResult::kUnavailable;
}

// ---------------------------------------------------------------------------
// Clock and threads

uint32_t TickCount() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Monotonic milliseconds truncated to 32 bits wrap about every 49.7 days (2^32 ms), so intervals
  // must be taken by unsigned subtraction, as NextMessage does.
  uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(milliseconds) + gClockOffset.load(std::memory_order_relaxed);
}

// Returns the kernel thread id from gettid, not a pthread handle.
uint32_t CurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

}  // namespace tapsmith
