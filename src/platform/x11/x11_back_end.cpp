// The X11 back end: display, windows, window-manager hints, monitors, cursors.
#include "platform/x11/x11_back_end.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform_state.h"

namespace tapsmith {

namespace {

// Races with the server (a window destroyed by its owner while we still talk
// about it, a refused shared-memory attach) must not end the program; callers
// that care look at the last error.
int gLastError = 0;
int IgnoreError(Display*, XErrorEvent* error) {
  gLastError = error->error_code;
  return 0;
}

Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

// ICCCM 4.1.2.3: WM_SIZE_HINTS flags, and EWMH _NET_WM_STATE actions.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;

// Motif window-manager hints: flags, functions, decorations, input mode, status.
constexpr unsigned long kMotifFunctions = 1, kMotifDecorations = 2;
constexpr unsigned long kMotifFunctionResize = 2, kMotifFunctionMove = 4, kMotifFunctionMinimise = 8,
                        kMotifFunctionMaximise = 16, kMotifFunctionClose = 32;
constexpr unsigned long kMotifDecorBorder = 2, kMotifDecorResize = 4, kMotifDecorTitle = 8, kMotifDecorMenu = 16,
                        kMotifDecorMinimise = 32, kMotifDecorMaximise = 64;

}  // namespace

int X11LastError() { return gLastError; }
void X11ClearError() { gLastError = 0; }

PlatformBackEnd* CreateX11BackEnd() {
  auto* backEnd = new X11BackEnd();
  if (backEnd->Valid()) return backEnd;
  delete backEnd;
  return nullptr;
}

X11BackEnd::X11BackEnd() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return;
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  XSetErrorHandler(IgnoreError);
  screen_ = DefaultScreen(display_);
  root_ = RootWindow(display_, screen_);
  visual_ = DefaultVisual(display_, screen_);
  depth_ = DefaultDepth(display_, screen_);
  colormap_ = DefaultColormap(display_, screen_);
  gc_ = XCreateGC(display_, root_, 0, nullptr);

