#include "plots/plot_markers.h"

#include <algorithm>
#include <cmath>

#include "design/fir_filter_shapes.h"

namespace tapsmith {

namespace {

bool IsLowPass(uint32_t shape) {
  return shape == kShapeLowPass || shape == kShapeGaussian || shape == kShapeRootRaisedCosine;
}
bool IsBand(uint32_t shape) { return shape == kShapeBandPass || shape == kShapeBandStop; }

}  // namespace

void MarkerList::SetCount(uint32_t count) {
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
  std::stable_sort(order_.begin(), order_.end(),
                   [this](uint32_t a, uint32_t b) { return markers_[a].value < markers_[b].value; });
}

int32_t HitMarker(const MarkerList& list, double pointer, double low, double high, MarkerPosition positionOf,
                  const void* context) {
  if (low > high) std::swap(low, high);
  int32_t best = -1;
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

uint32_t CutoffMarkerValues(uint32_t shape, double lower, double upper, double values[3]) {
  if (IsLowPass(shape)) {
    values[0] = upper;
    return 1;
  }
  if (shape == kShapeHighPass) {
    values[0] = lower;
    return 1;
  }
  if (IsBand(shape)) {
    values[0] = lower;
    values[1] = (lower + upper) * 0.5;
    values[2] = upper;
    return 3;
  }
  return 0;
}

void PlaceCutoffMarkers(MarkerList& list, uint32_t shape, double lower, double upper, ColourRef colour) {
  double values[3];
  const uint32_t count = CutoffMarkerValues(shape, lower, upper, values);
  list.SetCount(count);
  for (uint32_t i = 0; i < count; ++i) {
    const bool centre = count == 3 && i == 1;
    list.Set(i, values[i], centre ? Scale(colour, 2, 1) : colour, true, true);
  }
}

bool RaisesFirstCallback(uint32_t shape, uint32_t marker) { return marker == 0 && IsLowPass(shape); }

}  // namespace tapsmith
