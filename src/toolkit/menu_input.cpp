// Menus: the mouse through the chain of open menus, the keyboard, the focus
// the bar borrows in its keyboard mode, and the delayed opening of submenus.
#include "toolkit/gui_thread.h"
#include "toolkit/repeat_timer.h"
#include "toolkit/zell_menu.h"

namespace tapsmith {

namespace {

constexpr uint32_t kKeyF10 = kKeyF1 + 9;

bool IsPress(MouseKind kind) {
  return kind == MouseKind::kLeftDown || kind == MouseKind::kLeftDouble || kind == MouseKind::kRightDown ||
         kind == MouseKind::kRightDouble || kind == MouseKind::kMiddleDown || kind == MouseKind::kMiddleDouble;
}

bool IsRelease(MouseKind kind) {
  return kind == MouseKind::kLeftUp || kind == MouseKind::kRightUp || kind == MouseKind::kMiddleUp;
}

// Whether `w` is `tree` or one of its windowless descendants (a pointer kept
// across callbacks is only followed when it still names a window there).
bool InTree(const Zell_Window* tree, const Zell_Window* w) {
  if (tree == w) return true;
  for (const Zell_Window* child = tree->FirstChild(); child; child = child->NextSibling()) {
    if (InTree(child, w)) return true;
  }
  return false;
}

// Drops the character typed with the key being handled (Enter, Escape and
// Space type one right after their key-down): the menu consumed the key, and
// the control that gets the focus back must not receive its character.
void DropTypedCharacter(NativeWindow window) {
  Message next;
  if (PeekMessage(next, false) && next.code == kMessageCharacter && next.window == window) PeekMessage(next, true);
}

}  // namespace

void Zell_Menu::SubmenuTick(void* context) {
  auto* menu = static_cast<Zell_Menu*>(context);
  // One tick only. Opening shows a window: that is the GUI thread's work.
  // The highlight's serial goes along, so that an opening overtaken by a
  // move to another item does nothing. Not posted: opens on a click only.
  RequestRepeatStop();
  auto serial = static_cast<uintptr_t>(menu->hoverSerial_.load());
  static_cast<void>(RunOnGuiThread(menu, OpenSubmenuTask, reinterpret_cast<void*>(serial)));
}

void Zell_Menu::OpenSubmenuTask(void* serial, Zell_Window* target) {
  auto* menu = static_cast<Zell_Menu*>(target);
  if (reinterpret_cast<uintptr_t>(serial) == menu->hoverSerial_.load() && menu->IsVisible() && !menu->openSubmenu_) {
    menu->OpenSubmenu();
  }
}

intptr_t Zell_Menu::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kMessageCancelMode && IsVisible()) {
    // The owner lost the focus (another program, a dialog) or was hidden:
    // nothing floats over what took its place, and the focus stays there.
    intptr_t result = Zell_Window::HandleMessage(message, wParam, lParam);
    TopMenu()->CloseChain(false);
    return result;
  }
  if (message == kMessageCaptureChanged && IsVisible() && HoldsCapture() &&
      static_cast<NativeWindow>(lParam) != NativeHandle()) {
    // Another window took the pointer (or the system broke our grab): this
    // chain would no longer see the press that should close it.
    intptr_t result = Zell_Window::HandleMessage(message, wParam, lParam);
    TopMenu()->CloseChain(true);
    return result;
  }
  return Zell_Window::HandleMessage(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Mouse

void Zell_Menu::OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  Zell_Menu* top = TopMenu();
  if (top->openSubmenu_ || top->IsPopup()) {
    ToScreen(mx, my);
    top->DispatchToChain(kind, keys, mx, my, wheelDelta);
    return;
  }
  HandleMouse(kind, keys, mx, my, wheelDelta);
}

void Zell_Menu::DispatchToChain(MouseKind kind, uint32_t keys, int32_t sx, int32_t sy, int32_t wheelDelta) {
  // Deepest first: a submenu lies over its parent.
  Zell_Menu* deepest = DeepestOpen();
  for (Zell_Menu* m = deepest; m; m = m == this ? nullptr : m->parentMenu_) {
    int32_t ox = 0, oy = 0;
    m->ToScreen(ox, oy);
    int32_t lx = sx - ox, ly = sy - oy;
    if (m->IsVisible() && lx >= 0 && ly >= 0 && lx < m->width && ly < m->height) {
      m->HandleMouse(kind, keys, lx, ly, wheelDelta);
      return;
    }
  }
  if (kind == MouseKind::kMove) {
    int32_t ox = 0, oy = 0;
    deepest->ToScreen(ox, oy);
    deepest->HandleMouse(kind, keys, sx - ox, sy - oy, wheelDelta);
  } else if (IsPress(kind) || IsRelease(kind)) {
    CloseChain(true);
  }
}

