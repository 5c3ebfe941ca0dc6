// Instruction-set variants of the phasor routines. Every variant performs the
// same IEEE operations in the same order, so all of them give the same bits
// on processors with SSE2 arithmetic; they differ only in speed.
#pragma once

#include <cstdint>

#include "runtime/system_information.h"

namespace tapsmith {

// state = {c, s, a, b}.
struct PhasorKernels {
  const char* name;
  void (*step)(double* state);
  void (*correlate)(double* state, const double* values, uint32_t count, double* re, double* im);
  void (*cosineSums)(const double* a, const double* b, uint32_t laneCount, const double* samples,
                     uint32_t count, double* out);
};

// The kernels of one instruction-set level (plain, SSE2, SSE3 and AVX exist),
// or null when there are none for it or the build or the processor lacks it.
const PhasorKernels* PhasorKernelsFor(IsaLevel level);
// The variant in use: the best one the processor has, chosen on first call.
const PhasorKernels& ActivePhasorKernels();

// Defined in the per-instruction-set sources (x86 builds only).
const PhasorKernels& PhasorKernelsPlain();
const PhasorKernels& PhasorKernelsSse2();
const PhasorKernels& PhasorKernelsSse3();
const PhasorKernels& PhasorKernelsAvx();

}  // namespace tapsmith
