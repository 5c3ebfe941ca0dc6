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

}  // namespace tapsmith
