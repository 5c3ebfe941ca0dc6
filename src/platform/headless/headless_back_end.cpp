// The headless back end: windows, input, focus and pixels on a virtual screen
// kept in memory. It behaves like a window manager that places windows exactly
// where asked and focuses framed windows when they are shown or clicked.
#include <poll.h>

#include <algorithm>
#include <cstring>

#include "platform/headless/headless_platform.h"
#include "platform/platform_state.h"
#include "platform/png_writer.h"

namespace tapsmith {

namespace {

// Per-window state behind NativeWindowRecord::backEndData: the last presented image and the
// counters the test controls read.
struct HeadlessWindow : ZoneObject {
  ZoneVector<uint32_t> pixels;  // rect-sized, or empty before the first present after a resize
  int32_t width = 0;
  int32_t height = 0;
  int iconWidth = 0;  // the largest icon picture
  int iconHeight = 0;
  int iconCount = 0;
  // Incremented by each Present and reported by HeadlessPresentCount.
  uint32_t presents = 0;
};

// Valid only between CreateWindow and DestroyWindow; afterwards backEndData is null.
HeadlessWindow& Data(NativeWindowRecord& window) { return *static_cast<HeadlessWindow*>(window.backEndData); }

class HeadlessBackEnd;
// The most recently constructed headless back end; test controls reach it only through Active().
HeadlessBackEnd* gActive = nullptr;

class HeadlessBackEnd final : public PlatformBackEnd {
 public:
  // One 1920 x 1080 primary monitor whose work area leaves 40 pixels at the bottom;
  // HeadlessSetMonitors replaces it.
  HeadlessBackEnd() {
    MonitorInfo monitor;
    monitor.area = {0, 0, 1920, 1080};
    monitor.workArea = {0, 0, 1920, 1040};
    monitor.primary = true;
    monitors_.push_back(monitor);
    gActive = this;
  }
  // Clears gActive only when it still points here, so destroying an older instance leaves a newer
  // one reachable.
  ~HeadlessBackEnd() override {
    if (gActive == this) gActive = nullptr;
  }

  PlatformKind Kind() const override { return PlatformKind::kHeadless; }

  // Pixels stay empty until the first Present, so reads before then give zero pixels.
  bool CreateWindow(NativeWindowRecord& window, const WindowClassRecord&) override {
    window.backEndData = new HeadlessWindow();
    return true;
  }

