/*
 * Implements the framed window: its constructor sets the style bits and adds the Framed flag. The
 * close command ends a modal run, hides, or closes, unless the window is not closable or the close
 * handler keeps it open. Disabling is counted so that each disable needs its own enable, and
 * showing recentres a window placed off every monitor or outside its parent.
 */
#include "toolkit/frame_window.h"

namespace tapsmith {

Zell_FrameWindow::Zell_FrameWindow(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                   uint32_t flags)
    : Zell_Window(parent, x, y, width, height, flags | Framed) {
  styleBits = 47;  // closable, maximise and minimise boxes, not resizable
  SetStyleBits(0, 0);
}

Zell_FrameWindow::~Zell_FrameWindow() {
  // Takes the icon off the native window before this window goes.
  if (icon && NativeHandle()) SetWindowIcon(NativeHandle(), nullptr, 0);
}

void Zell_FrameWindow::SetIcon(const WindowIcon* newIcon) {
  icon = newIcon;
  if (!NativeHandle()) return;
  if (icon) {
    SetWindowIcon(NativeHandle(), icon->images, icon->count);
  } else {
    SetWindowIcon(NativeHandle(), nullptr, 0);
  }
}

intptr_t Zell_FrameWindow::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kMessageSystemCommand && (wParam & 0xFFF0) == kCommandClose) {
    if (!(styleBits & Closable)) return 0;
    if (onCloseRequest && onCloseRequest(closeRequestContext, this)) return 0;
    // A modal run closed before it has a result ends with -1.
    if (HasState(kStateModal) && ModalResult() == 0) {
      EndModal(-1);
    } else if (HasFlag(HideOnModalEnd)) {
      Hide();
    } else {
      Close();
    }
    return 0;
  }
  return Zell_Window::HandleMessage(message, wParam, lParam);
}

void Zell_FrameWindow::SetEnabled(bool enable) {
  if (EnableOnGuiThread(enable)) return;  // counted there
  if (!enable) {
    ++disableCount;
    Zell_Window::SetEnabled(false);
    return;
  }
  // Two disables need two enables. Extra enables never take the count below zero.
  if (disableCount > 0) --disableCount;
  if (disableCount == 0) Zell_Window::SetEnabled(true);
}

void Zell_FrameWindow::Show() {
  if (Root() == this) {
    if (NativeHandle() && MonitorFromNativeWindow(NativeHandle()) < 0) Center();
  } else if (x >= Parent()->width || y >= Parent()->height || x + width <= 0 || y + height <= 0) {
    Center();
  }
  Zell_Window::Show();
}

}  // namespace tapsmith
