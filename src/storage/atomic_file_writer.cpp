#include "storage/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace tapsmith {

namespace {

std::atomic<FileWriteFunction> writeFunction{nullptr};

// Writes are gathered into blocks of this size before they reach the file.
constexpr std::size_t kWriteBlock = 64 * 1024;

ssize_t WriteSome(int descriptor, const void* data, std::size_t size) {
  FileWriteFunction function = writeFunction.load(std::memory_order_relaxed);
  return function ? function(descriptor, data, size) : ::write(descriptor, data, size);
}

bool WriteAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = WriteSome(descriptor, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::string_view ParentFolder(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncFolder(std::string_view folder) {
  ZoneString name(folder);
  int descriptor = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

MappedFile::~MappedFile() { Close(); }

MappedFile::Status MappedFile::Open(const char* path) {
  Close();
  // Non-blocking so that a FIFO in place of the file cannot hang the program.
  int descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    return errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Unreadable;
  }
  struct stat info;
  Status status = Status::Unreadable;
  bool known = ::fstat(descriptor, &info) == 0;
  if (known && S_ISREG(info.st_mode) &&
      static_cast<unsigned long long>(info.st_size) <= SIZE_MAX) {
    size_ = static_cast<std::size_t>(info.st_size);
    if (size_ == 0) {
      status = Status::Mapped;
    } else {
      void* address = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, descriptor, 0);
      if (address != MAP_FAILED) {
        data_ = static_cast<char*>(address);
        mapped_ = true;
        status = Status::Mapped;
      } else {
        size_ = 0;
      }
    }
  }
  ::close(descriptor);
  if (status == Status::Unreadable && known && !S_ISREG(info.st_mode)) errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  return status;
}

void MappedFile::Close() {
  if (mapped_) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

void SetFileWriteFunction(FileWriteFunction function) {
  writeFunction.store(function, std::memory_order_relaxed);
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

bool AtomicFileWriter::Begin(const char* path) {
  Abandon();
  failed_ = false;
  target_ = path;
  struct stat info;
  if (::lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (!::realpath(path, resolved)) return false;  // a dangling link is left alone
    target_ = resolved;
  }
  mode_t mode = 0666;  // the umask applies to a new file
  bool exists = ::stat(target_.c_str(), &info) == 0;
  if (exists) {
    if (!S_ISREG(info.st_mode)) {
      errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
      return false;
    }
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      errno = EACCES;
      return false;
    }
    mode = info.st_mode & 07777;
  }
  static std::atomic<unsigned> sequence{0};
  // The temporary name is the target's with a suffix, its file name part cut
  // so that the whole stays within the shortest name limit of common file
  // systems (255 bytes): a target with a name of the longest length must be
  // saved too.
  constexpr std::size_t kNameLimit = 255;
  const std::size_t nameStart = target_.rfind('/') + 1;  // 0 without a folder
  for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
    char suffix[48];
    int suffixLength = std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", static_cast<long>(::getpid()),
                                     sequence.fetch_add(1, std::memory_order_relaxed));
    std::size_t keep = kNameLimit - static_cast<std::size_t>(suffixLength);
    temporary_.assign(target_, 0, nameStart + std::min(target_.size() - nameStart, keep));
    temporary_ += suffix;
    descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  if (descriptor_ < 0) {
    temporary_.clear();
    return false;
  }
  if (exists) {
    // Keep the old file's permissions, and its owner where we may (an
    // administrator editing a user's file must not take it over).
    ::fchmod(descriptor_, mode);
    if (::fchown(descriptor_, info.st_uid, info.st_gid) != 0) {
      // Not permitted for an ordinary user on another's file; the new file is then ours.
    }
  }
  buffer_.reserve(kWriteBlock);
  return true;
}

bool AtomicFileWriter::Write(std::string_view bytes) {
  if (descriptor_ < 0 || failed_) return false;
  if (buffer_.size() + bytes.size() > kWriteBlock) {
    if (!Flush()) return false;
    if (bytes.size() >= kWriteBlock) {
      failed_ = !WriteAll(descriptor_, bytes.data(), bytes.size());
      return !failed_;
    }
  }
  buffer_.append(bytes);
  return true;
}

bool AtomicFileWriter::Flush() {
  if (!buffer_.empty()) {
    failed_ = failed_ || !WriteAll(descriptor_, buffer_.data(), buffer_.size());
    buffer_.clear();
  }
  return !failed_;
}

bool AtomicFileWriter::Commit() {
  if (descriptor_ < 0) return false;
  bool written = Flush() && ::fsync(descriptor_) == 0;
  written = ::close(descriptor_) == 0 && written;
  descriptor_ = -1;
  if (!written || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Abandon();
    return false;
  }
  temporary_.clear();
  // The new name is durable only once the folder itself is synced; the file
  // is already in place, so a folder that cannot be synced is not a failure.
  SyncFolder(ParentFolder(target_));
  return true;
}

void AtomicFileWriter::Abandon() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  buffer_.clear();
}

FolderLock::FolderLock(std::string_view path) {
  ZoneString folder(ParentFolder(path));
  descriptor_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) return;
  int result;
  do {
    result = ::flock(descriptor_, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result != 0) Release();
}

void FolderLock::Release() {
  if (descriptor_ >= 0) ::close(descriptor_);  // closing drops the lock
  descriptor_ = -1;
}

}  // namespace tapsmith