void Zell_Menu::HandleMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  bool inside = mx >= 0 && my >= 0 && mx < width && my < height;
  if (IsVisible()) SetCursorShape(CursorShape::kArrow);
  if (kind == MouseKind::kMove) {
    if (!IsPopup()) LayoutBar();
    int32_t found = inside ? ItemAt(mx, my) : -1;
    if (IsPopup()) {
      // Outside, an open submenu keeps its item highlighted.
      if (inside || !openSubmenu_) SetHighlight(found);
      return;
    }
    if (found < 0) {
      // The open pop-up keeps its item highlighted.
      if (openSubmenu_) return;
      ChangeHighlight(-1, false);
      if (keyboardMode_) {
        CloseChain(true);  // the pointer took over from the keys
      } else if (HoldsCapture()) {
        returnFocus_ = nullptr;
        ReleaseMouse();
      }
      return;
    }
    if (!openSubmenu_) {
      // A press on the bar moves the focus to its window; the control that
      // has it as the press comes gets it back when the menus close.
      if (!keyboardMode_) returnFocus_ = FocusChild();
      CaptureMouse();
    }
    SetHighlight(found);
    return;
  }
  if (IsPress(kind) || IsRelease(kind)) {
    if (!inside) {
      CloseMenu();
      return;
    }
    if (!IsPopup()) LayoutBar();
    int32_t found = ItemAt(mx, my);
    bool left = kind == MouseKind::kLeftDown || kind == MouseKind::kLeftDouble || kind == MouseKind::kLeftUp;
    if (!left || found < 0 || !ItemUsable(found)) {
      if (kind == MouseKind::kRightDown) Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
      return;
    }
    if (found != highlight_) ChangeHighlight(found, false);
    MenuItemKind itemKind = items_[static_cast<size_t>(found)]->itemKind;
    if (kind == MouseKind::kLeftUp) {
      if (itemKind == MenuItemKind::kCommand) Choose(found);
    } else if (itemKind != MenuItemKind::kCommand && itemKind != MenuItemKind::kSeparator) {
      if (itemKind != MenuItemKind::kSubmenu || !openSubmenu_) Choose(found);
    }
    return;
  }
  Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
}

void Zell_Menu::Choose(int32_t index) {
  MenuItem* item = Item(index);
  if (!item || !ItemUsable(index)) return;
  switch (item->itemKind) {
    case MenuItemKind::kSeparator:
      return;
    case MenuItemKind::kSubmenu:
      if (highlight_ != index) ChangeHighlight(index, false);
      OpenSubmenu();
      return;
    case MenuItemKind::kCheck:
      SetItemChecked(index, !item->itemChecked);
      break;
    case MenuItemKind::kRadio:
      SetItemChecked(index, true);
      break;
    case MenuItemKind::kCommand:
      break;
  }
  // The menus close before the item acts: its action may open a dialog or
  // destroy the window that holds the menus.
  WindowCallback<int32_t> action = item->onItem;
  WindowWatch watch(this);
  TopMenu()->CloseChain(true);
  if (watch.Alive()) action(this, index);
}

// ---------------------------------------------------------------------------
// Keyboard and focus

bool Zell_Menu::OnKey(KeyKind kind, uint32_t key) {
  Zell_Menu* top = TopMenu();
  if (!top->MenuActive()) {
    if (!IsPopup() && kind == KeyKind::kDown && key == kKeyF10) {
      EnterKeyboardMode();
      return true;
    }
    return Zell_Window::OnKey(kind, key);
  }
  if (kind == KeyKind::kDown) {
    DropTypedCharacter(Root()->NativeHandle());
    top->NavigateKey(key);
  }
  return true;
}

