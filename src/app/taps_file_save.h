// Saving taps into a file the way both the command line and the main window
// do it: the whole export is written beside the file and renamed over it
// only when complete, so a failed save leaves the old file as it was.
#pragma once

#include <cstdint>

#include "exchange/export_formats.h"
#include "runtime/text_string.h"

namespace tapsmith {

// Writes the export to a temporary file beside `path` and renames it over
// `path` only when every byte was written, so a failure never leaves a
// half-written file in its place. A symbolic link keeps pointing at the file
// it names, which is the one replaced, with its permissions; a pipe or device
// is written as a stream. On failure `reason` holds the system's reason.
bool SaveTapsAtomically(const char* path, std::uint32_t formatIndex, const double* taps, std::uint32_t count,
                        const TapsExportOptions& options, TextString& reason);

}  // namespace tapsmith
