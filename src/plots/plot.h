// Plot: the base of the plot widgets. A windowless toolkit window that lays
// out a plot area with a horizontal and a vertical axis, tick labels with SI
// prefixes and units, and marker lines the user can drag; the layers above it
// fill the plot area (SampledPlot: grid and curves; ResponseView: the
// frequency response of a design).
//
// Paint order, under the plot's lock: when the layout is out of date the
// background, the vertical labels (which move the area's left edge) and the
// horizontal labels, and the resulting plot area is remembered; then the area
// (PaintArea: the sampled plot's grid, curves and overlay), the marker lines
// on the horizontal axis with their labels and the width indicator, and the
// level markers.
// A repaint with nothing changed (no setter, size, font, colour, enabled
// state or, for the response views, design) keeps the image the window's
// back buffer already holds. Whoever changes what a callback draws (a label
// text callback, a drawing callback) calls Refresh().
//
// Threads: painting and input run on the GUI thread. The setters may be
// called from any thread: each takes the plot's lock while it changes the
// plot, then invalidates it, so a paint never sees a half-changed plot.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "plots/plot_markers.h"
#include "runtime/text_string.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

// Flags of a plot (AddPlotFlags / RemovePlotFlags).
enum PlotFlag : uint32_t {
  kPlotHorizontalSi = 1u << 0,        // horizontal labels use SI prefixes
  kPlotHorizontalAutoStep = 1u << 1,  // the horizontal step is chosen from the width
  kPlotHorizontalLabels = 1u << 2,    // horizontal labels are shown
  kPlotVerticalSi = 1u << 3,          // vertical labels use SI prefixes
  kPlotVerticalAutoStep = 1u << 4,    // the vertical step is chosen from the pane height
  kPlotVerticalLabels = 1u << 5,      // vertical labels are shown
  kPlotLinearLevel = 1u << 6,         // level axis linear: vertical labels "%.*lf%s"
  kPlotMultiPane = 1u << 7,           // the plot is stacked in PaneCount() panes
  kPlotWidthIndicator = 1u << 8,      // a dimension line between exactly two markers
};

// The two marker lists: marks on the horizontal axis (drawn as vertical
// lines, e.g. cut-off frequencies) and levels (drawn as horizontal lines).
enum class MarkerAxis : uint8_t { kHorizontal, kVertical };

// Colours (0x00BBGGRR) of a plot besides the window's backColour.
struct PlotColours {
  ColourRef area = 0x201010;  // behind the curves
  ColourRef grid = 0x604848;
  ColourRef label = 0xE0E0E0;
  ColourRef curve = 0x40FF40;
  ColourRef marker = 0x0060C0;  // cut-off markers; their band centre is twice as light
};

