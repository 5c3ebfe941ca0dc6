// The X11 back end's event translation: pointer, keys and text, focus,
// geometry, exposure, window-manager messages.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "platform/platform_state.h"
#include "platform/x11/x11_back_end.h"
#include "runtime/utf.h"

namespace tapsmith {

namespace {

struct KeyMapping {
  KeySym symbol;
  uint32_t key;
};

constexpr KeyMapping kKeys[] = {
    {XK_BackSpace, kKeyBackspace},   {XK_Tab, kKeyTab},
    {XK_ISO_Left_Tab, kKeyTab},      {XK_Clear, kKeyClear},
    {XK_Return, kKeyEnter},          {XK_KP_Enter, kKeyEnter},
    {XK_Shift_L, kKeyShift},         {XK_Shift_R, kKeyShift},
    {XK_Control_L, kKeyControl},     {XK_Control_R, kKeyControl},
    {XK_Alt_L, kKeyAlt},             {XK_Alt_R, kKeyAlt},
    {XK_Meta_L, kKeyAlt},            {XK_Meta_R, kKeyAlt},
    {XK_ISO_Level3_Shift, kKeyAlt},  {XK_Pause, kKeyPause},
    {XK_Caps_Lock, kKeyCapsLock},    {XK_Escape, kKeyEscape},
    {XK_space, kKeySpace},           {XK_Prior, kKeyPageUp},
    {XK_Next, kKeyPageDown},         {XK_End, kKeyEnd},
    {XK_Home, kKeyHome},             {XK_Left, kKeyLeft},
    {XK_Up, kKeyUp},                 {XK_Right, kKeyRight},
    {XK_Down, kKeyDown},             {XK_Print, kKeyPrintScreen},
    {XK_Insert, kKeyInsert},         {XK_Delete, kKeyDelete},
    {XK_Help, kKeyHelp},             {XK_Super_L, kKeyLeftSuper},
    {XK_Super_R, kKeyRightSuper},    {XK_Menu, kKeyApplication},
    {XK_KP_Multiply, kKeyMultiply},  {XK_KP_Add, kKeyAdd},
    {XK_KP_Separator, kKeySeparator}, {XK_KP_Subtract, kKeySubtract},
    {XK_KP_Decimal, kKeyDecimal},    {XK_KP_Divide, kKeyDivide},
    {XK_KP_Home, kKeyHome},          {XK_KP_End, kKeyEnd},
    {XK_KP_Prior, kKeyPageUp},       {XK_KP_Next, kKeyPageDown},
    {XK_KP_Left, kKeyLeft},          {XK_KP_Up, kKeyUp},
    {XK_KP_Right, kKeyRight},        {XK_KP_Down, kKeyDown},
    {XK_KP_Insert, kKeyInsert},      {XK_KP_Delete, kKeyDelete},
    {XK_KP_Begin, kKeyClear},        {XK_Num_Lock, kKeyNumLock},
    {XK_Scroll_Lock, kKeyScrollLock}, {XK_semicolon, kKeySemicolon},
    {XK_equal, kKeyEquals},          {XK_comma, kKeyComma},
    {XK_minus, kKeyMinus},           {XK_period, kKeyPeriod},
    {XK_slash, kKeySlash},           {XK_grave, kKeyGrave},
    {XK_bracketleft, kKeyLeftBracket}, {XK_backslash, kKeyBackslash},
    {XK_bracketright, kKeyRightBracket}, {XK_apostrophe, kKeyApostrophe},
    {XK_less, kKeyLessGreater},
};

// `base` is the key's unshifted symbol, `modified` the one after Shift and
// Num Lock. Keypad keys follow Num Lock (digits or cursor keys); all others
// are named by their unshifted symbol, so Shift+1 is still the key '1'.
uint32_t VirtualKeyOf(KeySym base, KeySym modified) {
  KeySym symbol = base;
  if (base >= XK_KP_Space && base <= XK_KP_9 && modified != NoSymbol) symbol = modified;
  if (symbol >= XK_a && symbol <= XK_z) return kKeyA + static_cast<uint32_t>(symbol - XK_a);
  if (symbol >= XK_A && symbol <= XK_Z) return kKeyA + static_cast<uint32_t>(symbol - XK_A);
  if (symbol >= XK_0 && symbol <= XK_9) return kKey0 + static_cast<uint32_t>(symbol - XK_0);
  if (symbol >= XK_KP_0 && symbol <= XK_KP_9) return kKeyNumpad0 + static_cast<uint32_t>(symbol - XK_KP_0);
  if (symbol >= XK_F1 && symbol <= XK_F24) return kKeyF1 + static_cast<uint32_t>(symbol - XK_F1);
  for (const KeyMapping& mapping : kKeys) {
    if (mapping.symbol == symbol) return mapping.key;
  }
  return kKeyNone;
}

// Code point of a key symbol when no input method gives text: Latin-1 symbols
// are their own code points, and 0x01000000 + U names U.
uint32_t CodePointOfSymbol(KeySym symbol) {
  if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF)) return static_cast<uint32_t>(symbol);
  if (symbol >= 0x01000100 && symbol <= 0x0110FFFF) return static_cast<uint32_t>(symbol - 0x01000000);
  return 0;
}

}  // namespace

