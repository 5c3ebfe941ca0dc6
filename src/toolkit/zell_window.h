// Zell_Window: the base of every element the toolkit puts on screen. A window
// is either native (it owns a platform window: every window without a parent
// and every window created with OwnWindow) or windowless (a rectangle inside
// its parent, painted into the parent's image, hit-tested, focused and
// captured by the toolkit).
//
// Threads: windows are created, painted and destroyed on the GUI thread.
// `state` and `options` change only by atomic read-modify-write, so the
// auto-repeat worker may set widget bits, Invalidate, SetText and SetEnabled;
// what these need of the platform is posted to the GUI thread
// (toolkit/gui_thread.h). Everything else belongs to the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/font.h"
#include "platform/platform.h"
#include "platform/surface.h"
#include "runtime/memory_zone.h"
#include "runtime/text_string.h"
#include "toolkit/display_scale.h"
#include "toolkit/window_types.h"

namespace tapsmith {

class Zell_Window;
struct PixelImage;

// A function plus its context; called with the context first and the sender second.
template <typename... Args>
struct WindowCallback {
  using Function = void (*)(void* context, Zell_Window* sender, Args... args);
  Function function = nullptr;
  void* context = nullptr;

  void Set(Function f, void* c) {
    function = f;
    context = c;
  }
  void operator()(Zell_Window* sender, Args... args) const {
    if (function) function(context, sender, args...);
  }
};

// State bits (`state`). Bits from kStateFirstWidget up belong to the controls.
enum WindowStateBits : uint32_t {
  kStatePenSelected = 0x1,
  kStateBrushSelected = 0x2,
  kStateOwnFont = 0x4,
  kStateVisible = 0x8,
  kStateMinimised = 0x20,
  kStateMaximised = 0x40,
  kStateModal = 0x80,
  kStateConstructing = 0x100,
  kStateClosing = 0x200,
  kStateRepaintWhole = 0x400,
  kStateRepaintChild = 0x800,
  kStateChildrenChanged = 0x1000,
  kStatePainting = 0x2000,
  kStateRepaintRequested = 0x4000,
  kStateNewBuffer = 0x8000,
  kStateFirstWidget = 0x10000,
};

// The platform's rectangle-limiting message while the user drags a border
// (wParam: SizingEdge, lParam: PlatformRect* of the client rectangle).
inline constexpr uint32_t kMessageSizing = 0x0214;

enum SizingEdge : uint32_t {
  kEdgeLeft = 1,
  kEdgeRight = 2,
  kEdgeTop = 3,
  kEdgeTopLeft = 4,
  kEdgeTopRight = 5,
  kEdgeBottom = 6,
  kEdgeBottomLeft = 7,
  kEdgeBottomRight = 8,
};

// A pen or brush created by a window for one paint pass.
struct PenObject : ZoneObject {
  Pen value;
};
struct BrushObject : ZoneObject {
  Brush value;
};

class Zell_Window : public ZoneObject {
 public:
  // Creation flags.
  enum Flag : uint32_t {
    NoQuitOnDestroy = 1,
    HideOnModalEnd = 2,
    OwnWindow = 4,
    RepaintOnState = 8,
    Framed = 16,
    ToolTopmost = 32,
    HoldCapture = 64,
  };
  // Option bits; 64 and above are widget states.
  enum Option : uint32_t {
    Topmost = 1,
    Focusable = 2,
    AnchorWidth = 4,
    AnchorHeight = 8,
    AnchorRight = 16,
    AnchorBottom = 32,
  };
  // Native style bits of a framed window.
  enum StyleBit : uint32_t {
    Closable = 1,
    MaximiseBox = 2 | 4,
    MinimiseBox = 8,
    Resizable = 16,
  };