  X11Atoms& a = atoms_;
  a.wmProtocols = Intern(display_, "WM_PROTOCOLS");
  a.wmDeleteWindow = Intern(display_, "WM_DELETE_WINDOW");
  a.wmTakeFocus = Intern(display_, "WM_TAKE_FOCUS");
  a.wmState = Intern(display_, "WM_STATE");
  a.wmChangeState = Intern(display_, "WM_CHANGE_STATE");
  a.wmTransientFor = XA_WM_TRANSIENT_FOR;
  a.netWmPing = Intern(display_, "_NET_WM_PING");
  a.netWmName = Intern(display_, "_NET_WM_NAME");
  a.netWmIcon = Intern(display_, "_NET_WM_ICON");
  a.netWmPid = Intern(display_, "_NET_WM_PID");
  a.netWmState = Intern(display_, "_NET_WM_STATE");
  a.netWmStateMaximisedVert = Intern(display_, "_NET_WM_STATE_MAXIMIZED_VERT");
  a.netWmStateMaximisedHorz = Intern(display_, "_NET_WM_STATE_MAXIMIZED_HORZ");
  a.netWmStateHidden = Intern(display_, "_NET_WM_STATE_HIDDEN");
  a.netWmStateSkipTaskbar = Intern(display_, "_NET_WM_STATE_SKIP_TASKBAR");
  a.netWmStateModal = Intern(display_, "_NET_WM_STATE_MODAL");
  a.netWmWindowType = Intern(display_, "_NET_WM_WINDOW_TYPE");
  a.netWmWindowTypeNormal = Intern(display_, "_NET_WM_WINDOW_TYPE_NORMAL");
  a.netWmWindowTypeDialog = Intern(display_, "_NET_WM_WINDOW_TYPE_DIALOG");
  a.netWmWindowTypePopupMenu = Intern(display_, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
  a.netWmWindowTypeDropDownMenu = Intern(display_, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
  a.netWmWindowTypeCombo = Intern(display_, "_NET_WM_WINDOW_TYPE_COMBO");
  a.netWmWindowTypeTooltip = Intern(display_, "_NET_WM_WINDOW_TYPE_TOOLTIP");
  a.netWmUserTime = Intern(display_, "_NET_WM_USER_TIME");
  a.netActiveWindow = Intern(display_, "_NET_ACTIVE_WINDOW");
  a.netWorkArea = Intern(display_, "_NET_WORKAREA");
  a.netCurrentDesktop = Intern(display_, "_NET_CURRENT_DESKTOP");
  a.netSupported = Intern(display_, "_NET_SUPPORTED");
  a.netSupportingWmCheck = Intern(display_, "_NET_SUPPORTING_WM_CHECK");
  a.motifWmHints = Intern(display_, "_MOTIF_WM_HINTS");
  a.utf8String = Intern(display_, "UTF8_STRING");
  a.clipboard = Intern(display_, "CLIPBOARD");
  a.targets = Intern(display_, "TARGETS");
  a.text = Intern(display_, "TEXT");
  a.timestamp = Intern(display_, "TIMESTAMP");
  a.incr = Intern(display_, "INCR");
  a.transferProperty = Intern(display_, "TAPSMITH_TRANSFER");
  a.clipboardManager = Intern(display_, "CLIPBOARD_MANAGER");
  a.saveTargets = Intern(display_, "SAVE_TARGETS");
  char settingsName[32];
  std::snprintf(settingsName, sizeof settingsName, "_XSETTINGS_S%d", screen_);
  a.xsettingsSelection = Intern(display_, settingsName);
  a.xsettingsSettings = Intern(display_, "_XSETTINGS_SETTINGS");
  a.manager = Intern(display_, "MANAGER");
  a.timestampProperty = Intern(display_, "TAPSMITH_TIMESTAMP");

  int major = 0, minor = 0;
  Bool pixmaps = False;
  shmAvailable_ = XShmQueryVersion(display_, &major, &minor, &pixmaps) == True;
  int errorBase = 0;
  randrAvailable_ = XRRQueryExtension(display_, &randrEventBase_, &errorBase) == True;
  if (randrAvailable_) XRRSelectInput(display_, root_, RRScreenChangeNotifyMask);
  int shapeEvents = 0, shapeErrors = 0;
  shapeAvailable_ = XShapeQueryExtension(display_, &shapeEvents, &shapeErrors) == True;
  // The root's properties carry the work area and the window manager's
  // presence; a new settings manager announces itself to the root (MANAGER).
  XSelectInput(display_, root_, PropertyChangeMask | StructureNotifyMask);
  // Without fake releases between auto-repeated presses, a held key reads as
  // repeated presses, as the toolkit expects. The server may refuse (XKB
  // "Detectable Autorepeat" is optional): then pairs are recognised by time.
  Bool supported = False;
  detectableRepeat_ = XkbSetDetectableAutoRepeat(display_, True, &supported) && supported;

  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  attributes.override_redirect = True;
  helper_ = XCreateWindow(display_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                          CWEventMask | CWOverrideRedirect, &attributes);
  OpenInputMethod();
  XFlush(display_);
}

X11BackEnd::~X11BackEnd() {
  if (!display_) return;
  HandOverClipboard();
  for (auto& entry : inputContexts_) XDestroyIC(entry.second);
  if (inputMethod_) XCloseIM(inputMethod_);
  if (blankCursor_) XFreeCursor(display_, blankCursor_);
  if (helper_) XDestroyWindow(display_, helper_);
  if (gc_) XFreeGC(display_, gc_);
  XCloseDisplay(display_);
}

NativeWindowRecord* X11BackEnd::RecordOf(Window handle) {
  size_t count = 0;
  NativeWindowRecord* const* windows = AllWindowRecords(count);
  for (size_t i = 0; i < count; ++i) {
    if (windows[i]->backEndData && Native(*windows[i]).handle == handle) return windows[i];
  }
  return nullptr;
}

bool X11BackEnd::CreateWindow(NativeWindowRecord& window, const WindowClassRecord&) {
  bool framed = window.kind == kWindowFramed;
  XSetWindowAttributes attributes{};
  // No background: the program presents every pixel itself, and the server
  // must not flash a colour before it does.
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.colormap = colormap_;
  attributes.bit_gravity = NorthWestGravity;
  attributes.override_redirect = framed ? False : True;
  attributes.save_under = framed ? False : True;
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                          ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                          FocusChangeMask | PropertyChangeMask;
  attributes.cursor = currentCursor_;
  unsigned long mask = CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWOverrideRedirect | CWSaveUnder |
                       CWEventMask | (currentCursor_ ? CWCursor : 0);
  Window handle = XCreateWindow(display_, root_, window.rect.left, window.rect.top,
                                static_cast<unsigned>(window.rect.Width()), static_cast<unsigned>(window.rect.Height()),
                                0, depth_, InputOutput, visual_, mask, &attributes);
  if (!handle) return false;
  auto* native = new X11Window();
  native->handle = handle;
  window.backEndData = native;

  // ICCCM 4.1.2.5/4.1.2.7: class and input model; pop-ups never take the focus.
  // The program's class name stays internal: desktop files and window rules
  // know the program as tapsmith / Tapsmith.
  XClassHint classHint{};
  char programName[] = "tapsmith";
  char programClass[] = "Tapsmith";
  classHint.res_name = programName;
  classHint.res_class = programClass;
  XSetClassHint(display_, handle, &classHint);
  // EWMH: _NET_WM_PID means something only together with WM_CLIENT_MACHINE.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    XTextProperty machine{};
    machine.value = reinterpret_cast<unsigned char*>(host);
    machine.encoding = XA_STRING;
    machine.format = 8;
    machine.nitems = std::strlen(host);
    XSetWMClientMachine(display_, handle, &machine);
  }
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = framed ? True : False;
  hints.initial_state = NormalState;
  XSetWMHints(display_, handle, &hints);
  // ICCCM 4.1.7: with the input hint and WM_TAKE_FOCUS a framed window is
  // Locally Active: the window manager asks, and we focus the window that
  // should have it (a disabled owner's dialog) with the event's time.
  Atom protocols[] = {atoms_.wmDeleteWindow, atoms_.netWmPing, atoms_.wmTakeFocus};
  XSetWMProtocols(display_, handle, protocols, framed ? 3 : 2);
  long pid = getpid();
  XChangeProperty(display_, handle, atoms_.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  WriteWindowType(window);
  if (window.owner) {
    if (NativeWindowRecord* owner = FindWindowRecord(window.owner)) {
      // ICCCM 4.1.2.6: a dialog stays with its owner; EWMH: override-redirect
      // pop-ups name it too, for compositors and pagers.
      XSetTransientForHint(display_, handle, Native(*owner).handle);
    }
  }
  if (window.kind == kWindowToolTopmost && shapeAvailable_) {
    // SHAPE 1.1: an empty input region lets every pointer event through to
    // the window under the tooltip, which would otherwise lose the pointer
    // (leave, the tooltip hides, enter, it shows again...).
    XShapeCombineRectangles(display_, handle, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  }
  ApplyTitle(window);
  WriteSizeHints(window);
  WriteMotifHints(window);
  WriteWmState(window);
  if (inputMethod_ && framed) {
    XIC context = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, handle,
                            XNFocusWindow, handle, nullptr);
    if (context) {
      inputContexts_.push_back({handle, context});
      long filterEvents = 0;
      XGetICValues(context, XNFilterEvents, &filterEvents, nullptr);
      XSelectInput(display_, handle, attributes.event_mask | filterEvents);
    }
  }
  return true;
}

void X11BackEnd::WriteWindowType(NativeWindowRecord& window) {
  // EWMH _NET_WM_WINDOW_TYPE: by role, so that compositors place, shadow and
  // animate each kind as other programs' menus, lists and tooltips.
  Atom type = atoms_.netWmWindowTypeNormal;
  if (window.kind == kWindowFramed && window.owner) type = atoms_.netWmWindowTypeDialog;
  if (window.kind == kWindowToolTopmost) type = atoms_.netWmWindowTypeTooltip;
  if (window.kind == kWindowPopup) {
    switch (window.popupRole) {
      case PopupRole::kPopupMenu: type = atoms_.netWmWindowTypePopupMenu; break;
      case PopupRole::kDropDownMenu: type = atoms_.netWmWindowTypeDropDownMenu; break;
      case PopupRole::kDropDownList: type = atoms_.netWmWindowTypeCombo; break;
    }
  }
  XChangeProperty(display_, Native(window).handle, atoms_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
}

void X11BackEnd::DestroyWindow(NativeWindowRecord& window) {
  X11Window& native = Native(window);
  for (auto it = inputContexts_.begin(); it != inputContexts_.end(); ++it) {
    if (it->first == native.handle) {
      XDestroyIC(it->second);
      inputContexts_.erase(it);
      break;
    }
  }
  ReleaseImage(native);
  XDestroyWindow(display_, native.handle);
  XFlush(display_);
  delete &native;
  window.backEndData = nullptr;
}

void X11BackEnd::ApplyTitle(NativeWindowRecord& window) {
  Window handle = Native(window).handle;
  auto* bytes = reinterpret_cast<const unsigned char*>(window.title.data());
  int length = static_cast<int>(window.title.size());
  // EWMH: the UTF-8 title; WM_NAME for window managers that know only ICCCM.
  XChangeProperty(display_, handle, atoms_.netWmName, atoms_.utf8String, 8, PropModeReplace, bytes, length);
  XChangeProperty(display_, handle, XA_WM_NAME, atoms_.utf8String, 8, PropModeReplace, bytes, length);
  XFlush(display_);
}

void X11BackEnd::ApplyIcon(NativeWindowRecord& window, const IconImage* images, int count) {
  Window handle = Native(window).handle;
  if (count < 1) {
    XDeleteProperty(display_, handle, atoms_.netWmIcon);
    XFlush(display_);
    return;
  }
  // EWMH _NET_WM_ICON: for each picture its width, height, then its ARGB
  // pixels, each in a long; the window manager picks the size it shows.
  size_t total = 0;
  for (int k = 0; k < count; ++k) total += 2 + static_cast<size_t>(images[k].width) * images[k].height;
  ZoneVector<unsigned long> data;
  data.reserve(total);
  for (int k = 0; k < count; ++k) {
    const IconImage& image = images[k];
    data.push_back(static_cast<unsigned long>(image.width));
    data.push_back(static_cast<unsigned long>(image.height));
    const size_t size = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < size; ++i) data.push_back(image.pixels[i]);
  }
  XChangeProperty(display_, handle, atoms_.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
  XFlush(display_);
}

void X11BackEnd::WriteSizeHints(NativeWindowRecord& window) {
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  // Positions are the client area's own (StaticGravity, ICCCM 4.1.2.3), placed
  // where the program says (USPosition).
  hints->flags = PPosition | USPosition | PSize | PWinGravity;
  hints->x = window.rect.left;
  hints->y = window.rect.top;
  hints->width = window.rect.Width();
  hints->height = window.rect.Height();
  hints->win_gravity = StaticGravity;
  if (window.kind == kWindowFramed && !(window.style & kStyleResizable)) {
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = window.rect.Width();
    hints->min_height = hints->max_height = window.rect.Height();
  } else {
    if (window.minWidth > 0 || window.minHeight > 0) {
      hints->flags |= PMinSize;
      hints->min_width = std::max(window.minWidth, 1);
      hints->min_height = std::max(window.minHeight, 1);
    }
    if (window.maxWidth > 0 || window.maxHeight > 0) {
      hints->flags |= PMaxSize;
      hints->max_width = window.maxWidth > 0 ? window.maxWidth : 32767;
      hints->max_height = window.maxHeight > 0 ? window.maxHeight : 32767;
    }
  }
  XSetWMNormalHints(display_, Native(window).handle, hints);
  XFree(hints);
}

void X11BackEnd::WriteMotifHints(NativeWindowRecord& window) {
  if (window.kind != kWindowFramed) return;
  unsigned long functions = kMotifFunctionMove | kMotifFunctionClose;
  unsigned long decorations = kMotifDecorBorder | kMotifDecorTitle | kMotifDecorMenu;
  // A disabled window (the owner under a modal dialog) offers no close,
  // minimise, maximise or resize: the window manager has no disabled state.
  bool disabled = !window.enabled;
  if (disabled) functions &= ~kMotifFunctionClose;
  if ((window.style & kStyleResizable) && !disabled) {
    functions |= kMotifFunctionResize;
    decorations |= kMotifDecorResize;
  }
  // A fixed-size dialog (a message box) can neither grow nor be put away
  // apart from its owner.
  bool fixedDialog = window.owner != 0 && !(window.style & kStyleResizable);
  if ((window.style & kStyleMaximiseBox) && !fixedDialog) {
    if (!disabled) functions |= kMotifFunctionMaximise;
    decorations |= kMotifDecorMaximise;
  }
  if ((window.style & kStyleMinimiseBox) && !fixedDialog) {
    if (!disabled) functions |= kMotifFunctionMinimise;
    decorations |= kMotifDecorMinimise;
  }
  unsigned long hints[5] = {kMotifFunctions | kMotifDecorations, functions, decorations, 0, 0};
  XChangeProperty(display_, Native(window).handle, atoms_.motifWmHints, atoms_.motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
}

void X11BackEnd::WriteWmState(NativeWindowRecord& window) {
  // EWMH: before mapping, the client writes _NET_WM_STATE itself.
  Atom states[5];
  int count = 0;
  // An owned framed window is a dialog that blocks its owner while shown.
  // "Topmost" is never _NET_WM_STATE_ABOVE, which would keep it above every
  // other program: transient-for and modal keep it above its owner only.
  if (window.kind == kWindowFramed && window.owner != 0) states[count++] = atoms_.netWmStateModal;
  if (window.maximised) {
    states[count++] = atoms_.netWmStateMaximisedVert;
    states[count++] = atoms_.netWmStateMaximisedHorz;
  }
  if (window.kind == kWindowFramed && window.owner == 0 && !(window.style & kStyleInTaskbar)) {
    states[count++] = atoms_.netWmStateSkipTaskbar;
  }
  XChangeProperty(display_, Native(window).handle, atoms_.netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(states), count);
}

void X11BackEnd::SendWmState(NativeWindowRecord& window, bool add, Atom first, Atom second) {
  // EWMH: a mapped window asks the window manager with a client message to the root.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = Native(window).handle;
  event.xclient.message_type = atoms_.netWmState;
  event.xclient.format = 32;
  event.xclient.data.l[0] = add ? kStateAdd : kStateRemove;
  event.xclient.data.l[1] = static_cast<long>(first);
  event.xclient.data.l[2] = static_cast<long>(second);
  event.xclient.data.l[3] = 1;  // a normal application
  XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  XFlush(display_);
}

void X11BackEnd::ApplyStyle(NativeWindowRecord& window) {
  WriteSizeHints(window);
  WriteMotifHints(window);
  if (!Native(window).mapped) WriteWmState(window);
  XFlush(display_);
}

void X11BackEnd::ApplySizeLimits(NativeWindowRecord& window) {
  if (window.kind != kWindowFramed) return;
  WriteSizeHints(window);
  XFlush(display_);
}

void X11BackEnd::ApplyTopmost(NativeWindowRecord& window) {
  // A framed window's topmost state stays inside the program (see WriteWmState).
  X11Window& native = Native(window);
  if (window.kind != kWindowFramed && window.topmost && native.mapped) {
    XRaiseWindow(display_, native.handle);
    XFlush(display_);
  }
}

void X11BackEnd::ApplyEnabled(NativeWindowRecord& window) {
  if (window.kind != kWindowFramed) return;
  WriteMotifHints(window);
  XFlush(display_);
}

bool X11BackEnd::HasWindowManager() {
  if (wmCheckState_ >= 0) return wmCheckState_ == 1;
  // EWMH: the check window names itself, so a stale property left by a dead
  // window manager is not mistaken for a live one.
  wmCheckState_ = 0;
  wmSupported_.clear();
  Window check = 0;
  {
    X11PropertyReply reply(display_, root_, atoms_.netSupportingWmCheck, XA_WINDOW, 1);
    if (reply.Count() == 1) check = static_cast<Window>(reply.Items()[0]);
  }
  if (!check) return false;
  X11ClearError();
  {
    X11PropertyReply reply(display_, check, atoms_.netSupportingWmCheck, XA_WINDOW, 1);
    if (reply.Count() == 1 && static_cast<Window>(reply.Items()[0]) == check) wmCheckState_ = 1;
  }
  if (wmCheckState_ != 1) return false;
  X11PropertyReply supported(display_, root_, atoms_.netSupported, XA_ATOM, 4096);
  for (unsigned long i = 0; i < supported.Count(); ++i) wmSupported_.push_back(static_cast<Atom>(supported.Items()[i]));
  return true;
}

bool X11BackEnd::WindowManagerSupports(Atom atom) {
  return HasWindowManager() && std::find(wmSupported_.begin(), wmSupported_.end(), atom) != wmSupported_.end();
}

void X11BackEnd::Show(NativeWindowRecord& window, ShowCommand command) {
  X11Window& native = Native(window);
  NativeWindow id = window.id;  // the record is gone if a size message destroys the window
  PlatformState& state = State();
  bool framed = window.kind == kWindowFramed;
  bool managed = framed && HasWindowManager();
  switch (command) {
    case ShowCommand::kHide:
      if (!window.visible) return;
      window.visible = false;
      native.withdrawn = true;
      native.activateOnMap = false;
      if (state.capture == window.id) {
        ReleaseGrab();
        ReportCaptureLost();
      }
      if (state.focus == window.id) ReportFocus(nullptr);
      // ICCCM 4.1.4: withdrawing also tells the window manager.
      if (framed) {
        XWithdrawWindow(display_, native.handle, screen_);
      } else {
        XUnmapWindow(display_, native.handle);
      }
      XFlush(display_);
      return;
    case ShowCommand::kMinimise:
      if (window.minimised) return;
      if (managed) {
        // ICCCM 4.1.4: WM_CHANGE_STATE asks for the iconic state; the window
        // manager's answer is reported through WM_STATE.
        if (!native.mapped) {
          XWMHints hints{};
          hints.flags = StateHint | InputHint;
          hints.input = True;
          hints.initial_state = IconicState;
          XSetWMHints(display_, native.handle, &hints);
          XMapWindow(display_, native.handle);
        } else {
          XIconifyWindow(display_, native.handle, screen_);
        }
        window.visible = true;
        native.withdrawn = false;
      } else {
        // Without a window manager nobody shows icons: the window just goes away.
        window.visible = true;
        native.withdrawn = false;
        XUnmapWindow(display_, native.handle);
        ReportGeometry(window, window.rect, window.maximised, true, true);
      }
      XFlush(display_);
      return;
    case ShowCommand::kMaximise:
      if (!window.maximised) {
        if (WindowManagerSupports(atoms_.netWmStateMaximisedVert) && framed) {
          window.restoreRect = window.rect;
          if (native.mapped) {
            SendWmState(window, true, atoms_.netWmStateMaximisedVert, atoms_.netWmStateMaximisedHorz);
          } else {
            window.maximised = true;
            WriteWmState(window);
            window.maximised = false;  // reported when the window manager has placed it
          }
        } else {
          window.restoreRect = window.rect;
          ReportGeometry(window, MaximisedWindowRect(window), true, false, true);
          if (!FindWindowRecord(id)) return;
          Move(window);
        }
      }
      break;
    case ShowCommand::kRestore:
      if (window.minimised) break;  // mapping below brings it back
      if (window.maximised) {
        if (managed && WindowManagerSupports(atoms_.netWmStateMaximisedVert)) {
          SendWmState(window, false, atoms_.netWmStateMaximisedVert, atoms_.netWmStateMaximisedHorz);
        } else {
          ReportGeometry(window, window.restoreRect, false, false, true);
          if (!FindWindowRecord(id)) return;
          Move(window);
        }
      }
      break;
    case ShowCommand::kShow:
    case ShowCommand::kShowInactive:
      break;
  }
  if (window.minimised && !managed) ReportGeometry(window, window.rect, window.maximised, false, true);
  if (!FindWindowRecord(id)) return;
  bool activate = command != ShowCommand::kShowInactive && framed && window.enabled;
  if (framed) {
    // EWMH _NET_WM_USER_TIME: the time of the press or key that opened the
    // window lets the window manager focus it (and a dialog go above its
    // owner) without stealing the focus from another program; 0 asks it not
    // to focus the window. Before any input there is no time to give.
    long userTime = activate ? static_cast<long>(lastInputTime_) : 0;
    if (!activate || lastInputTime_) {
      XChangeProperty(display_, native.handle, atoms_.netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&userTime), 1);
    }
  } else if (!native.mapped) {
    WriteWindowType(window);
  }
  window.visible = true;
  native.withdrawn = false;
  if (!native.mapped) {
    native.activateOnMap = activate;
    XMapRaised(display_, native.handle);
  } else {
    XRaiseWindow(display_, native.handle);
    if (activate) RequestFocus(window);
  }
  XFlush(display_);
}

void X11BackEnd::Raise(NativeWindowRecord& window) {
  XRaiseWindow(display_, Native(window).handle);
  XFlush(display_);
}

void X11BackEnd::Move(NativeWindowRecord& window) {
  X11Window& native = Native(window);
  if (window.kind == kWindowFramed) WriteSizeHints(window);
  XMoveResizeWindow(display_, native.handle, window.rect.left, window.rect.top,
                    static_cast<unsigned>(window.rect.Width()), static_cast<unsigned>(window.rect.Height()));
  XFlush(display_);
}

void X11BackEnd::PointerPosition(int32_t& x, int32_t& y) {
  Window rootReturn, child;
  int rootX = 0, rootY = 0, winX, winY;
  unsigned int mask;
  XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
  x = rootX;
  y = rootY;
}

// ---------------------------------------------------------------------------
// Waiting

void X11BackEnd::WaitForEvents(int wakeDescriptor, int timeoutMilliseconds) {
  // Requests still buffered could be what the server needs to answer us.
  if (XEventsQueued(display_, QueuedAfterFlush) > 0) return;
  pollfd descriptors[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeDescriptor, POLLIN, 0}};
  poll(descriptors, 2, timeoutMilliseconds);
}

}  // namespace tapsmith
