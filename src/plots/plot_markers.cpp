/*
 * Holds the marker records of one axis together with a value-sorted index order, finds the
 * draggable marker nearest a pointer, and fills a list with a filter design's cut-off markers.
 * SetCount, Set and SetValue each rebuild the order; writes made through At() do not.
 * PlaceCutoffMarkers sets the count before setting each marker, so every index it sets exists.
 */
#include "plots/plot_markers.h"

#include <algorithm>
#include <cmath>

#include "design/fir_filter_shapes.h"

namespace tapsmith {

void MarkerList::SetCount(uint32_t count) {
  // An unchanged count keeps the records and the existing order untouched.
  if (count == markers_.size()) return;
  markers_.resize(count);
  Reorder();
}

bool MarkerList::Set(uint32_t index, double value, ColourRef colour, bool draggable, bool showValue) {
  if (index >= markers_.size()) return false;
  PlotMarker& marker = markers_[index];
  marker.value = value;
  marker.colour = colour;
  marker.draggable = draggable ? 1 : 0;
  marker.showValue = showValue ? 1 : 0;
  Reorder();
  return true;
}

bool MarkerList::SetValue(uint32_t index, double value) {
  if (index >= markers_.size()) return false;
  markers_[index].value = value;
  Reorder();
  return true;
}

void MarkerList::Reorder() {
  order_.resize(markers_.size());
  for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // Stable sorting of the identity order keeps equal values in index order.
  std::stable_sort(order_.begin(), order_.end(),
                   [this](uint32_t a, uint32_t b) { return markers_[a].value < markers_[b].value; });
}

int32_t HitMarker(const MarkerList& list, double pointer, double low, double high, MarkerPosition positionOf,
                  const void* context) {
  if (low > high) std::swap(low, high);
  int32_t best = -1;
  // Starting at the grab distance admits only markers strictly closer. On ties the lower index
  // wins, because only a smaller distance replaces the best.
  double bestDistance = kMarkerGrabDistance;
  for (uint32_t i = 0; i < list.Count(); ++i) {
    const PlotMarker& marker = list.At(i);
    if (!marker.draggable || !(marker.value >= low && marker.value <= high)) continue;
    const double distance = std::fabs(positionOf(context, marker.value) - pointer);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int32_t>(i);
    }
  }
  return best;
}

void PlaceCutoffMarkers(MarkerList& list, uint32_t shape, double lower, double upper, ColourRef colour) {
  const CutoffMarkers markers = CutoffMarkersOf(shape, lower, upper);
  list.SetCount(markers.count);
  for (uint32_t i = 0; i < markers.count; ++i) {
    // Only a three-marker design has a centre marker to colour differently.
    const bool centre = markers.count == 3 && i == CutoffMarkers::kBandCentre;
    list.Set(i, markers.hertz[i], centre ? Scale(colour, 2, 1) : colour, true, true);
  }
}

// Only marker 0 of a low-pass shape raises the first callback.
bool RaisesFirstCallback(uint32_t shape, uint32_t marker) { return marker == 0 && IsLowPassShape(shape); }

}  // namespace tapsmith
