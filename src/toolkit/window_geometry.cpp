// Geometry of windows: bounds with size limits, anchoring on resize, screen
// positions, monitors, centring, visibility, child order, options and styles.
#include <algorithm>

#include "toolkit/window_registry.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

namespace {

// Extra size of a framed native window around its client area.
void FrameOf(const Zell_Window& w, int32_t& left, int32_t& top, bool sizing) {
  // A window without a native handle, or one without the Framed flag, has no frame offset.
  left = top = 0;
  if (!w.NativeHandle() || !w.HasFlag(Zell_Window::Framed)) return;
  const FrameMetrics& frame = Registry().frame;
  left = sizing ? frame.sizingFrameWidth : frame.fixedFrameWidth;
  // The top offset includes the caption above the frame edge.
  top = frame.captionHeight + (sizing ? frame.sizingFrameHeight : frame.fixedFrameHeight);
}

// Hands the size limits to the window manager. The minimum wins over a
// smaller maximum here as in SetBounds, so that maximising and dragging obey
// the same rule.
void HandOnSizeLimits(const Zell_Window& w) {
  // A zero maximum stays zero, meaning no limit. A maximum of 150 with a minimum of 200 is passed
  // on as 200.
  int32_t maxW = w.maxWidth && w.maxWidth < w.minWidth ? w.minWidth : w.maxWidth;
  int32_t maxH = w.maxHeight && w.maxHeight < w.minHeight ? w.minHeight : w.maxHeight;
  SetWindowSizeLimits(w.NativeHandle(), ToDevice(w.minWidth), ToDevice(w.minHeight), ToDevice(maxW), ToDevice(maxH));
}

// This rounds toward negative infinity. For example, -3 gives -2 rather than -1, and 3 gives 1.
int32_t FloorHalf(int32_t value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

}  // namespace

bool Zell_Window::Within(const Zell_Window* ancestor) const {
  for (const Zell_Window* w = this; w; w = w->parent) {
    if (w == ancestor) return true;
    // The walk stops at the root, so a root's parent (its owner, as used by Center) never counts
    // as an ancestor.
    if (w->root == w) return false;
  }
  return false;
}

void Zell_Window::SetBounds(int32_t newX, int32_t newY, int32_t w, int32_t h, bool force) {
  // A zero maximum is no limit; the minimum wins over a smaller maximum.
  if (maxWidth && w > maxWidth) w = maxWidth;
  if (w < minWidth) w = minWidth;
  if (maxHeight && h > maxHeight) h = maxHeight;
  if (h < minHeight) h = minHeight;
  if (!force && newX == x && newY == y && w == width && h == height) return;
  // A child only updates its fields and repaints both itself and its parent, because its area
  // belongs to the parent's drawing.
  if (root != this) {
    x = newX;
    y = newY;
    OnMoved();
    if (w != width || h != height) Resize(w, h);
    Invalidate(true);
    parent->Invalidate(true);
    return;
  }
  // A root without a native window has nothing to move, so its fields are set directly.
  if (!nativeHandle) {
    x = newX;
    y = newY;
    Resize(w, h);
    return;
  }
  // The platform places client areas; the window manager's frame lies outside.
  MoveNativeWindow(nativeHandle, ToDevice(newX), ToDevice(newY), ToDevice(w), ToDevice(h));
}

void Zell_Window::Resize(int32_t newWidth, int32_t newHeight) {
  if (newWidth == width && newHeight == height) return;
  int32_t d = newWidth - width;
  int32_t e = newHeight - height;
  // Children keep their layout while the window is minimised.
  if (!HasState(kStateMinimised)) {
    for (Zell_Window* child = firstChild; child; child = child->nextSibling) {
      uint32_t anchors = child->options.load() & (AnchorWidth | AnchorHeight | AnchorRight | AnchorBottom);
      if (!anchors) continue;
      int32_t cx = child->x, cy = child->y, cw = child->width, ch = child->height;
      // AnchorWidth wins over AnchorRight. For example, if the parent grows by 40, an AnchorRight
      // child moves 40 to the right while an AnchorWidth child grows by 40.
      if (anchors & AnchorWidth) {
        cw += d;
      } else if (anchors & AnchorRight) {
        cx += d;
      }
      if (anchors & AnchorHeight) {
        ch += e;
      } else if (anchors & AnchorBottom) {
        cy += e;
      }
      if (cx != child->x || cy != child->y || cw != child->width || ch != child->height) {
        // SetBounds applies the child's own size limits and, through Resize, re-anchors the
        // child's own children.
        child->SetBounds(cx, cy, cw, ch);
      }
    }
  }
  width = newWidth;
  height = newHeight;
  DropBackBuffer();
  for (Zell_Window* child = firstChild; child; child = child->nextSibling) {
    // A child whose left edge is at x == width already lies outside, because right edges are
    // exclusive.
    bool outside = child->x >= width || child->x + child->width <= 0 || child->y >= height ||
                   child->y + child->height <= 0;
    // Hidden or fully clipped subtrees release their back buffers, since nothing of theirs is
    // drawn.
    if (!child->IsVisible() || outside) child->DropBackBuffersOfTree();
  }
}

void Zell_Window::SetSizeLimits(int32_t minW, int32_t minH, int32_t maxW, int32_t maxH) {
  // Negative limits become 0, and a zero maximum means no limit.
  minWidth = std::max(minW, 0);
  minHeight = std::max(minH, 0);
  maxWidth = std::max(maxW, 0);
  maxHeight = std::max(maxH, 0);
  if (nativeHandle) HandOnSizeLimits(*this);
}

void Zell_Window::ToScreen(int32_t& px, int32_t& py) const {
  const Zell_Window* w = this;
  // Each non-root window adds its offset within its parent.
  for (; w && w != w->root; w = w->parent) {
    px += w->x;
    py += w->y;
  }
  if (!w) return;
  px += w->x;
  py += w->y;
  int32_t frameLeft, frameTop;
  // A resizable root uses the sizing frame metrics, otherwise the fixed ones.
  FrameOf(*w, frameLeft, frameTop, (w->styleBits & Resizable) != 0);
  px += frameLeft;
  py += frameTop;
}

bool Zell_Window::MonitorArea(int32_t& px, int32_t& py, PlatformRect& rect) const {
  // px and py are left in screen coordinates for the caller.
  ToScreen(px, py);
  int index = LogicalMonitorFromPoint(px, py);
  MonitorInfo monitor;
  if (index >= 0 && GetLogicalMonitor(index, monitor)) {
    // The monitor area is turned into inclusive edges.
    rect = {monitor.area.left, monitor.area.top, monitor.area.right - 1, monitor.area.bottom - 1};
    return true;
  }
  PlatformRect work = LogicalDesktopWorkArea();
  if (px >= 0 && py >= 0 && px < work.Width() && py < work.Height()) {
    // If no monitor is found, a point inside the desktop work area gets that area anchored at the
    // origin. For example, 1920 x 1040 gives {0, 0, 1919, 1039}.
    rect = {0, 0, work.Width() - 1, work.Height() - 1};
    return true;
  }
  return false;
}

void Zell_Window::Center() {
  if (root != this) {
    // A child larger than its parent gets a negative offset, rounded down.
    SetBounds(FloorHalf(parent->width - width), FloorHalf(parent->height - height), width, height);
    return;
  }
  PlatformRect work = LogicalDesktopWorkArea();
  PlatformRect area{0, 0, work.Width(), work.Height()};
  // A root with an owner that has a native window is centred on the owner's monitor work area.
  // Otherwise the desktop work area is used.
  if (parent && parent->root->nativeHandle) {
    int index = MonitorFromNativeWindow(parent->root->nativeHandle);
    MonitorInfo monitor;
    if (index >= 0 && GetLogicalMonitor(index, monitor)) area = monitor.workArea;
  }
  SetBounds(area.left + FloorHalf(area.Width() - width), area.top + FloorHalf(area.Height() - height), width,
            height);
}

void Zell_Window::MoveChildToIndex(Zell_Window* child, int index) {
  {
    // The sibling list is rewritten under the registry mutex. Repainting happens after the lock is
    // released.
    std::lock_guard<std::recursive_mutex> lock(Registry().mutex);
    Zell_Window** link = &firstChild;
    while (*link && *link != child) link = &(*link)->nextSibling;
    // A window that is not a child here leaves the list unchanged.
    if (!*link) return;
    *link = child->nextSibling;
    link = &firstChild;
    // An index of 0 or below puts the child first, and an index past the end appends it.
    for (int i = 0; i < index && *link; ++i) link = &(*link)->nextSibling;
    child->nextSibling = *link;
    *link = child;
  }
  if (IsVisibleChain()) {
    SetState(kStateChildrenChanged);
    Invalidate(true);
  }
}

void Zell_Window::SetOptions(uint32_t mask) {
  // With RepaintOnState set, bits from 64 upward repaint, but only when one of them was newly set.
  // The low six bits never repaint.
  if ((flags & RepaintOnState) && mask >= 64) {
    uint32_t old = options.fetch_or(mask & ~63u);
    if ((old | (mask & ~63u)) != old) Invalidate(true);
    mask &= 63u;
  }
  uint32_t old = options.fetch_or(mask);
  // The native window is made topmost only when the bit changes from clear to set.
  if ((mask & Topmost) && !(old & Topmost) && nativeHandle) SetWindowTopmost(nativeHandle, true);
}

void Zell_Window::ClearOptions(uint32_t mask) {
  if ((flags & RepaintOnState) && mask >= 64) {
    uint32_t old = options.fetch_and(~(mask & ~63u));
    // A repaint happens only if one of the cleared high bits was actually set.
    if (old & mask & ~63u) Invalidate(true);
    mask &= 63u;
  }
  uint32_t old = options.fetch_and(~mask);
  if ((mask & Topmost) && (old & Topmost) && nativeHandle) SetWindowTopmost(nativeHandle, false);
}

void Zell_Window::SetStyleBits(uint32_t add, uint32_t remove) {
  // Without a native window, styleBits stays unchanged.
  if (!nativeHandle) return;
  styleBits = (styleBits | add) & ~remove;
  // The taskbar bit is kept from the current native style, and the other bits are rebuilt from
  // styleBits.
  uint32_t style = GetWindowStyle(nativeHandle) & kStyleInTaskbar;
  if (styleBits & MaximiseBox) style |= kStyleMaximiseBox;
  if (styleBits & MinimiseBox) style |= kStyleMinimiseBox;
  if (styleBits & Resizable) style |= kStyleResizable;
  // The window manager recomputes its frame itself when the style changes.
  SetWindowStyle(nativeHandle, style);
}

void Zell_Window::Show() {
  // SetState returns the previous state, so this records whether the window was already shown.
  bool wasVisible = SetState(kStateVisible) & kStateVisible;
  if (root != this) {
    Invalidate(true);
    parent->SetState(kStateChildrenChanged);
    parent->Invalidate(true);
  } else if (nativeHandle) {
    // Framed windows are activated on first show, and unframed ones are shown without taking
    // activation. A window that is already visible is raised instead.
    if (!wasVisible) {
      ClearState(kStateRepaintRequested);
      // Limits set on the fields directly reach the window manager here.
      HandOnSizeLimits(*this);
      ShowNativeWindow(nativeHandle, (flags & Framed) ? ShowCommand::kShow : ShowCommand::kShowInactive);
    } else {
      BringNativeWindowToTop(nativeHandle);
    }
    Invalidate(true);
  }
  // OnResized runs on every path, including a repeated Show.
  OnResized();
}

void Zell_Window::Hide() {
  // A minimised window is restored first, so its state is normal once it is hidden.
  if (HasState(kStateMinimised)) {
    if (nativeHandle) {
      ShowNativeWindow(nativeHandle, ShowCommand::kRestore);
    } else {
      ClearState(kStateMinimised | kStateMaximised);
    }
  }
  // Hiding a window that is already hidden stops here.
  if (!(ClearState(kStateVisible) & kStateVisible)) return;
  if (HoldsCapture()) ReleaseMouse();
  OnFocus(false);
  if (root != this) {
    // A descendant gives up the focus and the capture as well: keys and
    // clicks must not go on reaching a window that nobody sees.
    Zell_Window* focused = root->focusChild;
    if (focused && focused != this && focused->Within(this)) focused->OnFocus(false);
    Zell_Window* holder = root->captureChild;
    if (holder && holder != this && holder->Within(this)) holder->ReleaseMouse();
  }
  // The whole subtree drops its back buffers while it is unseen.
  DropBackBuffersOfTree();
  if (root != this) {
    parent->SetState(kStateChildrenChanged);
    parent->Invalidate(true);
  } else if (nativeHandle) {
    ShowNativeWindow(nativeHandle, ShowCommand::kHide);
    ClearState(kStateRepaintRequested);
  }
  OnResized();
}

void Zell_Window::Maximize() {
  if (HasState(kStateMaximised)) return;
  restoreX = x;
  restoreY = y;
  // Without a native window, only the restore position is recorded.
  if (nativeHandle) ShowNativeWindow(nativeHandle, ShowCommand::kMaximise);
}

void Zell_Window::Restore() {
  if (!HasState(kStateMinimised | kStateMaximised)) return;
  if (nativeHandle) {
    ShowNativeWindow(nativeHandle, ShowCommand::kRestore);
  } else {
    // A window without a native handle has no window manager to restore it, so its state bits are
    // cleared here.
    ClearState(kStateMinimised | kStateMaximised);
  }
}

// rect is the outer rectangle being dragged, frame included. The limits apply to the client area
// inside both sizing edges and the caption.
void LimitDraggedRect(const Zell_Window& w, uint32_t edge, PlatformRect& rect) {
  const FrameMetrics& frame = Registry().frame;
  bool framed = w.HasFlag(Zell_Window::Framed);
  int32_t frameX = framed ? 2 * frame.sizingFrameWidth : 0;
  int32_t frameY = framed ? frame.captionHeight + 2 * frame.sizingFrameHeight : 0;
  int32_t clientWidth = rect.Width() - frameX;
  int32_t clientHeight = rect.Height() - frameY;
  bool leftEdge = edge == kEdgeLeft || edge == kEdgeTopLeft || edge == kEdgeBottomLeft;
  bool topEdge = edge == kEdgeTop || edge == kEdgeTopLeft || edge == kEdgeTopRight;
  int32_t limitedWidth = clientWidth;
  if (limitedWidth < w.minWidth) limitedWidth = w.minWidth;
  if (w.maxWidth && limitedWidth > w.maxWidth) limitedWidth = w.maxWidth;
  if (limitedWidth != clientWidth) {
    // The dragged side moves and the opposite side stays fixed. For example, dragging the left
    // edge to a client width of 250 with a minimum of 300 moves the left edge back by 50.
    if (leftEdge) {
      rect.left = rect.right - limitedWidth - frameX;
    } else {
      rect.right = rect.left + limitedWidth + frameX;
    }
  }
  int32_t limitedHeight = clientHeight;
  if (limitedHeight < w.minHeight) limitedHeight = w.minHeight;
  if (w.maxHeight && limitedHeight > w.maxHeight) limitedHeight = w.maxHeight;
  if (limitedHeight != clientHeight) {
    // The top edge moves when it is the one being dragged. Otherwise the bottom edge is adjusted.
    if (topEdge) {
      rect.top = rect.bottom - limitedHeight - frameY;
    } else {
      rect.bottom = rect.top + limitedHeight + frameY;
    }
  }
}

}  // namespace tapsmith
