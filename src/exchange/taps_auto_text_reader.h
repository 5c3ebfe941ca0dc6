// Text taps files: one or more values per line between any run of
// separators, comment lines, header lines of words (whose words name a
// table's columns), "key: value" lines of tool exports (a key with a vector
// or with lines of values below it starts a named block, other keys are
// skipped, "length"/"taps"/"order" keys check the count), MATLAB- and
// Python-style "name = [ ... ]" vectors, "h(0) = x" lines, and FPGA
// coefficient files ("radix=16; coefdata=...;" and the memory
// initialisation keywords) read in their radix, hex and binary words as two's
// complement of their width.
#pragma once

#include <string_view>

#include "exchange/taps_auto_reading.h"

namespace tapsmith {

void ReadTextTaps(std::string_view text, TapsAutoReading& reading);

}  // namespace tapsmith
