// Zell_ListBox: layout with its scroll bar, mouse, keyboard and painting.
#include "toolkit/zell_list_box.h"

#include <algorithm>
#include <cmath>


namespace tapsmith {

namespace {

// Rows scrolled per wheel notch, handed to the scroll bar as its wheel step.
constexpr double kWheelRows = 3;
// The thumb stays at least twice this long, however many rows there are.
constexpr int32_t kThumbEdge = 8;

}  // namespace

Zell_ListBox::Zell_ListBox(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags)
    : Zell_ListBase(parent, x, y, width, height, flags) {
  hoverColour = Blend(backColour, selectColour, 2, 1);
  // Pop-up lists are not made focusable; their keys reach the owner instead (see OnKey).
  if (!IsPopup()) SetOptions(Focusable);
  // With no items yet, LayOut creates no scroll bar; one appears once the items outnumber the
  // visible rows.
  LayOut();
}

// ---- Layout and scrolling ----

int32_t Zell_ListBox::VisibleRows() const {
  int32_t inset = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  // Whole rows that fit inside the frame, at least 1. For example, height 100, frame 1 and item
  // height 15 give 98 / 15 = 6. A maxVisibleRows_ of 0 means no cap.
  int32_t fit = std::max((height - 2 * inset) / ItemHeight(), 1);
  return maxVisibleRows_ > 0 ? std::min(fit, maxVisibleRows_) : fit;
}

void Zell_ListBox::SetMaxVisibleRows(int32_t rows) {
  rows = std::max(rows, 0);
  if (rows == maxVisibleRows_) return;
  maxVisibleRows_ = rows;
  LayOut();
  Invalidate(true);
}

// The greatest first row that still fills the view; for example, 10 items with 6 visible give 4.
int32_t Zell_ListBox::MaxTopItem() const { return std::max(ItemCount() - VisibleRows(), 0); }

PlatformRect Zell_ListBox::ItemArea() const {
  int32_t inset = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  PlatformRect area{inset, inset, width - inset, height - inset};
  // Rows stop at the scroll bar's left edge while ScrollBar() reports one.
  if (ScrollBar()) area.right = bar_->x;
  return area;
}

void Zell_ListBox::LayOut() {
  int32_t visible = VisibleRows();
  int32_t count = ItemCount();
  // topItem_ is re-clamped first, so shrinking the list never leaves it past the end.
  topItem_ = std::clamp(topItem_, 0, MaxTopItem());
  if (count <= visible) {
    // When every item fits, the bar is only hidden, and is reused when it is needed again.
    if (bar_ && bar_->IsVisible()) bar_->Hide();
    return;
  }
  int32_t inset = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  int32_t barX = width - inset - kScrollBarWidth;
  if (!bar_) {
    // The bar is created on first need as a child of the list; its scrolls come back through
    // OnBarScroll with this list as the context.
    bar_ = new Zell_ScrollBar(this, barX, inset, kScrollBarWidth, height - 2 * inset, kScrollArrows);
    bar_->SetArrowStep(1);
    bar_->SetWheelStep(kWheelRows);
    bar_->SetThumbEdge(kThumbEdge);
    bar_->onScroll.Set(OnBarScroll, this);
  } else {
    bar_->SetBounds(barX, inset, kScrollBarWidth, height - 2 * inset);
  }
  int32_t maxTop = MaxTopItem();
  // Bar positions run opposite to rows: position = maxTop - topItem_. With maxTop 4 and topItem_
  // 1, the position is 3.
  bar_->SetRange(0, maxTop);
  // A page is one row less than the view, so one row stays in sight after paging.
  bar_->SetPage(std::max(visible - 1, 1));
  // The thumb's share of the track; 6 of 10 rows visible gives 0.6.
  bar_->SetThumbFraction(static_cast<float>(visible) / static_cast<float>(count));
  bar_->SetPosition(maxTop - topItem_);
  if (!bar_->IsVisible()) bar_->Show();
}

void Zell_ListBox::OnItemsChanged() {
  // marks_ follows the item count: existing marks keep their indexes and new items start unmarked.
  marks_.resize(static_cast<size_t>(ItemCount()), 0);
  // The hover is dropped when its item no longer exists.
  if (hovered_ >= ItemCount()) hovered_ = -1;
  LayOut();
}

void Zell_ListBox::Resize(int32_t newWidth, int32_t newHeight) {
  // The base resize runs first, so LayOut and VisibleRows see the new size.
  Zell_Window::Resize(newWidth, newHeight);
  LayOut();
}

void Zell_ListBox::OnBarScroll(void* context, Zell_Window*, double position) {
  auto* list = static_cast<Zell_ListBox*>(context);
  // Inverts the mapping in LayOut; for example, maxTop 4 and position 3 give top 1. lround turns
  // fractional wheel positions into a whole row.
  int32_t top = list->MaxTopItem() - static_cast<int32_t>(std::lround(position));
  list->topItem_ = std::clamp(top, 0, list->MaxTopItem());
  list->Invalidate(true);
}

void Zell_ListBox::SetTopItem(int32_t index) {
  index = std::clamp(index, 0, MaxTopItem());
  if (index == topItem_) return;
  topItem_ = index;
  // Keeps the bar's position in step with the new first row.
  if (bar_) bar_->SetPosition(MaxTopItem() - index);
  Invalidate(true);
}

// Scrolls by the least amount. For example, top 0, 6 visible rows and index 8 give top 3, which
// shows rows 3 to 8.
void Zell_ListBox::EnsureVisible(int32_t index) {
  if (index < 0 || index >= ItemCount()) return;
  int32_t visible = VisibleRows();
  if (index < topItem_) {
    SetTopItem(index);
  } else if (index >= topItem_ + visible) {
    SetTopItem(index - visible + 1);
  }
}

int32_t Zell_ListBox::ItemAt(int32_t px, int32_t py) const {
  PlatformRect area = ItemArea();
  if (!area.Contains(px, py)) return -1;
  // For example, area top 1, item height 15, py 31 and topItem_ 2 give 30 / 15 + 2 = 4. Space
  // below the last item gives -1.
  int32_t index = (py - area.top) / ItemHeight() + topItem_;
  return index < ItemCount() ? index : -1;
}

// ---- Selection ----

bool Zell_ListBox::IsMarked(int32_t index) const {
  if (index < 0 || index >= ItemCount()) return false;
  // Without multi-select, the selection is the only marked item, and marks_ is not consulted.
  return HasOption(kListMultiSelect) ? marks_[static_cast<size_t>(index)] != 0 : index == selected_;
}

ZoneVector<int32_t> Zell_ListBox::MarkedItems() const {
  ZoneVector<int32_t> out;
  for (int32_t i = 0; i < ItemCount(); ++i) {
    if (IsMarked(i)) out.push_back(i);
  }
  return out;
}

void Zell_ListBox::SetMarked(int32_t index, bool marked) {
  // Marks can only be set one by one in multi-select mode.
  if (!HasOption(kListMultiSelect) || index < 0 || index >= ItemCount()) return;
  marks_[static_cast<size_t>(index)] = marked ? 1 : 0;
  Invalidate(true);
}

void Zell_ListBox::SelectItem(int32_t index) {
  index = ClampedIndex(index);
  if (HasOption(kListMultiSelect)) {
    // In multi-select, a plain selection clears every mark and marks only the new item; -1 leaves
    // all unmarked.
    std::fill(marks_.begin(), marks_.end(), 0);
    if (index >= 0) marks_[static_cast<size_t>(index)] = 1;
    Invalidate(true);
  }
  // The anchor is the fixed end of later Shift ranges.
  anchor_ = index;
  Zell_ListBase::SelectItem(index);
  // EnsureVisible runs after the base stores the index, so the view scrolls to the stored, clamped
  // item.
  EnsureVisible(index);
}

void Zell_ListBox::SelectRange(int32_t from, int32_t to) {
  std::fill(marks_.begin(), marks_.end(), 0);
  // The marked range is inclusive in either direction. selected_ moves to `to` while anchor_
  // stays, so repeated Shift moves grow or shrink the range from the same end.
  for (int32_t i = std::min(from, to); i <= std::max(from, to); ++i) marks_[static_cast<size_t>(i)] = 1;
  selected_ = to;
  EnsureVisible(to);
  Invalidate(true);
}

void Zell_ListBox::ClickItem(int32_t index, uint32_t keys) {
  // Ctrl toggles one mark and moves both the selection and the anchor to the clicked item.
  if (HasOption(kListMultiSelect) && (keys & kMouseControl)) {
    marks_[static_cast<size_t>(index)] ^= 1;
    selected_ = anchor_ = index;
    Invalidate(true);
  } else if (HasOption(kListMultiSelect) && (keys & kMouseShift) && anchor_ >= 0) {
    SelectRange(anchor_, index);
  } else {
    SelectItem(index);
  }
}

void Zell_ListBox::MoveSelection(int32_t index, bool extend) {
  index = std::clamp(index, 0, ItemCount() - 1);
  // Shift ranges need multi-select and an anchor; otherwise this is a plain selection.
  if (extend && HasOption(kListMultiSelect) && anchor_ >= 0) {
    SelectRange(anchor_, index);
  } else {
    SelectItem(index);
  }
}

// Tells the owner through onPick. Callers use it after user-driven selection changes, and pop-ups
// use it to report their choice or -1.
void Zell_ListBox::Pick() { onPick(this); }

void Zell_ListBox::SetHovered(int32_t index) {
  if (index == hovered_) return;
  hovered_ = index;
  Invalidate(true);
}

// ---- Mouse ----

bool Zell_ListBox::ForwardToChild(MouseKind kind, uint32_t keys, int32_t px, int32_t py, int32_t wheelDelta) {
  // Walks down to the deepest visible, enabled child under the point, converting the point into
  // each child's coordinates on the way. Among overlapping siblings, the last in sibling order
  // wins. The result is false when no child is hit.
  Zell_Window* target = nullptr;
  for (Zell_Window* at = this;;) {
    Zell_Window* hit = nullptr;
    for (Zell_Window* child = at->FirstChild(); child; child = child->NextSibling()) {
      if (child->IsVisible() && child->IsEnabled() && px >= child->x && px < child->x + child->width &&
          py >= child->y && py < child->y + child->height) {
        hit = child;
      }
    }
    if (!hit) break;
    px -= hit->x;
    py -= hit->y;
    target = at = hit;
  }
  if (!target) return false;
  target->OnMouse(kind, keys, px, py, wheelDelta);
  return true;
}

void Zell_ListBox::OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  // A pop-up being closed takes nothing more (its owner is told no more).
  if (!IsVisible()) return;
  bool popup = IsPopup();
  bool insideWindow = mx >= 0 && mx < width && my >= 0 && my < height;
  int32_t item = ItemAt(mx, my);
  // Lets the release branch check, after ReleaseMouse, that the list still exists before it reads
  // or changes its state.
  WindowWatch watch(this);
  switch (kind) {
    case MouseKind::kMove: {
      // In a pop-up that is not being dragged, pointer moves over non-item parts go to a child,
      // and the item hover is cleared.
      if (popup && !armed_ && insideWindow && item < 0 && ForwardToChild(kind, keys, mx, my, wheelDelta)) {
        SetHovered(-1);
        return;
      }
      if (!popup) {
        if (item >= 0 || armed_) {
          // A non-pop-up list holds the capture while over an item or armed, so it sees the
          // pointer move off.
          if (!HoldsCapture()) CaptureMouse();  // to see the pointer leave
        } else if (!(keys & kMouseLeft)) {
          // Off the items with no button held, the list drops the hover, restores the arrow cursor
          // and lets the capture go.
          SetHovered(-1);
          SetCursorShape(CursorShape::kArrow);
          if (HoldsCapture()) ReleaseMouse();
          return;
        }
      }
      SetHovered(item);
      if (!armed_ || !(keys & kMouseLeft) || popup) return;
      // Dragging with the button held moves the selection, scrolling at the edges.
      PlatformRect area = ItemArea();
      // Dragging above or below the rows targets the row just outside the view, so holding the
      // pointer there scrolls one row per move.
      if (item < 0 && my < area.top) item = std::max(topItem_ - 1, 0);
      if (item < 0 && my >= area.bottom) item = std::min(topItem_ + VisibleRows(), ItemCount() - 1);
      // In multi-select, a drag extends a range from the anchor.
      if (item >= 0 && item != selected_) MoveSelection(item, HasOption(kListMultiSelect));
      return;
    }
    case MouseKind::kLeftDown:
    case MouseKind::kLeftDouble:
      if (popup && !insideWindow) {
        // A press outside the pop-up chooses nothing.
        armed_ = false;
        // -1 with Pick tells the owner the pop-up closed with no choice.
        selected_ = -1;
        Pick();
        return;
      }
      if (item < 0) {
        // Presses off the items go to a child (such as the scroll bar) or to the base handling.
        if (!ForwardToChild(kind, keys, mx, my, wheelDelta)) Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
        return;
      }
      armed_ = true;
      if (!popup) CaptureMouse();
      if (popup) {
        // Pop-ups use the base selection only: no marks, no anchor and no scrolling into view.
        Zell_ListBase::SelectItem(item);
      } else {
        ClickItem(item, keys);
      }
      if (kind == MouseKind::kLeftDouble && !popup) {
        // A double-click activates the item once; clearing armed_ stops the following release from
        // also picking.
        armed_ = false;  // the release that follows picks nothing more
        onActivate(this, item);
      }
      return;
    case MouseKind::kLeftUp: {
      bool wasArmed = armed_;
      armed_ = false;
      if (!popup) {
        // A release over an item keeps the capture, because the hover still needs it.
        if (item < 0) ReleaseMouse();  // inside, the hover keeps the capture
        // A release with no press on an item picks nothing; neither does a list that was destroyed
        // during ReleaseMouse.
        if (!wasArmed || !watch.Alive()) return;
      } else if (!wasArmed && item < 0) {
        // The release of the press that opened the list, off its items.
        if (insideWindow) ForwardToChild(kind, keys, mx, my, wheelDelta);
        return;
      }
      // In a pop-up, the item under the release becomes the choice, so press, drag and release
      // selects.
      if (popup && item >= 0) Zell_ListBase::SelectItem(item);
      // The check toggles only when the release lands on the selected item. For example, press on
      // 3, drag to 5 (the selection follows), release on 5: item 5 toggles.
      if (HasOption(kListCheckBoxes) && selected_ >= 0 && item == selected_) {
        SetItemChecked(selected_, !ItemChecked(selected_));
      }
      Pick();
      return;
    }
    case MouseKind::kWheel:
      // The wheel is handed to the bar, which scrolls the rows. The hover is recomputed because a
      // different row now lies under the pointer.
      if (ScrollBar()) bar_->OnMouse(kind, keys, 0, 0, wheelDelta);
      SetHovered(ItemAt(mx, my));
      return;
    default:
      Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
      return;
  }
}

