// Zell_Window: construction, destruction, the tree, text, enabling, closing
// and the base behaviour of the virtual operations.
#include "toolkit/zell_window.h"

#include <algorithm>

#include "toolkit/gui_thread.h"
#include "toolkit/message_pump.h"
#include "toolkit/repeat_timer.h"
#include "toolkit/window_registry.h"

namespace tapsmith {

namespace {

// The watches on the GUI thread's stack, innermost first.
WindowWatch* gWatches = nullptr;

}  // namespace

WindowWatch::WindowWatch(Zell_Window* window) : window_(window), next_(gWatches) { gWatches = this; }

WindowWatch::~WindowWatch() {
  WindowWatch** link = &gWatches;
  while (*link && *link != this) link = &(*link)->next_;
  if (*link) *link = next_;
}

void WindowWatch::Forget(const Zell_Window* window) {
  for (WindowWatch* watch = gWatches; watch; watch = watch->next_) {
    if (watch->window_ == window) watch->window_ = nullptr;
  }
}

Zell_Window::Zell_Window(Zell_Window* parentWindow, int32_t cx, int32_t cy, int32_t cw, int32_t ch,
                         uint32_t creationFlags)
    : height(ch), x(cx), y(cy), width(cw), flags(creationFlags), text("Untitled"), parent(parentWindow) {
  fontFace = parent ? parent->fontFace : TextString("Tahoma");
  ownerThread = CurrentThreadId();
  if (parent && !(flags & OwnWindow)) {
    LinkAsWindowless();
  } else {
    CreateNative(cx, cy, cw, ch);
  }
  ClearState(kStateConstructing);
}

void Zell_Window::LinkAsWindowless() {
  flags &= ~static_cast<uint32_t>(Framed);
  {
    std::lock_guard<std::recursive_mutex> lock(Registry().mutex);
    nextSibling = parent->firstChild;
    parent->firstChild = this;
  }
  root = parent->root;
  parent->Invalidate(true);
}

void Zell_Window::CreateNative(int32_t cx, int32_t cy, int32_t cw, int32_t ch) {
  options.fetch_or(Focusable);
  root = this;
  RegisterNative(this);
  if (!EnsureWindowClass()) return;
  NativeWindowParams params;
  params.windowClass = Registry().windowClass;
  if (flags & Framed) {
    params.kind = kWindowFramed;
    params.style = parent ? 0u : static_cast<uint32_t>(kStyleInTaskbar);
  } else {
    params.kind = (flags & ToolTopmost) ? kWindowToolTopmost : kWindowPopup;
  }
  params.owner = parent ? parent->root->nativeHandle : 0;
  params.x = ToDevice(cx);
  params.y = ToDevice(cy);
  params.width = std::max(ToDevice(cw), 1);
  params.height = std::max(ToDevice(ch), 1);
  params.title = "Untitled";
  params.userData = this;
  nativeHandle = CreateNativeWindow(params);
  if (nativeHandle && (flags & ToolTopmost)) SetWindowTopmost(nativeHandle, true);
  if (parent) {
    std::lock_guard<std::recursive_mutex> lock(Registry().mutex);
    nextSibling = parent->firstNativeChild;
    parent->firstNativeChild = this;
  }
}

// Forgets this window wherever its root remembers it, so that no focus or
// capture pointer outlives it.
void Zell_Window::ForgetInRoot() {
  if (root && root != this) {
    if (root->focusChild == this) root->focusChild = nullptr;
    if (root->captureChild == this) root->captureChild = nullptr;
  }
}

void Zell_Window::CloseNativeChildren() {
  while (Zell_Window* child = firstNativeChild) {
    if (child->HasState(kStateModal)) {
      // Its run lies further down this thread's stack and cannot end before we
      // return: end it (-1) and let it go on alone, without a parent.
      child->EndModal(-1);
      {
        std::lock_guard<std::recursive_mutex> lock(Registry().mutex);
        firstNativeChild = child->nextSibling;
        child->nextSibling = nullptr;
      }
      child->parent = nullptr;
      child->flags |= NoQuitOnDestroy;
      continue;
    }
    if (!(child->SetState(kStateClosing) & kStateClosing)) PostMessage(child->nativeHandle, kMessageClose);
    FlushMessages();
    // A close message that never arrives (a pending quit stops the flush, or
    // the native window was never made) must not keep us here.
    if (firstNativeChild == child) delete child;
  }
}

Zell_Window::~Zell_Window() {
  if (HoldsCapture()) {
    if (GetCaptureWindow() == root->nativeHandle && root->nativeHandle) ReleaseCaptureWindow();
    root->captureChild = nullptr;
  }
  SetState(kStateClosing);
  WindowWatch::Forget(this);
  ForgetGuiTasks(this);
  StopRepeatFor(this);
  ForgetHeldCharacter(this);
  if (IsNative()) UnregisterNative(this);
  CloseNativeChildren();
  while (Zell_Window* child = firstChild) delete child;
  delete backBuffer;
  backBuffer = nullptr;
  delete pen;
  pen = nullptr;
  delete brush;
  brush = nullptr;
  font = FontRef();
  if (nativeHandle) {
    SetWindowUserData(nativeHandle, nullptr);
    DestroyNativeWindow(nativeHandle);
    nativeHandle = 0;
    FlushMessages();
  }
  if (!parent && !(flags & NoQuitOnDestroy)) PostQuitMessage(0);
  if (parent) Unlink();
  ForgetInRoot();
}

void Zell_Window::Unlink() {
  bool windowless = root != this;
  {
    std::lock_guard<std::recursive_mutex> lock(Registry().mutex);
    Zell_Window** link = windowless ? &parent->firstChild : &parent->firstNativeChild;
    while (*link && *link != this) link = &(*link)->nextSibling;
    if (*link) *link = nextSibling;
    nextSibling = nullptr;
  }
  if (windowless) {
    parent->SetState(kStateChildrenChanged);
    parent->Invalidate(true);
  }
}

void Zell_Window::SetText(std::string_view utf8) {
  if (text.View() == utf8) return;
  text = TextString(utf8);
  if (nativeHandle && OnGuiThreadOf(this)) {
    SetWindowTitle(nativeHandle, utf8);
  } else if (nativeHandle) {
    // When nothing can carry it to the GUI thread the title keeps the old text.
    static_cast<void>(RunOnGuiThread(this, [](void*, Zell_Window* w) { SetWindowTitle(w->nativeHandle, w->Text()); },
                                     nullptr));
  }
  Invalidate(true);
}

bool Zell_Window::IsEnabledChain() const {
  for (const Zell_Window* w = this; w; w = w->parent) {
    if (!w->enabled.load(std::memory_order_acquire)) return false;
    if (w->flags & OwnWindow) break;
  }
  return true;
}

bool Zell_Window::IsVisibleChain() const {
  for (const Zell_Window* w = this; w; w = w->parent) {
    if (!w->IsVisible()) return false;
    if (w->flags & OwnWindow) break;
  }
  return true;
}

bool Zell_Window::EnableOnGuiThread(bool enable) {
  if (OnGuiThreadOf(this)) return false;
  GuiTask task = enable ? [](void*, Zell_Window* w) { w->SetEnabled(true); }
                        : [](void*, Zell_Window* w) { w->SetEnabled(false); };
  // Without a native window to carry the task (never made) nothing shows the
  // window; the flag alone keeps input away from it.
  if (!RunOnGuiThread(this, task, nullptr)) enabled.store(enable ? 1 : 0, std::memory_order_release);
  return true;
}

void Zell_Window::SetEnabled(bool enable) {
  if (EnableOnGuiThread(enable)) return;
  if (IsEnabled() == enable) return;
  if (!enable) {
    // Also when a descendant holds them: a disabled window's children take
    // no keys and no clicks either.
    Zell_Window* holder = root->captureChild;
    if (holder && holder->Within(this)) holder->ReleaseMouse();
    Zell_Window* focused = root->focusChild;
    if (focused && parent && root != this && focused->Within(this)) parent->Focus();
  }
  enabled.store(enable ? 1 : 0, std::memory_order_release);
  if (nativeHandle) EnableNativeWindow(nativeHandle, enable);
  InvalidateTree(true);
}

void Zell_Window::Close() {
  if (HasState(kStateModal)) {
    EndModal(-1);
    return;
  }
  if (SetState(kStateClosing) & kStateClosing) return;
  if (nativeHandle) {
    PostMessage(nativeHandle, kMessageClose);
  } else {
    delete this;
  }
}

bool Zell_Window::OnKey(KeyKind kind, uint32_t key) {
  // TAB moves the focus at its key press: Shift+TAB types no character on X.
  // The character that follows a plain TAB is taken and dropped.
  if (kind == KeyKind::kCharacter) return key == '\t';
  if (kind != KeyKind::kDown || key != kKeyTab) return false;
  bool forward = !IsKeyDown(kKeyShift);
  if (root != this) {
    forward ? FocusNext() : FocusPrevious();
    return true;
  }
  // The native window itself: its focus child took no keys (disabled or
  // hidden meanwhile), or it has none; go on from there.
  Zell_Window* focused = focusChild;
  if (focused && focused != this) {
    forward ? focused->FocusNext() : focused->FocusPrevious();
  } else {
    FocusAlongTabOrder(this, forward ? INT32_MIN : INT32_MAX, forward);
  }
  return true;
}

void Zell_Window::OnMouse(MouseKind kind, uint32_t, int32_t mx, int32_t my, int32_t) {
  switch (kind) {
    case MouseKind::kRightDown:
      onRightPress(this, mx, my);
      break;
    case MouseKind::kLeftDouble:
      onDoubleClick(this);
      break;
    case MouseKind::kMove:
      SetCursorShape(CursorShape::kArrow);
      if (HoldsCapture()) ReleaseMouse();
      break;
    default:
      break;
  }
}

void Zell_Window::Paint() { PaintRect(clipRect, backColour); }

void Zell_Window::PaintFrame() { PaintBevel(frameStyle, frameWidth, frameColour, clipRect); }

void Zell_Window::SetFrameStyle(BevelStyle style) {
  if (style == frameStyle) return;
  frameStyle = style;
  Invalidate(true);
}

void Zell_Window::EndModal(int32_t result) {
  modalResult.store(result);
  Invalidate(true);
}

void Zell_Window::SetFrameWidth(int32_t n) {
  n = std::min({n, width / 2, height / 2});
  n = std::max(n, 0);
  if (n == frameWidth) return;
  frameWidth = n;
  Invalidate(true);
}

void Zell_Window::SetWidth(int32_t w) {
  if (w != width) SetBounds(x, y, w, height);
}

}  // namespace tapsmith
