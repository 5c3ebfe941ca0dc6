// SSE2 variants of the vector routines (compiled with SSE2 code generation).
#include <emmintrin.h>

#include <cstdint>

#include "runtime/vector_routines.h"

namespace tapsmith {
namespace {

void SwapBytesSse2(void* first, void* second, std::size_t count) {
  auto* a = static_cast<unsigned char*>(first);
  auto* b = static_cast<unsigned char*>(second);
  while (count && (reinterpret_cast<uintptr_t>(a) & 31)) {
    unsigned char kept = *a;
    *a++ = *b;
    *b++ = kept;
    --count;
  }
  // `a` is aligned now; `b` may not be.
  while (count >= 32) {
    // Both halves of each side are loaded before any store, so the exchange needs no scratch
    // memory. The aligned load and store on `a` require 16-byte alignment, which the 32-byte
    // lead-in loop provides. `b` uses unaligned forms throughout.
    __m128i a0 = _mm_load_si128(reinterpret_cast<const __m128i*>(a));
    __m128i a1 = _mm_load_si128(reinterpret_cast<const __m128i*>(a + 16));
    __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16));
    _mm_store_si128(reinterpret_cast<__m128i*>(a), b0);
    _mm_store_si128(reinterpret_cast<__m128i*>(a + 16), b1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b), a0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b + 16), a1);
    a += 32;
    b += 32;
    count -= 32;
  }
  while (count) {
    unsigned char kept = *a;
    *a++ = *b;
    *b++ = kept;
    --count;
  }
}

void CopyDoublesSse2(double* destination, const double* source, std::size_t count) {
  std::size_t i = 0;
  // Copies four doubles, two 128-bit registers, per pass with unaligned loads and stores, so
  // neither array needs alignment. For count 10, two passes copy 8 and the tail loop copies 2.
  for (; i + 4 <= count; i += 4) {
    __m128d low = _mm_loadu_pd(source + i);
    __m128d high = _mm_loadu_pd(source + i + 2);
    _mm_storeu_pd(destination + i, low);
    _mm_storeu_pd(destination + i + 2, high);
  }
  for (; i < count; ++i) destination[i] = source[i];
}

void CopyFloatsSse2(float* destination, const float* source, std::size_t count) {
  std::size_t i = 0;
  // Copies eight floats, two registers of four, per pass; the tail loop takes the remaining 0 to
  // 7.
  for (; i + 8 <= count; i += 8) {
    __m128 low = _mm_loadu_ps(source + i);
    __m128 high = _mm_loadu_ps(source + i + 4);
    _mm_storeu_ps(destination + i, low);
    _mm_storeu_ps(destination + i + 4, high);
  }
  for (; i < count; ++i) destination[i] = source[i];
}

void DoublesToFloatsSse2(float* destination, const double* source, std::size_t count) {
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    // _mm_cvtpd_ps turns two doubles into two floats in the low half of a register and zeroes the
    // upper half. _mm_movelh_ps then joins the low halves of `low` and `high` into four floats in
    // source order.
    __m128 low = _mm_cvtpd_ps(_mm_loadu_pd(source + i));
    __m128 high = _mm_cvtpd_ps(_mm_loadu_pd(source + i + 2));
    _mm_storeu_ps(destination + i, _mm_movelh_ps(low, high));
  }
  for (; i < count; ++i) destination[i] = static_cast<float>(source[i]);
}

void FloatsToDoublesSse2(double* destination, const float* source, std::size_t count) {
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128 four = _mm_loadu_ps(source + i);
    _mm_storeu_pd(destination + i, _mm_cvtps_pd(four));
    // _mm_movehl_ps moves floats 2 and 3 into the low half, so this conversion widens them after
    // the first store widened floats 0 and 1.
    _mm_storeu_pd(destination + i + 2, _mm_cvtps_pd(_mm_movehl_ps(four, four)));
  }
  for (; i < count; ++i) destination[i] = source[i];
}

}  // namespace

// A const object at namespace scope has internal linkage unless it is declared extern. This
// declaration gives the table the external linkage that vector_routines.cpp relies on.
extern const VectorRoutines kSse2VectorRoutines;
const VectorRoutines kSse2VectorRoutines = {SwapBytesSse2, CopyDoublesSse2, CopyFloatsSse2, DoublesToFloatsSse2,
                                            FloatsToDoublesSse2};

}  // namespace tapsmith
