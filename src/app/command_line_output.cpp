#include "app/command_line_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/file_object.h"

namespace tapsmith {
namespace {

void WriteText(const TextString& text, std::FILE* out) {
  if (!text.Empty()) std::fwrite(text.CStr(), 1, text.Length(), out);
}

// The loader holds a text of at most 4 GiB - 1 bytes.
constexpr std::size_t kMaxInputBytes = 0xFFFFFFFEu;

bool ReadStream(int descriptor, ZoneVector<char>& bytes, int& error) {
  char block[65536];
  while (true) {
    const ssize_t got = ::read(descriptor, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      return false;
    }
    if (got == 0) return true;
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxInputBytes) {
      error = EFBIG;
      return false;
    }
    bytes.insert(bytes.end(), block, block + got);
  }
}

}  // namespace

bool ReadInput(const char* path, ZoneVector<char>& bytes, int& error) {
  bytes.clear();
  if (std::strcmp(path, "-") == 0) return ReadStream(STDIN_FILENO, bytes, error);
  // A pipe or a device, e.g. a shell's process substitution, has no size to
  // read up to: it is read to its end instead.
  struct stat info;
  if (::stat(path, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
      error = errno;
      return false;
    }
    const bool read = ReadStream(descriptor, bytes, error);
    ::close(descriptor);
    return read;
  }
  FileObject file;
  if (!file.Open(path, FileObject::kReadOnly)) {
    error = file.LastError() != 0 ? file.LastError() : ENOENT;
    return false;
  }
  const std::uint64_t size = file.Size();
  if (size > kMaxInputBytes) {
    error = EFBIG;
    return false;
  }
  bytes.resize(size);
  const std::size_t got = size ? file.Read(bytes.data(), size) : 0;
  if (got != size) {
    error = file.LastError() != 0 ? file.LastError() : EIO;
    return false;
  }
  return true;
}

void PrintSpecification(const FilterSpecification& specification, std::FILE* out) {
  std::fprintf(out, "Filter shape=%s\n", specification.filterShape);
  std::fprintf(out, "Window function=%s\n", specification.windowFunction);
  std::fprintf(out, "FIR size=%u\n", specification.firSize);
  std::fprintf(out, "CIC-like filter decimation=%u\n", specification.cicDecimation);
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
