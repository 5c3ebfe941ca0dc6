// Invalidation marks and the paint pass: every window paints into its own
// back buffer, which keeps the last image between passes; only windows marked
// dirty, and the children that may cover them, are painted again.
#include <algorithm>

#include "toolkit/gui_thread.h"
#include "toolkit/message_box.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

namespace {

// Errors reported with a failed back buffer: the size cannot be held in one
// surface, or memory ran out.
constexpr uint32_t kErrorInvalidSize = 0x57;
constexpr uint32_t kErrorNoMemory = 0x8;

bool Overlaps(const Zell_Window* child, const Zell_Window* w) {
  return child->x < w->width && child->x + child->width > 0 && child->y < w->height &&
         child->y + child->height > 0;
}

bool Meets(const Zell_Window* child, const PlatformRect& box) {
  return child->x < box.right && child->x + child->width > box.left && child->y < box.bottom &&
         child->y + child->height > box.top;
}

void Grow(PlatformRect& box, const Zell_Window* child) {
  box.left = std::min(box.left, child->x);
  box.top = std::min(box.top, child->y);
  box.right = std::max(box.right, child->x + child->width);
  box.bottom = std::max(box.bottom, child->y + child->height);
}

// The first visible, overlapping child in list order that is marked dirty.
Zell_Window* FirstDirtyChild(const Zell_Window* w) {
  for (Zell_Window* child = w->FirstChild(); child; child = child->NextSibling()) {
    if (child->IsVisible() && Overlaps(child, w) && child->HasState(kStateRepaintWhole | kStateRepaintChild)) {
      return child;
    }
  }
  return nullptr;
}

// Whether a partial pass from `first` would copy a see-through child again.
// Its image would be blended over the parent's image, which holds that child
// already, so each such pass would make it more opaque.
bool PartialPassMeetsSeeThrough(const Zell_Window* w, const Zell_Window* first) {
  PlatformRect box{first->x, first->y, first->x + first->width, first->y + first->height};
  for (const Zell_Window* child = first; child; child = child->NextSibling()) {
    if (!child->IsVisible() || !Overlaps(child, w)) continue;
    if (child->HasState(kStateRepaintWhole | kStateRepaintChild) || Meets(child, box)) {
      if (child->transparency != 0.0f) return true;
      Grow(box, child);
    }
  }
  return false;
}

}  // namespace

void Zell_Window::Invalidate(bool mark) {
  Zell_Window* w = this;
  for (;;) {
    if (w->HasState(kStateClosing)) return;
    if (mark && (w->SetState(kStateRepaintWhole) & kStateRepaintWhole)) return;
    if (w->root == w) break;
    if (w->transparency != 0.0f) {
      // A see-through child needs its parent redrawn whole.
      w->parent->SetState(kStateRepaintChild);
      w = w->parent;
      mark = true;
      continue;
    }
    Zell_Window* a = w->parent;
    bool restart = false;
    for (; a; a = a->parent) {
      if (a->HasState(kStateClosing)) return;
      if (a->root != a && a->transparency != 0.0f) {
        a->SetState(kStateRepaintChild);
        w = a->parent;
        mark = true;
        restart = true;
        break;
      }
      if (a->SetState(kStateRepaintChild) & kStateRepaintChild) return;
      if (a->root == a) break;
    }
    if (restart) continue;
    if (!a) return;
    w = a;
    break;
  }
  if (!w->nativeHandle || !w->IsVisible() || (w->SetState(kStateRepaintRequested) & kStateRepaintRequested)) return;
  if (OnGuiThreadOf(w)) {
    InvalidateNativeWindow(w->nativeHandle);
    return;
  }
  // From the repeat worker the request goes through the GUI thread, like
  // every platform call made for the worker.
  auto request = [](void*, Zell_Window* native) {
    if (native->IsVisible()) InvalidateNativeWindow(native->NativeHandle());
  };
  if (!RunOnGuiThread(w, request, nullptr)) w->ClearState(kStateRepaintRequested);
}

void Zell_Window::InvalidateTree(bool mark) {
  Invalidate(mark);
  for (Zell_Window* child = firstChild; child; child = child->nextSibling) child->InvalidateTree(mark);
}

void Zell_Window::DropBackBuffer() {
  bufferFailed_ = false;
  if (HasState(kStatePainting)) {
    dropAfterPaint_ = true;
    return;
  }
  delete backBuffer;
  backBuffer = nullptr;
}

void Zell_Window::DropBackBuffersOfTree() {
  DropBackBuffer();
  for (Zell_Window* child = firstChild; child; child = child->nextSibling) child->DropBackBuffersOfTree();
}

void ShowFatalError(std::string_view message) {
  auto* box = new Zell_MessageBox(nullptr, "Zell_Window Fatal Error", message, kBoxOk);
  box->RunModal();
}

