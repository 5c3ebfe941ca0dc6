// The tab control: pages, selection, the tabs' layout, hover and painting.
#include "toolkit/zell_tab_control.h"

#include <algorithm>

namespace tapsmith {

namespace {

// Room above and below a tab's title, and beside it in vertical tabs (pixels).
constexpr int32_t kBandPadding = 7;
constexpr int32_t kVerticalTabPadding = 6;

}  // namespace

// The page count is set after the window exists, because every page is a child window of the
// control.
Zell_TabControl::Zell_TabControl(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t pageCount, uint32_t flags)
    : Zell_Window(parent, x, y, width, height, flags | RepaintOnState) {
  SetText("");
  // SetPageCount goes through InsertPage, and the first insert selects page 0 because selected_
  // starts at -1.
  SetPageCount(pageCount);
}

Zell_Window* Zell_TabControl::Page(int32_t index) const {
  // Out-of-range indexes, including -1, give null rather than an error.
  return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

PlatformRect Zell_TabControl::TabRect(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(tabs_.size()) ? tabs_[static_cast<size_t>(index)] : PlatformRect{};
}

Zell_Window* Zell_TabControl::InsertPage(int32_t index) {
  // The clamp is done in 64 bits and then narrowed. Example: index 10 with 3 pages inserts at 3,
  // and index -5 inserts at 0.
  auto at = static_cast<int32_t>(std::clamp<int64_t>(index, 0, PageCount()));
  // Before the first layout a page covers the whole control; anchored, it
  // follows the control's size until the next layout fits it exactly.
  PlatformRect inner = laidOut_ ? pageArea_ : PlatformRect{0, 0, width, height};
  if (laidOut_ && !HasOption(kHideTabs)) {
    // This matches the inset Layout gives pages, so a page added after layout already sits inside
    // the page frame.
    inner = {inner.left + frameWidth, inner.top + frameWidth, inner.right - frameWidth, inner.bottom - frameWidth};
  }
  auto* page = new Zell_Window(this, inner.left, inner.top, inner.Width(), inner.Height(), 0);
  // With the anchors, the page resizes with the control between layouts.
  page->SetOptions(AnchorWidth | AnchorHeight);
  pages_.insert(pages_.begin() + at, page);
  tabs_.insert(tabs_.begin() + at, PlatformRect{});
  // The indexes shift so the selection and the hover stay on the same pages. Example: with page 2
  // selected, an insert at 1 makes the selection 3. A -1 is never at or past at, so it stays -1.
  if (selected_ >= at) ++selected_;
  if (hovered_ >= at) ++hovered_;
  // The first page ever inserted becomes the selected one.
  if (selected_ < 0) SelectPage(at);
  Invalidate(true);
  return page;
}

void Zell_TabControl::SetPageCount(int32_t count) {
  count = std::max(count, 0);
  // The hover is dropped before its page can be removed, so hovered_ never names a missing tab.
  if (hovered_ >= count) SetHover(-1);
  while (PageCount() > count) {
    Zell_Window* page = pages_.back();
    pages_.pop_back();
    tabs_.pop_back();
    // The page is taken out of both vectors before Close, so the control no longer refers to it.
    page->Close();
  }
  if (selected_ >= count) {
    selected_ = -1;
    // SelectPage clamps to the pages that are left; with count 0 the vector is empty and the
    // selection stays -1.
    SelectPage(count - 1);
  }
  while (PageCount() < count) InsertPage(PageCount());
  Invalidate(true);
}

void Zell_TabControl::SelectPage(int32_t index) {
  if (pages_.empty()) {
    selected_ = -1;
    return;
  }
  // Example: SelectPage(7) with 3 pages selects page 2. This does not fire onSelect; only a click
  // does.
  index = std::clamp(index, 0, PageCount() - 1);
  selected_ = index;
  // A selected tab cannot be hovered, which keeps HoveredTab's rule.
  if (hovered_ == index) SetHover(-1);
  for (int32_t i = 0; i < PageCount(); ++i) {
    if (i == index) {
      pages_[static_cast<size_t>(i)]->Show();
    } else {
      pages_[static_cast<size_t>(i)]->Hide();
    }
  }
  Invalidate(true);
}

void Zell_TabControl::SetPageTitle(int32_t index, std::string_view title) {
  Zell_Window* page = Page(index);
  // An unchanged title skips the repaint.
  if (!page || page->Text() == title) return;
  page->SetText(title);
  Invalidate(true);
}

// ---------------------------------------------------------------------------
// Layout and mouse

void Zell_TabControl::Layout() {
  // Layout runs from Paint, so tab rectangles and page bounds follow the current size and titles
  // at each paint.
  laidOut_ = true;
  PlatformRect content = clipRect;
  if (HasOption(kHideTabs)) {
    pageArea_ = content;
  } else if (HasOption(kVerticalTabs)) {
    int32_t widest = 0, highest = 0;
    for (const Zell_Window* page : pages_) {
      widest = std::max(widest, MeasureText(page->Text()));
      highest = std::max(highest, MeasureTextBlock(page->Text()));
    }
    int32_t tabWidth = widest + 2 * kVerticalTabPadding;
    // Every vertical tab has the height of the tallest title, so the tabs stack evenly from
    // bandTop_.
    int32_t tabHeight = highest + FontDescent() + 2 + kBandPadding;
    int32_t top = content.top + bandTop_;
    for (PlatformRect& tab : tabs_) {
      tab = {content.left, top, content.left + tabWidth, top + tabHeight};
      top += tabHeight;
    }
    pageArea_ = {content.left + tabWidth, content.top, content.right, content.bottom};
  } else {
    bandHeight_ = MeasureTextBlock("X") + FontDescent() + kBandPadding;
    // A gap of two thirds of the band height comes before each title; PaintTab draws the tab's
    // slanted sides into it. Example: band 21 gives a gap of 14.
    int32_t gap = bandHeight_ * 2 / 3;
    int32_t top = content.top + bandTop_;
    int32_t left = content.left;
    for (size_t i = 0; i < pages_.size(); ++i) {
      left += gap;
      int32_t w = MeasureText(pages_[i]->Text());
      // A horizontal tab's rectangle covers only its title's width, not the gaps.
      tabs_[i] = {left, top, left + w, top + bandHeight_};
      left += w;
    }
    pageArea_ = {content.left, top + bandHeight_, content.right, content.bottom};
  }
  int32_t frame = HasOption(kHideTabs) ? 0 : frameWidth;
  PlatformRect inner{pageArea_.left + frame, pageArea_.top + frame, pageArea_.right - frame, pageArea_.bottom - frame};
  for (Zell_Window* page : pages_) {
    // Sizes are kept non-negative when the control is smaller than its frame.
    page->SetBounds(inner.left, inner.top, std::max(inner.Width(), 0), std::max(inner.Height(), 0));
  }
}

int32_t Zell_TabControl::TabAt(int32_t mx, int32_t my) const {
  // With hidden tabs there is nothing to hit, whatever the stale tab rectangles hold.
  if (HasOption(kHideTabs)) return -1;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    const PlatformRect& tab = tabs_[i];
    // A horizontal tab counts by its title's width anywhere in the band.
    bool across = mx >= tab.left && mx < tab.right;
    // Overlapping rectangles resolve to the lower index.
    if (across && my >= tab.top && my < tab.bottom) return static_cast<int32_t>(i);
  }
  return -1;
}

void Zell_TabControl::SetHover(int32_t tab) {
  // A repaint happens only when the hovered tab changes.
  if (tab == hovered_) return;
  hovered_ = tab;
  Invalidate(true);
}

void Zell_TabControl::OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) {
  if (HasOption(kHideTabs)) {
    Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
    return;
  }
  int32_t tab = TabAt(mx, my);
  if (kind == MouseKind::kMove) {
    if (tab >= 0 && tab != selected_) {
      SetCursorShape(CursorShape::kHand);
      // The capture keeps moves coming after the pointer leaves the tab, so the move that leaves
      // can clear the hover.
      CaptureMouse();
      SetHover(tab);
    } else {
      SetHover(-1);
      Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);  // arrow, releases the capture
    }
    return;
  }
  // A press selects the tab under it whether or not a motion came first: a
  // pointer that was already there when the window appeared, or a touch
  // screen, sends the press alone.
  if ((kind == MouseKind::kLeftDown || kind == MouseKind::kLeftDouble) && tab >= 0 && tab != selected_) {
    int32_t old = selected_;
    // The hand cursor is dropped and the capture given up once the tab becomes selected.
    SelectPage(tab);
    SetCursorShape(CursorShape::kArrow);
    // ReleaseMouse may end up destroying the control, so the watch is checked before onSelect is
    // fired.
    WindowWatch watch(this);
    ReleaseMouse();
    if (watch.Alive() && selected_ != old) onSelect(this);
    return;
  }
  Zell_Window::OnMouse(kind, keys, mx, my, wheelDelta);
}

