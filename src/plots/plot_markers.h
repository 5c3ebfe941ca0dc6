// Marker lines of the plots: the records and lists the plot draws and drags,
// the hit test of a pointer against them, and the response views' cut-off
// markers (where they sit for each filter shape, and which callback a drag of
// each one raises).
#pragma once

#include <cstdint>

#include "runtime/memory_zone.h"
#include "runtime/text_string.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

// Asked for a marker's label: fills `text` and returns true, or returns false
// to leave it to the next source (marker, then list, then the built label).
struct MarkerTextCallback {
  using Function = bool (*)(void* context, Zell_Window* plot, uint32_t index, TextString& text);
  Function function = nullptr;
  void* context = nullptr;
  void Set(Function f, void* c) {
    function = f;
    context = c;
  }
  bool operator()(Zell_Window* plot, uint32_t index, TextString& text) const {
    return function && function(context, plot, index, text);
  }
};

// Draws a marker (or, for the lines on the horizontal axis, its label) in the
// plot's place: called with the marker index, the line's left and top
// position, the number of panes and the pane pitch; true skips the plot's own
// drawing of it.
struct MarkerDrawCallback {
  using Function = bool (*)(void* context, Zell_Window* plot, uint32_t index, int32_t x, int32_t y, uint32_t panes,
                            int32_t pitch);
  Function function = nullptr;
  void* context = nullptr;
  void Set(Function f, void* c) {
    function = f;
    context = c;
  }
  bool operator()(Zell_Window* plot, uint32_t index, int32_t x, int32_t y, uint32_t panes, int32_t pitch) const {
    return function && function(context, plot, index, x, y, panes, pitch);
  }
};

struct PlotMarker {
  WindowCallback<uint32_t> onChange;  // (plot, index) after a drag; replaces the list's
  MarkerTextCallback onText;
  double value = 0.0;    // axis units
  ColourRef colour = 0;  // 0x00BBGGRR
  uint8_t draggable = 0;
  uint8_t showValue = 0;
  uint8_t showName = 0;
  TextString name;  // empty: the plot's index format applied to the index
};

// The markers of one axis and the callbacks shared by them. Markers are kept
// by index; the display order (by increasing value) is kept beside them.
class MarkerList {
 public:
  uint32_t Count() const { return static_cast<uint32_t>(markers_.size()); }
  // New markers are zero, not draggable, without labels.
  void SetCount(uint32_t count);
  PlotMarker& At(uint32_t index) { return markers_[index]; }
  const PlotMarker& At(uint32_t index) const { return markers_[index]; }
  // False for an index beyond the count.
  bool Set(uint32_t index, double value, ColourRef colour, bool draggable, bool showValue);
  bool SetValue(uint32_t index, double value);
  // The marker indices by increasing value (equal values by index).
  const uint32_t* Order() const { return order_.data(); }

  MarkerTextCallback onText;
  WindowCallback<uint32_t> onChange;  // (plot, index) after a drag
  MarkerDrawCallback onDraw;

 private:
  void Reorder();
  ZoneVector<PlotMarker> markers_;
  ZoneVector<uint32_t> order_;
};

// The draggable marker nearest to `pointer` whose exact position (from
// `positionOf`) lies less than 2.0 pixels from it and whose value is within
// [low, high]; -1 when there is none.
using MarkerPosition = double (*)(const void* context, double value);
int32_t HitMarker(const MarkerList& list, double pointer, double low, double high, MarkerPosition positionOf,
                  const void* context);

// The pixel distance within which a pointer grabs a marker line.
inline constexpr double kMarkerGrabDistance = 2.0;

// ---- Cut-off markers of the response views ----

// Places the cut-off markers of a design (CutoffMarkersOf) in `list`: all draggable, showing their values, in `colour`;
// the centre marker in the colour scaled by 2 (lighter).
void PlaceCutoffMarkers(MarkerList& list, uint32_t shape, double lower, double upper, ColourRef colour);

// A drag of marker `marker` of a design with `shape` raises the response
// view's first change callback (true: the low-pass marker) or its second
// (false: the high-pass marker and the three band markers). What the drag
// then does to the design is the handler's (the session's) business.
bool RaisesFirstCallback(uint32_t shape, uint32_t marker);

}  // namespace tapsmith