uint32_t X11MouseKeys(unsigned int state) {
  uint32_t keys = 0;
  if (state & ShiftMask) keys |= kMouseShift;
  if (state & ControlMask) keys |= kMouseControl;
  if (state & Button1Mask) keys |= kMouseLeft;
  if (state & Button2Mask) keys |= kMouseMiddle;
  if (state & Button3Mask) keys |= kMouseRight;
  return keys;
}

XIC InputContextOf(X11BackEnd& backEnd, Window handle) {
  for (auto& entry : backEnd.inputContexts_) {
    if (entry.first == handle) return entry.second;
  }
  return nullptr;
}

void X11BackEnd::OpenInputMethod() {
  // Compose sequences and input methods follow the user's character type, so
  // it is in force while the method opens (the method keeps it) and restored
  // afterwards: the rest of the program never depends on the global locale.
  const char* current = setlocale(LC_CTYPE, nullptr);
  ZoneVector<char> saved(current, current + std::strlen(current) + 1);
  // A plain "C" environment still gets UTF-8 composing: the program's text is UTF-8.
  const char* user = setlocale(LC_CTYPE, "");
  bool plain = !user || std::strcmp(user, "C") == 0 || std::strcmp(user, "POSIX") == 0;
  if (plain || !XSupportsLocale()) setlocale(LC_CTYPE, "C.UTF-8");
  if (XSupportsLocale()) {
    XSetLocaleModifiers("");
    inputMethod_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    if (!inputMethod_) {
      XSetLocaleModifiers("@im=none");
      inputMethod_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    }
  }
  if (inputMethod_) {
    XIMStyles* styles = nullptr;
    bool usable = false;
    if (!XGetIMValues(inputMethod_, XNQueryInputStyle, &styles, nullptr) && styles) {
      for (unsigned short i = 0; i < styles->count_styles; ++i) {
        usable = usable || styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing);
      }
      XFree(styles);
    }
    if (!usable) {
      XCloseIM(inputMethod_);
      inputMethod_ = nullptr;
    }
  }
  setlocale(LC_CTYPE, saved.data());
}

uint32_t X11BackEnd::EventTime(Time serverTime, bool userInput) {
  lastServerTime_ = serverTime;
  if (userInput) lastInputTime_ = serverTime;
  // Server milliseconds share no origin with ours; one offset keeps the
  // spacing of events (double clicks) even when they are read late.
  if (!timeOffsetKnown_) {
    timeOffset_ = TickCount() - static_cast<uint32_t>(serverTime);
    timeOffsetKnown_ = true;
  }
  return static_cast<uint32_t>(serverTime) + timeOffset_;
}

void X11BackEnd::CollectEvents() {
  if (!outgoing_.empty()) DropStaleTransfers();
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // The input method sees every event first (compose sequences).
    if (XFilterEvent(&event, None)) continue;
    Translate(event);
  }
}

