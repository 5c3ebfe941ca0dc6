// Event dispatch: the window procedure, the translation of platform messages
// into the virtual operations, mouse routing by hit testing, keyboard focus,
// mouse capture and typed surrogate pairs.
#include "runtime/utf.h"
#include "toolkit/gui_thread.h"
#include "toolkit/window_registry.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

namespace {

// A high surrogate waiting for its low half, and the window it was typed into.
struct HeldSurrogate {
  char16_t unit = 0;
  const Zell_Window* window = nullptr;
};
HeldSurrogate gHeld;

Zell_Window* ObjectOf(NativeWindow window) { return static_cast<Zell_Window*>(GetWindowUserData(window)); }

// Positions and sizes in a message from the platform, from device to logical
// pixels: window edges and sizes to edges, pointer positions to the logical
// pixel under the pointer.
intptr_t LogicalParameter(uint32_t code, uintptr_t wParam, intptr_t lParam) {
  auto value = static_cast<uintptr_t>(lParam);
  switch (code) {
    case kMessageMove:
      return PackPoint(EdgeToLogical(SignedLowHalf(value)), EdgeToLogical(SignedHighHalf(value)));
    case kMessageSize:
      if (wParam == kSizeMinimised) return lParam;
      return PackPoint(EdgeToLogical(static_cast<int32_t>(LowHalf(value))),
                       EdgeToLogical(static_cast<int32_t>(HighHalf(value))));
    default:
      if (!IsPointerMessage(code)) return lParam;
      return PackPoint(PixelToLogical(SignedLowHalf(value)), PixelToLogical(SignedHighHalf(value)));
  }
}

// False for a message that is not a mouse message.
bool MouseKindOf(uint32_t code, MouseKind& kind) {
  switch (code) {
    case kMessageMouseMove: kind = MouseKind::kMove; return true;
    case kMessageMouseWheel: kind = MouseKind::kWheel; return true;
    case kMessageLeftDown: kind = MouseKind::kLeftDown; return true;
    case kMessageLeftUp: kind = MouseKind::kLeftUp; return true;
    case kMessageLeftDoubleClick: kind = MouseKind::kLeftDouble; return true;
    case kMessageMiddleDown: kind = MouseKind::kMiddleDown; return true;
    case kMessageMiddleUp: kind = MouseKind::kMiddleUp; return true;
    case kMessageMiddleDoubleClick: kind = MouseKind::kMiddleDouble; return true;
    case kMessageRightDown: kind = MouseKind::kRightDown; return true;
    case kMessageRightUp: kind = MouseKind::kRightUp; return true;
    case kMessageRightDoubleClick: kind = MouseKind::kRightDouble; return true;
    default: return false;
  }
}

// Keys go to the focus child first, then to the window itself.
bool DeliverKey(Zell_Window* w, KeyKind kind, uint32_t key) {
  // A window being destroyed takes no more input: its owner may be gone.
  if (w->HasState(kStateClosing)) return true;
  Zell_Window* child = w->FocusChild();
  // Disabled from the repeat worker, a focus child keeps the focus until the
  // GUI thread moves it, but takes no keys.
  if (child && child != w && !child->IsEnabledChain()) child = nullptr;
  if (child && child->OnKey(kind, key)) return true;
  return child != w && w->OnKey(kind, key);
}

}  // namespace

void ForgetHeldCharacter(const Zell_Window* w) {
  if (gHeld.window == w) gHeld = HeldSurrogate{};
}

intptr_t ZellWindowProcedure(NativeWindow window, uint32_t code, uintptr_t wParam, intptr_t lParam) {
  // The platform speaks device pixels; everything past this point is logical.
  if (DisplayScaleQuarters() != kScaleQuartersMinimum) lParam = LogicalParameter(code, wParam, lParam);
  if (code == kMessageMouseWheel) {
    NativeWindow holder = GetCaptureWindow();
    // Every window with a toolkit object behind it uses this procedure.
    if (holder && holder != window) {
      if (Zell_Window* target = ObjectOf(holder)) return target->HandleMessage(code, wParam, lParam);
    }
  }
  Zell_Window* w = ObjectOf(window);
  if (!w) return DefaultWindowProcedure(window, code, wParam, lParam);
  if (code == kMessageClose) {
    // A window that a modal run waits on is not destroyed under the run: the
    // run ends with -1 and then hides or destroys it.
    if (w->HasState(kStateModal)) {
      w->Close();
    } else {
      delete w;
    }
    return 0;
  }
  return w->HandleMessage(code, wParam, lParam);
}

