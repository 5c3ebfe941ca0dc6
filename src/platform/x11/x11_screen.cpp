// The X11 back end's view of the screen: monitors with their work areas
// (RandR and the window manager's work area) and the pointer's cursors.
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/x11/x11_back_end.h"

namespace tapsmith {

// ---------------------------------------------------------------------------
// Monitors

void X11BackEnd::LoadMonitors() {
  // Rebuilds the list from scratch; MonitorCount and Monitor reuse it while monitorsValid_ stays
  // set.
  monitors_.clear();
  if (randrAvailable_) {
    int count = 0;
    // Each active RandR monitor becomes an edge rectangle: x 1920 with width 1280 gives left 1920
    // and right 3200.
    XRRMonitorInfo* list = XRRGetMonitors(display_, root_, True, &count);
    for (int i = 0; list && i < count; ++i) {
      MonitorInfo info;
      info.area = {list[i].x, list[i].y, list[i].x + list[i].width, list[i].y + list[i].height};
      info.primary = list[i].primary != 0;
      monitors_.push_back(info);
    }
    if (list) XRRFreeMonitors(list);
  }
  // Without RandR, or when it reports no monitors, one primary monitor covers the whole screen, so
  // monitors_ is never empty below.
  if (monitors_.empty()) {
    MonitorInfo info;
    info.area = {0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
    info.primary = true;
    monitors_.push_back(info);
  }
  // EWMH _NET_WORKAREA: one rectangle per desktop, spanning all monitors; each
  // monitor's work area is its part of the current desktop's rectangle.
  PlatformRect work{};
  bool haveWork = false;
  long desktop = 0;
  {
    X11PropertyReply reply(display_, root_, atoms_.netCurrentDesktop, XA_CARDINAL, 1);
    // Without the property the first desktop (0) is used.
    if (reply.Count() == 1) desktop = reply.SignedItems()[0];
  }
  X11PropertyReply workAreas(display_, root_, atoms_.netWorkArea, XA_CARDINAL, 4096);
  if (const unsigned long count = workAreas.Count(); count >= 4) {
    const long* values = workAreas.SignedItems();
    // Desktop 2 with 12 values: 2*4+3 = 11 < 12, so index 8; with only 8 values the desktop has no
    // rectangle and desktop 0's is used.
    unsigned long index = static_cast<unsigned long>(desktop) * 4 + 3 < count ? static_cast<unsigned long>(desktop) * 4 : 0;
    // Each rectangle is stored as x, y, width and height and turned into right and bottom edges
    // here.
    work = {static_cast<int32_t>(values[index]), static_cast<int32_t>(values[index + 1]),
            static_cast<int32_t>(values[index] + values[index + 2]),
            static_cast<int32_t>(values[index + 1] + values[index + 3])};
    haveWork = !work.Empty();
  }
  bool anyPrimary = false;
  for (MonitorInfo& info : monitors_) {
    info.workArea = info.area;
    if (haveWork) {
      // A monitor at 1920..3200 with a work area of 0,0..3200,1040 gets 1920,0..3200,1040; an
      // empty overlap keeps the monitor's full area.
      PlatformRect clipped{std::max(info.area.left, work.left), std::max(info.area.top, work.top),
                           std::min(info.area.right, work.right), std::min(info.area.bottom, work.bottom)};
      if (!clipped.Empty()) info.workArea = clipped;
    }
    anyPrimary = anyPrimary || info.primary;
  }
  // At least one monitor is always primary; index 0 exists because of the fallback above.
  if (!anyPrimary) monitors_[0].primary = true;
  monitorsValid_ = true;
}

int X11BackEnd::MonitorCount() {
  // Loads lazily, so the first query pays for the round trips.
  if (!monitorsValid_) LoadMonitors();
  return static_cast<int>(monitors_.size());
}

bool X11BackEnd::Monitor(int index, MonitorInfo& out) {
  // MonitorCount runs first and loads the list, so monitors_ is filled before it is indexed.
  if (index < 0 || index >= MonitorCount()) return false;
  out = monitors_[index];
  return true;
}

// ---------------------------------------------------------------------------
// Cursors

namespace {

// Names of each shape in the user's cursor theme: the freedesktop cursor
// names first, then the older names themes also carry; last the core cursor
// font, which has no diagonal double arrows nor a not-allowed sign.
struct ThemedCursor {
  // Tried in order; nullptr entries are skipped, so rows with two names leave the third empty.
  const char* names[3];
  unsigned fontShape;
};

// Rows are indexed by the cursor's shape value, so their order must follow those values.
constexpr ThemedCursor kThemedCursors[] = {
    {{"default", "left_ptr", nullptr}, XC_left_ptr},
    {{"text", "xterm", nullptr}, XC_xterm},
    {{"pointer", "hand2", nullptr}, XC_hand2},
    {{"not-allowed", "crossed_circle", nullptr}, XC_X_cursor},
    {{"move", "fleur", nullptr}, XC_fleur},
    {{"ns-resize", "sb_v_double_arrow", nullptr}, XC_sb_v_double_arrow},
    {{"ew-resize", "sb_h_double_arrow", nullptr}, XC_sb_h_double_arrow},
    {{"nwse-resize", "size_fdiag", "bd_double_arrow"}, XC_bottom_right_corner},
    {{"nesw-resize", "size_bdiag", "fd_double_arrow"}, XC_bottom_left_corner},
};

}  // namespace

bool X11BackEnd::CreateCursor(CursorRecord& cursor) {
  if (cursor.system) {
    const ThemedCursor& themed = kThemedCursors[static_cast<uint32_t>(cursor.shape)];
    // Once one name loads, the remaining names are skipped; if none does, the core font shape is
    // used.
    for (const char* name : themed.names) {
      if (!name || cursor.backEndData) continue;
      cursor.backEndData = XcursorLibraryLoadCursor(display_, name);
    }
    if (!cursor.backEndData) cursor.backEndData = XCreateFontCursor(display_, themed.fontShape);
    return cursor.backEndData != 0;
  }
  // X bitmaps hold the leftmost pixel in the lowest bit of each byte.
  unsigned char source[kCursorImageBytes];
  unsigned char mask[kCursorImageBytes];
  for (size_t i = 0; i < kCursorImageBytes; ++i) {
    unsigned char white = 0, shape = 0;
    for (int bit = 0; bit < 8; ++bit) {
      bool isWhite = (cursor.white[i] >> (7 - bit)) & 1;
      bool isBlack = (cursor.black[i] >> (7 - bit)) & 1;
      if (isWhite) white |= static_cast<unsigned char>(1u << bit);
      if (isWhite || isBlack) shape |= static_cast<unsigned char>(1u << bit);
    }
    source[i] = white;
    mask[i] = shape;
  }
  // The server copies both bitmaps into the cursor, so they can be freed right after it is made.
  Pixmap sourcePixmap = XCreateBitmapFromData(display_, root_, reinterpret_cast<char*>(source), 32, 32);
  Pixmap maskPixmap = XCreateBitmapFromData(display_, root_, reinterpret_cast<char*>(mask), 32, 32);
  // Source bits show white (all channels 0xFFFF), the other mask bits black (zero-initialised).
  XColor white{}, black{};
  white.red = white.green = white.blue = 0xFFFF;
  white.flags = black.flags = DoRed | DoGreen | DoBlue;
  cursor.backEndData = XCreatePixmapCursor(display_, sourcePixmap, maskPixmap, &white, &black,
                                           static_cast<unsigned>(cursor.hotX), static_cast<unsigned>(cursor.hotY));
  XFreePixmap(display_, sourcePixmap);
  XFreePixmap(display_, maskPixmap);
  return cursor.backEndData != 0;
}

void X11BackEnd::ApplyCursor(const CursorRecord* cursor) {
  Cursor shape = 0;
  if (cursor) {
    shape = static_cast<Cursor>(cursor->backEndData);
  } else {
    // A null cursor hides the pointer: an all-zero bitmap as both source and mask shows nothing;
    // it is made once and kept in blankCursor_.
    if (!blankCursor_) {
      char empty[kCursorImageBytes] = {};
      Pixmap pixmap = XCreateBitmapFromData(display_, root_, empty, 32, 32);
      XColor black{};
      blankCursor_ = XCreatePixmapCursor(display_, pixmap, pixmap, &black, &black, 0, 0);
      XFreePixmap(display_, pixmap);
    }
    shape = blankCursor_;
  }
  // Every window record gets the same cursor, and currentCursor_ remembers it.
  currentCursor_ = shape;
  size_t count = 0;
  NativeWindowRecord* const* windows = AllWindowRecords(count);
  for (size_t i = 0; i < count; ++i) XDefineCursor(display_, Native(*windows[i]).handle, shape);
  XFlush(display_);
}

void X11BackEnd::DestroyCursor(CursorRecord& cursor) {
  // Zeroing backEndData makes a second call free nothing.
  if (cursor.backEndData) XFreeCursor(display_, static_cast<Cursor>(cursor.backEndData));
  cursor.backEndData = 0;
}

}  // namespace tapsmith
