// The command line's inputs and outputs: reading a taps text, replacing an
// output file only once it is completely written, and the printed forms of
// the specification, the taps and the response curves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "app/command_line_request.h"
#include "app/taps_file_save.h"
#include "exchange/export_formats.h"
#include "model/filter_session.h"
#include "runtime/memory_zone.h"
#include "runtime/text_string.h"

namespace tapsmith {

// The largest input the loader holds: 4 GiB - 1 bytes.
inline constexpr std::size_t kMaxInputBytes = 0xFFFFFFFEu;

// Reads a whole file, or standard input for "-", a pipe or a device to its
// end, of at most `limit` bytes (EFBIG beyond). On failure returns false with
// the system's error number.
bool ReadInput(const char* path, ZoneVector<char>& bytes, int& error, std::size_t limit = kMaxInputBytes);

// True for "-" (standard input or output) and for a path naming a pipe or a
// character device, which are read and written as streams.
bool IsStream(const char* path);

// A private folder for files that the configuration file layer must find by
// name: made on demand under $TMPDIR (else /tmp) and removed with everything
// in it when the object goes.
class ScratchFolder {
 public:
  ScratchFolder() = default;
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  // The path of `name` inside the folder, which is made first; null with
  // errno set when it cannot be.
  const char* PathOf(const char* name);

 private:
  TextString folder_;
  TextString path_;
};

// Writes the taps in export format `formatIndex` to a stream (standard
// output for "-"); false when they could not all be written.
bool WriteTapsToStream(std::FILE* out, std::uint32_t formatIndex, const double* taps, std::uint32_t count,
                       const TapsExportOptions& options);

// The ten fields, one "key=value" line each, floats with 17 significant digits.
void PrintSpecification(const FilterSpecification& specification, std::FILE* out);

// One line per tap: the taps grid's "Index", "Theoretical" and "Actual" texts.
void PrintTaps(const FilterSession& session, std::FILE* out);

// One row per point: the frequency (the tap position for the time-domain
// curve), then the values with 9 significant digits, tab separated.
void PrintResponse(FilterSession& session, ResponseKind kind, const ResponseOptions& options, std::FILE* out);

}  // namespace tapsmith
