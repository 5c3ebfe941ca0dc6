/*
 * Windows, transforms and measures blocks of samples: SetSize acquires twiddle tables and one zone
 * buffer, the window followed by the complex work array, and each transform runs window,
 * dispatched kernel, reorder and magnitude in that order. Results go to the caller's array or to a
 * lazily allocated one that a size change drops.
 */
#include "design/fft_analyser.h"

#include <cstring>

#include "design/fft_dispatch.h"
#include "design/window_functions.h"

namespace tapsmith {

FftAnalyser::FftAnalyser() {
  // Settles the real post-processing variant now instead of on the first TransformReal.
  ResolveFftRealPost();
  SetSize(256);
}

FftAnalyser::~FftAnalyser() {
  ZoneFree(buffer_);
  ZoneFree(magnitudes_);
}

uint32_t FftAnalyser::RoundSize(uint32_t requested) {
  // Doubles from 8 while below the request and below 2^25: 300 gives 512, 0 gives 8.
  uint32_t size = 1u << kFftMinLog2;
  while (size < requested && size < (1u << kFftMaxLog2)) size <<= 1;
  return size;
}

bool FftAnalyser::SetSize(uint32_t requested) {
  const uint32_t size = RoundSize(requested);
  if (size == size_) return true;
  uint32_t log2 = 0;
  while ((1u << log2) < size) ++log2;
  FftTwiddleSet fresh;
  // Both the tables and the buffer are obtained before any member is assigned, so either failure
  // returns with the previous size and tables in place.
  if (!fresh.Acquire(log2)) return false;
  // The old contents are not kept: the work array is zeroed and the window rewritten.
  float* buffer = static_cast<float*>(ZoneReallocate(buffer_, std::size_t(48) * size, 0));
  if (!buffer) return false;
  twiddles_.Swap(fresh);  // `fresh` releases the old size's tables
  ZoneFree(magnitudes_);
  magnitudes_ = nullptr;
  buffer_ = buffer;
  work_ = buffer_ + size;
  size_ = size;
  log2_ = log2;
  std::memset(work_, 0, std::size_t(8) * size);
  WriteWindow();
  return true;
}

void FftAnalyser::SetWindow(uint32_t code) {
  if (code >= kWindowTypeCount || code == window_) return;
  window_ = code;
  if (size_) WriteWindow();
}

void FftAnalyser::WriteWindow() { MakeHalfWindowSingle(buffer_, 2 * size_, window_, 1.0); }

float* FftAnalyser::OutputFor(float* output) {
  if (output) return output;
  if (!magnitudes_) magnitudes_ = static_cast<float*>(ZoneAllocate(std::size_t(4) * size_));
  return magnitudes_;
}

bool FftAnalyser::TransformComplex(const float* input, float* output) {
  if (!size_) return false;
  output = OutputFor(output);
  if (!output) return false;
  if (input) {
    FftWindowCopyComplex(work_, input, buffer_, size_);
  } else {
    FftWindowComplex(work_, buffer_, size_);
  }
  FftKernel(work_, log2_, twiddles_.Tables());
  FftReorder(work_, size_);
  FftMagnitude(work_, output, size_);
  // Swaps the halves so bin 0 lands at index N/2 with the negative frequencies before it; for N =
  // 8, bins 4 ... 7 (frequencies -4 ... -1) move to indices 0 ... 3.
  FftExchange(output, output + size_ / 2, size_ / 2);
  return true;
}

bool FftAnalyser::TransformReal(const float* input, float* output) {
  if (!size_) return false;
  output = OutputFor(output);
  if (!output) return false;
  if (input) {
    FftWindowCopyReal(work_, input, buffer_, size_);
  } else {
    FftWindowReal(work_, buffer_, size_);
  }
  FftKernel(work_, log2_, twiddles_.Tables());
  FftReorder(work_, size_);
  // Reordering must come first: this step pairs bin k with bin N-k, which holds only in natural
  // order.
  FftRealPost(work_, size_, twiddles_.Table(log2_));
  FftMagnitude(work_, output, size_);
  return true;
}

}  // namespace tapsmith
