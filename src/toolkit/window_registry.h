// The toolkit's process-wide record: the one window class, the list of native
// windows, the cursor shapes, the desktop work area and the frame metrics. Its
// recursive mutex guards the native list and every window's child lists.
#pragma once

#include <mutex>

#include "platform/platform.h"
#include "runtime/memory_zone.h"
#include "runtime/text_string.h"
#include "toolkit/window_types.h"

namespace tapsmith {

class Zell_Window;

struct WindowRegistry {
  std::recursive_mutex mutex;
  TextString className;
  uint32_t windowClass = 0;
  PlatformRect workArea;
  FrameMetrics frame;
  CursorHandle cursors[kCursorShapeCount] = {};
  ZoneVector<Zell_Window*> natives;
  CursorShape currentCursor = CursorShape::kNone;
};

WindowRegistry& Registry();

// Registers the window class on first use (the platform must be running);
// false when the platform refuses it.
[[nodiscard]] bool EnsureWindowClass();

// Adds or removes a native window (under the mutex).
void RegisterNative(Zell_Window* w);
void UnregisterNative(Zell_Window* w);

// Destroys every native window left, the cursors and the class. The platform
// may then be shut down; the next window registers the class again.
void ShutdownToolkit();

// The registered window procedure.
intptr_t ZellWindowProcedure(NativeWindow window, uint32_t code, uintptr_t wParam, intptr_t lParam);

// 32 x 32 images of the toolkit's own cursor shapes (ids 1, 2, 4 and 5): white
// where the shape is, black around it, with the hot spot of the id.
struct CursorImage {
  uint8_t white[kCursorImageBytes];
  uint8_t black[kCursorImageBytes];
  int hotX;
  int hotY;
};
[[nodiscard]] bool ToolkitCursorImage(uint32_t id, CursorImage& out);

}  // namespace tapsmith