  // The id leaves the stacking order before the data is freed, so WindowAt never meets a destroyed
  // window.
  void DestroyWindow(NativeWindowRecord& window) override {
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), window.id), stacking_.end());
    delete &Data(window);
    window.backEndData = nullptr;
  }

  void ApplyTitle(NativeWindowRecord&) override {}
  void ApplyIcon(NativeWindowRecord& window, const IconImage* images, int count) override {
    // The largest picture, and how many there are.
    HeadlessWindow& data = Data(window);
    data.iconCount = count;
    data.iconWidth = data.iconHeight = 0;
    for (int k = 0; k < count; ++k) {
      // Compares areas and keeps the earlier picture on a tie: 16x16, 32x32 and 48x48 give 48 x 48
      // and count 3; a count of 0 gives 0 x 0.
      if (images[k].width * images[k].height > data.iconWidth * data.iconHeight) {
        data.iconWidth = images[k].width;
        data.iconHeight = images[k].height;
      }
    }
  }
  void ApplyStyle(NativeWindowRecord&) override {}
  void ApplyEnabled(NativeWindowRecord&) override {}
  void ApplySizeLimits(NativeWindowRecord&) override {}
  // A hidden window is not in stacking_, so only a visible one is re-stacked.
  void ApplyTopmost(NativeWindowRecord& window) override {
    if (window.visible) Raise(window);
  }

  void Show(NativeWindowRecord& window, ShowCommand command) override {
    PlatformState& state = State();
    NativeWindow id = window.id;  // the record is gone if a size message destroys the window
    switch (command) {
      case ShowCommand::kHide:
        // Hiding drops the window from stacking_, takes focus away and releases a capture it held,
        // reporting the loss.
        if (!window.visible) return;
        window.visible = false;
        stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), window.id), stacking_.end());
        if (state.focus == window.id) ReportFocus(nullptr);
        if (state.capture == window.id) {
          Capture(nullptr, false);
          ReportCaptureLost();
        }
        return;
      case ShowCommand::kShow:
      case ShowCommand::kShowInactive:
        // Showing a minimised window first reports it un-minimised, keeping its maximised state.
        if (window.minimised) ReportGeometry(window, window.rect, window.maximised, false, true);
        break;
      case ShowCommand::kMinimise:
        // A minimised window stays visible and stacked but loses focus; WindowAt skips it through
        // its minimised flag.
        if (!window.minimised) ReportGeometry(window, window.rect, window.maximised, true, true);
        if (!FindWindowRecord(id)) return;  // the size message destroyed it
        if (state.focus == window.id) ReportFocus(nullptr);
        window.visible = true;
        Raise(window);
        return;
      case ShowCommand::kMaximise:
        if (!window.maximised) {
          // Saved so that kRestore can return to the normal rect.
          window.restoreRect = window.rect;
          ReportGeometry(window, MaximisedWindowRect(window), true, false, true);
        } else if (window.minimised) {
          ReportGeometry(window, window.rect, true, false, true);
        }
        break;
      case ShowCommand::kRestore:
        if (window.minimised) {
          ReportGeometry(window, window.rect, window.maximised, false, true);
        } else if (window.maximised) {
          // Back to the rect saved by kMaximise.
          ReportGeometry(window, window.restoreRect, false, false, true);
        }
        break;
    }
    if (!FindWindowRecord(id)) return;  // a size message destroyed it
    bool wasVisible = window.visible;
    window.visible = true;
    Raise(window);
    // A newly shown window is exposed whole; one already visible only reshapes, which exposes it
    // only when it grew.
    if (!wasVisible) {
      ReportExposed(window);
    } else {
      Reshape(window);  // maximised or restored in place
    }
    // Only enabled framed windows take focus when shown; kShowInactive and other kinds leave focus
    // where it is.
    if (command != ShowCommand::kShowInactive && window.kind == kWindowFramed && window.enabled) {
      ReportFocus(&window);
    }
  }

  void Raise(NativeWindowRecord& window) override {
    if (!window.visible) return;
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), window.id), stacking_.end());
    // Topmost windows stay above the others: a normal window goes below the first topmost one.
    auto position = stacking_.end();
    if (!window.topmost) {
      // The first topmost window from the bottom; inserting before it puts the normal window just
      // below all topmost ones, while a topmost window goes to the very top.
      position = std::find_if(stacking_.begin(), stacking_.end(), [](NativeWindow id) {
        NativeWindowRecord* other = FindWindowRecord(id);
        return other && other->topmost;
      });
    }
    stacking_.insert(position, window.id);
  }

  // A pure move keeps the image and reports nothing.
  void Move(NativeWindowRecord& window) override { Reshape(window); }

  // Behaves like an X server with north-west bit gravity: a resized window
  // keeps its image at the top left; only a window that grew is exposed, one
  // that merely moved or shrank is not, so the program must repaint it itself.
  void Reshape(NativeWindowRecord& window) {
    HeadlessWindow& data = Data(window);
    int32_t width = window.rect.Width();
    int32_t height = window.rect.Height();
    // Same size: nothing to keep or expose, even if the position changed.
    if (width == data.width && height == data.height) return;
    // Wider or taller counts as grown: 100x50 to 80x60 is exposed although it got narrower.
    bool grown = width > data.width || height > data.height;
    // Before the first present there is no image to carry over; the size is still recorded.
    if (!data.pixels.empty()) {
      // Pixels beyond the old size start at zero.
      ZoneVector<uint32_t> kept(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
      int32_t rows = std::min(height, data.height);
      int32_t columns = std::min(width, data.width);
      for (int32_t y = 0; y < rows; ++y) {
        std::memcpy(&kept[static_cast<size_t>(y) * width], &data.pixels[static_cast<size_t>(y) * data.width],
                    sizeof(uint32_t) * static_cast<size_t>(columns));
      }
      data.pixels.swap(kept);
    }
    data.width = width;
    data.height = height;
    if (grown && window.visible) ReportExposed(window);
  }

  bool Present(NativeWindowRecord& window, const uint32_t* pixels, int, int, int stride,
               const PlatformRect& dirty) override {
    HeadlessWindow& data = Data(window);
    int32_t width = window.rect.Width();
    int32_t height = window.rect.Height();
    // An image of another size is replaced by a zero one first, so after a resize only the dirty
    // part has content.
    if (data.pixels.empty() || data.width != width || data.height != height) {
      data.width = width;
      data.height = height;
      data.pixels.assign(static_cast<size_t>(width) * height, 0);
    }
    // Copies only the dirty rows and columns; dirty is taken to lie within the window's size and
    // within the source buffer at this stride.
    for (int32_t y = dirty.top; y < dirty.bottom; ++y) {
      const uint32_t* from = pixels + static_cast<size_t>(y) * stride + dirty.left;
      std::memcpy(&data.pixels[static_cast<size_t>(y) * width + dirty.left], from,
                  sizeof(uint32_t) * static_cast<size_t>(dirty.Width()));
    }
    ++data.presents;
    return true;
  }

  void RequestFocus(NativeWindowRecord& window) override {
    // Focus requests for hidden or minimised windows are ignored, as a window manager would.
    if (window.visible && !window.minimised) ReportFocus(&window);
  }
  bool Capture(NativeWindowRecord* window, bool popup) override {
    // Releasing always succeeds and ends any kind of grab.
    if (!window) {
      grab_ = Grab::kNone;
      return true;
    }
    // Another program's grab: the system refuses ours, as X does.
    bool wantsGrab = popup || buttons_ != 0;
    if (wantsGrab && refuseGrabs_) return false;
    // A non-popup capture with no button held needs no grab: it succeeds and leaves grab_ at
    // kNone.
    grab_ = popup ? Grab::kPopup : wantsGrab ? Grab::kWhileHeld : Grab::kNone;
    return true;
  }
  void PointerPosition(int32_t& x, int32_t& y) override {
    x = pointerX_;
    y = pointerY_;
  }

  int MonitorCount() override { return static_cast<int>(monitors_.size()); }
  bool Monitor(int index, MonitorInfo& out) override {
    // Out-of-range indexes fail and leave out unchanged.
    if (index < 0 || index >= MonitorCount()) return false;
    out = monitors_[index];
    return true;
  }

  bool CreateCursor(CursorRecord&) override { return true; }
  void ApplyCursor(const CursorRecord*) override {}
  void DestroyCursor(CursorRecord&) override {}

  bool SetClipboardText(std::u16string_view text) override {
    // While unavailable, setting fails and the stored text is kept.
    if (clipboardUnavailable_) return false;
    clipboard_.assign(text.begin(), text.end());
    clipboardState_ = ClipboardContent::kText;
    return true;
  }
  ClipboardResult GetClipboardText(ZoneVector<char16_t>& out) override {
    if (clipboardUnavailable_) return ClipboardResult::kUnavailable;
    // kEmpty and kForeign both read as no text.
    if (clipboardState_ != ClipboardContent::kText) return ClipboardResult::kNoText;
    out.assign(clipboard_.begin(), clipboard_.end());
    return ClipboardResult::kOk;
  }

  // PRIMARY lives in the process, like the clipboard; it starts empty.
  bool SetPrimaryText(std::u16string_view text) override {
    primary_.assign(text.begin(), text.end());
    hasPrimary_ = true;
    return true;
  }
  ClipboardResult GetPrimaryText(ZoneVector<char16_t>& out) override {
    if (!hasPrimary_) return ClipboardResult::kNoText;
    out.assign(primary_.begin(), primary_.end());
    return ClipboardResult::kOk;
  }

  uint32_t DoubleClickTime() override { return doubleClickTime_; }
  // Fixed at 4 pixels; the double-click time defaults to 500 ms and can be set.
  int32_t DoubleClickDistance() override { return 4; }
  // Zero until a test sets it with HeadlessSetDisplayDpi.
  double DisplayDpi() override { return displayDpi_; }
  // There is no event source: input comes only from the test controls, which report directly.
  void CollectEvents() override {}
  void WaitForEvents(int wakeDescriptor, int timeoutMilliseconds) override {
    // Only sleeps until the wake descriptor is readable or the timeout passes; nothing is read
    // from it and the result is ignored.
    pollfd descriptor{wakeDescriptor, POLLIN, 0};
    poll(&descriptor, 1, timeoutMilliseconds);
  }

  // ---- test controls ----

  // The topmost window at the point; for input, tooltips are left out (they
  // never take the pointer from what lies under them).
  NativeWindowRecord* WindowAt(int32_t x, int32_t y, bool forInput = false) {
    // Walks stacking_ from the top, so the first hit is the uppermost window.
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
      NativeWindowRecord* window = FindWindowRecord(*it);
      if (forInput && window && window->kind == kWindowToolTopmost) continue;
      if (window && window->visible && !window->minimised && window->rect.Contains(x, y)) return window;
    }
    return nullptr;
  }

  // Whether pointer input outside the program's windows still reaches it:
  // an explicit grab, or the implicit one of a press on one of its windows.
  bool PointerHeld() const { return grab_ != Grab::kNone || implicitGrab_; }

  // The held button bits plus Shift and Control; Alt is not included.
  uint32_t Keys() const {
    uint32_t keys = buttons_;
    if (IsModifierDown(kKeyShift)) keys |= kMouseShift;
    if (IsModifierDown(kKeyControl)) keys |= kMouseControl;
    return keys;
  }

  // key must be below kVirtualKeyCount.
  bool IsModifierDown(uint32_t key) const { return modifiers_[key]; }

  void MovePointer(int32_t x, int32_t y) {
    // Taken before the pointer moves, so the move that leaves our windows can still be reported.
    bool wasOver = WindowAt(pointerX_, pointerY_, true) != nullptr;
    pointerX_ = x;
    pointerY_ = y;
    NativeWindowRecord* under = WindowAt(x, y, true);
    // Outside every window of ours, moves belong to other programs, except
    // the one that leaves ours while a capture is held without a grab.
    if (!under && !PointerHeld() && !(wasOver && State().capture)) return;
    // Coordinates are relative to the target's top-left corner and go negative outside it.
    if (NativeWindowRecord* target = PointerTarget(under)) {
      ReportPointerMove(*target, x - target->rect.left, y - target->rect.top, Keys(), TickCount());
    }
  }

  void Button(PointerButton button, bool pressed) {
    static constexpr uint32_t kBits[] = {kMouseLeft, kMouseMiddle, kMouseRight};
    // button indexes kBits, so it must be left, middle or right in that order.
    uint32_t bit = kBits[static_cast<uint32_t>(button)];
    // Decided before the button state changes, so a release that ends an implicit grab outside our
    // windows still arrives.
    NativeWindowRecord* under = WindowAt(pointerX_, pointerY_, true);
    bool reaches = under || PointerHeld();
    if (pressed) {
      // Only the first button down starts an implicit grab, and only over one of our windows.
      if (buttons_ == 0) implicitGrab_ = under != nullptr;
      buttons_ |= bit;
    } else {
      buttons_ &= ~bit;
    }
    // Releasing the last button ends the implicit grab and a while-held grab; a popup grab stays.
    if (buttons_ == 0) {
      implicitGrab_ = false;
      if (grab_ == Grab::kWhileHeld) grab_ = Grab::kNone;
    }
    NativeWindowRecord* target = reaches ? PointerTarget(under) : nullptr;
    if (!target) return;
    // A press raises and focuses an enabled framed window under the pointer, but not while a
    // capture is held.
    if (pressed && under && under->kind == kWindowFramed && under->enabled && State().capture == 0) {
      Raise(*under);
      ReportFocus(under);
    }
    ReportPointerButton(*target, button, pressed, pointerX_ - target->rect.left, pointerY_ - target->rect.top,
                        Keys(), TickCount());
  }

  void Wheel(int32_t notches) {
    NativeWindowRecord* under = WindowAt(pointerX_, pointerY_, true);
    NativeWindowRecord* target = under || PointerHeld() ? PointerTarget(under) : nullptr;
    // One notch is 120 units; unlike moves and buttons, the screen position is passed, not a
    // window-relative one.
    if (target) ReportWheel(*target, notches * 120, pointerX_, pointerY_, Keys(), TickCount());
  }

  void Key(uint32_t key, bool pressed) {
    // Keys outside the tables are dropped without a report.
    if (key >= kVirtualKeyCount) return;
    // A press while the key is already down counts as a repeat.
    bool repeat = pressed && keys_[key];
    keys_[key] = pressed;
    // Only Shift, Control and Alt are tracked as modifiers.
    if (key == kKeyShift || key == kKeyControl || key == kKeyAlt) modifiers_[key] = pressed;
    // Keys go to the focused window whether or not it is enabled.
    if (NativeWindowRecord* focus = FindWindowRecord(State().focus)) ReportKey(*focus, key, pressed, repeat, TickCount());
  }

  void TypeUnit(char16_t unit) {
    NativeWindowRecord* focus = FindWindowRecord(State().focus);
    if (focus && focus->enabled) {
      // Posts one UTF-16 unit as a character message on the queue, and only to an enabled focus,
      // rather than reporting a whole code point as HeadlessType does.
      State().queue->Post(Message{focus->id, kMessageCharacter, unit, 1, TickCount()});
    }
  }

  ZoneVector<MonitorInfo> monitors_;
  ZoneVector<NativeWindow> stacking_;  // bottom to top, visible windows only
  int32_t pointerX_ = 0;
  int32_t pointerY_ = 0;
  uint32_t buttons_ = 0;
  bool keys_[kVirtualKeyCount] = {};
  bool modifiers_[kVirtualKeyCount] = {};
  uint32_t doubleClickTime_ = 500;
  double displayDpi_ = 0.0;
  enum class Grab { kNone, kWhileHeld, kPopup };
  Grab grab_ = Grab::kNone;
  bool implicitGrab_ = false;
  // Set by HeadlessRefuseGrabs to act as if another program held a grab.
  bool refuseGrabs_ = false;
  enum class ClipboardContent { kEmpty, kText, kForeign };
  ClipboardContent clipboardState_ = ClipboardContent::kEmpty;
  bool clipboardUnavailable_ = false;
  ZoneVector<char16_t> clipboard_;
  bool hasPrimary_ = false;
  ZoneVector<char16_t> primary_;
};

