// Tap synthesis of every filter shape, as free functions over a parameter
// record, so the filter object stays a thin keeper of parameters.
//
// Frequencies enter as the single-precision values the design keeps; they are
// widened to double before fu = upper/fs and fl = lower/fs are formed, and
// the synthesis runs in double precision throughout.
#pragma once

#include <cstdint>

#include "runtime/memory_zone.h"

namespace tapsmith {

struct SynthesisParameters {
  uint32_t shape;       // ShapeCode
  uint32_t window;      // WindowType
  uint32_t tapCount;    // N
  uint32_t decimation;  // R of the CIC-like shape
  float upperCutoff;    // Hz, 2 ... fs/2
  float lowerCutoff;    // Hz, 1 ... below the upper cut-off
  float samplingRate;   // Hz, at least 4
  float ramp;           // dB per octave
  float gain;
  float rollOff;        // beta of the square-root raised cosine, 0 < beta <= 1
};

// Writes the taps of a design. `taps` must hold at least max(tapCount, 3)
// values: shapes that need an odd working length of at least 3 use it even
// for shorter filters. The two buffers are working space of ramp designs.
void SynthesiseTaps(const SynthesisParameters& parameters, double* taps,
                    ZoneVector<double>& frequencySamples, ZoneVector<double>& scratch);

// The working length N' a shape designs with for N taps. For the odd-only
// shapes an even N designs N-1 taps and leaves the last one 0.
uint32_t WorkingLength(uint32_t shape, uint32_t tapCount);

}  // namespace tapsmith