void X11BackEnd::ReadWindowState(NativeWindowRecord& window, bool& maximised, bool& minimised) {
  maximised = window.maximised;
  minimised = window.minimised;
  if (window.kind != kWindowFramed || !HasWindowManager()) return;
  Window handle = Native(window).handle;
  bool vertical = false, horizontal = false, hidden = false;
  {
    X11PropertyReply reply(display_, handle, atoms_.netWmState, XA_ATOM, 64);
    const unsigned long* atoms = reply.Items();
    for (unsigned long i = 0; i < reply.Count(); ++i) {
      vertical = vertical || atoms[i] == atoms_.netWmStateMaximisedVert;
      horizontal = horizontal || atoms[i] == atoms_.netWmStateMaximisedHorz;
      hidden = hidden || atoms[i] == atoms_.netWmStateHidden;
    }
  }
  // ICCCM 4.1.3.1: WM_STATE's first field is the window's state (3 iconic).
  bool iconic = false;
  {
    X11PropertyReply reply(display_, handle, atoms_.wmState, atoms_.wmState, 2);
    iconic = reply.Count() >= 1 && reply.SignedItems()[0] == IconicState;
  }
  maximised = vertical && horizontal;
  minimised = iconic || (hidden && !Native(window).mapped);
}

void X11BackEnd::RefreshState(NativeWindowRecord& window) {
  bool maximised, minimised;
  ReadWindowState(window, maximised, minimised);
  if (maximised == window.maximised && minimised == window.minimised) return;
  if (maximised && !window.maximised) {
    // The window manager maximised it: the toolkit hears the command first,
    // while it still knows the old position.
    ReportSystemCommand(window, kCommandMaximise);
  }
  ReportGeometry(window, window.rect, maximised, minimised, false);
}

void X11BackEnd::TranslateConfigure(NativeWindowRecord& window, XConfigureEvent& event) {
  int x = event.x, y = event.y;
  // ICCCM 4.1.5: a real event of a reparented window is relative to the
  // frame; synthetic ones from the window manager carry root coordinates.
  if (!event.send_event && window.kind == kWindowFramed) {
    Window child;
    XTranslateCoordinates(display_, event.window, root_, 0, 0, &x, &y, &child);
  }
  PlatformRect rect{x, y, x + event.width, y + event.height};
  bool maximised, minimised;
  ReadWindowState(window, maximised, minimised);
  if (maximised && !window.maximised) ReportSystemCommand(window, kCommandMaximise);
  ReportGeometry(window, rect, maximised, minimised, false);
}

void X11BackEnd::TranslateKey(NativeWindowRecord& window, XKeyEvent& event) {
  bool pressed = event.type == KeyPress;
  uint32_t time = EventTime(event.time, true);
  KeySym base = XLookupKeysym(&event, 0);
  KeySym modified = NoSymbol;
  char text[256];
  int length = 0;
  XIC context = InputContextOf(*this, event.window);
  bool textIsUtf8 = false;
  if (pressed && context) {
    Status status = 0;
    length = Xutf8LookupString(context, &event, text, sizeof text - 1, &modified, &status);
    if (status != XLookupChars && status != XLookupBoth) length = 0;
    if (status != XLookupKeySym && status != XLookupBoth) modified = NoSymbol;
    textIsUtf8 = true;
  } else {
    length = XLookupString(&event, text, sizeof text - 1, &modified, nullptr);
  }
  if (event.keycode < 256) {
    uint32_t key = VirtualKeyOf(base, modified);
    bool repeat = pressed && keyDown_[event.keycode];
    keyDown_[event.keycode] = pressed;
    if (key != kKeyNone) ReportKey(window, key, pressed, repeat, time);
  }
  if (!pressed || length <= 0) return;
  // Alt with a key is a command, not typing (AltGr is another modifier).
  if ((event.state & Mod1Mask) && !(event.state & ControlMask)) return;
  if (!textIsUtf8) {
    uint32_t codePoint = static_cast<unsigned char>(text[0]);
    if (length != 1 || codePoint >= 0x80) codePoint = CodePointOfSymbol(modified);
    if (codePoint != 0 && codePoint != 0x7F) ReportCharacter(window, codePoint, time);
    return;
  }
  std::string_view bytes(text, static_cast<size_t>(length));
  size_t position = 0;
  char32_t codePoint;
  while (DecodeUtf8Replacing(bytes, position, codePoint)) {
    if (codePoint != 0x7F) ReportCharacter(window, codePoint, time);  // Delete types nothing
  }
}