// Null unless the running platform is headless, so every test control does nothing elsewhere.
HeadlessBackEnd* Active() {
  return CurrentPlatformKind() == PlatformKind::kHeadless ? gActive : nullptr;
}

}  // namespace

PlatformBackEnd* CreateHeadlessBackEnd() { return new HeadlessBackEnd(); }

// ---------------------------------------------------------------------------
// Test controls

bool HeadlessSetMonitors(const MonitorInfo* monitors, int count) {
  HeadlessBackEnd* backEnd = Active();
  // Needs at least one monitor; if none is marked primary, the first becomes primary.
  if (!backEnd || !monitors || count < 1) return false;
  backEnd->monitors_.assign(monitors, monitors + count);
  bool anyPrimary = false;
  for (const MonitorInfo& monitor : backEnd->monitors_) anyPrimary = anyPrimary || monitor.primary;
  if (!anyPrimary) backEnd->monitors_[0].primary = true;
  return true;
}

void HeadlessAdvanceClock(uint32_t milliseconds) {
  // Adds to the shared clock offset, and only on the headless platform.
  if (Active()) gClockOffset.fetch_add(milliseconds, std::memory_order_relaxed);
}

void HeadlessSetDoubleClickTime(uint32_t milliseconds) {
  if (HeadlessBackEnd* backEnd = Active()) backEnd->doubleClickTime_ = milliseconds;
}

