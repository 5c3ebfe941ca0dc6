/*
 * Reads the command line's input files and writes its printed outputs. ReadInput takes one of
 * three paths: standard input for "-", a read-to-end loop for pipes and devices that IsStream
 * detects, and a sized read through FileObject for regular files. Each path refuses more than the
 * limit with EFBIG. ScratchFolder makes its temporary folder on the first PathOf and removes the
 * folder's entries and the folder itself on destruction. The print functions turn the
 * specification and the taps grid into text lines.
 */
#include "app/command_line_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/file_object.h"

namespace tapsmith {
namespace {

void WriteText(const TextString& text, std::FILE* out) {
  if (!text.Empty()) std::fwrite(text.CStr(), 1, text.Length(), out);
}

bool ReadStream(int descriptor, ZoneVector<char>& bytes, int& error, std::size_t limit) {
  // Data arrives in 64 KiB blocks. The limit is checked before each append, so the block that
  // would cross it is never stored.
  char block[65536];
  while (true) {
    const ssize_t got = ::read(descriptor, block, sizeof block);
    // A read interrupted by a signal is retried instead of reported.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      return false;
    }
    if (got == 0) return true;
    // With a limit of 100000 and 65536 bytes held, a second full block would make 131072, so EFBIG
    // is returned and bytes keeps only the first block.
    if (bytes.size() + static_cast<std::size_t>(got) > limit) {
      error = EFBIG;
      return false;
    }
    bytes.insert(bytes.end(), block, block + got);
  }
}

}  // namespace

bool IsStream(const char* path) {
  if (std::strcmp(path, "-") == 0) return true;
  struct stat info;
  return ::stat(path, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
}

bool ReadInput(const char* path, ZoneVector<char>& bytes, int& error, std::size_t limit) {
  // Cleared so nothing from an earlier call remains; after a failure it may still hold part of
  // this input.
  bytes.clear();
  if (std::strcmp(path, "-") == 0) return ReadStream(STDIN_FILENO, bytes, error, limit);
  // A pipe or a device, e.g. a shell's process substitution, has no size to
  // read up to: it is read to its end instead.
  if (IsStream(path)) {
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
      error = errno;
      return false;
    }
    const bool read = ReadStream(descriptor, bytes, error, limit);
    ::close(descriptor);
    return read;
  }
  FileObject file;
  if (!file.Open(path, FileObject::kReadOnly)) {
    // ENOENT is reported when FileObject gives no error number.
    error = file.LastError() != 0 ? file.LastError() : ENOENT;
    return false;
  }
  const std::uint64_t size = file.Size();
  // The size is checked before resize, so an oversized file is refused without allocating.
  if (size > limit) {
    error = EFBIG;
    return false;
  }
  bytes.resize(size);
  // A zero-length file skips the read and succeeds with empty bytes.
  const std::size_t got = size ? file.Read(bytes.data(), size) : 0;
  if (got != size) {
    error = file.LastError() != 0 ? file.LastError() : EIO;
    return false;
  }
  return true;
}

ScratchFolder::~ScratchFolder() {
  if (folder_.Empty()) return;
  // Only entries directly inside the folder are unlinked, and failures are ignored. rmdir then
  // removes the folder when that left it empty.
  if (DIR* folder = ::opendir(folder_.CStr())) {
    while (const dirent* entry = ::readdir(folder)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      ::unlink(Formatted("%s/%s", folder_.CStr(), entry->d_name).CStr());
    }
    ::closedir(folder);
  }
  ::rmdir(folder_.CStr());
}

const char* ScratchFolder::PathOf(const char* name) {
  if (folder_.Empty()) {
    const char* base = std::getenv("TMPDIR");
    // TMPDIR is used only when it is an absolute path. mkdtemp rewrites the XXXXXX in place, so
    // pattern then holds the real folder name.
    TextString pattern = Formatted("%s/tapsmith-XXXXXX", base && base[0] == '/' ? base : "/tmp");
    if (!::mkdtemp(pattern.Data())) return nullptr;
    folder_ = pattern;
  }
  // path_ is replaced on every call, so the returned pointer is valid only until the next PathOf
  // or the object's destruction.
  path_ = Formatted("%s/%s", folder_.CStr(), name);
  return path_.CStr();
}

bool WriteTapsToStream(std::FILE* out, std::uint32_t formatIndex, const double* taps, std::uint32_t count,
                       const TapsExportOptions& options) {
  TextString bytes;
  // The whole export is built in memory first, so a format failure writes nothing. Success then
  // needs fwrite to accept every byte.
  if (!WriteTapsExport(formatIndex, bytes, taps, count, options)) return false;
  return std::fwrite(bytes.Data(), 1, bytes.Length(), out) == bytes.Length();
}

void PrintSpecification(const FilterSpecification& specification, std::FILE* out) {
  std::fprintf(out, "Filter shape=%s\n", specification.filterShape);
  std::fprintf(out, "Window function=%s\n", specification.windowFunction);
  std::fprintf(out, "FIR size=%u\n", specification.firSize);
  std::fprintf(out, "CIC-like filter decimation=%u\n", specification.cicDecimation);
  // %.17g gives enough digits for each double to read back as the same value.
  std::fprintf(out, "Sampling rate=%.17g\n", specification.samplingRate);
  std::fprintf(out, "Lower cutoff frequency=%.17g\n", specification.lowerCutoff);
  std::fprintf(out, "Upper cutoff frequency=%.17g\n", specification.upperCutoff);
  std::fprintf(out, "Ramp=%.17g\n", specification.ramp);
  std::fprintf(out, "Filter amplitude=%.17g\n", specification.filterAmplitude);
  std::fprintf(out, "Data format=%s\n", specification.dataFormat);
}

void PrintTaps(const FilterSession& session, std::FILE* out) {
  TextString lines;
  const std::uint32_t rows = session.TapsGridRows();
  // Row 0 of the grid is left out. Each later row becomes one line, with its columns tab
  // separated.
  for (std::uint32_t row = 1; row < rows; ++row) {
    for (std::uint32_t column = 0; column < FilterSession::kTapsGridColumns; ++column) {
      if (column > 0) lines.AppendChar('\t');
      session.TapsGridText(row, column, lines);
    }
    lines.AppendChar('\n');
  }
  WriteText(lines, out);
}

}  // namespace tapsmith
