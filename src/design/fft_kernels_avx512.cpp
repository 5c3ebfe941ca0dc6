// The FFT engine's AVX-512 variant (see fft_simd_body.h).
// GCC 12's AVX-512 intrinsic headers build their "undefined" vectors from
// self-initialised variables, which its uninitialised-value warnings report
// wherever the intrinsics are inlined; the values are never read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define TAPSMITH_FFT_NAMESPACE fft_avx512
#define TAPSMITH_FFT_VARIANT_NAME "AVX-512"
#include "design/fft_simd_body.h"

namespace tapsmith {

const FftOperations& FftAvx512Operations() { return fft_avx512::kSimdOperations; }

}  // namespace tapsmith
