/*
 * Fills the dispatch table with resolver functions, one per operation and one per kernel size. The
 * first call through any slot fetches ChosenFftOperations, stores that variant's function in the
 * slot with release ordering and runs it. The public Fft* wrappers acquire-load a slot and call
 * whatever it holds. ChosenFftOperations is computed once and then fixed, so every slot ends on
 * the same variant whatever order the slots resolve in, and racing first calls store identical
 * values.
 */
#include "design/fft_dispatch.h"

#include <utility>


namespace tapsmith {
namespace {

const FftOperations& ChosenOperations() { return ChosenFftOperations(); }

void ResolveMinMax(const float* values, uint32_t count, float* minimum, float* maximum);
void ResolveReorder(float* data, uint32_t count);
void ResolveWindowCopyComplex(float* work, const float* input, const float* window, uint32_t count);
void ResolveWindowCopyReal(float* work, const float* input, const float* window, uint32_t count);
void ResolveWindowComplex(float* work, const float* window, uint32_t count);
void ResolveWindowReal(float* work, const float* window, uint32_t count);
void ResolveMagnitude(const float* data, float* output, uint32_t count);
void ResolveExchange(float* first, float* second, uint32_t count);
void ResolveRealPost(float* data, uint32_t count, const float* table);

template <uint32_t Log2>
void ResolveKernel(float* data, FftTwiddleTables twiddles);

template <std::size_t... I>
constexpr auto MakeKernelResolvers(std::index_sequence<I...>) {
  struct Table {
    FftKernelFunction entries[sizeof...(I)];
  };
  // Builds ResolveKernel<3> ... ResolveKernel<25> in index order, so entry i serves size 2^(3+i),
  // the same indexing as FftOperations::kernels.
  return Table{{&ResolveKernel<kFftMinLog2 + I>...}};
}

constexpr auto kKernelResolvers = MakeKernelResolvers(std::make_index_sequence<kFftKernelCount>());

// activeKernels starts out pointing at the resolver table itself, so FftKernel indexes it like a
// real kernel table; the first kernel call, of any size, swaps in the chosen variant's whole table
// at once.
FftDispatchTable gDispatch{
    {&ResolveMinMax},          {&ResolveReorder}, {&ResolveWindowCopyComplex},
    {&ResolveWindowCopyReal},  {&ResolveWindowComplex}, {&ResolveWindowReal},
    kKernelResolvers.entries,  {kKernelResolvers.entries},
};

std::atomic<FftMagnitudeFunction> gMagnitude{&ResolveMagnitude};
std::atomic<FftExchangeFunction> gExchange{&ResolveExchange};
std::atomic<FftRealPostFunction> gRealPost{&ResolveRealPost};

void ResolveMinMax(const float* values, uint32_t count, float* minimum, float* maximum) {
  FftMinMaxFunction chosen = ChosenOperations().minMax;
  gDispatch.minMax.store(chosen, std::memory_order_release);
  // Finishes the current call with the chosen function, so the first caller gets a real result and
  // not just the resolution.
  chosen(values, count, minimum, maximum);
}

void ResolveReorder(float* data, uint32_t count) {
  FftBitReverseFunction chosen = ChosenOperations().reorder;
  gDispatch.reorder.store(chosen, std::memory_order_release);
  chosen(data, count);
}

void ResolveWindowCopyComplex(float* work, const float* input, const float* window, uint32_t count) {
  FftWindowCopyComplexFunction chosen = ChosenOperations().windowCopyComplex;
  gDispatch.windowCopyComplex.store(chosen, std::memory_order_release);
  chosen(work, input, window, count);
}

void ResolveWindowCopyReal(float* work, const float* input, const float* window, uint32_t count) {
  FftWindowCopyRealFunction chosen = ChosenOperations().windowCopyReal;
  gDispatch.windowCopyReal.store(chosen, std::memory_order_release);
  chosen(work, input, window, count);
}

void ResolveWindowComplex(float* work, const float* window, uint32_t count) {
  FftWindowComplexFunction chosen = ChosenOperations().windowComplex;
  gDispatch.windowComplex.store(chosen, std::memory_order_release);
  chosen(work, window, count);
}

void ResolveWindowReal(float* work, const float* window, uint32_t count) {
  FftWindowRealFunction chosen = ChosenOperations().windowReal;
  gDispatch.windowReal.store(chosen, std::memory_order_release);
  chosen(work, window, count);
}

void ResolveMagnitude(const float* data, float* output, uint32_t count) {
  FftMagnitudeFunction chosen = ChosenOperations().magnitude;
  gMagnitude.store(chosen, std::memory_order_release);
  chosen(data, output, count);
}

void ResolveExchange(float* first, float* second, uint32_t count) {
  FftExchangeFunction chosen = ChosenOperations().exchange;
  gExchange.store(chosen, std::memory_order_release);
  chosen(first, second, count);
}

void ResolveRealPost(float* data, uint32_t count, const float* table) {
  // The swap is left to ResolveFftRealPost, which replaces the slot only while it still holds this
  // resolver; the reload then yields the chosen function.
  ResolveFftRealPost();
  gRealPost.load(std::memory_order_acquire)(data, count, table);
}

template <uint32_t Log2>
void ResolveKernel(float* data, FftTwiddleTables twiddles) {
  const FftKernelFunction* chosen = ChosenOperations().kernels;
  gDispatch.activeKernels.store(chosen, std::memory_order_release);
  // Log2 is fixed per instantiation, so this runs the chosen kernel of the very size the caller
  // requested.
  chosen[Log2 - kFftMinLog2](data, twiddles);
}

}  // namespace

FftDispatchTable& GetFftDispatch() { return gDispatch; }

const FftOperations* GetFftOperations(IsaLevel level) {
  // A level the processor or build cannot use yields null before the switch; on non-x86 builds
  // only kPlain has a case.
  if (!IsaLevelUsable(level)) return nullptr;
  switch (level) {
    case IsaLevel::kPlain: return &FftPlainOperations();
#if defined(__x86_64__) || defined(__i386__)
    case IsaLevel::kSse2: return &FftSse2Operations();
    case IsaLevel::kSse3: return &FftSse3Operations();
    case IsaLevel::kAvx: return &FftAvxOperations();
    case IsaLevel::kAvx2: return &FftAvx2Operations();
    case IsaLevel::kAvx512: return &FftAvx512Operations();
#endif
    default: return nullptr;
  }
}

const FftOperations& ChosenFftOperations() {
  // The function-local static is initialised once, thread-safely under C++ rules, so the choice
  // never changes after the first call.
  static const FftOperations& chosen = HighestIsaVariant(&GetFftOperations);
  return chosen;
}

void FftMinMax(const float* values, uint32_t count, float* minimum, float* maximum) {
  gDispatch.minMax.load(std::memory_order_acquire)(values, count, minimum, maximum);
}

void FftReorder(float* data, uint32_t count) {
  gDispatch.reorder.load(std::memory_order_acquire)(data, count);
}

void FftWindowCopyComplex(float* work, const float* input, const float* window, uint32_t count) {
  gDispatch.windowCopyComplex.load(std::memory_order_acquire)(work, input, window, count);
}

void FftWindowCopyReal(float* work, const float* input, const float* window, uint32_t count) {
  gDispatch.windowCopyReal.load(std::memory_order_acquire)(work, input, window, count);
}

void FftWindowComplex(float* work, const float* window, uint32_t count) {
  gDispatch.windowComplex.load(std::memory_order_acquire)(work, window, count);
}

void FftWindowReal(float* work, const float* window, uint32_t count) {
  gDispatch.windowReal.load(std::memory_order_acquire)(work, window, count);
}

void FftKernel(float* data, uint32_t log2, FftTwiddleTables twiddles) {
  // Precondition: log2 within 3 ... 25; log2 - 3 indexes the table, e.g. log2 8 (256 points) reads
  // entry 5.
  gDispatch.activeKernels.load(std::memory_order_acquire)[log2 - kFftMinLog2](data, twiddles);
}

void FftMagnitude(const float* data, float* output, uint32_t count) {
  // The three single slots live outside FftDispatchTable but resolve the same way.
  gMagnitude.load(std::memory_order_acquire)(data, output, count);
}

void FftExchange(float* first, float* second, uint32_t count) {
  gExchange.load(std::memory_order_acquire)(first, second, count);
}

void FftRealPost(float* data, uint32_t count, const float* table) {
  gRealPost.load(std::memory_order_acquire)(data, count, table);
}

void ResolveFftRealPost() {
  FftRealPostFunction current = gRealPost.load(std::memory_order_acquire);
  // Comparing against the resolver leaves an already resolved slot alone; repeated or concurrent
  // calls all store the same chosen function.
  if (current == &ResolveRealPost) gRealPost.store(ChosenOperations().realPost, std::memory_order_release);
}

}  // namespace tapsmith
