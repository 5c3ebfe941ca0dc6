// The window registry: class registration, the native window list, cursors.
#include "toolkit/window_registry.h"

#include <cstring>

#include "toolkit/zell_window.h"

namespace tapsmith {

WindowRegistry& Registry() {
  // Lives to the end of the process: windows may be released during static destruction.
  static WindowRegistry* registry = new WindowRegistry();
  return *registry;
}

// Registration happens once; later calls return true at once until ShutdownToolkit sets
// windowClass back to 0.
bool EnsureWindowClass() {
  WindowRegistry& registry = Registry();
  std::lock_guard<std::recursive_mutex> lock(registry.mutex);
  if (registry.windowClass) return true;
  // The name is cleared first so that a registration after ShutdownToolkit does not append to the
  // old name. The tick count is written as eight hex digits, so registrations made at different
  // ticks get different names.
  registry.className.Clear();
  AppendFormatted(registry.className, "Zell_Window_ClassName_%08X", TickCount());
  registry.windowClass = RegisterWindowClass(registry.className.CStr(), ZellWindowProcedure, kClassDoubleClicks);
  // The work area and frame metrics are read even when RegisterWindowClass fails. A failed call
  // leaves windowClass 0, so the next call tries again and reads them anew.
  registry.workArea = DesktopWorkArea();
  registry.frame = GetFrameMetrics();
  return registry.windowClass != 0;
}

void RegisterNative(Zell_Window* w) {
  WindowRegistry& registry = Registry();
  std::lock_guard<std::recursive_mutex> lock(registry.mutex);
  // The list grows 128 entries at a time.
  if (registry.natives.size() == registry.natives.capacity()) {
    registry.natives.reserve(registry.natives.capacity() + 128);
  }
  registry.natives.push_back(w);
}

void UnregisterNative(Zell_Window* w) {
  WindowRegistry& registry = Registry();
  std::lock_guard<std::recursive_mutex> lock(registry.mutex);
  // Only the first matching entry is removed, and the order of the rest is kept; a pointer that is
  // not in the list leaves it unchanged.
  for (size_t i = 0; i < registry.natives.size(); ++i) {
    if (registry.natives[i] == w) {
      registry.natives.erase(registry.natives.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void ShutdownToolkit() {
  WindowRegistry& registry = Registry();
  // Parentless windows first: each takes its own native children along.
  for (;;) {
    Zell_Window* victim = nullptr;
    {
      // The lock covers only the choice of victim and is released before delete, so the destructor
      // runs without this loop holding the registry lock.
      std::lock_guard<std::recursive_mutex> lock(registry.mutex);
      for (Zell_Window* w : registry.natives) {
        if (!w->Parent()) {
          victim = w;
          break;
        }
      }
      // When every remaining window has a parent, the first one is taken so the loop still makes
      // progress.
      if (!victim && !registry.natives.empty()) victim = registry.natives.front();
    }
    if (!victim) break;
    victim->flags |= Zell_Window::NoQuitOnDestroy;
    delete victim;
  }
  // The active cursor is cleared before the cached handles are destroyed, so none of them is
  // current while it is destroyed.
  SetCurrentCursor(0);
  for (CursorHandle& cursor : registry.cursors) {
    if (cursor) DestroyCursor(cursor);
    cursor = 0;
  }
  // Resetting currentCursor stops a later SetCursorShape with the previous shape from returning
  // early; the zeroed handles make it create a new one.
  registry.currentCursor = CursorShape::kNone;
  if (registry.windowClass) UnregisterWindowClass(registry.windowClass);
  registry.windowClass = 0;
  // Swapping with an empty vector releases the list's storage, not just its entries.
  ZoneVector<Zell_Window*>().swap(registry.natives);
}

// ---------------------------------------------------------------------------
// Cursors

namespace {

using Shape = bool[kCursorImageSize][kCursorImageSize];

// Fills the rectangle with both corners included and no bounds check, so every coordinate must lie
// in 0..kCursorImageSize-1; Bar(15, 8, 17, 20) sets 3 columns by 13 rows.
void Bar(Shape& shape, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) shape[y][x] = true;
  }
}

// A solid arrow head with its tip at (tipX, tipY), pointing up (dy -1) or down
// (dy 1), `rows` rows deep.
void VerticalHead(Shape& shape, int tipX, int tipY, int dy, int rows) {
  // Row r is a horizontal bar 2r+1 wide, r rows from the tip. With tip (16, 27), dy 1 and 7 rows,
  // the last row is y 21, x 10..22, just below the shaft that ends at y 20.
  for (int row = 0; row < rows; ++row) Bar(shape, tipX - row, tipY - dy * row, tipX + row, tipY - dy * row);
}

// Column c is a vertical bar 2c+1 tall, c columns back from the tip against dx. With tip (3, 16),
// dx -1 and 6 columns, the last column is x 8, y 11..21.
void HorizontalHead(Shape& shape, int tipX, int tipY, int dx, int columns) {
  for (int column = 0; column < columns; ++column) {
    Bar(shape, tipX - dx * column, tipY - column, tipX - dx * column, tipY + column);
  }
}

}  // namespace

bool ToolkitCursorImage(uint32_t id, CursorImage& out) {
  Shape shape = {};
  // Ids other than 1, 2, 4 and 5 return false and leave out untouched; SetCursorShape then uses a
  // system cursor.
  switch (id) {
    case 1:  // a bar with an arrow pointing down onto it: drag a horizontal split down
      Bar(shape, 15, 8, 17, 20);
      VerticalHead(shape, 16, 27, 1, 7);
      Bar(shape, 8, 4, 24, 5);
      out.hotX = 16;
      out.hotY = 27;
      break;
    case 2:  // the same pointing up
      Bar(shape, 15, 11, 17, 23);
      VerticalHead(shape, 16, 4, -1, 7);
      Bar(shape, 8, 26, 24, 27);
      out.hotX = 16;
      out.hotY = 4;
      break;
    case 4:  // thin cross hair with an open centre
      Bar(shape, 16, 5, 16, 12);
      Bar(shape, 16, 18, 16, 25);
      Bar(shape, 6, 15, 13, 15);
      Bar(shape, 19, 15, 26, 15);
      out.hotX = 16;
      out.hotY = 15;
      break;
    case 5:  // a vertical split bar with arrows left and right
      Bar(shape, 14, 8, 16, 24);
      Bar(shape, 6, 15, 24, 17);
      HorizontalHead(shape, 3, 16, -1, 6);
      HorizontalHead(shape, 27, 16, 1, 6);
      out.hotX = 15;
      out.hotY = 16;
      break;
    default:
      return false;
  }
  std::memset(out.white, 0, sizeof out.white);
  std::memset(out.black, 0, sizeof out.black);
  for (int y = 0; y < kCursorImageSize; ++y) {
    for (int x = 0; x < kCursorImageSize; ++x) {
      // Each row is 4 bytes (32 bits), most significant bit first: x 15, y 8 lands in byte 33 with
      // bit 0x01.
      size_t byte = static_cast<size_t>(y * 4 + x / 8);
      uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
      // A set pixel goes to the white mask only. An unset pixel goes to the black mask when one of
      // its four direct neighbours is set, which gives the shape a one-pixel outline; all other
      // pixels stay zero in both masks.
      if (shape[y][x]) {
        out.white[byte] |= bit;
        continue;
      }
      bool outline = (x > 0 && shape[y][x - 1]) || (x + 1 < kCursorImageSize && shape[y][x + 1]) ||
                     (y > 0 && shape[y - 1][x]) || (y + 1 < kCursorImageSize && shape[y + 1][x]);
      if (outline) out.black[byte] |= bit;
    }
  }
  return true;
}

void Zell_Window::SetCursorShape(CursorShape shape) {
  WindowRegistry& registry = Registry();
  // An equal shape returns before anything else. currentCursor is updated before the range test,
  // so an out-of-range shape is still remembered.
  if (shape == registry.currentCursor) return;
  registry.currentCursor = shape;
  auto id = static_cast<uint32_t>(shape);
  // Shape 0 (kNone) and ids past the table clear the cursor instead of indexing cursors.
  if (id == 0 || id >= kCursorShapeCount) {
    SetCurrentCursor(0);
    return;
  }
  CursorHandle& handle = registry.cursors[id];
  // Each handle is created on first use and kept in registry.cursors until ShutdownToolkit
  // destroys it.
  if (!handle) {
    // Indexed by shape id. Entries 0, 1, 2, 4 and 5 are not read, because shape 0 returns earlier
    // and ToolkitCursorImage handles the others.
    static constexpr SystemCursor kSystem[kCursorShapeCount] = {
        SystemCursor::kArrow,          SystemCursor::kArrow,
        SystemCursor::kArrow,          SystemCursor::kNotAllowed,
        SystemCursor::kArrow,          SystemCursor::kArrow,
        SystemCursor::kSizeNorthWestSouthEast, SystemCursor::kSizeNorthEastSouthWest,
        SystemCursor::kHand,           SystemCursor::kMove,
        SystemCursor::kSizeNorthSouth, SystemCursor::kSizeWestEast,
        SystemCursor::kArrow,          SystemCursor::kTextBeam,
    };
    CursorImage image;
    if (ToolkitCursorImage(id, image)) {
      handle = CreateImageCursor(image.white, image.black, image.hotX, image.hotY);
    } else {
      handle = CreateSystemCursor(kSystem[id]);
    }
  }
  SetCurrentCursor(handle);
}

}  // namespace tapsmith
