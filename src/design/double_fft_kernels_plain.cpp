// The double-precision FFT's portable variant (see double_fft_body.h): one
// complex value per "register", the products in the written order.
#include <cstdint>

namespace tapsmith::double_fft_plain {
namespace {

struct Vec {
  struct T {
    double re, im;
  };
  static constexpr uint32_t kComplex = 1;
  static T Load(const double* p) { return {p[0], p[1]}; }
  static void Store(double* p, T v) {
    p[0] = v.re;
    p[1] = v.im;
  }
  static T Add(T a, T b) { return {a.re + b.re, a.im + b.im}; }
  static T Sub(T a, T b) { return {a.re - b.re, a.im - b.im}; }
  static T Mul(T a, T w) { return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re}; }
  static T MulConj(T a, T w) { return {a.re * w.re + a.im * w.im, a.im * w.re - a.re * w.im}; }
  static T MulI(T a) { return {-a.im, a.re}; }
  static T MulNegI(T a) { return {a.im, -a.re}; }
  static void LoadGroups(const double* p, T* x) {
    for (int k = 0; k < 4; ++k) x[k] = Load(p + 2 * k);
  }
  static void StoreGroups(double* p, const T* x) {
    for (int k = 0; k < 4; ++k) Store(p + 2 * k, x[k]);
  }
};

}  // namespace
}  // namespace tapsmith::double_fft_plain

#define TAPSMITH_DOUBLE_FFT_NAMESPACE double_fft_plain
#define TAPSMITH_DOUBLE_FFT_NAME "plain"
#include "design/double_fft_body.h"

namespace tapsmith {

const DoubleFftKernels& DoubleFftKernelsPlain() { return double_fft_plain::kKernels; }

}  // namespace tapsmith
