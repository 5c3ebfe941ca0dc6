// The X11 back end's shared declarations (only the x11/ sources include Xlib).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <string_view>

#include "platform/platform_back_end.h"

namespace tapsmith {

struct X11Atoms {
  Atom wmProtocols, wmDeleteWindow, wmTakeFocus, wmState, wmChangeState, wmTransientFor;
  Atom netWmPing, netWmName, netWmIcon, netWmPid, netWmState, netWmStateMaximisedVert, netWmStateMaximisedHorz,
      netWmStateHidden, netWmStateSkipTaskbar, netWmStateModal, netWmWindowType, netWmWindowTypeNormal,
      netWmWindowTypeDialog, netWmWindowTypePopupMenu, netWmWindowTypeDropDownMenu, netWmWindowTypeCombo,
      netWmWindowTypeTooltip, netWmUserTime, netActiveWindow,
      netWorkArea, netCurrentDesktop, netSupported, netSupportingWmCheck;
  Atom motifWmHints;
  Atom utf8String, clipboard, targets, text, timestamp, incr, transferProperty;
  Atom clipboardManager, saveTargets, xsettingsSelection, xsettingsSettings, manager, timestampProperty;
};

struct X11Window : ZoneObject {
  Window handle = 0;
  bool mapped = false;          // the server reports it mapped
  bool activateOnMap = false;   // a shown framed window takes the focus when it appears
  bool withdrawn = true;        // unmapped by us (not iconified by the window manager)
  // Presentation image: shared memory when the server offers it, else our own buffer.
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool shared = false;
  uint32_t* ownPixels = nullptr;
};

// Our side of one selection (CLIPBOARD or PRIMARY): the text we offer on it,
// whether we own it, and since when.
struct X11SelectionOffer {
  Atom atom;
  ZoneVector<char>& text;
  bool& owned;
  Time& time;
};

// Our clipboard text going to a requestor in chunks, one each time it deletes
// the property that held the previous one (ICCCM 2.7.2, INCR).
struct X11OutgoingTransfer {
  Window requestor = 0;
  Atom property = 0;
  Atom type = 0;
  ZoneVector<unsigned char> bytes;  // a copy: the clipboard may change meanwhile
  size_t offset = 0;                // bytes already sent
  uint32_t lastActivity = 0;        // TickCount() of the last chunk
};

// The last protocol error (errors never end the program); 0 after a clear.
int X11LastError();
void X11ClearError();

// A window property read without deleting it, freed with this object. Items
// of format 32 arrive as C longs, whatever the server's word size. Empty when
// the read failed or the property is missing or of another type.
class X11PropertyReply {
 public:
  X11PropertyReply(Display* display, Window window, Atom property, Atom type, long maxItems);
  ~X11PropertyReply();
  X11PropertyReply(const X11PropertyReply&) = delete;
  X11PropertyReply& operator=(const X11PropertyReply&) = delete;

  bool Valid() const { return data_ != nullptr; }
  unsigned long Count() const { return count_; }
  const unsigned long* Items() const { return reinterpret_cast<const unsigned long*>(data_); }
  const long* SignedItems() const { return reinterpret_cast<const long*>(data_); }

 private:
  unsigned char* data_ = nullptr;
  unsigned long count_ = 0;
};

inline X11Window& Native(NativeWindowRecord& window) { return *static_cast<X11Window*>(window.backEndData); }

class X11BackEnd final : public PlatformBackEnd {
 public:
  // Opens the display; Valid() tells whether it worked.
  X11BackEnd();
  ~X11BackEnd() override;
  bool Valid() const { return display_ != nullptr; }

  PlatformKind Kind() const override { return PlatformKind::kX11; }

  bool CreateWindow(NativeWindowRecord& window, const WindowClassRecord& windowClass) override;
  void DestroyWindow(NativeWindowRecord& window) override;
  void ApplyTitle(NativeWindowRecord& window) override;
  void ApplyIcon(NativeWindowRecord& window, const IconImage* images, int count) override;
  void ApplyStyle(NativeWindowRecord& window) override;
  void ApplySizeLimits(NativeWindowRecord& window) override;
  void ApplyTopmost(NativeWindowRecord& window) override;
  void ApplyEnabled(NativeWindowRecord& window) override;
  void Show(NativeWindowRecord& window, ShowCommand command) override;
  void Raise(NativeWindowRecord& window) override;
  void Move(NativeWindowRecord& window) override;
  bool Present(NativeWindowRecord& window, const uint32_t* pixels, int width, int height, int stride,
               const PlatformRect& dirty) override;

  void RequestFocus(NativeWindowRecord& window) override;
  bool Capture(NativeWindowRecord* window, bool popup) override;
  void PointerPosition(int32_t& x, int32_t& y) override;

  int MonitorCount() override;
  bool Monitor(int index, MonitorInfo& out) override;

  bool CreateCursor(CursorRecord& cursor) override;
  void ApplyCursor(const CursorRecord* cursor) override;
  void DestroyCursor(CursorRecord& cursor) override;

  bool SetClipboardText(std::u16string_view text) override;
  ClipboardResult GetClipboardText(ZoneVector<char16_t>& out) override;
  bool SetPrimaryText(std::u16string_view text) override;
  ClipboardResult GetPrimaryText(ZoneVector<char16_t>& out) override;

  uint32_t DoubleClickTime() override;
  int32_t DoubleClickDistance() override;
  double DisplayDpi() override;
  void CollectEvents() override;
  void WaitForEvents(int wakeDescriptor, int timeoutMilliseconds) override;