void PaintWindow(Zell_Window* w, Surface* target) {
  if (w->HasState(kStateClosing)) return;
  if (w->HasState(kStatePainting)) {
    // A modal run started inside this pass (a fatal error box) dispatched a
    // paint of the same window: it is served after the running pass.
    w->SetState(kStateRepaintWhole);
    return;
  }
  w->ClearState(kStateNewBuffer);
  // The buffer holds the window in device pixels, mapped as it lies in its
  // native window; a buffer made for another size or phase is made again.
  int32_t offsetX = 0, offsetY = 0;
  for (const Zell_Window* a = w; target && a != a->root; a = a->parent) {
    offsetX += a->x;
    offsetY += a->y;
  }
  DeviceMapping map = MappingAt(offsetX, offsetY);
  const int32_t deviceWidth = map.X(w->width), deviceHeight = map.Y(w->height);
  if (w->backBuffer && (!(map == w->paintMap_) || w->backBuffer->Width() != deviceWidth ||
                        w->backBuffer->Height() != deviceHeight)) {
    delete w->backBuffer;
    w->backBuffer = nullptr;
  }
  w->paintMap_ = map;
  if (!w->backBuffer && !w->bufferFailed_) {
    auto* buffer = new Surface();
    if (buffer->Create(deviceWidth, deviceHeight)) {
      w->backBuffer = buffer;
    } else {
      delete buffer;
      w->bufferFailed_ = true;
      // A window of no area has nothing to show and nothing to report.
      if (w->width > 0 && w->height > 0) {
        bool tooLarge = deviceWidth > Surface::kMaxSide || deviceHeight > Surface::kMaxSide;
        TextString message = Formatted(
            "Can't create compatible bitmap for painting!\nImage size: %dx%d\nControl name: %s\nError code: 0x%08X",
            deviceWidth, deviceHeight, w->text.CStr(), tooLarge ? kErrorInvalidSize : kErrorNoMemory);
        ShowFatalError(message.View());
      }
    }
    w->SetState(kStateNewBuffer | kStateRepaintWhole);
  }
  if (Surface* surface = w->backBuffer) {
    w->drawSurface = surface;
    surface->ResetState();
    surface->SetBackgroundMode(BackgroundMode::kTransparent);
    w->ClearState(kStateRepaintRequested);
    w->SetState(kStatePainting);
    bool whole = (w->ClearState(kStateRepaintWhole) & kStateRepaintWhole) != 0;
    Zell_Window* first = nullptr;
    if (!whole) {
      // Cleared before the children are looked at, so that a mark set meanwhile
      // by the repeat worker asks for another pass.
      uint32_t marks = w->ClearState(kStateRepaintChild | kStateChildrenChanged);
      if (marks & (kStateRepaintChild | kStateChildrenChanged)) first = FirstDirtyChild(w);
      if (first && PartialPassMeetsSeeThrough(w, first)) whole = true;
    }
    if (whole) {
      w->clipRect = {0, 0, w->width, w->height};
      w->PaintFrame();
      w->Paint();
      w->onPainted(w);
      w->ClearState(kStateRepaintChild | kStateChildrenChanged);
      for (Zell_Window* child = w->firstChild; child; child = child->nextSibling) {
        if (child->IsVisible() && Overlaps(child, w)) PaintWindow(child, surface);
      }
    } else if (first) {
      PlatformRect box{first->x, first->y, first->x + first->width, first->y + first->height};
      for (Zell_Window* child = first; child; child = child->nextSibling) {
        if (!child->IsVisible() || !Overlaps(child, w)) continue;
        if (child->HasState(kStateRepaintWhole | kStateRepaintChild) || Meets(child, box)) {
          PaintWindow(child, surface);
          Grow(box, child);
        }
      }
    }
    w->ClearState(kStatePainting);
    if (target) {
      PixelView view = surface->View();
      const DeviceMapping& parentMap = w->parent->paintMap_;
      const int32_t dx = parentMap.X(w->x), dy = parentMap.Y(w->y);
      if (w->transparency == 0.0f) {
        target->CopyFrom(view, dx, dy, surface->Width(), surface->Height(), 0, 0);
      } else {
        auto alpha = static_cast<int32_t>((1.0 - static_cast<double>(w->transparency)) * 255.0);
        target->BlendFrom(view, dx, dy, surface->Width(), surface->Height(), 0, 0, alpha);
      }
    } else if (w->nativeHandle) {
      PresentPixels(w->nativeHandle, surface->Pixels(), surface->Width(), surface->Height(), surface->Stride(),
                    PlatformRect{0, 0, surface->Width(), surface->Height()});
    }
  }
  w->ReleaseTools(kStatePenSelected | kStateBrushSelected);
  if (w->font) {
    if (w->drawSurface) w->drawSurface->SetFont(FontRef());
    w->ClearState(kStateOwnFont);
    w->font = FontRef();
  }
  w->drawSurface = nullptr;
  w->textColour = -1;
  if (w->dropAfterPaint_) {
    // Resized while painting: the next pass starts on a buffer of the new size.
    w->dropAfterPaint_ = false;
    delete w->backBuffer;
    w->backBuffer = nullptr;
    w->Invalidate(true);
  }
  if (!target && w->backBuffer && w->HasState(kStateRepaintWhole | kStateRepaintChild)) {
    // Marked again while painting: ask for another pass.
    w->ClearState(kStateRepaintRequested);
    w->Invalidate(false);
  }
}

}  // namespace tapsmith
