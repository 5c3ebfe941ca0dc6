// The save sequence of "Save taps as...": the chosen file is created (with any
// missing folders) or opened, truncated, filled by the format's writer and
// closed. Unlike a silent save, a failure is returned with its reason so the
// caller can tell the user.
#pragma once

#include <cstdint>

#include "exchange/export_formats.h"
#include "runtime/text_string.h"

namespace tapsmith {

// Writes `count` taps in export format `index` to `path` (UTF-8). On failure
// returns false and puts the system's reason into `reason`; a file that was
// opened but not completely written is left truncated to what was written.
bool SaveTapsFile(const char* path, std::uint32_t index, const double* taps, std::uint32_t count,
                  const TapsExportOptions& options, TextString& reason);

// Puts the system's text for `error` into `reason` (that of EIO for 0: a
// failure never goes without a reason) and returns false, so that a failing
// step of a save reads `return FailWithReason(reason, errno);`.
bool FailWithReason(TextString& reason, int error);

}  // namespace tapsmith