  // flags: Flag bits.
  Zell_Window(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
  Zell_Window(const Zell_Window&) = delete;
  Zell_Window& operator=(const Zell_Window&) = delete;

  // ---- Virtual operations, in slot order ----
  virtual void OnMoved() {}
  virtual void OnResized() {}
  // key: a code point (kCharacter) or a VirtualKey (kDown, kUp). True when
  // handled. The base moves the focus on a TAB key press (back with Shift).
  virtual bool OnKey(KeyKind kind, uint32_t key);
  // In this window's coordinates; keys: MouseKeys bits.
  virtual void OnMouse(MouseKind kind, uint32_t keys, int32_t x, int32_t y, int32_t wheelDelta);
  virtual void Paint();
  virtual void PaintFrame();
  virtual void Resize(int32_t newWidth, int32_t newHeight);
  virtual intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  virtual ~Zell_Window();
  virtual void SetEnabled(bool enable);
  virtual void OnFocus(bool gained);
  virtual void SetFrameWidth(int32_t n);
  virtual void Show();
  virtual void SetWidth(int32_t w);

  // ---- The tree (read only; changed by construction and destruction) ----
  Zell_Window* Parent() const { return parent; }
  Zell_Window* FirstChild() const { return firstChild; }
  Zell_Window* NextSibling() const { return nextSibling; }
  Zell_Window* FirstNativeChild() const { return firstNativeChild; }
  // The nearest window at or above this one with a native window.
  Zell_Window* Root() const { return root; }
  Zell_Window* NativeOf() const { return root; }
  // The window of this one's native window that has the keyboard focus or
  // holds the mouse capture, or null.
  Zell_Window* FocusChild() const { return root->focusChild; }
  Zell_Window* CaptureChild() const { return root->captureChild; }
  NativeWindow NativeHandle() const { return nativeHandle; }
  uint32_t OwnerThread() const { return ownerThread; }
  bool IsNative() const { return nativeHandle != 0 || root == this; }
  uint32_t Flags() const { return flags; }
  bool HasFlag(uint32_t flag) const { return (flags & flag) != 0; }

  // ---- Text, geometry, visibility (zell_window.cpp, window_geometry.cpp) ----
  std::string_view Text() const { return text.View(); }
  // Any thread; a native window's title follows on the GUI thread.
  void SetText(std::string_view utf8);
  void ToScreen(int32_t& px, int32_t& py) const;
  [[nodiscard]] bool MonitorArea(int32_t& px, int32_t& py, PlatformRect& rect) const;
  void Center();
  void MoveChildToIndex(Zell_Window* child, int index);
  void SetBounds(int32_t newX, int32_t newY, int32_t w, int32_t h, bool force = false);
  void SetOptions(uint32_t mask);
  void ClearOptions(uint32_t mask);
  void SetStyleBits(uint32_t add, uint32_t remove);
  void Hide();
  void Maximize();
  void Restore();
  // SetEnabled from another thread takes effect when the GUI thread runs it.
  // This window's own enabled flag; IsEnabledChain adds the ancestors.
  bool IsEnabled() const { return enabled.load(std::memory_order_acquire) != 0; }
  bool IsEnabledChain() const;
  // Visible, and every ancestor up to the first OwnWindow window visible.
  bool IsVisibleChain() const;
  // This window is `ancestor` or lies inside it within the same native window.
  bool Within(const Zell_Window* ancestor) const;
  void Close();
  int32_t RunModal();
  // -1 after construction, 0 while a run waits, the result once it ends.
  int32_t ModalResult() const { return modalResult.load(); }
  // Ends a modal run on this window with `result` (nonzero). Any thread.
  void EndModal(int32_t result);
  // Sets minWidth, minHeight, maxWidth, maxHeight (0: no maximum) and hands
  // them to the window manager. A shown native window learns limits written
  // straight into the fields only when it is shown again.
  void SetSizeLimits(int32_t minW, int32_t minH, int32_t maxW, int32_t maxH);

  // ---- Focus and capture (event_dispatch.cpp) ----
  void Focus();
  // TAB and Shift+TAB: the next or previous sibling in tab order that is
  // visible and enabled, wrapping around.
  void FocusNext();
  void FocusPrevious();
  void CaptureMouse();
  void ReleaseMouse();
  bool HoldsCapture() const { return root->captureChild == this; }
  bool HasFocus() const { return root->focusChild == this; }

  // ---- Painting (paint_pass.cpp, drawing.cpp) ----
  void Invalidate(bool mark = true);
  void InvalidateTree(bool mark = true);
  BevelStyle FrameStyle() const { return frameStyle; }
  // Repaints when the style changes.
  void SetFrameStyle(BevelStyle style);
  bool HasBackBuffer() const { return backBuffer != nullptr; }
  void SelectTools(uint32_t mask);
  void ReleaseTools(uint32_t mask);
  void SetPenLook(ColourRef colour, PenStyle style, int32_t width);
  void SetBrushLook(ColourRef colour, BrushStyle style);
  void PaintRect(const PlatformRect& rect, ColourRef colour);
  void PaintLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Draws the frame on the edge of rect and narrows rect by it.
  void PaintBevel(BevelStyle style, int32_t width, ColourRef colour, PlatformRect& rect);
  void PaintEllipse(int32_t l, int32_t t, int32_t r, int32_t b);
  void PaintRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cornerW, int32_t cornerH);
  void PaintPolygon(const PixelPoint* points, int32_t count);
  void PaintTextAt(int32_t px, int32_t py, std::string_view utf8);
  // length 0: the whole text.
  void PaintTextBox(std::string_view utf8, TextFlags textFlags, const PlatformRect& rect, size_t length = 0);
  int32_t MeasureText(std::string_view utf8, size_t length);
  int32_t MeasureText(std::string_view utf8) { return MeasureText(utf8, utf8.size()); }
  int32_t MeasureTextBlock(std::string_view utf8);
  void SelectTextColour(ColourRef colour);
  // Source coordinates are the image's own pixels, which are device pixels:
  // an image as large as the destination's device rectangle is copied pixel
  // for pixel, any other size is stretched onto it.
  void PaintImage(const PixelImage& image, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                  int32_t sw, int32_t sh);
  // Logical to device pixels of the back buffer being painted (valid while
  // painting); controls that draw pixel images size them with it.
  const DeviceMapping& PaintMapping() const { return paintMap_; }
  Font* FontOf();
  // Of the selected font, once FontOf has run.
  int32_t FontDescent() const { return fontDescent; }
  ColourRef PenColour() const { return penColour; }
  ColourRef BrushColour() const { return brushColour; }
  std::string_view FontFace() const { return fontFace.View(); }
  void CopyFont(const Zell_Window& from);
  void SetFont(std::string_view face, int32_t size, uint32_t style);
  // Drops the back buffer now, or at the end of the pass when painting.
  void DropBackBuffer();
  void DropBackBuffersOfTree();

