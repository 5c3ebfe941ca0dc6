// Safe access to the user's settings and configuration files: a read-only
// view of a file's bytes, and a writer that replaces a file atomically so a
// crash, a full disk or a failed write never leaves a half-written file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/memory_zone.h"

namespace tapsmith {

// Byte strings of the stores (paths, values), allocated from the zones.
using ZoneString = std::basic_string<char, std::char_traits<char>, ZoneAllocator<char>>;

// Destination of serialised bytes: a file being replaced, or memory.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False once any write failed; later writes are ignored.
  virtual bool Write(std::string_view bytes) = 0;
};

class MemoryByteSink final : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  ZoneString text;
};

// The bytes of a regular file, mapped read-only, so that reading a huge file
// costs address space, not heap.
class MappedFile {
 public:
  enum class Status { Mapped, Missing, Unreadable };

  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // Missing: no such file (or a missing folder on the way). Unreadable: it
  // exists but is not a regular file or cannot be opened or mapped. errno
  // tells why when the file was not mapped.
  Status Open(const char* path);
  void Close();
  std::string_view View() const { return {data_, size_}; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

// The system call that writes file data; tests replace it to simulate a full
// disk or a write that stops half way. Returns bytes written or -1.
using FileWriteFunction = ssize_t (*)(int descriptor, const void* data, std::size_t size);
// Null restores the plain write(2).
void SetFileWriteFunction(FileWriteFunction function);

// Replaces one file: the bytes go to a new file beside it, which is synced
// and renamed over the target only when everything was written. Until
// Commit succeeds the target is untouched; an abandoned writer removes its
// temporary file. When Begin, Write or Commit fails, errno tells why.
class AtomicFileWriter final : public ByteSink {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter() override;

  // Fails when the folder does not exist or cannot be written, or when the
  // target is not a regular file or is read-only (no write permission bit
  // set, which holds even for root). A symbolic link is followed so that the
  // file it names is replaced and the link kept.
  bool Begin(const char* path);
  bool Write(std::string_view bytes) override;
  // Flushes, syncs, renames over the target and syncs the folder.
  bool Commit();

 private:
  bool Flush();
  void Abandon();

  int descriptor_ = -1;
  bool failed_ = false;
  ZoneString target_;
  ZoneString temporary_;
  ZoneString buffer_;
};

// An exclusive advisory lock on the folder that holds `path`, so that
// processes replacing a file in it after reading it take turns instead of
// losing each other's changes. Held until destroyed or Release. Taking it
// waits for the holder; where the file system offers no locks (some network
// mounts) writers go ahead unserialised.
class FolderLock {
 public:
  explicit FolderLock(std::string_view path);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { Release(); }

  void Release();

 private:
  int descriptor_ = -1;
};

}  // namespace tapsmith
