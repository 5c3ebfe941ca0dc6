// The tab control: a band of tabs over an area where one of its child pages
// shows at a time. Pages are plain windows (put controls on them); a page's
// text is its tab's title.
#pragma once

#include <string_view>

#include "runtime/memory_zone.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

class Zell_TabControl : public Zell_Window {
 public:
  // Widget options (SetOptions / ClearOptions).
  enum TabOption : uint32_t {
    kHideTabs = 0x40,       // no tabs: the pages fill the control and the owner selects them
    kVerticalTabs = 0x80,   // tabs stacked at the left instead of a band at the top
  };

  // flags: creation flags of the window. Selects the first page.
  Zell_TabControl(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t pageCount,
                  uint32_t flags = 0);

  void OnMouse(MouseKind kind, uint32_t keys, int32_t x, int32_t y, int32_t wheelDelta) override;
  void Paint() override;

  // Closes the pages from `count` on (the selection moves back to the last
  // page left) or adds pages at the end.
  void SetPageCount(int32_t count);
  // A new, empty page at `index` (past the end: the last); the selection
  // stays on the page it was on.
  Zell_Window* InsertPage(int32_t index);
  // Shows page `index` (clamped to the pages) and hides the others.
  void SelectPage(int32_t index);
  int32_t PageCount() const { return static_cast<int32_t>(pages_.size()); }
  // -1 while there are no pages.
  int32_t SelectedPage() const { return selected_; }
  // The tab under the pointer (never the selected one), or -1.
  int32_t HoveredTab() const { return hovered_; }
  Zell_Window* Page(int32_t index) const;
  void SetPageTitle(int32_t index, std::string_view title);
  // A tab's title rectangle as last laid out (empty before the first paint).
  PlatformRect TabRect(int32_t index) const;

  // After a click changed the page.
  WindowCallback<> onSelect;
  ColourRef tabColour = 0x483030;      // tabs behind the selected one
  ColourRef hoverColour = 0x806060;    // a tab under the pointer
  ColourRef tabTextColour = 0xC0C0C0;
  ColourRef selectedTextColour = 0xFFFFFF;

 private:
  // Tab rectangles, the page area and the pages' bounds for the current size.
  void Layout();
  int32_t TabAt(int32_t mx, int32_t my) const;
  void SetHover(int32_t tab);
  void PaintTab(int32_t index, bool selected);

  ZoneVector<Zell_Window*> pages_;
  ZoneVector<PlatformRect> tabs_;
  int32_t selected_ = -1;
  int32_t hovered_ = -1;
  int32_t bandTop_ = 2;      // below the top of the content (pixels)
  int32_t bandHeight_ = 0;   // from the font at each layout
  PlatformRect pageArea_;    // framed area under (or beside) the tabs
  bool laidOut_ = false;
};

}  // namespace tapsmith