  void SetCursorShape(CursorShape shape);

  // ---- State and option bits; each change returns the old value ----
  bool HasState(uint32_t bits) const { return (state.load(std::memory_order_acquire) & bits) != 0; }
  uint32_t StateBits() const { return state.load(std::memory_order_acquire); }
  // Widget bits only (kStateFirstWidget and above); other bits are ignored.
  uint32_t SetWidgetState(uint32_t bits) { return SetState(bits & ~(kStateFirstWidget - 1)); }
  uint32_t ClearWidgetState(uint32_t bits) { return ClearState(bits & ~(kStateFirstWidget - 1)); }
  bool HasOption(uint32_t bits) const { return (options.load(std::memory_order_acquire) & bits) != 0; }
  bool IsVisible() const { return HasState(kStateVisible); }

  // ---- Public fields: looks and limits a control sets before it is shown
  // (call Invalidate after changing them on a shown window) ----
  Surface* drawSurface = nullptr;  // only while painting
  uint32_t styleBits = 0;          // read; changed by SetStyleBits
  ColourRef backColour = 0x604040;
  PlatformRect clipRect;  // the area being painted, in this window's coordinates
  int32_t fontSize = 11;
  uint32_t fontStyle = 0;  // bit 0 bold, bit 1 italic
  ColourRef frameColour = 0x604040;
  int32_t frameWidth = 1;  // read; changed by SetFrameWidth
  uint32_t group = 0;
  int32_t height = 0;
  int32_t maxHeight = 0;
  int32_t minHeight = 0;
  int32_t x = 0;
  WindowCallback<> onDoubleClick;
  WindowCallback<> onFocusChange;
  WindowCallback<> onCaptureLost;
  WindowCallback<> onPainted;
  WindowCallback<int32_t, int32_t> onRightPress;
  int32_t restoreHeight = 0;
  int32_t restoreX = 0;
  int32_t restoreY = 0;
  int32_t restoreWidth = 0;
  int32_t tabIndex = 0;  // 0: not in the tab order
  int32_t y = 0;
  float transparency = 0.0f;  // 0 opaque .. 1 invisible
  int32_t width = 0;
  int32_t maxWidth = 0;
  int32_t minWidth = 0;

