// Shape codes of the design engine: the engine identifiers that a filter
// design receives for each filter shape.
#pragma once

#include <cstdint>

namespace tapsmith {

enum ShapeCode : uint32_t {
  kShapeNone = 0,               // impulse: centre tap = gain
  kShapeLoadedTaps = 1,         // taps loaded, never designed
  kShapeLowPass = 3,
  kShapeGaussian = 4,
  kShapeRootRaisedCosine = 5,
  kShapeHighPass = 6,
  kShapeBandPass = 7,
  kShapeBandStop = 8,
  kShapeHilbert = 9,
  kShapeAveraging = 10,
  kShapeDifferentiator = 11,
  kShapeCic = 12,               // repeated boxcar for decimation
};

// The cut-off markers a frequency view shows for a design, in the order of
// their indices: low-pass shapes one at the upper cut-off; high-pass one at
// the lower; band-pass and band-stop three: lower, centre (lower + upper) / 2
// and upper; none for the other shapes. Frequencies in Hz.
struct CutoffMarkers {
  static constexpr uint32_t kBandCentre = 1;  // index of a band's centre marker
  uint32_t count = 0;
  double hertz[3] = {0, 0, 0};
};

inline bool IsLowPassShape(uint32_t shape) {
  return shape == kShapeLowPass || shape == kShapeGaussian || shape == kShapeRootRaisedCosine;
}
inline bool IsBandShape(uint32_t shape) { return shape == kShapeBandPass || shape == kShapeBandStop; }

inline CutoffMarkers CutoffMarkersOf(uint32_t shape, double lower, double upper) {
  CutoffMarkers markers;
  if (IsLowPassShape(shape)) {
    markers.count = 1;
    markers.hertz[0] = upper;
  } else if (shape == kShapeHighPass) {
    markers.count = 1;
    markers.hertz[0] = lower;
  } else if (IsBandShape(shape)) {
    markers.count = 3;
    markers.hertz[0] = lower;
    markers.hertz[CutoffMarkers::kBandCentre] = (lower + upper) * 0.5;
    markers.hertz[2] = upper;
  }
  return markers;
}

}  // namespace tapsmith