class Plot : public Zell_Window {
 public:
  // A windowless child of `parent` (0 ... 100 horizontally, top 1 and
  // bottom -1 vertically, no steps, labels "%.*lf%s", marker names "%u").
  Plot(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  ~Plot() override;

  // ---- Axes ----
  // Equal values do nothing. A new vertical range moves draggable level
  // markers that fall outside it to its nearer end.
  void SetHorizontalRange(double left, double right);
  void SetVerticalRange(double top, double bottom);
  double Left() const { return left_; }
  double Right() const { return right_; }
  double Top() const { return top_; }
  double Bottom() const { return bottom_; }
  // 0 labels only the ends (horizontal) or divides the level axis
  // (vertical); the automatic-step flags override them.
  void SetHorizontalStep(double step);
  void SetVerticalStep(double step);
  // Formatter texts taking (int precision, double value, const char* prefix),
  // e.g. "%.*lf%sHz". The index format takes one unsigned (marker names).
  void SetHorizontalLabelFormat(std::string_view format);
  void SetVerticalLabelFormat(std::string_view format);
  void SetIndexFormat(std::string_view format);
  void AddPlotFlags(uint32_t bits);
  void RemovePlotFlags(uint32_t bits);
  uint32_t PlotFlags() const { return plotFlags_; }
  // 0: as wide as the wider end label; else a fixed width in pixels.
  void SetVerticalLabelWidth(int32_t pixels);
  // Panes stacked under kPlotMultiPane (at least 1), each repeating the axis.
  void SetPaneCount(uint32_t panes);
  uint32_t PaneCount() const { return paneCount_; }
  // Room kept under the lowest vertical label while horizontal labels are hidden.
  void SetExtraBottomMargin(int32_t pixels);
  virtual void SetColours(const PlotColours& colours);
  const PlotColours& Colours() const { return colours_; }

  // The tick label of `value` on one axis, with that axis' format, SI flag
  // and reference magnitude, in the plot's label buffer (valid until the next
  // call).
  const TextString& FormatAxisLabel(MarkerAxis axis, double value, double step);

  // ---- Markers ----
  void SetMarkerCount(MarkerAxis axis, uint32_t count);
  // A marker outside the visible range is kept but not drawn.
  void SetMarker(MarkerAxis axis, uint32_t index, double value, ColourRef colour, bool draggable, bool showValue);
  void SetMarkerValue(MarkerAxis axis, uint32_t index, double value);
  void SetMarkerName(MarkerAxis axis, uint32_t index, std::string_view name, bool showName);
  void SetMarkerCallbacks(MarkerAxis axis, uint32_t index, WindowCallback<uint32_t>::Function onChange,
                          void* changeContext, MarkerTextCallback::Function onText, void* textContext);
  // List-wide: the change callback (when a marker has none), the label text
  // callback (when a marker's own gives none) and the drawing callback.
  void SetMarkerListCallbacks(MarkerAxis axis, WindowCallback<uint32_t>::Function onChange, void* changeContext,
                              MarkerTextCallback::Function onText, void* textContext,
                              MarkerDrawCallback::Function onDraw, void* drawContext);
  uint32_t MarkerCount(MarkerAxis axis) const { return List(axis).Count(); }
  double MarkerValue(MarkerAxis axis, uint32_t index) const;
  const PlotMarker& Marker(MarkerAxis axis, uint32_t index) const { return List(axis).At(index); }

  // While a marker is dragged: its label text and the pointer position in the
  // plot's coordinates, for a tooltip; an empty text when the drag ends.
  WindowCallback<std::string_view, int32_t, int32_t> onDragTip;

  // Paints the content again at the next paint, though no setter changed it.
  void Refresh() { Changed(); }

  // ---- Layout ----
  // The plot area of the last layout (window coordinates, right/bottom exclusive).
  PlatformRect PlotArea() const { return area_; }
  // Panes in use and their pitch in rows.
  uint32_t PanesInUse() const { return (plotFlags_ & kPlotMultiPane) ? paneCount_ : 1; }
  int32_t PanePitch() const;
  // The steps the last layout used (the automatic ones when flagged).
  double HorizontalStepInUse() const { return horizontalStepInUse_; }
  double VerticalStepInUse() const { return verticalStepInUse_; }
  // The tick values of the last layout, in increasing order: on the
  // horizontal axis those of its step (none without one), on the vertical
  // axis those of its step or its divisions. The grid follows them.
  const ZoneVector<double>& HorizontalTicks() const { return horizontalTicks_; }
  const ZoneVector<double>& VerticalTicks() const { return verticalTicks_; }

  void Paint() override;
  void OnMouse(MouseKind kind, uint32_t keys, int32_t mx, int32_t my, int32_t wheelDelta) override;
  void Resize(int32_t newWidth, int32_t newHeight) override;

 protected:
  // Fills the plot area (called under the lock; the base fills it with the
  // area colour).
  virtual void PaintArea(const PlatformRect& area);

  // True when what the plot shows changed without a setter (the response
  // views' designs); a paint then draws the content again.
  virtual bool ContentOutOfDate() const { return false; }

  std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock<std::recursive_mutex>(mutex_); }
  // Marks the content out of date and invalidates.
  void Changed();
  // Marks the layout (labels, steps, plot area) out of date and invalidates.
  void Relayout();
  // Counts the layouts: what is drawn from the layout's ticks and area is out
  // of date when it changed.
  uint64_t LayoutVersion() const { return layoutVersion_; }
  // The level format in force (linear or the plot's own).
  const char* VerticalFormat() const;
  MarkerList& List(MarkerAxis axis) { return axis == MarkerAxis::kHorizontal ? horizontal_ : vertical_; }
  const MarkerList& List(MarkerAxis axis) const { return axis == MarkerAxis::kHorizontal ? horizontal_ : vertical_; }
  // Exact positions of a value in window pixels (a level in pane `pane`).
  double ColumnOfValue(double value) const;
  double RowOfLevel(double value, uint32_t pane) const;
  // A one-pixel solid line in `colour` from (x0, y0) to (x1, y1), end excluded.
  void DrawLine(ColourRef colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

 private:
  static constexpr uint32_t kStateLayout = kStateFirstWidget;        // the layout is out of date
  static constexpr uint32_t kStateContent = kStateFirstWidget << 1;  // the content is out of date

  // What the last paint drew with besides the plot's own state.
  struct Look {
    PlatformRect content;
    bool enabled = true;
    ColourRef back = 0;
    int32_t fontSize = 0;
    uint32_t fontStyle = 0;
    TextString fontFace;
  };
  bool SameLook(const PlatformRect& content, bool enabled) const;

  void LayOut(const PlatformRect& content);
  void ChooseVerticalTicks(int32_t paneHeight);
  void PaintVerticalLabels(PlatformRect& area);
  void PaintHorizontalLabels(const PlatformRect& area);
  void PaintLabel(std::string_view text, int32_t left, int32_t top);
  void PaintHorizontalMarkers(const PlatformRect& area);
  void PaintWidthIndicator(const PlatformRect& area);
  void PaintLevelMarkers(const PlatformRect& area);
  void MarkerLabel(MarkerAxis axis, uint32_t index, TextString& out);
  void RaiseMarkerChange(MarkerAxis axis, uint32_t index);
  bool HitTest(int32_t mx, int32_t my, MarkerAxis& axis, int32_t& index) const;
  void DragTo(int32_t mx, int32_t my);
  void EndDrag();
  static double PositionForHit(const void* context, double value);

  mutable std::recursive_mutex mutex_;
  double left_ = 0.0, right_ = 100.0;
  double top_ = 1.0, bottom_ = -1.0;
  double horizontalStep_ = 0.0, verticalStep_ = 0.0;
  TextString horizontalFormat_, verticalFormat_, indexFormat_;
  uint32_t plotFlags_ = kPlotHorizontalLabels | kPlotVerticalLabels;
  int32_t verticalLabelWidth_ = 0;
  uint32_t paneCount_ = 1;
  int32_t extraBottom_ = 0;
  PlotColours colours_;
  MarkerList horizontal_, vertical_;
  TextString label_;  // the plot's tick label buffer

  // The last layout and paint.
  Look look_;
  uint64_t layoutVersion_ = 0;
  PlatformRect area_;
  int32_t textHeight_ = 0;
  double horizontalStepInUse_ = 0.0;
  double verticalStepInUse_ = 0.0;
  ZoneVector<double> horizontalTicks_, verticalTicks_;

  // Dragging.
  bool dragging_ = false;
  MarkerAxis dragAxis_ = MarkerAxis::kHorizontal;
  int32_t dragIndex_ = -1;
  uint32_t dragPane_ = 0;
};

}  // namespace tapsmith
