/*
 * Saves taps by having the format writer fill a buffer, then opening, truncating, writing and
 * closing the file; FailWithReason turns each failing step's error into a reason text.
 */
#include "exchange/taps_export.h"

#include <cerrno>
#include <cstring>

#include "runtime/file_object.h"

namespace tapsmith {

bool FailWithReason(TextString& reason, int error) {
  reason.Clear();
  reason.Append(std::strerror(error != 0 ? error : EIO));
  return false;
}

bool SaveTapsFile(const char* path, std::uint32_t index, const double* taps, std::uint32_t count,
                  const TapsExportOptions& options, TextString& reason) {
  TextString bytes;
  if (!WriteTapsExport(index, bytes, taps, count, options)) return FailWithReason(reason, EINVAL);

  FileObject file;
  // Cleared so a stale errno is not reported when the open fails without one.
  errno = 0;
  if (!file.Open(path, FileObject::kCreateIfMissing)) return FailWithReason(reason, file.LastError() ? file.LastError() : errno);
  // Nothing of an earlier, longer file may survive.
  if (file.Seek(0, 0) == 0 || !file.Truncate()) {
    // Read before Close, which could change it.
    const int error = file.LastError();
    file.Close();
    return FailWithReason(reason, error);
  }
  // An empty export writes nothing; 0 equals its length, so it succeeds.
  const std::size_t written = bytes.Empty() ? 0 : file.Write(bytes.Data(), bytes.Length());
  const int error = file.LastError();
  file.Close();
  if (written != bytes.Length()) return FailWithReason(reason, error);
  return true;
}

}  // namespace tapsmith
