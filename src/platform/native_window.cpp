// The window table and the native window operations common to both back ends.
#include <algorithm>
#include <cstring>

#include "platform/platform_state.h"

namespace tapsmith {

namespace {

// Replaces the whole contents and stores no terminating zero, which is why names are compared as
// length-bounded views.
void CopyText(ZoneVector<char>& out, std::string_view text) { out.assign(text.begin(), text.end()); }

// `other` must be zero-terminated; the comparison is exact and case-sensitive.
bool SameName(const ZoneVector<char>& name, const char* other) {
  return std::string_view(name.data(), name.size()) == std::string_view(other);
}

}  // namespace

// Id 0 is never looked up, so 0 can stand for "no window" everywhere. The mutex is recursive, so
// callers that already hold windowsMutex (PostMessage, InvalidateNativeWindow) can call this.
NativeWindowRecord* FindWindowRecord(NativeWindow id) {
  if (id == 0) return nullptr;
  PlatformState& state = State();
  std::lock_guard<std::recursive_mutex> lock(state.windowsMutex);
  for (NativeWindowRecord* record : state.windows) {
    if (record->id == id) return record;
  }
  return nullptr;
}

// Hands out the table's own storage without locking. The pointer is valid only until a window is
// added or erased, because push_back or erase may move or shift the elements.
NativeWindowRecord* const* AllWindowRecords(size_t& count) {
  PlatformState& state = State();
  count = state.windows.size();
  return state.windows.data();
}

const WindowClassRecord* FindWindowClass(uint32_t id) {
  for (const WindowClassRecord* record : State().classes) {
    if (record->id == id) return record;
  }
  return nullptr;
}

// Returns 0 for a null or empty name, a null procedure, or a name already registered. Otherwise
// the class gets the next id from nextClassId.
uint32_t RegisterWindowClass(const char* name, WindowProcedure procedure, uint32_t classStyles) {
  PlatformState& state = State();
  if (!name || !*name || !procedure) return 0;
  for (const WindowClassRecord* record : state.classes) {
    if (SameName(record->name, name)) return 0;
  }
  auto* record = new WindowClassRecord();
  record->id = state.nextClassId++;
  record->procedure = procedure;
  record->styles = classStyles;
  CopyText(record->name, name);
  state.classes.push_back(record);
  return record->id;
}

// Refuses while any window still uses the class, so SendMessage never meets a window whose class
// record has been freed.
bool UnregisterWindowClass(uint32_t windowClass) {
  PlatformState& state = State();
  for (const NativeWindowRecord* window : state.windows) {
    if (window->windowClass == windowClass) return false;
  }
  for (auto it = state.classes.begin(); it != state.classes.end(); ++it) {
    if ((*it)->id != windowClass) continue;
    WindowClassRecord* record = *it;
    state.classes.erase(it);
    delete record;
    return true;
  }
  return false;
}

NativeWindow CreateNativeWindow(const NativeWindowParams& params) {
  PlatformState& state = State();
  const WindowClassRecord* windowClass = FindWindowClass(params.windowClass);
  if (!state.backEnd || !windowClass) return 0;
  auto* record = new NativeWindowRecord();
  record->id = state.nextWindowId++;
  record->windowClass = params.windowClass;
  record->kind = params.kind;
  // Only framed windows keep a style; other kinds store 0, and SetWindowStyle ignores them later.
  record->style = params.kind == kWindowFramed ? params.style : 0;
  // An owner that is not a live window is replaced by 0 rather than kept as a dangling id.
  record->owner = FindWindowRecord(params.owner) ? params.owner : 0;
  record->popupRole = params.popupRole;
  // Width and height are clamped to at least 1: x = 10 with width 0 gives left 10 and right 11.
  record->rect = {params.x, params.y, params.x + std::max(params.width, 1), params.y + std::max(params.height, 1)};
  record->restoreRect = record->rect;
  record->topmost = params.kind == kWindowToolTopmost;
  record->userData = params.userData;
  CopyText(record->title, params.title ? params.title : "");
  // The back end sees the record before it joins the table. On failure the record is freed and 0
  // returned, and the id taken from nextWindowId is not reused.
  if (!state.backEnd->CreateWindow(*record, *windowClass)) {
    delete record;
    return 0;
  }
  // The table is changed under the lock because PostMessage and InvalidateNativeWindow may search
  // it from other threads.
  std::lock_guard<std::recursive_mutex> lock(state.windowsMutex);
  state.windows.push_back(record);
  return record->id;
}

bool DestroyNativeWindow(NativeWindow window) {
  PlatformState& state = State();
  NativeWindowRecord* record = FindWindowRecord(window);
  if (!record) return false;
  // Capture is dropped first, and the back end is told to release its grab. Focus and the click
  // window are then cleared silently, with no kill-focus message. Queued messages and the paint
  // request are forgotten before the back end destroys the window, and the record is freed last.
  if (state.capture == window) {
    state.capture = 0;
    state.popupCapture = false;
    state.backEnd->Capture(nullptr, false);
  }
  if (state.focus == window) state.focus = 0;
  if (state.clickWindow == window) state.clickWindow = 0;
  state.queue->Forget(window);
  state.backEnd->DestroyWindow(*record);
  {
    std::lock_guard<std::recursive_mutex> lock(state.windowsMutex);
    state.windows.erase(std::find(state.windows.begin(), state.windows.end(), record));
  }
  delete record;
  return true;
}

bool IsNativeWindow(NativeWindow window) { return FindWindowRecord(window) != nullptr; }

void* GetWindowUserData(NativeWindow window) {
  NativeWindowRecord* record = FindWindowRecord(window);
  return record ? record->userData : nullptr;
}

void SetWindowUserData(NativeWindow window, void* userData) {
  if (NativeWindowRecord* record = FindWindowRecord(window)) record->userData = userData;
}

uint32_t GetWindowStyle(NativeWindow window) {
  NativeWindowRecord* record = FindWindowRecord(window);
  return record ? record->style : 0;
}

void SetWindowStyle(NativeWindow window, uint32_t style) {
  NativeWindowRecord* record = FindWindowRecord(window);
  if (!record || record->kind != kWindowFramed || record->style == style) return;
  record->style = style;
  State().backEnd->ApplyStyle(*record);
}

NativeWindow GetWindowOwner(NativeWindow window) {
  NativeWindowRecord* record = FindWindowRecord(window);
  return record ? record->owner : 0;
}

void SetWindowTitle(NativeWindow window, std::string_view utf8) {
  NativeWindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  CopyText(record->title, utf8);
  State().backEnd->ApplyTitle(*record);
}

void SetWindowIcon(NativeWindow window, const IconImage* images, int count) {
  NativeWindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  ZoneVector<IconImage> usable;
  // A null array makes the loop run zero times. Pictures with no pixels, a side under 1, or a side
  // over kMaxIconSide are skipped, and the back end gets only what is left, possibly nothing.
  for (int i = 0; images && i < count; ++i) {
    const IconImage& image = images[i];
    if (image.pixels && image.width >= 1 && image.height >= 1 && image.width <= kMaxIconSide &&
        image.height <= kMaxIconSide) {
      usable.push_back(image);
    }
  }
  State().backEnd->ApplyIcon(*record, usable.data(), static_cast<int>(usable.size()));
}

void SetWindowPopupRole(NativeWindow window, PopupRole role) {
  if (NativeWindowRecord* record = FindWindowRecord(window)) record->popupRole = role;
}

void ShowNativeWindow(NativeWindow window, ShowCommand command) {
  NativeWindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  // Hiding or minimising a visible framed window first cancels its pop-ups, so menus and lists do
  // not stay on screen without their owner.
  bool goesAway = command == ShowCommand::kHide || command == ShowCommand::kMinimise;
  if (goesAway && record->kind == kWindowFramed && record->visible) CancelPopupsOf(window);
  State().backEnd->Show(*record, command);
}

void BringNativeWindowToTop(NativeWindow window) {
  if (NativeWindowRecord* record = FindWindowRecord(window)) State().backEnd->Raise(*record);
}

bool IsNativeWindowVisible(NativeWindow window) {
  NativeWindowRecord* record = FindWindowRecord(window);
  return record && record->visible;
}

bool IsNativeWindowMaximised(NativeWindow window) {
  NativeWindowRecord* record = FindWindowRecord(window);
  return record && record->maximised;
}

bool IsNativeWindowMinimised(NativeWindow window) {
  NativeWindowRecord* record = FindWindowRecord(window);
  return record && record->minimised;
}

void MoveNativeWindow(NativeWindow window, int32_t x, int32_t y, int32_t width, int32_t height) {
  NativeWindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  PlatformRect rect{x, y, x + std::max(width, 1), y + std::max(height, 1)};
  // An unchanged rectangle produces neither size messages nor a back-end move.
  if (rect.left == record->rect.left && rect.top == record->rect.top && rect.right == record->rect.right &&
      rect.bottom == record->rect.bottom) {
    return;
  }
  // The record and the size messages are updated before the back end moves the native window.
  ReportGeometry(*record, rect, record->maximised, record->minimised, true);
  // The size message may have destroyed the window.
  if (FindWindowRecord(window) == record) State().backEnd->Move(*record);
}

PlatformRect GetNativeWindowRect(NativeWindow window) {
  NativeWindowRecord* record = FindWindowRecord(window);
  return record ? record->rect : PlatformRect{};
}

void SetWindowSizeLimits(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                         int32_t maxHeight) {
  NativeWindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  // Negative limits become 0; MaximisedWindowRect treats a maximum of 0 as no limit.
  record->minWidth = std::max(minWidth, 0);
  record->minHeight = std::max(minHeight, 0);
  record->maxWidth = std::max(maxWidth, 0);
  record->maxHeight = std::max(maxHeight, 0);
  State().backEnd->ApplySizeLimits(*record);
}

void SetWindowTopmost(NativeWindow window, bool topmost) {
  NativeWindowRecord* record = FindWindowRecord(window);
  if (!record || record->topmost == topmost) return;
  record->topmost = topmost;
  State().backEnd->ApplyTopmost(*record);
}

bool EnableNativeWindow(NativeWindow window, bool enabled) {
  PlatformState& state = State();
  NativeWindowRecord* record = FindWindowRecord(window);
  if (!record) return false;
  bool previous = record->enabled;
  // Returns the state before the call. When it already matches, nothing is applied and no
  // kMessageEnable is sent.
  if (previous == enabled) return previous;
  record->enabled = enabled;
  // A disabled window cannot keep the capture; it gets kMessageCaptureChanged before its
  // kMessageEnable.
  if (!enabled && state.capture == window) ReleaseCaptureWindow();
  state.backEnd->ApplyEnabled(*record);
  SendMessage(window, kMessageEnable, enabled ? 1 : 0, 0);
  return previous;
}

bool IsNativeWindowEnabled(NativeWindow window) {
  NativeWindowRecord* record = FindWindowRecord(window);
  return record && record->enabled;
}

void InvalidateNativeWindow(NativeWindow window) {
  PlatformState& state = State();
  // The lock is held across the lookup and the request, so a window being destroyed on the GUI
  // thread cannot be erased in between. Hidden windows get no paint request.
  std::lock_guard<std::recursive_mutex> lock(state.windowsMutex);
  NativeWindowRecord* record = FindWindowRecord(window);
  if (record && record->visible && state.queue) state.queue->RequestPaint(window);
}

bool PresentPixels(NativeWindow window, const uint32_t* pixels, int width, int height, int strideInPixels,
                   const PlatformRect& dirty) {
  NativeWindowRecord* record = FindWindowRecord(window);
  // Returns false for a missing or hidden window, null pixels, an empty buffer, or a stride
  // shorter than a row.
  if (!record || !record->visible || !pixels || width < 1 || height < 1 || strideInPixels < width) return false;
  // The dirty rectangle is clipped to both the buffer and the window. For example, dirty
  // {-5,0,300,200} with a 250 x 150 buffer and a 200 x 100 window gives {0,0,200,100}. An empty
  // result counts as success without reaching the back end.
  PlatformRect clipped{std::max(dirty.left, 0), std::max(dirty.top, 0),
                       std::min({dirty.right, width, record->rect.Width()}),
                       std::min({dirty.bottom, height, record->rect.Height()})};
  if (clipped.Empty()) return true;
  return State().backEnd->Present(*record, pixels, width, height, strideInPixels, clipped);
}

// Both back ends report a default-constructed FrameMetrics.
FrameMetrics GetFrameMetrics() { return FrameMetrics{}; }

}  // namespace tapsmith
