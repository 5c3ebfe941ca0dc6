// Menus: the items, the layout of the bar's rows and of a pop-up's stack,
// placing a pop-up on its monitor, opening and closing, and painting.
#include "toolkit/zell_menu.h"

#include <algorithm>

#include "toolkit/repeat_timer.h"

namespace tapsmith {

namespace {

// Hovering a submenu item this long opens its submenu (milliseconds).
constexpr uint32_t kSubmenuDelay = 1000;
// A pop-up item is its text plus this much wide: the check mark column on
// the left, room for the submenu arrow on the right.
constexpr int32_t kPopupItemExtra = 40;
// In a pop-up the label starts this far right of the item's x, past the column where check marks
// (x+4 to x+12) and radio dots (x+5 to x+11) are drawn.
constexpr int32_t kPopupLabelLeft = 16;
// A bar item is its text plus this much wide.
constexpr int32_t kBarItemExtra = 8;

// The work area of the monitor holding the point, else of the primary one.
PlatformRect WorkAreaAt(int32_t x, int32_t y) {
  MonitorInfo monitor;
  int index = LogicalMonitorFromPoint(x, y);
  // Falls back to the primary work area when no monitor holds the point (index below 0) or its
  // details cannot be read.
  if (index >= 0 && GetLogicalMonitor(index, monitor)) return monitor.workArea;
  return LogicalDesktopWorkArea();
}

}  // namespace

// A pop-up (OwnWindow) gets NoQuitOnDestroy and HoldCapture and always loses ToolTopmost; a bar
// only gets NoQuitOnDestroy added to the flags it was given.
Zell_Menu::Zell_Menu(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags)
    : Zell_Window(parent, x, y, width, height,
                  (flags & OwnWindow) ? (flags | NoQuitOnDestroy | HoldCapture) & ~ToolTopmost : flags | NoQuitOnDestroy) {
  // A bar keeps its parent's width through AnchorWidth.
  if (!IsPopup()) SetOptions(AnchorWidth);
  SetFrameStyle(BevelStyle::kRaised);
  SetFrameWidth(1);
  SetText("");
}

Zell_Menu::~Zell_Menu() {
  // A hover tick still pending for this menu would otherwise reach a deleted object.
  StopRepeatFor(this);
  // Unhooks from the parent so that neither its open pop-up nor any of its submenu items keeps
  // pointing at this menu.
  if (parentMenu_) {
    if (parentMenu_->openSubmenu_ == this) parentMenu_->openSubmenu_ = nullptr;
    for (MenuItem* item : parentMenu_->items_) {
      if (item->submenu == this) item->submenu = nullptr;
    }
  }
  // Normally the pop-ups (native children) are gone first; a bar deleted on
  // its own closes what it opened.
  if (openSubmenu_) CloseSubmenu();
  // Submenus are not owned: only their back pointer is cleared, and only when it still points
  // here; the item records themselves are deleted.
  for (MenuItem* item : items_) {
    if (item->submenu && item->submenu->parentMenu_ == this) item->submenu->parentMenu_ = nullptr;
    delete item;
  }
}

// ---------------------------------------------------------------------------
// Items

MenuItem* Zell_Menu::Insert(MenuItemKind kind, std::string_view text, int32_t index) {
  auto* item = new MenuItem();
  item->itemKind = kind;
  item->label = TextString(text);
  // Clamped to 0..count, so INT32_MAX appends and a negative index inserts first; the 64-bit clamp
  // keeps the comparison free of overflow.
  auto at = static_cast<int32_t>(std::clamp<int64_t>(index, 0, ItemCount()));
  items_.insert(items_.begin() + at, item);
  // A pop-up closes any open submenu and moves the highlight onto the new item.
  if (IsPopup()) {
    CloseSubmenu();
    highlight_ = at;
  } else if (highlight_ >= at) {
    ++highlight_;
  }
  Invalidate(true);
  return item;
}

MenuItem* Zell_Menu::AddSeparator() { return Insert(MenuItemKind::kSeparator, "", INT32_MAX); }

MenuItem* Zell_Menu::AddCheck(std::string_view text) { return Insert(MenuItemKind::kCheck, text, INT32_MAX); }

MenuItem* Zell_Menu::AddCommand(std::string_view text, int32_t index) {
  return Insert(MenuItemKind::kCommand, text, index);
}

MenuItem* Zell_Menu::AddSubmenu(std::string_view text, Zell_Menu* submenu, int32_t index) {
  MenuItem* item = Insert(MenuItemKind::kSubmenu, text, index);
  // Only a pop-up can be a submenu, and never one this menu hangs from.
  bool cycle = false;
  // Walks up from this menu; there is a cycle when the submenu is this menu or any menu it hangs
  // from.
  for (Zell_Menu* m = this; m && submenu; m = m->parentMenu_) cycle = cycle || m == submenu;
  // The item is still added, just with no submenu, so ItemUsable reports it unusable.
  if (!submenu || !submenu->IsPopup() || cycle) return item;
  // A pop-up has one parent menu at a time: the old parent closes it if it is open there and drops
  // it from all of its items.
  if (Zell_Menu* old = submenu->parentMenu_; old && old != this) {
    if (old->openSubmenu_ == submenu) old->CloseSubmenu();
    for (MenuItem* other : old->items_) {
      if (other->submenu == submenu) other->submenu = nullptr;
    }
    old->Invalidate(true);
  }
  item->submenu = submenu;
  submenu->parentMenu_ = this;
  return item;
}

MenuItem* Zell_Menu::Item(int32_t index) const {
  return index >= 0 && index < ItemCount() ? items_[static_cast<size_t>(index)] : nullptr;
}

bool Zell_Menu::ItemUsable(int32_t index) const {
  const MenuItem* item = Item(index);
  if (!item || !item->itemEnabled) return false;
  if (item->itemKind != MenuItemKind::kSubmenu) return true;
  if (!item->submenu) return false;
  // Any visible item counts, a separator included.
  for (const MenuItem* inner : item->submenu->items_) {
    if (inner->itemVisible) return true;
  }
  return false;
}

void Zell_Menu::SetItemChecked(int32_t index, bool checked) {
  MenuItem* item = Item(index);
  if (!item) return;
  // Every radio item of the same group in this menu is unchecked first, this one too; unchecking a
  // radio item leaves the others alone.
  if (checked && item->itemKind == MenuItemKind::kRadio) {
    for (MenuItem* other : items_) {
      if (other->itemKind == MenuItemKind::kRadio && other->itemGroup == item->itemGroup) other->itemChecked = 0;
    }
  }
  item->itemChecked = checked ? 1 : 0;
  Invalidate(true);
}

void Zell_Menu::SetItemEnabled(int32_t index, bool enabled) {
  MenuItem* item = Item(index);
  // Nothing changes, closes or repaints when the state is already the asked one.
  if (!item || (item->itemEnabled != 0) == enabled) return;
  item->itemEnabled = enabled ? 1 : 0;
  // Disabling the highlighted item closes its submenu but leaves the highlight on it.
  if (!enabled && index == highlight_) CloseSubmenu();
  Invalidate(true);
}

void Zell_Menu::SetItemVisible(int32_t index, bool visible) {
  MenuItem* item = Item(index);
  if (!item || (item->itemVisible != 0) == visible) return;
  item->itemVisible = visible ? 1 : 0;
  // Hiding the highlighted item removes the highlight.
  if (!visible && index == highlight_) ChangeHighlight(-1, false);
  Invalidate(true);
}

bool Zell_Menu::Selectable(int32_t index) const {
  const MenuItem* item = Item(index);
  return item && item->itemVisible && item->itemKind != MenuItemKind::kSeparator && ItemUsable(index);
}

int32_t Zell_Menu::NextSelectable(int32_t from, int32_t step) const {
  int32_t count = ItemCount();
  if (count == 0) return -1;
  int32_t index = from;
  // Without a start, a forward search begins at item 0 and a backward one at the last item.
  if (index < 0) index = step > 0 ? -1 : count;
  // At most count steps: the start item itself is tried last, and -1 means nothing is selectable.
  for (int32_t tried = 0; tried < count; ++tried) {
    // The double modulo wraps negative steps too: count 5, index 0, step -1 gives (-1 % 5 + 5) % 5
    // = 4.
    index = ((index + step) % count + count) % count;
    if (Selectable(index)) return index;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// The chain of open menus

Zell_Menu* Zell_Menu::TopMenu() {
  Zell_Menu* m = this;
  while (m->parentMenu_) m = m->parentMenu_;
  return m;
}

Zell_Menu* Zell_Menu::DeepestOpen() {
  Zell_Menu* m = this;
  while (m->openSubmenu_) m = m->openSubmenu_;
  return m;
}

bool Zell_Menu::MenuActive() const {
  const Zell_Menu* top = this;
  while (top->parentMenu_) top = top->parentMenu_;
  // Checked on the top menu of the chain, so every menu of one chain gives the same answer.
  return top->openSubmenu_ || top->keyboardMode_ || (top->IsPopup() && top->IsVisible());
}

void Zell_Menu::ChangeHighlight(int32_t index, bool delayedOpen) {
  // Any index outside -1..count-1 is treated as no highlight.
  if (index < -1 || index >= ItemCount()) index = -1;
  if (index == highlight_) return;
  // Cancels the pending hover timer and changes the serial, so a tick already on its way opens
  // nothing.
  StopRepeatFor(this);
  hoverSerial_.fetch_add(1);
  // Remembered before closing: moving from an item whose submenu was open opens the new item's
  // submenu at once.
  bool wasOpen = openSubmenu_ != nullptr;
  CloseSubmenu();
  highlight_ = index;
  Invalidate(true);
  const MenuItem* item = Item(index);
  if (!item || item->itemKind != MenuItemKind::kSubmenu || !ItemUsable(index)) return;
  if (wasOpen) {
    OpenSubmenu();
  } else if (IsPopup() && delayedOpen && !StartRepeat(SubmenuTick, this, kSubmenuDelay)) {
    // Without a worker thread there is no delay to wait for.
    OpenSubmenu();
  }
}

void Zell_Menu::SetHighlight(int32_t index) { ChangeHighlight(index, true); }

void Zell_Menu::HighlightFirst() { ChangeHighlight(NextSelectable(-1, 1), false); }

void Zell_Menu::CloseSubmenu() {
  Zell_Menu* sub = openSubmenu_;
  if (!sub) return;
  // Cleared before closing, so that while the pop-up clears its own highlight (closing its deeper
  // submenu in turn) this menu no longer counts it as open.
  openSubmenu_ = nullptr;
  sub->CloseOwn();
}

void Zell_Menu::OpenSubmenu() {
  const MenuItem* item = Item(highlight_);
  // Returns when no usable submenu item is highlighted or a submenu is already open.
  if (!item || item->itemKind != MenuItemKind::kSubmenu || !item->submenu || openSubmenu_ ||
      !ItemUsable(highlight_)) {
    return;
  }
  // The hover timer is dropped because the submenu opens now.
  StopRepeatFor(this);
  Zell_Menu* sub = item->submenu;
  int32_t sx, sy;
  int32_t flip = INT32_MIN;
  // A pop-up opens the submenu beside its right edge, level with the item, and offers its own left
  // screen edge as the place to end at when the right side has no room.
  if (IsPopup()) {
    sx = width;
    sy = item->y;
    ToScreen(sx, sy);
    // No room on the right: it opens against this menu's left edge instead.
    int32_t left = 0, top = 0;
    ToScreen(left, top);
    flip = left;
  } else {
    // From the bar the submenu opens below the item's left edge; flip stays INT32_MIN, so Place
    // pushes it against the work area's right edge instead.
    sx = item->x;
    sy = height;
    ToScreen(sx, sy);
  }
  openSubmenu_ = sub;
  sub->ShowPopup(sx, sy, flip);
}

void Zell_Menu::ShowAt(int32_t screenX, int32_t screenY) { ShowPopup(screenX, screenY, INT32_MIN); }

void Zell_Menu::ShowPopup(int32_t screenX, int32_t screenY, int32_t flipRight) {
  // A bar cannot be shown as a pop-up.
  if (!IsPopup()) return;
  // Clears any highlight left over from the last opening.
  ChangeHighlight(-1, false);
  anchorX_ = screenX;
  anchorY_ = screenY;
  flipRight_ = flipRight;
  // onOpen may delete this menu; the watch reports it so that nothing here touches freed memory.
  WindowWatch watch(this);
  onOpen(this);
  if (!watch.Alive()) return;
  int32_t wantWidth, wantHeight;
  // Laid out only after onOpen, which may have changed the items.
  LayoutPopup(wantWidth, wantHeight);
  Place(wantWidth, wantHeight);
  bool fromBar = parentMenu_ && !parentMenu_->IsPopup();
  SetWindowPopupRole(NativeHandle(), fromBar ? PopupRole::kDropDownMenu : PopupRole::kPopupMenu);
  Show();
  // The chain's first pop-up holds the capture, so that it sees the presses
  // outside every menu of the chain and gets the keys. A menu that cannot
  // have it (another program holds the pointer) would never close: it closes.
  Zell_Menu* top = TopMenu();
  // Only the chain's top pop-up, or one dropped straight from the bar, takes the capture; deeper
  // submenus rely on it.
  if (this != top && !fromBar) return;
  // If the capture is refused the whole chain closes, starting from its top menu.
  if (!SetPopupCaptureWindow(NativeHandle())) {
    top->CloseChain(true);
    return;
  }
  CaptureMouse();
}

void Zell_Menu::CloseMenu() {
  if (parentMenu_ && parentMenu_->openSubmenu_ == this) {
    // A menu dropped from the bar closes the whole chain; a submenu leaves
    // its parent open.
    if (parentMenu_->IsPopup()) {
      parentMenu_->CloseSubmenu();
    } else {
      TopMenu()->CloseChain(true);
    }
  } else if (this == TopMenu()) {
    CloseChain(true);
  } else {
    CloseOwn();  // shown on its own with ShowAt
  }
}

void Zell_Menu::CloseOwn() {
  ChangeHighlight(-1, false);
  EndModal(-1);
  if (IsPopup()) Hide();
}

// ---------------------------------------------------------------------------
// Layout and placement

PlatformRect Zell_Menu::Content() const {
  // Without a bevel the frame takes no space.
  int32_t frame = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  return {frame, frame, width - frame, height - frame};
}

void Zell_Menu::LayoutBar() {
  PlatformRect content = Content();
  int32_t visible = 0;
  // Counts visible items; itemVisible is 0 or 1, so it can be summed.
  for (const MenuItem* item : items_) visible += item->itemVisible;
  // One row first; while the items need more rows than there are, the rows
  // get more and lower.
  for (int32_t rows = 1;; ++rows) {
    // With a content height of 41, two rows are (41 - 1) / 2 = 20 pixels high.
    int32_t rowHeight = (content.Height() - 1) / rows;
    int32_t px = content.left;
    int32_t row = 0;
    bool fits = true;
    for (MenuItem* item : items_) {
      if (!item->itemVisible) {
        item->w = item->h = 0;
        continue;
      }
      int32_t w = MeasureText(item->label.View()) + kBarItemExtra;
      // Wraps to the next row when the item would pass the right edge, unless it is the row's
      // first item, so an item wider than the bar still gets a row.
      if (px + w > content.right && px > content.left) {
        ++row;
        px = content.left;
      }
      // Out of rows for this row count: the outer loop tries one more row.
      if (row >= rows) {
        fits = false;
        break;
      }
      item->x = px;
      item->y = content.top + row * rowHeight;
      item->w = w;
      item->h = rowHeight;
      px += w;
    }
    // Stops once all items fit, when each visible item could have its own row, or when rows would
    // be no more than one pixel high.
    if (fits || rows >= visible || rowHeight <= 1) break;
  }
}

void Zell_Menu::LayoutPopup(int32_t& wantWidth, int32_t& wantHeight) {
  int32_t frame = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  // One text line plus four pixels and the font's descent.
  int32_t lineHeight = MeasureTextBlock("X") + 4 + FontDescent();
  // Four times the frame width, and at least four pixels.
  int32_t separatorHeight = 4 * std::max(frame, 1);
  int32_t top = frame;
  int32_t widest = 0;
  for (MenuItem* item : items_) {
    // Hidden items still get a position but a zero size, which ItemAt and Paint skip.
    item->x = frame;
    item->y = top;
    if (!item->itemVisible) {
      item->w = item->h = 0;
      continue;
    }
    bool separator = item->itemKind == MenuItemKind::kSeparator;
    // A separator has no width, so it never widens the menu.
    item->w = separator ? 0 : MeasureText(item->label.View()) + kPopupItemExtra;
    item->h = separator ? separatorHeight : lineHeight;
    top += item->h;
    widest = std::max(widest, item->w);
  }
  // Frame 1 with two 20-pixel items around a 4-pixel separator: top ends at 1 + 20 + 4 + 20 = 45
  // and the height wanted is 46.
  wantWidth = 2 * frame + widest;
  wantHeight = top + frame;
}

void Zell_Menu::Place(int32_t wantWidth, int32_t wantHeight) {
  PlatformRect work = WorkAreaAt(anchorX_, anchorY_);
  int32_t px = anchorX_;
  int32_t py = anchorY_;
  // Too wide for the right side: a submenu ends at its parent's left edge, any other pop-up
  // against the work area's right edge; with the right edge at 1920, anchor 1800 and width 200, x
  // becomes 1720.
  if (px + wantWidth > work.right) px = flipRight_ != INT32_MIN ? flipRight_ - wantWidth : work.right - wantWidth;
  // The left edge wins over the right one when the menu is wider than the work area.
  px = std::max(px, work.left);
  // Moved up by exactly the overflow, so its bottom meets the work area's bottom.
  if (py + wantHeight > work.bottom) py -= py + wantHeight - work.bottom;
  // The top edge wins when the menu is taller than the work area.
  py = std::max(py, work.top);
  SetBounds(px, py, wantWidth, wantHeight);
}

int32_t Zell_Menu::ItemAt(int32_t mx, int32_t my) const {
  for (int32_t i = 0; i < ItemCount(); ++i) {
    const MenuItem* item = items_[static_cast<size_t>(i)];
    // Hidden and zero-height items can never be hit.
    if (!item->itemVisible || item->h <= 0) continue;
    // Pop-up items span the whole width, so only the y range decides; bar items also need x inside
    // their width.
    bool across = IsPopup() || (mx >= item->x && mx < item->x + item->w);
    if (across && my >= item->y && my < item->y + item->h) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Painting

void Zell_Menu::Paint() {
  // A pop-up lays itself out again on each paint; if the size it wants differs from its window it
  // only fills the background and is placed again at its remembered anchor.
  if (IsPopup()) {
    int32_t wantWidth, wantHeight;
    LayoutPopup(wantWidth, wantHeight);
    if (wantWidth != width || wantHeight != height) {
      // Items changed while open: the next pass draws at the new size.
      PaintRect(clipRect, backColour);
      Place(wantWidth, wantHeight);
      return;
    }
  } else {
    // The bar is laid out on each paint, so its rows follow changes of its width.
    LayoutBar();
  }
  PlatformRect content = clipRect;
  PaintRect(content, backColour);
  for (int32_t i = 0; i < ItemCount(); ++i) {
    const MenuItem* item = items_[static_cast<size_t>(i)];
    if (item->itemVisible && item->h > 0) PaintItem(*item, i, content);
  }
}

void Zell_Menu::PaintItem(const MenuItem& item, int32_t index, const PlatformRect& content) {
  bool popup = IsPopup();
  bool usable = ItemUsable(index);
  // Separator lines are at least one pixel thick even without a frame.
  int32_t frame = std::max(frameWidth, 1);
  int32_t middle = item.y + item.h / 2;
  // The highlight band is drawn only under a usable item that is not a separator: across the whole
  // width in a pop-up, over the item's own rectangle on the bar.
  if (index == highlight_ && usable && item.itemKind != MenuItemKind::kSeparator) {
    PlatformRect band = popup ? PlatformRect{content.left, item.y, content.right, item.y + item.h}
                              : PlatformRect{item.x, item.y, item.x + item.w, item.y + item.h};
    PaintRect(band, highlightColour);
  }
  // An unusable item is drawn in a blend of the background and the text colour.
  ColourRef colour = usable ? menuTextColour : Blend(backColour, menuTextColour, 2, 1);
  SetPenLook(colour, PenStyle::kSolid, 1);
  switch (item.itemKind) {
    case MenuItemKind::kSeparator: {
      // An etched line across the menu (down the bar).
      PlatformRect line = popup ? PlatformRect{content.left, middle - frame, content.right, middle + frame}
                                : PlatformRect{item.x + item.w / 2 - frame, item.y, item.x + item.w / 2 + frame,
                                               item.y + item.h};
      PaintBevel(BevelStyle::kRaised, frame, backColour, line);
      return;
    }
    case MenuItemKind::kSubmenu:
      if (popup) {
        int32_t right = content.right;
        // A small right-pointing triangle, 2 pixels wide and 4 high, 6 to 8 pixels in from the
        // right edge.
        PixelPoint arrow[3] = {{right - 8, middle - 2}, {right - 6, middle}, {right - 8, middle + 2}};
        SetBrushLook(colour, BrushStyle::kSolid);
        PaintPolygon(arrow, 3);
      }
      break;
    case MenuItemKind::kCheck:
      if (item.itemChecked) {
        // Three one-pixel copies of the two strokes, each a row lower.
        int32_t left = item.x + 4;
        for (int32_t d = 0; d < 3; ++d) {
          PaintLine(left, middle - 1 + d, left + 3, middle + 2 + d);
          PaintLine(left + 2, middle + 1 + d, left + 8, middle - 5 + d);
        }
      }
      break;
    case MenuItemKind::kRadio:
      if (item.itemChecked) {
        SetBrushLook(colour, BrushStyle::kSolid);
        // A filled dot 6 pixels across, centred in the mark column.
        PaintEllipse(item.x + 5, middle - 3, item.x + 11, middle + 3);
      }
      break;
    case MenuItemKind::kCommand:
      break;
  }
  SelectTextColour(colour);
  // Pop-up labels are left-aligned past the mark column; bar labels are centred in their item.
  if (popup) {
    PaintTextBox(item.label.View(), TextFlags::kLeft | TextFlags::kMiddle,
                 PlatformRect{item.x + kPopupLabelLeft, item.y, content.right, item.y + item.h});
  } else {
    PaintTextBox(item.label.View(), TextFlags::kCentred, PlatformRect{item.x, item.y, item.x + item.w, item.y + item.h});
  }
}

}  // namespace tapsmith