void X11BackEnd::NoteHeldButtons(const XEvent& event) {
  // From every pointer event, also one for a window already destroyed (its
  // release must not leave a button counted as held, which would make the
  // next hover capture grab the pointer).
  constexpr unsigned kButtonBits = Button1Mask | Button2Mask | Button3Mask;
  switch (event.type) {
    case ButtonPress:
    case ButtonRelease: {
      unsigned held = (event.xbutton.state & kButtonBits) >> 8;
      if (event.xbutton.button >= Button1 && event.xbutton.button <= Button3) {
        unsigned bit = 1u << (event.xbutton.button - Button1);
        held = event.type == ButtonPress ? held | bit : held & ~bit;
      }
      heldButtons_ = held;
      break;
    }
    case MotionNotify:
      heldButtons_ = (event.xmotion.state & kButtonBits) >> 8;
      break;
    case EnterNotify:
    case LeaveNotify:
      heldButtons_ = (event.xcrossing.state & kButtonBits) >> 8;
      break;
    default:
      break;
  }
}

bool X11BackEnd::IsRepeatRelease(const XKeyEvent& release) {
  // XKB "Detectable Autorepeat": without it a held key sends a release and a
  // press at the same time for each repeat; the pair is one repeated press.
  if (detectableRepeat_ || XEventsQueued(display_, QueuedAfterReading) == 0) return false;
  XEvent next;
  XPeekEvent(display_, &next);
  return next.type == KeyPress && next.xkey.window == release.window && next.xkey.keycode == release.keycode &&
         next.xkey.time == release.time;
}