 protected:
  // Any bits; controls keep to their widget bits.
  uint32_t SetState(uint32_t bits) { return state.fetch_or(bits, std::memory_order_acq_rel); }
  uint32_t ClearState(uint32_t bits) { return state.fetch_and(~bits, std::memory_order_acq_rel); }
  // Off the GUI thread: posts SetEnabled(enable) to it and returns true.
  bool EnableOnGuiThread(bool enable);
  // The base translation of mouse messages into OnMouse on the routed target.
  void RouteMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta);

 private:
  friend void PaintWindow(Zell_Window* w, Surface* target);
  friend void ShutdownToolkit();
  void LinkAsWindowless();
  void CreateNative(int32_t cx, int32_t cy, int32_t cw, int32_t ch);
  void Unlink();
  void CloseNativeChildren();
  void ForgetInRoot();
  static void FocusAlongTabOrder(Zell_Window* parentWindow, int32_t from, bool forward);

  Surface* backBuffer = nullptr;
  BrushObject* brush = nullptr;
  uint32_t flags = 0;
  Zell_Window* focusChild = nullptr;  // on a root window
  FontRef font;
  std::atomic<int32_t> modalResult{-1};
  Zell_Window* captureChild = nullptr;  // on a root window
  std::atomic<uint32_t> options{0};
  PenObject* pen = nullptr;
  TextString text;
  Zell_Window* firstChild = nullptr;
  std::atomic<int32_t> enabled{1};
  TextString fontFace;
  BevelStyle frameStyle = BevelStyle::kNone;
  NativeWindow nativeHandle = 0;
  Zell_Window* nextSibling = nullptr;
  Zell_Window* firstNativeChild = nullptr;
  Zell_Window* parent = nullptr;
  std::atomic<uint32_t> state{kStateConstructing | kStateRepaintWhole};
  Zell_Window* root = nullptr;
  // Drawing state of a paint pass, changed by SetPenLook, SetBrushLook,
  // PaintRect, FontOf and SelectTextColour.
  ColourRef brushColour = 0;
  BrushStyle brushStyle = BrushStyle::kSolid;
  int32_t fontDescent = 0;
  ColourRef penColour = 0;
  PenStyle penStyle = PenStyle::kSolid;
  int32_t penWidth = 1;
  int64_t textColour = -1;    // -1: none set on the surface yet
  DeviceMapping paintMap_;    // of the back buffer, set by the paint pass
  uint32_t ownerThread = 0;  // the thread that created the window: the GUI thread

  bool focused_ = false;         // OnFocus(true) was the last one delivered
  bool dropAfterPaint_ = false;  // resized while painting: the buffer goes at the end of the pass
  bool bufferFailed_ = false;    // the back buffer of this size could not be made (reported once)
};

// Tells whether a window outlived a callback it called: an action may destroy
// the control that raised it (a dialog's button deleting the dialog). Held on
// the stack of the GUI thread around the call.
class WindowWatch {
 public:
  explicit WindowWatch(Zell_Window* window);
  ~WindowWatch();
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;
  bool Alive() const { return window_ != nullptr; }
  // Called by a window's destructor.
  static void Forget(const Zell_Window* window);

 private:
  Zell_Window* window_;
  WindowWatch* next_;
};

// The paint pass of one window onto its target: the parent's back buffer for a
// windowless child; null for a native window (its image is presented).
void PaintWindow(Zell_Window* w, Surface* target);

// Shows a painting failure in a modal message box captioned "Zell_Window Fatal Error".
void ShowFatalError(std::string_view message);

// Shortens a path that is wider than `available` pixels in `font`: "..."
// replaces whole elements in front of the last separator ("\" or "/"), then
// single characters, keeping the part up to the first ':' and the last element.
TextString ShortenPath(std::string_view line, int32_t available, Font& font);

// Colour helpers on the four bytes of a colour or pixel value.
// Each byte * num / den (integer division), at most 255.
uint32_t Scale(uint32_t colour, uint32_t num, uint32_t den);
// Each byte a + (b - a) * num / den in 16-bit fixed point, within 0..255.
uint32_t Blend(uint32_t a, uint32_t b, int32_t den, int32_t num);

// Drops a high surrogate held for a window that goes away.
void ForgetHeldCharacter(const Zell_Window* w);

// The limits of a window applied to the client rectangle being dragged at `edge`.
void LimitDraggedRect(const Zell_Window& w, uint32_t edge, PlatformRect& rect);

}  // namespace tapsmith
