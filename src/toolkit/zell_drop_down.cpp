// Zell_DropDown: the field, its arrow, the pop-up list's placement and life,
// and the keyboard.
#include "toolkit/zell_drop_down.h"

#include <algorithm>

namespace tapsmith {

namespace {

constexpr uint32_t kGlyphDownArrow = 6;
constexpr uint32_t kKeyF4 = kKeyF1 + 3;
// A pop-up, not a tool window: the platform lets the pointer pass through
// tool windows (tooltips). It is made topmost and given its role apart.
constexpr uint32_t kPopupFlags =
    Zell_Window::OwnWindow | Zell_Window::HoldCapture | Zell_Window::NoQuitOnDestroy | kListPopup;

bool AltDown() { return IsKeyDown(kKeyAlt) || IsKeyDown(kKeyLeftAlt) || IsKeyDown(kKeyRightAlt); }

}  // namespace

Zell_DropDown::Zell_DropDown(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : Zell_ListBase(parent, x, y, width, height, 0) {
  SetOptions(Focusable);
  arrow_ = new Zell_GlyphButton(this, 0, 0, kArrowSize, kArrowSize, kGlyphDownArrow);
  arrow_->onAction.Set(OnArrow, this);
  arrow_->Show();
  PlaceArrow();
}

Zell_DropDown::~Zell_DropDown() {
  if (list_) {
    Zell_ListBox* list = list_;
    list_ = nullptr;
    list->onPick = {};
    delete list;
  }
}

void Zell_DropDown::PlaceArrow() {
  int32_t inset = FrameStyle() == BevelStyle::kNone ? 0 : frameWidth;
  int32_t side = std::max(std::min(kArrowSize, height - 2 * inset), 1);
  arrow_->SetBounds(width - inset - side, (height - side) / 2, side, side);
}

void Zell_DropDown::Resize(int32_t newWidth, int32_t newHeight) {
  Zell_Window::Resize(newWidth, newHeight);
  PlaceArrow();
  CloseList();  // it would no longer line up with the field
}

void Zell_DropDown::OnItemsChanged() { CloseList(); }

void Zell_DropDown::SelectItem(int32_t index) {
  selected_ = ClampedIndex(index);
  SetText(ItemText(selected_));
  if (list_) list_->SelectItem(selected_);
  Invalidate(true);
}

void Zell_DropDown::Choose(int32_t index) {
  int32_t before = selected_;
  SelectItem(index);
  if (selected_ != before) onChange(this);
}

// ---- The pop-up list ----

PlatformRect Zell_DropDown::ListPlacement(int32_t& rows) {
  int32_t left = 0, top = 0;
  ToScreen(left, top);
  int32_t bottom = top + height;
  int monitor = LogicalMonitorFromPoint(left, top);
  MonitorInfo info;
  PlatformRect work = monitor >= 0 && GetLogicalMonitor(monitor, info) ? info.workArea : LogicalDesktopWorkArea();
  int32_t listHeight = ItemHeight() * rows + 2;
  int32_t below = work.bottom - bottom;
  int32_t above = top - work.top;
  bool downward = listHeight <= below || (listHeight > above && below >= above);
  int32_t room = downward ? below : above;
  if (listHeight > room) {
    // Neither side holds every row: the roomier side gets as many as fit.
    rows = std::max((room - 2) / ItemHeight(), 1);
    listHeight = ItemHeight() * rows + 2;
  }
  left = std::clamp(left, work.left, std::max(work.left, work.right - width));
  int32_t listTop = downward ? bottom : top - listHeight;
  return PlatformRect{left, listTop, left + width, listTop + listHeight};
}

void Zell_DropDown::OpenList(bool open) {
  if (!open) {
    CloseList();
    return;
  }
  if (list_) return;
  WindowWatch watch(this);
  onOpenList(this);
  if (!watch.Alive() || list_ || ItemCount() == 0 || !IsVisibleChain() || !IsEnabledChain()) return;
  int32_t rows = std::min(ItemCount(), std::max(maxListRows, 1));
  PlatformRect place = ListPlacement(rows);
  auto* list = new Zell_ListBox(this, place.left, place.top, place.Width(), place.Height(), kPopupFlags);
  list->CopyFont(*this);
  list->CopyItemsFrom(*this);
  list->frameColour = 0x806060;
  list->selectColour = selectColour;
  list->hoverColour = Blend(list->backColour, selectColour, 2, 1);
  if (HasOption(kListCheckBoxes)) list->SetOptions(kListCheckBoxes);
  list->SetMaxVisibleRows(rows);
  list->SelectItem(selected_);
  list->onPick.Set(OnListPick, this);
  list->SetOptions(Topmost);
  SetWindowPopupRole(list->NativeHandle(), PopupRole::kDropDownList);
  list_ = list;
  list->Show();
  // It must see a press outside the program's windows to close on it; a
  // list that cannot (another program holds the pointer) closes at once.
  if (!SetPopupCaptureWindow(list->NativeHandle())) {
    CloseList();
    return;
  }
  list->CaptureMouse();
  Invalidate(true);
}

void Zell_DropDown::CloseList() {
  Zell_ListBox* list = list_;
  if (!list) return;
  list_ = nullptr;
  list->onPick = {};
  list->Hide();
  // A part of the list (its scroll bar) may still hold the pointer.
  if (Zell_Window* holder = list->CaptureChild()) holder->ReleaseMouse();
  // Destroyed through the queue: this may run inside the list's own handler.
  list->Close();
  Invalidate(true);
}

void Zell_DropDown::OnListPick(void* context, Zell_Window* sender) {
  auto* dropDown = static_cast<Zell_DropDown*>(context);
  Zell_ListBox* list = dropDown->list_;
  if (sender != list) return;
  int32_t chosen = list->Selected();
  if (dropDown->HasOption(kListCheckBoxes)) dropDown->CopyItemsFrom(*list);
  int32_t before = dropDown->selected_;
  if (chosen >= 0) dropDown->SelectItem(chosen);
  dropDown->CloseList();
  if (dropDown->selected_ != before) dropDown->onChange(dropDown);
}

void Zell_DropDown::OnArrow(void* context, Zell_Window*) {
  auto* dropDown = static_cast<Zell_DropDown*>(context);
  dropDown->OpenList(!dropDown->IsOpen());
}

// ---- Input ----

void Zell_DropDown::OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  if (kind == MouseKind::kLeftDown || kind == MouseKind::kLeftDouble) {
    // A press on the field opens the list as the arrow does; a press while
    // it is open reaches the list (it holds the pointer) and closes it.
    OpenList(true);
    return;
  }
  Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
}

bool Zell_DropDown::OnKey(KeyKind kind, uint32_t key) {
  int32_t count = ItemCount();
  if (kind == KeyKind::kCharacter) {
    if (list_) return key == '\t' || list_->ListKey(kind, key);
    if (key == ' ') {
      OpenList(true);
      return true;
    }
    if (key > ' ' && key != 0x7F) {
      int32_t index = NextByInitial(key);
      if (index >= 0) Choose(index);
      return true;
    }
    return Zell_Window::OnKey(kind, key);
  }
  if (kind != KeyKind::kDown) return false;
  if (list_) {
    switch (key) {
      case kKeyEscape:
        CloseList();
        return true;
      case kKeyTab:
        CloseList();
        return Zell_Window::OnKey(kind, key);  // and on to the next field
      case kKeyF4:
        return list_->ListKey(kind, kKeyEnter);
      case kKeyUp:
        return list_->ListKey(kind, AltDown() ? kKeyEnter : key);
      default:
        return list_->ListKey(kind, key);
    }
  }
  if (key == kKeyF4 || (key == kKeyDown && AltDown())) {
    OpenList(true);
    return true;
  }
  if (count == 0) return false;
  int32_t page = std::max(maxListRows - 1, 1);
  int32_t from = std::max(selected_, 0);
  switch (key) {
    case kKeyUp: Choose(std::max(selected_ - 1, 0)); return true;
    case kKeyDown: Choose(std::min(selected_ + 1, count - 1)); return true;
    case kKeyPageUp: Choose(std::max(from - page, 0)); return true;
    case kKeyPageDown: Choose(std::min(from + page, count - 1)); return true;
    case kKeyHome: Choose(0); return true;
    case kKeyEnd: Choose(count - 1); return true;
    default: return false;
  }
}

void Zell_DropDown::OnFocus(bool gained) {
  Zell_Window::OnFocus(gained);
  if (!gained) CloseList();
}

void Zell_DropDown::SetEnabled(bool enable) {
  if (!enable) CloseList();
  Zell_Window::SetEnabled(enable);
}

// ---- Face ----

void Zell_DropDown::Paint() {
  PaintRect(clipRect, backColour);
  PlatformRect field = clipRect;
  field.right = std::min(field.right, arrow_->x) - 1;
  bool focused = HasFocus() && IsEnabledChain();
  if (focused || list_) PaintRect(PlatformRect{field.left + 1, field.top + 1, field.right, field.bottom - 1}, selectColour);
  SelectTextColour(focused ? Blend(listTextColour, 0xFFFFFF, 2, 1) : listTextColour);
  PaintTextBox(Text(), TextFlags::kLeft | TextFlags::kMiddle,
               PlatformRect{field.left + ItemPadding(), field.top, field.right - 2, field.bottom});
}

}  // namespace tapsmith