void HeadlessSetDisplayDpi(double dpi) {
  if (HeadlessBackEnd* backEnd = Active()) backEnd->displayDpi_ = dpi;
}

void HeadlessMovePointer(int32_t x, int32_t y) {
  if (HeadlessBackEnd* backEnd = Active()) backEnd->MovePointer(x, y);
}

void HeadlessPressButton(PointerButton button) {
  if (HeadlessBackEnd* backEnd = Active()) backEnd->Button(button, true);
}

void HeadlessReleaseButton(PointerButton button) {
  if (HeadlessBackEnd* backEnd = Active()) backEnd->Button(button, false);
}

// A move, a press and a release in that order, each reported on its own.
void HeadlessClick(int32_t x, int32_t y, PointerButton button) {
  HeadlessMovePointer(x, y);
  HeadlessPressButton(button);
  HeadlessReleaseButton(button);
}

void HeadlessWheel(int32_t notches) {
  if (HeadlessBackEnd* backEnd = Active()) backEnd->Wheel(notches);
}

void HeadlessKey(uint32_t virtualKey, bool pressed) {
  if (HeadlessBackEnd* backEnd = Active()) backEnd->Key(virtualKey, pressed);
}

void HeadlessType(uint32_t codePoint) {
  if (!Active()) return;
  // Unlike HeadlessTypeUnit, reports to the focused window even when it is disabled.
  if (NativeWindowRecord* focus = FindWindowRecord(State().focus)) ReportCharacter(*focus, codePoint, TickCount());
}