// ---- Keyboard ----

bool Zell_ListBox::OnKey(KeyKind kind, uint32_t key) {
  // A pop-up's keys are all handled by its parent.
  if (IsPopup() && Parent()) return Parent()->OnKey(kind, key);
  // List keys come first; anything the list does not use falls through to the base handling.
  return ListKey(kind, key) || Zell_Window::OnKey(kind, key);
}

intptr_t Zell_ListBox::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  intptr_t result = Zell_Window::HandleMessage(message, wParam, lParam);
  // The platform cancels a pop-up whose window lost the focus or went away:
  // like a press outside, it chooses nothing.
  if (message == kMessageCancelMode && IsPopup() && IsVisible()) {
    selected_ = -1;
    Pick();
  }
  return result;
}

bool Zell_ListBox::ListKey(KeyKind kind, uint32_t key) {
  bool popup = IsPopup();
  int32_t count = ItemCount();
  if (kind == KeyKind::kCharacter) {
    // Space toggles the selected item's check; a non-pop-up list also reports it through Pick.
    if (key == ' ' && HasOption(kListCheckBoxes) && selected_ >= 0) {
      SetItemChecked(selected_, !ItemChecked(selected_));
      if (!popup) Pick();
      return true;
    }
    // Printable characters (not DEL) jump to the next item with that initial, and are consumed
    // even when no item matches.
    if (key > ' ' && key != 0x7F && count > 0) {
      int32_t index = NextByInitial(key);
      if (index >= 0) {
        MoveSelection(index, false);
        if (!popup) Pick();
      }
      return true;
    }
    return false;
  }
  if (kind != KeyKind::kDown) return false;
  int32_t page = std::max(VisibleRows() - 1, 1);
  // from treats no selection as row 0, so PageUp from nothing goes to -page, which is clamped to
  // 0.
  int32_t from = std::max(selected_, 0);
  int32_t target;
  switch (key) {
    case kKeyUp: target = selected_ < 0 ? 0 : selected_ - 1; break;
    case kKeyDown: target = selected_ < 0 ? 0 : selected_ + 1; break;
    case kKeyPageUp: target = from - page; break;
    // With 6 visible rows, the page is 5, so PageDown from 2 targets 7.
    case kKeyPageDown: target = selected_ < 0 ? 0 : from + page; break;
    case kKeyHome: target = 0; break;
    case kKeyEnd: target = count - 1; break;
    case kKeyEnter:
      if (popup) {
        Pick();
        return true;
      }
      // Enter with nothing selected is left to other handlers.
      if (selected_ < 0) return false;
      onActivate(this, selected_);
      return true;
    case kKeyA:
      // Ctrl+A marks every item in multi-select; selected_ and the anchor stay.
      if (!IsKeyDown(kKeyControl) || !HasOption(kListMultiSelect) || count == 0) return false;
      std::fill(marks_.begin(), marks_.end(), 1);
      Invalidate(true);
      Pick();
      return true;
    default:
      return false;
  }
  // Navigation keys are consumed even on an empty list.
  if (count == 0) return true;
  target = std::clamp(target, 0, count - 1);
  bool extend = IsKeyDown(kKeyShift);
  // Staying on the same item without Shift only scrolls it into view, with no Pick.
  if (target == selected_ && !extend) {
    EnsureVisible(target);
    return true;
  }
  MoveSelection(target, extend);
  if (!popup) Pick();
  return true;
}

