// The X11 back end's focus and pointer grabs: focus requests with event
// times (or through the window manager), WM_TAKE_FOCUS, captures that grab
// the pointer only while a button is held or for pop-ups, and the pointer
// leaving the program's windows during a capture without a grab.
#include <X11/Xatom.h>
#include <poll.h>

#include "platform/platform_state.h"
#include "platform/x11/x11_back_end.h"

namespace tapsmith {

namespace {

constexpr unsigned kGrabEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
constexpr int kTimestampMilliseconds = 1000;

struct TimestampWanted {
  Window window;
  Atom property;
};

Bool IsTimestampNotice(Display*, XEvent* event, XPointer argument) {
  auto* wanted = reinterpret_cast<TimestampWanted*>(argument);
  return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
         event->xproperty.atom == wanted->property;
}

}  // namespace

Time X11BackEnd::ServerTimestamp() {
  // ICCCM 2.1: a zero-length append to our own property produces an event
  // that carries the server's current time.
  XChangeProperty(display_, helper_, atoms_.timestampProperty, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XFlush(display_);
  TimestampWanted wanted{helper_, atoms_.timestampProperty};
  XEvent event;
  uint32_t start = TickCount();
  while (TickCount() - start < kTimestampMilliseconds) {
    if (XCheckIfEvent(display_, &event, IsTimestampNotice, reinterpret_cast<XPointer>(&wanted))) {
      lastServerTime_ = event.xproperty.time;
      return event.xproperty.time;
    }
    pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
    poll(&descriptor, 1, 10);
  }
  return lastServerTime_ ? lastServerTime_ : CurrentTime;
}

NativeWindowRecord* X11BackEnd::EnabledDialogOf(NativeWindowRecord& owner) {
  size_t count = 0;
  NativeWindowRecord* const* windows = AllWindowRecords(count);
  for (size_t i = 0; i < count; ++i) {
    NativeWindowRecord& other = *windows[i];
    if (other.owner == owner.id && other.kind == kWindowFramed && other.enabled && other.visible) return &other;
  }
  return nullptr;
}

void X11BackEnd::RequestFocus(NativeWindowRecord& window) {
  X11Window& native = Native(window);
  if (!native.mapped) {
    native.activateOnMap = window.visible;
    return;
  }
  if (HasWindowManager()) {
    // EWMH _NET_ACTIVE_WINDOW: the window manager raises and focuses it (its
    // WM_TAKE_FOCUS follows); source 1, an application, with the time of the
    // user's last input so that focus-stealing prevention can judge it.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = native.handle;
    event.xclient.message_type = atoms_.netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    event.xclient.data.l[1] = static_cast<long>(lastInputTime_);
    NativeWindowRecord* active = FindWindowRecord(State().focus);
    event.xclient.data.l[2] = active && active->backEndData ? static_cast<long>(Native(*active).handle) : 0;
    XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  } else {
    // ICCCM 4.1.7, protocol SetInputFocus: never CurrentTime, which would let
    // an older request win over a newer one.
    XSetInputFocus(display_, native.handle, RevertToParent, lastInputTime_ ? lastInputTime_ : ServerTimestamp());
  }
  XFlush(display_);
}

void X11BackEnd::TakeFocus(NativeWindowRecord& window, Time time) {
  // ICCCM 4.2.7: the window manager offers the focus; a disabled owner hands
  // it to its dialog, so that a click on the owner activates the dialog.
  NativeWindowRecord* target = window.enabled ? &window : EnabledDialogOf(window);
  if (!target || !target->visible || !Native(*target).mapped) return;
  XSetInputFocus(display_, Native(*target).handle, RevertToParent, time);
  XFlush(display_);
}

void X11BackEnd::ReleaseGrab() {
  if (grab_ == Grab::kNone) return;
  grab_ = Grab::kNone;
  XUngrabPointer(display_, CurrentTime);
  XFlush(display_);
}

bool X11BackEnd::Capture(NativeWindowRecord* window, bool popup) {
  if (!window || (!popup && heldButtons_ == 0)) {
    // Without a held button the capture stays inside the program: a grab
    // would take every other program's pointer input.
    ReleaseGrab();
    return true;
  }
  // ICCCM 4.1.2.6, protocol GrabPointer: owner_events False sends every
  // pointer event to the holder, also over our other windows; the time is
  // that of the press or key that caused the capture.
  int result = XGrabPointer(display_, Native(*window).handle, False, kGrabEvents, GrabModeAsync, GrabModeAsync,
                            None, None, InputTime());
  XFlush(display_);
  if (result != GrabSuccess) return false;
  grab_ = popup ? Grab::kPopup : Grab::kWhileHeld;
  return true;
}

void X11BackEnd::TranslateButton(NativeWindowRecord& window, XButtonEvent& button) {
  bool pressed = button.type == ButtonPress;
  uint32_t time = EventTime(button.time, true);
  NativeWindowRecord* target = PointerTarget(&window);
  uint32_t keys = X11MouseKeys(button.state);
  if (button.button == Button4 || button.button == Button5) {
    // Each notch arrives as a press and a release of button 4 (away) or 5;
    // never a click (no focus, no double click, no grab).
    if (pressed) {
      ReportWheel(*target, button.button == Button4 ? 120 : -120, button.x_root, button.y_root, keys, time);
    }
    return;
  }
  PointerButton which;
  uint32_t bit;
  if (button.button == Button1) {
    which = PointerButton::kLeft;
    bit = kMouseLeft;
  } else if (button.button == Button2) {
    which = PointerButton::kMiddle;
    bit = kMouseMiddle;
  } else if (button.button == Button3) {
    which = PointerButton::kRight;
    bit = kMouseRight;
  } else {
    return;
  }
  // The state is the one before the event; the messages carry the one after.
  keys = pressed ? keys | bit : keys & ~bit;
  // Without a window manager nobody focuses a clicked framed window: we do,
  // with the press's time. A window manager does it itself (WM_TAKE_FOCUS).
  PlatformState& state = State();
  if (pressed && window.kind == kWindowFramed && window.enabled && state.focus != window.id && state.capture == 0 &&
      !HasWindowManager()) {
    XSetInputFocus(display_, Native(window).handle, RevertToParent, button.time);
  }
  ReportPointerButton(*target, which, pressed, button.x_root - target->rect.left, button.y_root - target->rect.top,
                      keys, time);
  // The grab taken for a held button ends with the last release; the capture
  // goes on inside the program.
  if (!pressed && heldButtons_ == 0 && grab_ == Grab::kWhileHeld) ReleaseGrab();
}

void X11BackEnd::TranslateLeave(NativeWindowRecord& window, XCrossingEvent& crossing) {
  // Crossings caused by grabs are ours, not the pointer's.
  if (crossing.mode != NotifyNormal || grab_ != Grab::kNone) return;
  PlatformState& state = State();
  if (!state.capture || !window.enabled) return;
  // A capture without a grab: the holder learns that the pointer left (where
  // it is now lies outside the holder, or over another of our windows, whose
  // motion follows).
  NativeWindowRecord* holder = PointerTarget(&window);
  uint32_t keys = X11MouseKeys(crossing.state);
  ReportPointerMove(*holder, crossing.x_root - holder->rect.left, crossing.y_root - holder->rect.top, keys,
                    EventTime(crossing.time));
}

}  // namespace tapsmith