void HeadlessTypeUnit(char16_t unit) {
  if (HeadlessBackEnd* backEnd = Active()) backEnd->TypeUnit(unit);
}

NativeWindow HeadlessWindowAt(int32_t x, int32_t y) {
  HeadlessBackEnd* backEnd = Active();
  // WindowAt without forInput, so tooltips count here.
  NativeWindowRecord* window = backEnd ? backEnd->WindowAt(x, y) : nullptr;
  return window ? window->id : 0;
}

bool HeadlessPointerGrabbed() {
  HeadlessBackEnd* backEnd = Active();
  // Only explicit grabs count; the implicit grab of a held button does not.
  return backEnd && backEnd->grab_ != HeadlessBackEnd::Grab::kNone;
}

void HeadlessRefuseGrabs(bool refuse) {
  if (HeadlessBackEnd* backEnd = Active()) backEnd->refuseGrabs_ = refuse;
}

void HeadlessFocusOtherProgram() {
  // Focus leaves all our windows, as if another program took it.
  if (Active()) ReportFocus(nullptr);
}

void HeadlessRequestClose(NativeWindow window) {
  NativeWindowRecord* record = Active() ? FindWindowRecord(window) : nullptr;
  if (record) ReportCloseRequest(*record);
}

HeadlessCursorState HeadlessCursor() {
  HeadlessCursorState result;
  const CursorRecord* cursor = Active() ? CurrentCursorRecord() : nullptr;
  if (!cursor) return result;
  result.shown = true;
  result.system = cursor->system;
  result.shape = cursor->shape;
  result.hotX = cursor->hotX;
  result.hotY = cursor->hotY;
  return result;
}