void Zell_Menu::EnterKeyboardMode() {
  int32_t first = NextSelectable(-1, 1);
  if (first < 0) return;
  keyboardMode_ = true;
  // The keys reach the bar as the focus child until a menu opens (the open
  // menu's capture takes them then).
  Zell_Window* focused = FocusChild();
  if (focused != this) returnFocus_ = focused;
  SetOptions(Focusable);
  Focus();
  ChangeHighlight(first, false);
}

void Zell_Menu::OnFocus(bool gained) {
  Zell_Window::OnFocus(gained);
  // The focus went elsewhere (another control, another program): the menus
  // close without taking it back.
  if (!gained && !IsPopup() && !HasFocus() && MenuActive()) CloseChain(false);
}

void Zell_Menu::NavigateKey(uint32_t key) {
  Zell_Menu* m = DeepestOpen();
  if (!m->IsPopup()) {
    // The bar itself, in its keyboard mode.
    switch (key) {
      case kKeyLeft: StepBar(-1); return;
      case kKeyRight: StepBar(1); return;
      case kKeyDown:
      case kKeyUp:
      case kKeyEnter:
      case kKeySpace: {
        const MenuItem* item = Item(highlight_);
        if (!item) return;
        if (item->itemKind != MenuItemKind::kSubmenu) {
          Choose(highlight_);  // may destroy the bar
          return;
        }
        OpenSubmenu();
        if (openSubmenu_) openSubmenu_->HighlightFirst();
        return;
      }
      case kKeyEscape:
      case kKeyF10:
        CloseChain(true);
        return;
      default:
        return;
    }
  }
  Zell_Menu* parent = m->parentMenu_;
  bool nested = parent && parent->IsPopup();
  switch (key) {
    case kKeyDown:
      m->ChangeHighlight(m->NextSelectable(m->highlight_, 1), false);
      return;
    case kKeyUp:
      m->ChangeHighlight(m->NextSelectable(m->highlight_, -1), false);
      return;
    case kKeyHome:
      m->ChangeHighlight(m->NextSelectable(-1, 1), false);
      return;
    case kKeyEnd:
      m->ChangeHighlight(m->NextSelectable(-1, -1), false);
      return;
    case kKeyRight:
      if (m->Selectable(m->highlight_) && m->items_[static_cast<size_t>(m->highlight_)]->itemKind == MenuItemKind::kSubmenu) {
        m->OpenSubmenu();
        if (m->openSubmenu_) m->openSubmenu_->HighlightFirst();
      } else if (!IsPopup()) {
        StepBar(1);
      }
      return;
    case kKeyLeft:
      if (nested) {
        parent->CloseSubmenu();
      } else if (!IsPopup()) {
        StepBar(-1);
      }
      return;
    case kKeyEnter:
    case kKeySpace: {
      int32_t index = m->highlight_;
      if (!m->Selectable(index)) return;
      if (m->items_[static_cast<size_t>(index)]->itemKind != MenuItemKind::kSubmenu) {
        m->Choose(index);  // may destroy every menu
        return;
      }
      m->OpenSubmenu();
      if (m->openSubmenu_) m->openSubmenu_->HighlightFirst();
      return;
    }
    case kKeyEscape:
      if (nested) {
        parent->CloseSubmenu();
      } else {
        CloseChain(true);
      }
      return;
    default:
      return;
  }
}

void Zell_Menu::StepBar(int32_t step) {
  int32_t next = NextSelectable(highlight_, step);
  if (next < 0) return;
  keyboardMode_ = true;
  ChangeHighlight(next, false);
  if (openSubmenu_) openSubmenu_->HighlightFirst();
}

void Zell_Menu::CloseChain(bool restoreFocus) {
  CloseOwn();
  if (IsPopup()) return;
  keyboardMode_ = false;
  if (HoldsCapture()) ReleaseMouse();
  Zell_Window* target = returnFocus_;
  returnFocus_ = nullptr;
  Zell_Window* focused = FocusChild();
  // A press on the bar gave the focus to the bar or to its native window;
  // the control that had it before gets it back.
  if (restoreFocus && (focused == this || focused == Root() || !focused) &&
      GetFocusWindow() == Root()->NativeHandle()) {
    if (target && target != this && InTree(Root(), target) && target->IsVisibleChain() && target->IsEnabledChain()) {
      WindowWatch watch(this);
      target->Focus();
      if (!watch.Alive()) return;
    } else if (focused == this) {
      Root()->Focus();
    }
  }
  ClearOptions(Focusable);
}

}  // namespace tapsmith
