// Window functions of the design engine.
//
// A window of length N is symmetric (value n equals value N-1-n), so the
// routines compute its left half, H = (N+1)/2 values (the centre included for
// odd N). Three sampling grids are used:
//   N+1 grid, x_n = 2*pi*(n+1)/(N+1): Blackman, Nuttall 4b, Hann (never zero);
//             Cosine uses the half angle pi*(n+1)/(N+1);
//   N-1 grid, x_n = 2*pi*n/(N-1): Hamming, Blackman-Harris, Blackman-Nuttall
//             (end points included);
//   no angle: Rectangular, Triangular.
// The angle is accumulated by repeated addition of the grid step.
//
// The normalised forms scale the values so that the N values sum to g (the
// Triangular and Hann windows keep their historic factors, see the source).
// A window code above 8 makes every routine return without writing anything.
#pragma once

#include <cstdint>

namespace tapsmith {

enum WindowType : uint32_t {
  kWindowRectangular = 0,
  kWindowTriangular = 1,
  kWindowCosine = 2,
  kWindowHamming = 3,
  kWindowBlackman = 4,  // alpha = 0.16
  kWindowBlackmanHarris = 5,
  kWindowBlackmanNuttall = 6,
  kWindowNuttall4b = 7,
  kWindowHann = 8,
};

inline constexpr uint32_t kWindowTypeCount = 9;

// Length of the left half: (N+1)/2.
constexpr uint32_t HalfWindowLength(uint32_t length) { return (length + 1) / 2; }

// Writes the H normalised values n = 0 ... H-1; the rest of `values` is untouched.
void MakeHalfWindow(double* values, uint32_t length, uint32_t code, double gain);
// Writes all N normalised values (the left half, then its mirror image).
void MakeFullWindow(double* values, uint32_t length, uint32_t code, double gain);
// Multiplies the N taps in place by the unnormalised window times its factor
// (gain for most windows, gain/L for Triangular, gain/2 for Hann); the centre
// tap of an odd length is multiplied once.
void ApplyWindow(double* taps, uint32_t length, uint32_t code, double gain);
// MakeHalfWindow computed in double precision and stored as single-precision
// values, clamped to the finite single-precision range.
void MakeHalfWindowSingle(float* values, uint32_t length, uint32_t code, double gain);

}  // namespace tapsmith
