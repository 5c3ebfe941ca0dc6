// Taps export formats: the nine file types of "Save taps as...", in the order
// of the save dialog's type list (the position is the selected export index),
// and the conversions they share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/text_string.h"

namespace tapsmith {

// The main window's state that changes what a writer produces.
struct TapsExportOptions {
  bool exponential = false;     // "Exponential floating-point format": "% .16le" instead of "% .16lf"
  std::uint32_t dataFormat = 0;  // 0 floating point, 1 to 32 a signed integer of that width
};

// Appends the file's bytes for `count` taps to `out`. Writers see every tap
// vector, including empty ones and values beyond ±1, which saturate in the
// fixed-point and integer formats.
using TapsExportWriter = void (*)(TextString& out, const double* taps, std::uint32_t count,
                                  const TapsExportOptions& options);

struct TapsExportFormat {
  const char* label;    // file-type label of the save dialog
  const char* pattern;  // its file pattern
  TapsExportWriter writer;
};

inline constexpr std::size_t kTapsExportFormatCount = 9;
extern const TapsExportFormat kTapsExportFormats[kTapsExportFormatCount];

// Extension given to the save dialog for names typed without one.
inline constexpr const char* kTapsExportDefaultExtension = "dat";

// 1.15 fixed-point word of a tap: scale 32767 (not 32768), saturating to
// ±32767, truncated toward zero; NaN gives 0.
std::int32_t TapToWord115(double tap);

// Taps written by the half-length formats: ceil(count / 2).
constexpr std::uint32_t HalfLengthCount(std::uint32_t count) { return count / 2 + count % 2; }

// Taps written by the Hilbert-optimised format: indices start, start + 2, ...
// (`count` of them); the taps at an even distance from the centre of a
// Hilbert filter are zero and left out.
struct HilbertSelection {
  std::uint32_t start;
  std::uint32_t count;
};
constexpr HilbertSelection SelectHilbertTaps(std::uint32_t tapCount) {
  return {tapCount % 4 == 1 ? 1u : 0u, (tapCount / 2) & ~1u};
}

// Appends the bytes of export format `index` (0 to 8) for the taps to `out`;
// returns false, appending nothing, for an index beyond the table.
bool WriteTapsExport(std::uint32_t index, TextString& out, const double* taps, std::uint32_t count,
                     const TapsExportOptions& options);

}  // namespace tapsmith