// ---------------------------------------------------------------------------
// Painting

void Zell_TabControl::Paint() {
  // Layout first, so PaintTab and TabAt use rectangles for this paint's size and titles.
  Layout();
  PaintRect(clipRect, backColour);
  if (HasOption(kHideTabs)) return;
  PlatformRect area = pageArea_;
  PaintBevel(BevelStyle::kRaised, frameWidth, frameColour, area);
  // The neighbours of the selected tab first, from the outside in, so that
  // the selected tab lies over both.
  int32_t count = PageCount();
  // With no selection, selected becomes count: the first loop paints every tab and the second
  // paints none.
  int32_t selected = selected_ < 0 ? count : selected_;
  for (int32_t i = 0; i < selected && i < count; ++i) PaintTab(i, false);
  // Example: 5 tabs with tab 2 selected paint in the order 0, 1, 4, 3, then 2.
  for (int32_t i = count - 1; i > selected; --i) PaintTab(i, false);
  if (selected_ >= 0) PaintTab(selected_, true);
}

void Zell_TabControl::PaintTab(int32_t index, bool selected) {
  const PlatformRect& tab = tabs_[static_cast<size_t>(index)];
  // Only a tab that holds the capture, from the move handler, is shown hovered.
  bool hovered = index == hovered_ && HoldsCapture();
  ColourRef face = selected ? backColour : hovered ? hoverColour : tabColour;
  int32_t rings = std::max(frameWidth, 1);
  // Bevel shades: light on the top and left edges, dark on the right.
  int32_t d = rings == 1 ? 2 : rings * rings;
  int32_t k = 2 * rings - 1;
  // One ring gives d 2, light 3, dark 1. Two rings give d 4; the outer ring uses light 7 and dark
  // 1, and the inner ring uses 5 and 3. Each ring moves both values 2 closer to d.
  int32_t light = d + k, dark = d - k;
  SetPenLook(face, PenStyle::kSolid, 1);
  SetBrushLook(face, BrushStyle::kSolid);
  if (HasOption(kVerticalTabs)) {
    PlatformRect r = tab;
    // The selected tab also gets no right edge, so nothing is drawn between it and the page area.
    if (selected) ++r.right;  // over the page frame: the tab opens into its page
    PaintRect(r, face);
    for (int32_t ring = 0; ring < rings; ++ring, light -= 2, dark += 2) {
      SetPenLook(Scale(frameColour, static_cast<uint32_t>(light), static_cast<uint32_t>(d)), PenStyle::kSolid, 1);
      PaintLine(r.left + ring, r.bottom - 1 - ring, r.left + ring, r.top + ring);
      PaintLine(r.left + ring, r.top + ring, r.right - (selected ? 0 : 1 + ring), r.top + ring);
      SetPenLook(Scale(frameColour, static_cast<uint32_t>(dark), static_cast<uint32_t>(d)), PenStyle::kSolid, 1);
      PaintLine(r.left + ring, r.bottom - 1 - ring, r.right - (selected ? 0 : ring), r.bottom - 1 - ring);
      if (!selected) PaintLine(r.right - 1 - ring, r.top + ring, r.right - 1 - ring, r.bottom - 1 - ring);
    }
  } else {
    // A trapezoid whose sloping sides reach into the gaps beside the title.
    int32_t slant = bandHeight_ * 2 / 3;
    // The selected tab reaches rings pixels down over the frame's top edge, so it joins its page.
    int32_t bottom = tab.bottom + (selected ? rings : 0);  // over the page frame's top edge
    PixelPoint shape[4] = {{tab.left - slant, bottom}, {tab.left, tab.top}, {tab.right, tab.top}, {tab.right + slant, bottom}};
    PaintPolygon(shape, 4);
    for (int32_t ring = 0; ring < rings; ++ring, light -= 2, dark += 2) {
      int32_t top = tab.top + ring;
      SetPenLook(Scale(frameColour, static_cast<uint32_t>(light), static_cast<uint32_t>(d)), PenStyle::kSolid, 1);
      PaintLine(tab.left - slant + ring, tab.bottom, tab.left + ring, top);
      PaintLine(tab.left + ring, top, tab.right - ring, top);
      SetPenLook(Scale(frameColour, static_cast<uint32_t>(dark), static_cast<uint32_t>(d)), PenStyle::kSolid, 1);
      PaintLine(tab.right - ring, top, tab.right + slant - ring, tab.bottom);
    }
  }
  SelectTextColour(selected || hovered ? selectedTextColour : tabTextColour);
  Zell_Window* page = pages_[static_cast<size_t>(index)];
  // The title is centred in the tab's rectangle, between the slants in a horizontal band.
  PaintTextBox(page->Text(), TextFlags::kCentred, tab);
}

}  // namespace tapsmith
