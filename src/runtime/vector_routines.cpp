/*
 * Builds the plain table of block routines from simple loops and maps each instruction-set level
 * to its table. GetVectorRoutines asks HighestIsaVariant, with VectorRoutinesFor as the lookup,
 * for one table and keeps the reference in a function-local static. The choice is therefore made
 * on the first call only, and every later wrapper call reuses it.
 */
#include "runtime/vector_routines.h"

#include <cstdint>
#include <cstring>


namespace tapsmith {

#if defined(__x86_64__) || defined(__i386__)
// vector_routines_sse2.cpp
extern const VectorRoutines kSse2VectorRoutines;
#endif

namespace {

void SwapBytesPlain(void* first, void* second, std::size_t count) {
  auto* a = static_cast<unsigned char*>(first);
  auto* b = static_cast<unsigned char*>(second);
  auto swapOne = [&] {
    unsigned char kept = *a;
    *a++ = *b;
    *b++ = kept;
    --count;
  };
  while (count && (reinterpret_cast<uintptr_t>(a) & 31)) swapOne();
  while (count >= 32) {
    // Scratch room for one block. For count 70 with `first` 8 bytes past a boundary: 24 single
    // swaps, one 32-byte block, then 14 single swaps.
    unsigned char piece[32];
    std::memcpy(piece, a, 32);
    std::memcpy(a, b, 32);
    std::memcpy(b, piece, 32);
    a += 32;
    b += 32;
    count -= 32;
  }
  while (count) swapOne();
}

void CopyDoublesPlain(double* destination, const double* source, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) destination[i] = source[i];
}

void CopyFloatsPlain(float* destination, const float* source, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) destination[i] = source[i];
}

void DoublesToFloatsPlain(float* destination, const double* source, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) destination[i] = static_cast<float>(source[i]);
}

void FloatsToDoublesPlain(double* destination, const float* source, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) destination[i] = source[i];
}

constexpr VectorRoutines kPlainVectorRoutines = {SwapBytesPlain, CopyDoublesPlain, CopyFloatsPlain,
                                                 DoublesToFloatsPlain, FloatsToDoublesPlain};

}  // namespace

const VectorRoutines* VectorRoutinesFor(IsaLevel level) {
  // A level that the build or the processor cannot use yields null before the switch.
  if (!IsaLevelUsable(level)) return nullptr;
  switch (level) {
    case IsaLevel::kPlain: return &kPlainVectorRoutines;
#if defined(__x86_64__) || defined(__i386__)
    case IsaLevel::kSse2: return &kSse2VectorRoutines;
#endif
    default: return nullptr;
  }
}

const VectorRoutines& GetVectorRoutines() {
  static const VectorRoutines& chosen = HighestIsaVariant(&VectorRoutinesFor);
  return chosen;
}

}  // namespace tapsmith