// ---- Face ----

void Zell_ListBox::PaintItem(int32_t index, const PlatformRect& row) {
  bool marked = IsMarked(index);
  if (marked) {
    PaintRect(row, selectColour);
  } else if (index == hovered_) {
    PaintRect(row, hoverColour);
  }
  // The dotted outline is drawn only in a focused, non-pop-up list.
  if (index == selected_ && HasFocus() && !IsPopup()) {
    // The keyboard's place: a light outline around the current item.
    SetPenLook(Blend(selectColour, 0xFFFFFF, 3, 1), PenStyle::kDot, 1);
    PaintLine(row.left, row.top, row.right - 1, row.top);
    PaintLine(row.right - 1, row.top, row.right - 1, row.bottom - 1);
    PaintLine(row.right - 1, row.bottom - 1, row.left, row.bottom - 1);
    PaintLine(row.left, row.bottom - 1, row.left, row.top);
  }
  int32_t textLeft = row.left + ItemPadding();
  if (HasOption(kListCheckBoxes)) {
    // The box side is the row height less 4, at most 11. Height 15 gives 11; height 8 gives 4, so
    // no box is drawn and the text is not shifted.
    int32_t side = std::min(ItemHeight() - 4, 11);
    if (side >= 5) {
      // The box is centred vertically in the row.
      PlatformRect box{textLeft, row.top + (row.Height() - side) / 2, 0, 0};
      box.right = box.left + side;
      box.bottom = box.top + side;
      PaintBevel(BevelStyle::kSunken, 1, 0x808080, box);
      PaintRect(box, 0x000000);
      if (ItemChecked(index)) {
        // A tick: a short stroke down, a long one up, two pixels thick.
        SetPenLook(listTextColour, PenStyle::kSolid, 1);
        // For side 11, w is 9. The strokes run from (l, b-4) to (l+3, b-1), then up to (l+9, b-9).
        // The second pass repeats them one pixel lower.
        int32_t l = box.left + 1, b = box.bottom - 2, w = box.Width() - 2;
        for (int32_t t = 0; t < 2; ++t) {
          PaintLine(l, b - w / 2 + t, l + w / 3, b + t - 1);
          PaintLine(l + w / 3, b + t - 1, l + w, b - w + t);
        }
      }
      // The text starts one padding after the box.
      textLeft += side + ItemPadding();
    }
  }
  // Marked items draw lighter text over the selection colour.
  SelectTextColour(marked ? Blend(listTextColour, 0xFFFFFF, 2, 1) : listTextColour);
  PaintTextBox(ItemText(index), TextFlags::kLeft | TextFlags::kMiddle,
               PlatformRect{textLeft, row.top, row.right - ItemPadding(), row.bottom});
}

void Zell_ListBox::Paint() {
  PaintRect(clipRect, backColour);
  PlatformRect area = ItemArea();
  int32_t rowHeight = ItemHeight();
  int32_t top = topItem_;
  for (int32_t index = top; index < ItemCount(); ++index) {
    // Rows are stacked from topItem_; the last row that fits is cut at the area's bottom edge.
    int32_t rowTop = area.top + (index - top) * rowHeight;
    if (rowTop >= area.bottom) break;
    PaintItem(index, PlatformRect{area.left, rowTop, area.right, std::min(rowTop + rowHeight, area.bottom)});
  }
}

}  // namespace tapsmith