std::string_view HeadlessWindowTitle(NativeWindow window) {
  NativeWindowRecord* record = Active() ? FindWindowRecord(window) : nullptr;
  // The view points into the record's title and is valid only while the title is unchanged and the
  // window exists.
  return record ? std::string_view(record->title.data(), record->title.size()) : std::string_view();
}

void HeadlessWindowIconSize(NativeWindow window, int& width, int& height) {
  NativeWindowRecord* record = Active() ? FindWindowRecord(window) : nullptr;
  width = record ? Data(*record).iconWidth : 0;
  height = record ? Data(*record).iconHeight : 0;
}

int HeadlessWindowIconCount(NativeWindow window) {
  NativeWindowRecord* record = Active() ? FindWindowRecord(window) : nullptr;
  return record ? Data(*record).iconCount : 0;
}

bool HeadlessWindowTopmost(NativeWindow window) {
  NativeWindowRecord* record = Active() ? FindWindowRecord(window) : nullptr;
  return record && record->topmost;
}

bool HeadlessReadPixels(NativeWindow window, ZoneVector<uint32_t>& out, int& width, int& height) {
  NativeWindowRecord* record = Active() ? FindWindowRecord(window) : nullptr;
  if (!record) return false;
  HeadlessWindow& data = Data(*record);
  width = record->rect.Width();
  height = record->rect.Height();
  // An image of another size reads as all zero, the same as before the first present.
  if (data.width == width && data.height == height && !data.pixels.empty()) {
    out = data.pixels;
  } else {
    out.assign(static_cast<size_t>(width) * height, 0);
  }
  return true;
}

bool HeadlessPixel(NativeWindow window, int32_t x, int32_t y, uint32_t& out) {
  NativeWindowRecord* record = Active() ? FindWindowRecord(window) : nullptr;
  if (!record || x < 0 || y < 0 || x >= record->rect.Width() || y >= record->rect.Height()) return false;
  HeadlessWindow& data = Data(*record);
  bool current = data.width == record->rect.Width() && data.height == record->rect.Height() && !data.pixels.empty();
  // Indexes with data.width, which equals the rect's width whenever current is true.
  out = current ? data.pixels[static_cast<size_t>(y) * data.width + x] : 0;
  return true;
}

uint32_t HeadlessPresentCount(NativeWindow window) {
  NativeWindowRecord* record = Active() ? FindWindowRecord(window) : nullptr;
  return record ? Data(*record).presents : 0;
}

bool HeadlessWritePng(NativeWindow window, const char* path) {
  ZoneVector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  if (!HeadlessReadPixels(window, pixels, width, height)) return false;
  // Stride equals width because HeadlessReadPixels returns a tightly packed copy.
  return WritePng(path, pixels.data(), width, height, width);
}

void HeadlessSetClipboardForeign() {
  if (HeadlessBackEnd* backEnd = Active()) {
    // Foreign content drops our text, so a later read reports no text.
    backEnd->clipboard_.clear();
    backEnd->clipboardState_ = HeadlessBackEnd::ClipboardContent::kForeign;
  }
}

void HeadlessSetClipboardUnavailable(bool unavailable) {
  if (HeadlessBackEnd* backEnd = Active()) backEnd->clipboardUnavailable_ = unavailable;
}

}  // namespace tapsmith