void X11BackEnd::Translate(XEvent& event) {
  if (randrAvailable_ && event.type == randrEventBase_ + RRScreenChangeNotify) {
    XRRUpdateConfiguration(&event);
    monitorsValid_ = false;
    return;
  }
  // Deletions by a requestor of our clipboard text ask for its next chunk.
  if (!outgoing_.empty() && (event.type == PropertyNotify || event.type == DestroyNotify) && ContinueTransfer(event)) {
    return;
  }
  switch (event.type) {
    case SelectionRequest:
      AnswerSelectionRequest(event.xselectionrequest);
      return;
    case SelectionClear:
      if (event.xselectionclear.selection == atoms_.clipboard || event.xselectionclear.selection == XA_PRIMARY) {
        X11SelectionOffer offer = OfferOn(event.xselectionclear.selection);
        offer.owned = false;
        offer.text.clear();
      }
      return;
    case MappingNotify:
      XRefreshKeyboardMapping(&event.xmapping);
      return;
    case ClientMessage:
      // XSETTINGS: a new settings manager announces itself on the root.
      if (event.xclient.window == root_ && event.xclient.message_type == atoms_.manager &&
          static_cast<Atom>(event.xclient.data.l[1]) == atoms_.xsettingsSelection) {
        settingsValid_ = false;
        return;
      }
      break;
    case DestroyNotify:
      if (settingsOwner_ && event.xdestroywindow.window == settingsOwner_) {
        settingsValid_ = false;
        return;
      }
      break;
    case PropertyNotify:
      if (settingsOwner_ && event.xproperty.window == settingsOwner_) {
        settingsValid_ = false;
        return;
      }
      if (event.xproperty.window == root_) {
        Atom atom = event.xproperty.atom;
        if (atom == atoms_.netWorkArea || atom == atoms_.netCurrentDesktop) monitorsValid_ = false;
        if (atom == atoms_.netSupportingWmCheck || atom == atoms_.netSupported) {
          wmCheckState_ = -1;
          monitorsValid_ = false;
        }
        return;
      }
      break;
    default:
      break;
  }
  NoteHeldButtons(event);
  NativeWindowRecord* window = RecordOf(event.xany.window);
  if (!window) return;
  X11Window& native = Native(*window);
  switch (event.type) {
    case Expose:
      if (event.xexpose.count == 0) ReportExposed(*window);
      break;
    case ConfigureNotify:
      TranslateConfigure(*window, event.xconfigure);
      break;
    case MapNotify:
      native.mapped = true;
      if (window->minimised) RefreshState(*window);
      if (native.activateOnMap) {
        native.activateOnMap = false;
        RequestFocus(*window);
      }
      break;
    case UnmapNotify:
      native.mapped = false;
      if (State().capture == window->id) {
        ReleaseGrab();
        ReportCaptureLost();
      }
      // An owner iconified by the window manager takes its pop-ups along:
      // override-redirect windows would otherwise stay on the screen.
      if (window->kind == kWindowFramed) CancelPopupsOf(window->id);
      break;
    case PropertyNotify:
      lastServerTime_ = event.xproperty.time;
      if (event.xproperty.atom == atoms_.netWmState || event.xproperty.atom == atoms_.wmState) RefreshState(*window);
      break;
    case FocusIn:
      // Focus moves caused by keyboard grabs (window switching) are not ours.
      if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) break;
      if (event.xfocus.detail == NotifyPointer) break;
      if (!window->enabled) {
        // A window disabled by a modal dialog hands the focus to that dialog.
        if (NativeWindowRecord* dialog = EnabledDialogOf(*window)) RequestFocus(*dialog);
      }
      if (XIC context = InputContextOf(*this, native.handle)) XSetICFocus(context);
      ReportFocus(window);
      break;
    case FocusOut:
      if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) break;
      if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior) break;
      if (XIC context = InputContextOf(*this, native.handle)) XUnsetICFocus(context);
      // Keys released elsewhere are never reported to us: start afresh.
      std::fill(std::begin(keyDown_), std::end(keyDown_), false);
      if (State().focus == window->id) ReportFocus(nullptr);
      break;
    case KeyPress:
    case KeyRelease:
      if (event.type == KeyRelease && IsRepeatRelease(event.xkey)) break;
      TranslateKey(*window, event.xkey);
      break;
    case LeaveNotify:
      TranslateLeave(*window, event.xcrossing);
      break;
    case ButtonPress:
    case ButtonRelease:
      TranslateButton(*window, event.xbutton);
      break;
    case MotionNotify: {
      // Only the latest position of a burst matters.
      while (XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(display_, &next);
        if (next.type != MotionNotify || next.xmotion.window != event.xmotion.window) break;
        XNextEvent(display_, &event);
      }
      XMotionEvent& motion = event.xmotion;
      uint32_t time = EventTime(motion.time);
      NativeWindowRecord* target = PointerTarget(window);
      ReportPointerMove(*target, motion.x_root - target->rect.left, motion.y_root - target->rect.top,
                        X11MouseKeys(motion.state), time);
      break;
    }
    case ClientMessage:
      if (event.xclient.message_type != atoms_.wmProtocols) break;
      if (static_cast<Atom>(event.xclient.data.l[0]) == atoms_.wmDeleteWindow) {
        // Refused for a disabled window (ReportSystemCommand).
        ReportCloseRequest(*window);
      } else if (static_cast<Atom>(event.xclient.data.l[0]) == atoms_.wmTakeFocus) {
        EventTime(static_cast<Time>(event.xclient.data.l[1]));
        TakeFocus(*window, static_cast<Time>(event.xclient.data.l[1]));
      } else if (static_cast<Atom>(event.xclient.data.l[0]) == atoms_.netWmPing) {
        // EWMH _NET_WM_PING: send the message back to the root to show we are alive.
        XEvent reply = event;
        reply.xclient.window = root_;
        XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
        XFlush(display_);
      }
      break;
    default:
      break;
  }
}

}  // namespace tapsmith