intptr_t Zell_Window::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kMessageMove:
      x = SignedLowHalf(static_cast<uintptr_t>(lParam));
      y = SignedHighHalf(static_cast<uintptr_t>(lParam));
      OnMoved();
      return DefaultWindowProcedure(nativeHandle, message, wParam, lParam);
    case kMessageSize:
      switch (wParam) {
        case kSizeRestored:
          ClearState(kStateMinimised | kStateMaximised);
          Resize(static_cast<int32_t>(LowHalf(static_cast<uintptr_t>(lParam))),
                 static_cast<int32_t>(HighHalf(static_cast<uintptr_t>(lParam))));
          // Every size change repaints the whole window: X asks for no paint
          // when a window shrinks, and its old image would stay.
          Invalidate(true);
          OnResized();
          return 0;
        case kSizeMaximised:
          if (!(SetState(kStateMaximised) & kStateMaximised)) {
            ClearState(kStateMinimised);
            restoreWidth = width;
            restoreHeight = height;
          }
          Resize(static_cast<int32_t>(LowHalf(static_cast<uintptr_t>(lParam))),
                 static_cast<int32_t>(HighHalf(static_cast<uintptr_t>(lParam))));
          Invalidate(true);
          OnResized();
          return 0;
        case kSizeMinimised:
          SetState(kStateMinimised);
          OnResized();
          return 0;
        default:
          return 0;
      }
    case kMessageSetFocus:
      (focusChild ? focusChild : this)->OnFocus(true);
      return 0;
    case kMessageKillFocus:
      if (focusChild) focusChild->OnFocus(false);
      return 0;
    case kMessageEnable:
      return 0;
    case kMessagePaint:
      PaintWindow(this, nullptr);
      return 0;
    case kMessageCancelMode:
      if (GetCaptureWindow() == nativeHandle) ReleaseCaptureWindow();
      captureChild = nullptr;
      return 0;
    case kMessageKeyDown:
    case kMessageKeyUp:
      if (DeliverKey(this, message == kMessageKeyDown ? KeyKind::kDown : KeyKind::kUp, static_cast<uint32_t>(wParam))) {
        return 0;
      }
      return DefaultWindowProcedure(nativeHandle, message, wParam, lParam);
    case kMessageCharacter: {
      auto unit = static_cast<char16_t>(wParam);
      char32_t codePoint = unit;
      if (IsHighSurrogate(unit)) {
        gHeld = HeldSurrogate{unit, this};
        return 0;
      }
      if (IsLowSurrogate(unit)) {
        if (!gHeld.unit || gHeld.window != this) {
          gHeld = HeldSurrogate{};
          return DefaultWindowProcedure(nativeHandle, message, wParam, lParam);
        }
        codePoint = CombineSurrogates(gHeld.unit, unit);
        gHeld = HeldSurrogate{};
      } else if (gHeld.unit) {
        // A high surrogate left alone: it and this character go to the system.
        gHeld = HeldSurrogate{};
        return DefaultWindowProcedure(nativeHandle, message, wParam, lParam);
      }
      if (DeliverKey(this, KeyKind::kCharacter, codePoint)) return 0;
      return DefaultWindowProcedure(nativeHandle, message, wParam, lParam);
    }
    case kMessageSystemCommand:
      if ((wParam & 0xFFF0) == kCommandMinimise || (wParam & 0xFFF0) == kCommandMaximise) {
        if (!HasState(kStateMaximised)) {
          restoreX = x;
          restoreY = y;
        }
      }
      return DefaultWindowProcedure(nativeHandle, message, wParam, lParam);
    case kMessageLeftDoubleClick:
      if (HasState(kStateMinimised)) {
        Restore();
        return 0;
      }
      RouteMouse(MouseKind::kLeftDouble, static_cast<uint32_t>(wParam), SignedLowHalf(static_cast<uintptr_t>(lParam)),
                 SignedHighHalf(static_cast<uintptr_t>(lParam)), 0);
      return 0;
    case kMessageSizing:
      if (lParam) LimitDraggedRect(*this, static_cast<uint32_t>(wParam), *reinterpret_cast<PlatformRect*>(lParam));
      return DefaultWindowProcedure(nativeHandle, message, wParam, lParam);
    case kMessageCaptureChanged:
      captureChild = nullptr;
      return 0;
    case kMessageGuiTask:
      RunPostedGuiTask(wParam);
      return 0;
    default:
      break;
  }
  MouseKind kind;
  if (MouseKindOf(message, kind)) {
    int32_t mx = SignedLowHalf(static_cast<uintptr_t>(lParam));
    int32_t my = SignedHighHalf(static_cast<uintptr_t>(lParam));
    int32_t delta = 0;
    if (kind == MouseKind::kWheel) {
      mx -= x;
      my -= y;
      delta = SignedHighHalf(wParam);
    }
    RouteMouse(kind, static_cast<uint32_t>(wParam & 0xFFFF), mx, my, delta);
    return 0;
  }
  return DefaultWindowProcedure(nativeHandle, message, wParam, lParam);
}

