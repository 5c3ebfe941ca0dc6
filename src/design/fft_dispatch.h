// The FFT engine's dispatch: a table of 30 operation slots plus three single
// slots. Every slot starts at a resolver that, on its first call, picks the
// variant for the running processor (GetSystemInformation), stores it in the
// slot and continues into it. The size kernels switch together: their
// resolvers replace the pointer to the active kernel table (slot 29). The
// kernels and the reorder slot (1) always come from the same variant, since a
// variant's kernel may leave an order only its own reorder completes.
// Resolution is idempotent, so concurrent first calls are harmless.
#pragma once

#include <atomic>
#include <cstdint>

#include "design/fft_operations.h"

namespace tapsmith {

inline constexpr uint32_t kFftDispatchSlotCount = 30;

struct FftDispatchTable {
  std::atomic<FftMinMaxFunction> minMax;                          // slot 0
  std::atomic<FftBitReverseFunction> reorder;                     // slot 1
  std::atomic<FftWindowCopyComplexFunction> windowCopyComplex;    // slot 2
  std::atomic<FftWindowCopyRealFunction> windowCopyReal;          // slot 3
  std::atomic<FftWindowComplexFunction> windowComplex;            // slot 4
  std::atomic<FftWindowRealFunction> windowReal;                  // slot 5
  const FftKernelFunction* kernelResolvers;                       // slots 6 ... 28
  std::atomic<const FftKernelFunction*> activeKernels;            // slot 29
};

// The process-wide table (slots resolve themselves on first call).
FftDispatchTable& GetFftDispatch();

// Calls through the dispatch.
void FftMinMax(const float* values, uint32_t count, float* minimum, float* maximum);
// Completes the kernel of `count` points into natural order (FftOperations::reorder).
void FftReorder(float* data, uint32_t count);
void FftWindowCopyComplex(float* work, const float* input, const float* window, uint32_t count);
void FftWindowCopyReal(float* work, const float* input, const float* window, uint32_t count);
void FftWindowComplex(float* work, const float* window, uint32_t count);
void FftWindowReal(float* work, const float* window, uint32_t count);
// Kernel of size 2^log2 (3 ... 25).
void FftKernel(float* data, uint32_t log2, FftTwiddleTables twiddles);
// The single slots.
void FftMagnitude(const float* data, float* output, uint32_t count);
void FftExchange(float* first, float* second, uint32_t count);
void FftRealPost(float* data, uint32_t count, const float* table);
// Resolves the real post-processing slot now (done by the first analyser).
void ResolveFftRealPost();

}  // namespace tapsmith
