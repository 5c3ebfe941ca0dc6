// The command line's inputs and outputs: reading a taps text, replacing an
// output file only once it is completely written, and the printed forms of
// the specification, the taps and the response curves.
#pragma once

#include <cstdint>
#include <cstdio>

#include "app/command_line_request.h"
#include "app/taps_file_save.h"
#include "exchange/export_formats.h"
#include "model/filter_session.h"
#include "runtime/memory_zone.h"
#include "runtime/text_string.h"

namespace tapsmith {

// Reads a whole file, or standard input for "-", a pipe or a device to its
// end. On failure returns false with the system's error number.
bool ReadInput(const char* path, ZoneVector<char>& bytes, int& error);

// The ten fields, one "key=value" line each, floats with 17 significant digits.
void PrintSpecification(const FilterSpecification& specification, std::FILE* out);

// One line per tap: the taps grid's "Index", "Theoretical" and "Actual" texts.
void PrintTaps(const FilterSession& session, std::FILE* out);

// One row per point: the frequency (the tap position for the time-domain
// curve), then the values with 9 significant digits, tab separated.
void PrintResponse(FilterSession& session, ResponseKind kind, const ResponseOptions& options, std::FILE* out);

}  // namespace tapsmith