 private:
  // x11_back_end.cpp
  NativeWindowRecord* RecordOf(Window handle);
  void SendWmState(NativeWindowRecord& window, bool add, Atom first, Atom second);
  void WriteWmState(NativeWindowRecord& window);
  void WriteSizeHints(NativeWindowRecord& window);
  void WriteMotifHints(NativeWindowRecord& window);
  bool HasWindowManager();
  bool WindowManagerSupports(Atom atom);
  void ReadWindowState(NativeWindowRecord& window, bool& maximised, bool& minimised);
  void LoadMonitors();
  void WriteWindowType(NativeWindowRecord& window);
  // x11_focus_grab.cpp
  void ReleaseGrab();
  void TranslateButton(NativeWindowRecord& window, XButtonEvent& button);
  void TranslateLeave(NativeWindowRecord& window, XCrossingEvent& crossing);
  void TakeFocus(NativeWindowRecord& window, Time time);
  NativeWindowRecord* EnabledDialogOf(NativeWindowRecord& owner);
  Time InputTime() const { return lastInputTime_ ? lastInputTime_ : CurrentTime; }
  Time ServerTimestamp();
  // x11_settings.cpp
  void LoadSettings();
  // x11_events.cpp
  void Translate(XEvent& event);
  bool IsRepeatRelease(const XKeyEvent& release);
  void NoteHeldButtons(const XEvent& event);
  void TranslateKey(NativeWindowRecord& window, XKeyEvent& event);
  void TranslateConfigure(NativeWindowRecord& window, XConfigureEvent& event);
  void RefreshState(NativeWindowRecord& window);
  // `userInput`: a press, release or key, whose time stands for the user's
  // last action (focus requests, grabs, _NET_WM_USER_TIME).
  uint32_t EventTime(Time serverTime, bool userInput = false);
  void OpenInputMethod();
  // x11_present.cpp
  bool PrepareImage(NativeWindowRecord& window);
  void ReleaseImage(X11Window& native);
  // x11_clipboard.cpp
  void AnswerSelectionRequest(XSelectionRequestEvent& request);
  void SendAnswer(Window requestor, Atom property, Atom type, const unsigned char* data, size_t size);
  bool ContinueTransfer(const XEvent& event);
  void EndTransfer(size_t index);
  void DropStaleTransfers();
  void HandOverClipboard();
  X11SelectionOffer OfferOn(Atom selection);  // CLIPBOARD unless PRIMARY
  bool Offer(X11SelectionOffer offer, std::u16string_view text);
  ClipboardResult ReadSelection(X11SelectionOffer offer, ZoneVector<char16_t>& out);
  bool WaitForSelection(Atom selection, Atom target, XEvent& reply, int milliseconds);
  bool ReadTransfer(ZoneVector<char>& bytes, Atom& type, int milliseconds);

  Display* display_ = nullptr;
  int screen_ = 0;
  Window root_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  Colormap colormap_ = 0;
  GC gc_ = nullptr;
  X11Atoms atoms_{};
  bool shmAvailable_ = false;
  bool randrAvailable_ = false;
  int randrEventBase_ = 0;
  XIM inputMethod_ = nullptr;
  ZoneVector<std::pair<Window, XIC>> inputContexts_;
  Window helper_ = 0;  // unmapped window owning the clipboard and receiving transfers
  Time lastServerTime_ = 0;
  Time lastInputTime_ = 0;
  enum class Grab { kNone, kWhileHeld, kPopup };
  Grab grab_ = Grab::kNone;
  unsigned heldButtons_ = 0;  // buttons 1-3 held, as bits 0-2
  bool shapeAvailable_ = false;
  bool detectableRepeat_ = false;  // the server sends no release between repeated presses
  bool settingsValid_ = false;
  Window settingsOwner_ = 0;
  uint32_t doubleClickTime_ = 500;
  int32_t doubleClickDistance_ = 4;
  bool timeOffsetKnown_ = false;
  uint32_t timeOffset_ = 0;
  Cursor blankCursor_ = 0;
  Cursor currentCursor_ = 0;
  bool monitorsValid_ = false;
  ZoneVector<MonitorInfo> monitors_;
  int wmCheckState_ = -1;  // -1 unknown, 0 none, 1 present
  ZoneVector<Atom> wmSupported_;
  // Clipboard we own, as UTF-8.
  ZoneVector<char> clipboardText_;
  bool ownsClipboard_ = false;
  Time clipboardTime_ = 0;
  // PRIMARY we own, as UTF-8.
  ZoneVector<char> primaryText_;
  bool ownsPrimary_ = false;
  Time primaryTime_ = 0;
  ZoneVector<X11OutgoingTransfer> outgoing_;
  bool keyDown_[256] = {};  // by key code, to tell auto-repeat from a new press

  friend XIC InputContextOf(X11BackEnd& backEnd, Window handle);

 public:
  // Tests: act as a server that refuses detectable auto-repeat.
  void SetServerDetectsRepeat(bool detects) { detectableRepeat_ = detects; }
  // Tests: how long a clipboard requestor may leave a chunk untaken.
  void SetTransferTimeout(uint32_t milliseconds) { transferTimeout_ = milliseconds; }

 private:
  uint32_t transferTimeout_ = 5000;
};

// Mouse-message key bits (MouseKeys) of an X event's state.
uint32_t X11MouseKeys(unsigned int state);

// A value of the desktop's XSETTINGS (the _XSETTINGS_SETTINGS property):
// false when the data are malformed or hold no integer of that name.
bool FindXSettingsInteger(const unsigned char* data, size_t size, std::string_view name, int32_t& value);

}  // namespace tapsmith
