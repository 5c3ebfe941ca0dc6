// C and C++ source as a taps text: every initialiser list of numbers is a
// candidate (arrays, arrays of arrays, arrays inside struct initialisers,
// lists in "#define"s), named by its declaration and its place in it
// ("h", "bank[1]", "cfg.coeffs"); the declared element type converts the
// values as C does and suggests their data format. A file holding only a
// list of C values (one included into an initialiser) is read too.
#pragma once

#include <string_view>

#include "exchange/taps_auto_reading.h"

namespace tapsmith {

// False when the text is not C as far as coefficients go: it holds no
// initialiser list and is not a bare list of C values; then nothing is added.
bool ReadCTaps(std::string_view text, TapsAutoReading& reading);

}  // namespace tapsmith