void Zell_Window::RouteMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  // A window being destroyed (queued input flushed by its destructor) takes
  // no more input: the owners its children call back may be gone already.
  if (!IsEnabled() || HasState(kStateClosing)) return;
  Zell_Window* target = this;
  if (captureChild && captureChild != this) {
    target = captureChild;
    for (Zell_Window* w = captureChild; w && w != this; w = w->parent) {
      mx -= w->x;
      my -= w->y;
    }
  } else if (!captureChild) {
    // The last matching child wins: later children are painted over earlier ones.
    for (;;) {
      Zell_Window* hit = nullptr;
      for (Zell_Window* child = target->firstChild; child; child = child->nextSibling) {
        if (child->IsVisible() && child->IsEnabled() &&
            static_cast<uint32_t>(mx - child->x) < static_cast<uint32_t>(child->width) &&
            static_cast<uint32_t>(my - child->y) < static_cast<uint32_t>(child->height)) {
          hit = child;
        }
      }
      if (!hit) break;
      mx -= hit->x;
      my -= hit->y;
      target = hit;
    }
  }
  if (IsFocusingPress(kind) && target != focusChild) {
    Zell_Window* candidate = target;
    while (candidate && !candidate->HasOption(Focusable) && !(candidate->flags & OwnWindow)) {
      candidate = candidate->parent;
    }
    if (candidate && candidate->HasOption(Focusable)) {
      // The old focus child's handlers may destroy the window pressed (a
      // field closing its pop-up): then the press goes nowhere.
      WindowWatch targetWatch(target);
      WindowWatch candidateWatch(candidate);
      if (GetFocusWindow() != nativeHandle) {
        focusChild = candidate;
        SetFocusWindow(nativeHandle);
      } else if (focusChild != candidate) {
        if (focusChild) focusChild->OnFocus(false);
        if (candidateWatch.Alive()) candidate->OnFocus(true);
      }
      if (!targetWatch.Alive()) return;
    }
  }
  target->OnMouse(kind, keys, mx, my, wheelDelta);
}

void Zell_Window::Focus() {
  Zell_Window* native = root;
  if (GetFocusWindow() != native->nativeHandle) {
    native->focusChild = this;
    SetFocusWindow(native->nativeHandle);
    return;
  }
  if (native->focusChild != this) {
    WindowWatch watch(this);  // the old focus child's handlers may destroy this window
    if (native->focusChild) native->focusChild->OnFocus(false);
    if (watch.Alive()) OnFocus(true);
  }
}

void Zell_Window::OnFocus(bool gained) {
  bool had = focused_;
  if (gained && parent && root != this && !HasOption(Focusable) && !(flags & OwnWindow)) {
    parent->root->Focus();
    gained = false;
  } else if (gained) {
    root->focusChild = this;
  } else if (root->focusChild == this) {
    root->focusChild = nullptr;
  }
  focused_ = gained;
  if (had == focused_) return;
  // A control may show that it has the focus. A native window does not
  // repaint whole for it (it gains the focus on every activation).
  if (root != this) Invalidate(true);
  onFocusChange(this);
}

void Zell_Window::FocusNext() {
  if (parent && !(flags & OwnWindow)) FocusAlongTabOrder(parent, tabIndex, true);
}

void Zell_Window::FocusPrevious() {
  if (parent && !(flags & OwnWindow)) FocusAlongTabOrder(parent, tabIndex, false);
}

void Zell_Window::FocusAlongTabOrder(Zell_Window* parentWindow, int32_t from, bool forward) {
  // Forward: the smallest tab index above `from`, else the smallest of all;
  // backward: the greatest below, else the greatest. Equal indexes go by list
  // order. Hidden and disabled windows are passed over: the focus would stick
  // on them, as they take no keys.
  Zell_Window* next = nullptr;
  Zell_Window* wrap = nullptr;
  auto before = [forward](int32_t a, int32_t b) { return forward ? a < b : a > b; };
  for (Zell_Window* child = parentWindow->firstChild; child; child = child->nextSibling) {
    if (child->tabIndex == 0 || !child->IsVisible() || !child->IsEnabled()) continue;
    if (before(from, child->tabIndex) && (!next || before(child->tabIndex, next->tabIndex))) next = child;
    if (!wrap || before(child->tabIndex, wrap->tabIndex)) wrap = child;
  }
  if (!next) next = wrap;
  if (next) next->Focus();
}

void Zell_Window::CaptureMouse() {
  if (!IsVisibleChain() || !IsEnabledChain() || HoldsCapture()) return;
  if (root->nativeHandle && GetCaptureWindow() != root->nativeHandle) SetCaptureWindow(root->nativeHandle);
  root->captureChild = this;
}

void Zell_Window::ReleaseMouse() {
  for (Zell_Window* w = this; w && w->IsVisible(); w = w->parent) {
    if (w->flags & HoldCapture) {
      w->CaptureMouse();
      return;
    }
    if (w->flags & OwnWindow) break;
  }
  if (!HoldsCapture()) return;
  Zell_Window* native = root;
  if (native->nativeHandle && GetCaptureWindow() == native->nativeHandle) ReleaseCaptureWindow();
  onCaptureLost(this);
  native->captureChild = nullptr;
}

}  // namespace tapsmith
