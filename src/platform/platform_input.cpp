// Turning what a back end saw (input, geometry, exposure, close requests) into
// messages, with the double clicks and surrogate pairs the toolkit expects.
#include <cstdlib>

#include "platform/platform_state.h"

namespace tapsmith {

namespace {

void Deliver(NativeWindowRecord& window, uint32_t code, uintptr_t wParam, intptr_t lParam, bool send) {
  if (send) {
    SendMessage(window.id, code, wParam, lParam);
  } else {
    PostMessage(window.id, code, wParam, lParam);
  }
}

void Queue(NativeWindowRecord& window, uint32_t code, uintptr_t wParam, intptr_t lParam, uint32_t time) {
  State().queue->Post(Message{window.id, code, wParam, lParam, time});
}

// Keys for the focus window go to an open pop-up holding the capture: it
// never has the focus itself (the focus window's fields must not commit).
NativeWindowRecord& KeyTarget(NativeWindowRecord& focus) {
  PlatformState& state = State();
  if (state.popupCapture) {
    if (NativeWindowRecord* popup = FindWindowRecord(state.capture)) return *popup;
  }
  return focus;
}

}  // namespace

void ReportGeometry(NativeWindowRecord& window, const PlatformRect& rect, bool maximised, bool minimised,
                    bool send) {
  bool moved = rect.left != window.rect.left || rect.top != window.rect.top;
  bool resized = rect.Width() != window.rect.Width() || rect.Height() != window.rect.Height();
  bool stateChanged = maximised != window.maximised || minimised != window.minimised;
  window.rect = rect;
  window.maximised = maximised;
  window.minimised = minimised;
  NativeWindow id = window.id;
  if (moved) Deliver(window, kMessageMove, 0, PackPoint(rect.left, rect.top), send);
  // The move message may have destroyed the window.
  NativeWindowRecord* still = FindWindowRecord(id);
  if (!still || !(resized || stateChanged)) return;
  SizeKind kind = minimised ? kSizeMinimised : maximised ? kSizeMaximised : kSizeRestored;
  intptr_t size = minimised ? 0 : PackPoint(rect.Width(), rect.Height());
  Deliver(*still, kMessageSize, kind, size, send);
}

void ReportExposed(NativeWindowRecord& window) {
  if (window.visible) State().queue->RequestPaint(window.id);
}

void ReportCloseRequest(NativeWindowRecord& window) { ReportSystemCommand(window, kCommandClose); }

void ReportSystemCommand(NativeWindowRecord& window, SystemCommand command) {
  // A disabled window (the owner under a modal dialog) takes no close,
  // minimise or maximise from the window manager: a close would destroy the
  // owner while the dialog still runs on it.
  if (!window.enabled) return;
  Queue(window, kMessageSystemCommand, command, 0, TickCount());
}

void ReportPointerMove(NativeWindowRecord& window, int32_t x, int32_t y, uint32_t keys, uint32_t time) {
  if (!window.enabled) return;
  Queue(window, kMessageMouseMove, keys, PackPoint(x, y), time);
}

void ReportPointerButton(NativeWindowRecord& window, PointerButton button, bool pressed, int32_t x, int32_t y,
                         uint32_t keys, uint32_t time) {
  PlatformState& state = State();
  if (!window.enabled) {
    state.clickWindow = 0;
    return;
  }
  static constexpr uint32_t kDown[] = {kMessageLeftDown, kMessageMiddleDown, kMessageRightDown};
  static constexpr uint32_t kUp[] = {kMessageLeftUp, kMessageMiddleUp, kMessageRightUp};
  static constexpr uint32_t kDouble[] = {kMessageLeftDoubleClick, kMessageMiddleDoubleClick,
                                         kMessageRightDoubleClick};
  uint32_t index = static_cast<uint32_t>(button);
  if (!pressed) {
    Queue(window, kUp[index], keys, PackPoint(x, y), time);
    return;
  }
  uint32_t code = kDown[index];
  const WindowClassRecord* windowClass = FindWindowClass(window.windowClass);
  bool wantsDoubles = windowClass && (windowClass->styles & kClassDoubleClicks);
  // Screen positions, so that a window moved between the presses does not count.
  int32_t screenX = window.rect.left + x;
  int32_t screenY = window.rect.top + y;
  if (wantsDoubles && state.clickWindow == window.id && state.clickButton == index &&
      time - state.clickTime <= DoubleClickTime() && std::abs(screenX - state.clickX) <= DoubleClickDistance() &&
      std::abs(screenY - state.clickY) <= DoubleClickDistance()) {
    code = kDouble[index];
    state.clickWindow = 0;  // a third press starts a new pair
  } else {
    state.clickWindow = window.id;
    state.clickButton = index;
    state.clickTime = time;
    state.clickX = screenX;
    state.clickY = screenY;
  }
  Queue(window, code, keys, PackPoint(x, y), time);
}

void ReportWheel(NativeWindowRecord& window, int32_t delta, int32_t screenX, int32_t screenY, uint32_t keys,
                 uint32_t time) {
  if (!window.enabled || delta == 0) return;
  uintptr_t wParam = (keys & 0xFFFF) | (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16);
  Queue(window, kMessageMouseWheel, wParam, PackPoint(screenX, screenY), time);
}

void ReportKey(NativeWindowRecord& focus, uint32_t virtualKey, bool pressed, bool repeat, uint32_t time) {
  NativeWindowRecord& window = KeyTarget(focus);
  if (!window.enabled || virtualKey == 0 || virtualKey >= kVirtualKeyCount) return;
  // lParam: bit 30 the key was down before, bit 31 it is being released; the
  // low word is the repeat count.
  uintptr_t flags = 1;
  if (repeat || !pressed) flags |= 1u << 30;
  if (!pressed) flags |= 1u << 31;
  Queue(window, pressed ? kMessageKeyDown : kMessageKeyUp, virtualKey, static_cast<intptr_t>(flags), time);
}

void ReportCharacter(NativeWindowRecord& focus, uint32_t codePoint, uint32_t time) {
  NativeWindowRecord& window = KeyTarget(focus);
  if (!window.enabled || codePoint > 0x10FFFF) return;
  if (codePoint >= 0x10000) {
    uint32_t offset = codePoint - 0x10000;
    Queue(window, kMessageCharacter, 0xD800 + (offset >> 10), 1, time);
    Queue(window, kMessageCharacter, 0xDC00 + (offset & 0x3FF), 1, time);
    return;
  }
  Queue(window, kMessageCharacter, codePoint, 1, time);
}

}  // namespace tapsmith
