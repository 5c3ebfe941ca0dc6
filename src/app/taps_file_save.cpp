#include "app/taps_file_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "exchange/taps_export.h"
#include "runtime/file_object.h"
#include "storage/atomic_file_writer.h"

namespace tapsmith {
namespace {

// A pipe or a device (standard output, /dev/null) is written as a stream, as
// a shell redirection would; replacing it with a regular file would break it.
bool WriteThrough(const char* path, std::string_view bytes, TextString& reason) {
  const int descriptor = ::open(path, O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) return FailWithReason(reason, errno);
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      ::close(descriptor);
      return FailWithReason(reason, error);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return ::close(descriptor) == 0 || FailWithReason(reason, errno);
}

}  // namespace

bool SaveTapsAtomically(const char* path, std::uint32_t formatIndex, const double* taps, std::uint32_t count,
                        const TapsExportOptions& options, TextString& reason) {
  TextString bytes;
  if (!WriteTapsExport(formatIndex, bytes, taps, count, options)) return FailWithReason(reason, EINVAL);
  struct stat info;
  if (::stat(path, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
    return WriteThrough(path, bytes.View(), reason);
  }
  // The writer follows a symbolic link to the file it names and keeps that
  // file's permissions, and refuses anything else that is not a regular file
  // (a folder, a disk, a socket); missing folders are created as the save
  // dialog's file object would create them.
  AtomicFileWriter writer;
  errno = 0;
  if (!MakeDirectories(path, true) || !writer.Begin(path) || !writer.Write(bytes.View()) || !writer.Commit()) {
    return FailWithReason(reason, errno);
  }
  return true;
}

}  // namespace tapsmith
