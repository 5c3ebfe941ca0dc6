// Block routines over memory: swapping two byte ranges, copying and
// converting arrays of doubles and floats. Each has a plain variant and an
// SSE2 variant; the best one for the processor is chosen once, from the
// system information record's instruction-set levels, and called through a
// function pointer.
// Ranges given to one call must not overlap.
#pragma once

#include <cstddef>

#include "runtime/system_information.h"

namespace tapsmith {

struct VectorRoutines {
  // Exchanges `count` bytes between `first` and `second`: byte by byte until
  // `first` is 32-byte aligned, then 32 bytes at a time, then the rest.
  void (*swapBytes)(void* first, void* second, std::size_t count);
  void (*copyDoubles)(double* destination, const double* source, std::size_t count);
  void (*copyFloats)(float* destination, const float* source, std::size_t count);
  // Rounds to nearest, as a C conversion does.
  void (*doublesToFloats)(float* destination, const double* source, std::size_t count);
  void (*floatsToDoubles)(double* destination, const float* source, std::size_t count);
};

// The variant chosen for this processor.
const VectorRoutines& GetVectorRoutines();
// The variant of one instruction-set level: plain and SSE2 exist; null for
// the other levels and where the build or the processor lacks the level.
const VectorRoutines* VectorRoutinesFor(IsaLevel level);

inline void SwapBytes(void* first, void* second, std::size_t count) {
  GetVectorRoutines().swapBytes(first, second, count);
}
inline void CopyDoubles(double* destination, const double* source, std::size_t count) {
  GetVectorRoutines().copyDoubles(destination, source, count);
}
inline void CopyFloats(float* destination, const float* source, std::size_t count) {
  GetVectorRoutines().copyFloats(destination, source, count);
}
inline void ConvertDoublesToFloats(float* destination, const double* source, std::size_t count) {
  GetVectorRoutines().doublesToFloats(destination, source, count);
}
inline void ConvertFloatsToDoubles(double* destination, const float* source, std::size_t count) {
  GetVectorRoutines().floatsToDoubles(destination, source, count);
}

}  // namespace tapsmith
