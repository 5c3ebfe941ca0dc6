/*
 * Implements the file object on POSIX descriptors. Open tries O_DIRECT first and falls back to
 * cached I/O, and every read and write goes through loops around pread and pwrite at an explicit
 * offset. In cache mode, Write copies the bytes into records linked in a queue under the queue
 * lock and wakes the worker thread. The worker takes the whole queue, writes runs of records that
 * follow each other in the file with one pwritev, copies the written bytes into the read-ahead
 * window and moves each record to a free list. Reads and Truncate first wait until no record is
 * pending, so they see every queued write; between Open and Close the size is lowered only by
 * Truncate.
 */
#include "runtime/file_object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string_view>

#include "runtime/text_string.h"

namespace tapsmith {

// A queued write: the header, then `capacity` data bytes of which `length`
// are used.
struct FileObject::WriteRecord {
  // File offset of the first data byte, taken from the write position when the record is queued.
  std::uint64_t offset;
  // Links the record into either the queue or the free list.
  WriteRecord* next;
  // Data bytes allocated right after the header; a reused record keeps its capacity.
  std::size_t capacity;
  std::size_t length;
  // One Write may take several records (reused ones are of any capacity);
  // its failure is reported once, when its last record has been written.
  bool endsWrite;
  // Set by WriteRecordToFile when fewer than `length` bytes reached the file.
  bool failed;
  // The data lives in the same zone block as the header, which QueueWrite allocates as
  // sizeof(WriteRecord) plus the capacity.
  unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
  const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(this + 1); }
};

// ---- Directories --------------------------------------------------------

bool MakeDirectories(const char* path, bool lastIsFileName) {
  // A null path creates nothing and returns false.
  if (!path) return false;
  while (*path == ' ' || *path == '\t') ++path;
  const std::string_view full(path);
  // A leading "/" is skipped so the root itself is never passed to mkdir; each later "/" ends a
  // prefix, so "a/b/c" as a file name makes "a", then "a/b".
  const std::size_t start = !full.empty() && full[0] == '/' ? 1 : 0;
  for (std::size_t i = start; i < full.size(); ++i) {
    if (full[i] != '/' || i == 0) continue;
    const TextString prefix(full.substr(0, i));
    mkdir(prefix.CStr(), 0777);  // an existing directory is fine
  }
  if (!lastIsFileName && !full.empty()) mkdir(path, 0777);
  std::string_view deepest = full;
  if (lastIsFileName) {
    // For "/name" the deepest directory is "/"; for a bare name it is the current directory, which
    // is not checked.
    const std::size_t slash = full.rfind('/');
    if (slash == std::string_view::npos) return true;  // the current directory
    deepest = full.substr(0, slash == 0 ? 1 : slash);
  }
  if (deepest.empty()) return true;
  struct stat status;
  if (stat(TextString(deepest).CStr(), &status) != 0) return false;
  if (!S_ISDIR(status.st_mode)) errno = ENOTDIR;  // not the EEXIST of the last mkdir
  return S_ISDIR(status.st_mode);
}

// ---- Opening and closing ------------------------------------------------

FileObject::~FileObject() { Close(); }

// Opens the descriptor, records whether the file existed and leaves only a blocking regular file
// (or other positionable file) in handle_; on failure lastError_ holds the reason and nothing
// stays open.
bool FileObject::OpenHandle(const char* path, unsigned flags) {
  // Non-blocking only while opening: a named pipe must not hang the caller.
  const int access = ((flags & kReadOnly) ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK;
  // With kNoBuffering, EINVAL from the O_DIRECT attempt means no direct I/O, so the plain open
  // runs; any other failure is returned as is, keeping its errno.
  auto openWith = [&](int extra) {
    if (flags & kNoBuffering) {
      const int handle = open(path, access | extra | O_DIRECT, 0666);
      if (handle >= 0 || errno != EINVAL) {
        direct_ = handle >= 0;
        return handle;
      }
      // The file system has no direct I/O (tmpfs, some network mounts).
      noBufferingIgnored_ = true;
    }
    return open(path, access | extra, 0666);
  };
  int handle = openWith(0);
  // Existed() is true only when the open without O_CREAT succeeded.
  existed_ = handle >= 0;
  int error = handle < 0 ? errno : 0;
  if (handle < 0 && (flags & kCreateIfMissing)) {
    MakeDirectories(path, true);
    handle = openWith(O_CREAT | O_EXCL);
    // When the name exists, why the first open failed (no permission, a
    // folder) is the reason to report, not that it could not be created anew.
    if (handle < 0 && errno != EEXIST) error = errno;
  }
  if (handle < 0) {
    lastError_ = error;
    return false;
  }
  // Read-only opening succeeds on a directory; it is not a file to use, and
  // neither are pipes and sockets, which have no positions.
  struct stat status;
  // Each check runs only while no error is recorded, so the first reason found is reported and the
  // descriptor is closed.
  int statusError = fstat(handle, &status) != 0 ? errno : 0;
  if (statusError == 0 && S_ISDIR(status.st_mode)) statusError = EISDIR;
  if (statusError == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) statusError = ESPIPE;
  const int statusFlags = statusError == 0 ? fcntl(handle, F_GETFL) : -1;
  if (statusError == 0 && (statusFlags < 0 || fcntl(handle, F_SETFL, statusFlags & ~O_NONBLOCK) != 0)) statusError = errno;
  if (statusError != 0) {
    lastError_ = statusError;
    close(handle);
    return false;
  }
  handle_ = handle;
  return true;
}

// The error and mode flags are reset before anything else, so afterwards they describe only this
// open.
bool FileObject::Open(const char* path, unsigned flags, std::size_t cacheSize) {
  Close();
  lastError_ = 0;
  noBufferingIgnored_ = false;
  direct_ = false;
  if (!path) return false;
  if (!OpenHandle(path, flags)) return false;
  // A failing lseek (-1) yields size 0; the descriptor's own position does not matter, as all I/O
  // is positioned.
  const off_t end = lseek(handle_, 0, SEEK_END);
  size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
  readPosition_ = 0;
  writePosition_ = 0;
  posix_fadvise(handle_, 0, 0, POSIX_FADV_RANDOM);
  // If the cache cannot start, the file stays open in direct mode and Open still returns true.
  if (cacheSize > 0) StartCache(cacheSize);
  return true;
}

void FileObject::StartCache(std::size_t cacheSize) {
  cacheBuffer_ = static_cast<unsigned char*>(ZoneAllocate(cacheSize));
  if (!cacheBuffer_) return;  // without memory for a cache, work directly
  cacheSize_ = cacheSize;
  cacheValid_ = 0;
  cacheOffset_ = 0;
  stop_ = false;
  workerEvent_.Reset();
  // The lambda captures nothing, so it converts to a plain function pointer that the worker calls
  // with `this`.
  const auto entry = [](void* self) { static_cast<FileObject*>(self)->WorkerLoop(); };
  if (!worker_.Start(entry, this)) {
    // Without a thread for the cache, work directly.
    ZoneFree(cacheBuffer_);
    cacheBuffer_ = nullptr;
    cacheSize_ = 0;
  }
}

void FileObject::Close() {
  // The worker is joined before the records and the window are freed, because it uses both; it
  // writes the whole queue before it sees stop_.
  if (worker_.Running()) {
    stop_ = true;
    workerEvent_.Set();
    worker_.Join();
  }
  FreeRecords();
  ZoneFree(cacheBuffer_);
  cacheBuffer_ = nullptr;
  cacheSize_ = 0;
  cacheValid_ = 0;
  cacheOffset_ = 0;
  stop_ = false;
  if (handle_ >= 0) {
    close(handle_);
    handle_ = -1;
  }
  size_ = 0;
  readPosition_ = 0;
  writePosition_ = 0;
}

void FileObject::SetFailureCallback(FileFailureCallback callback, void* context) noexcept {
  failureCallback_ = callback;
  failureContext_ = context;
}

// The callback runs on the calling thread, which is the worker for queued writes.
void FileObject::ReportFailure(int error) {
  lastError_ = error;
  if (failureCallback_) failureCallback_(failureContext_, *this);
}

// compare_exchange_weak reloads `known` when it fails, so concurrent callers keep the largest end:
// with size 100, end 80 changes nothing and end 150 stores 150.
void FileObject::RaiseSize(std::uint64_t end) noexcept {
  std::uint64_t known = size_.load();
  while (end > known && !size_.compare_exchange_weak(known, end)) {
  }
}

// ---- Platform reads and writes ------------------------------------------

// Direct I/O needs aligned buffers, offsets and lengths; a request that is
// not aligned drops the file back to cached I/O instead of failing.
bool FileObject::DropDirectMode() {
  // Returns true only when the descriptor really left direct mode, so a caller retries an EINVAL
  // once; a second EINVAL fails normally because direct_ is now false.
  if (!direct_) return false;
  const int flags = fcntl(handle_, F_GETFL);
  if (flags < 0 || fcntl(handle_, F_SETFL, flags & ~O_DIRECT) != 0) return false;
  direct_ = false;
  noBufferingIgnored_ = true;
  return true;
}

// Reads until `count` bytes, end of file or an error; the file lock keeps DropDirectMode's fcntl
// from running during the loop.
std::size_t FileObject::PositionedRead(void* buffer, std::size_t count, std::uint64_t offset) {
  std::lock_guard<std::recursive_mutex> lock(fileLock_);
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(handle_, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;  // end of file
    } else if (errno == EINTR || (errno == EINVAL && DropDirectMode())) {
      continue;
    } else {
      lastError_ = errno;
      break;
    }
  }
  return done;
}

std::size_t FileObject::PositionedWrite(const void* buffer, std::size_t count, std::uint64_t offset) {
  std::lock_guard<std::recursive_mutex> lock(fileLock_);
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = pwrite(handle_, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && (errno == EINTR || (errno == EINVAL && DropDirectMode()))) {
      continue;
    } else {
      // A pwrite of 0 bytes makes no progress, so it ends the loop as EIO instead of repeating
      // forever.
      lastError_ = put == 0 ? EIO : errno;
      break;
    }
  }
  return done;
}

// ---- Positions -----------------------------------------------------------

int FileObject::Seek(int origin, std::int64_t offset) {
  if (!IsOpen()) return 0;
  std::uint64_t base;
  switch (origin) {
    case 0:
      base = 0;
      break;
    case 1:
      base = writePosition_;
      break;
    case 2:
      base = size_;
      break;
    default:
      return 0;
  }
  std::uint64_t target;
  if (offset < 0) {
    // Negating offset + 1 and then adding 1 avoids overflow at INT64_MIN: -5 gives back = 5, and
    // INT64_MIN gives 2^63.
    const std::uint64_t back = static_cast<std::uint64_t>(-(offset + 1)) + 1;
    target = back > base ? 0 : base - back;
  } else {
    const std::uint64_t forward = static_cast<std::uint64_t>(offset);
    target = forward > UINT64_MAX - base ? UINT64_MAX : base + forward;
  }
  const std::uint64_t size = size_;
  // With size 100, Seek(2, 10) lands at 100; from 50, Seek(1, -200) lands at 0.
  writePosition_ = target > size ? size : target;
  return 1;
}

// ---- Reading -------------------------------------------------------------

std::size_t FileObject::Read(void* buffer, std::size_t count) {
  if (!IsOpen() || count == 0 || !buffer) return 0;
  // Reads no larger than the window go through it; larger ones bypass it.
  if (cacheBuffer_ && count <= cacheSize_) return CachedRead(static_cast<unsigned char*>(buffer), count);
  std::unique_lock<std::recursive_mutex> cache(cacheLock_, std::defer_lock);
  if (cacheBuffer_) {
    // Queued writes come first, and the window would go stale.
    WaitForQueuedWrites();
    cache.lock();
    cacheValid_ = 0;
  }
  const std::uint64_t position = readPosition_;
  const std::size_t got = PositionedRead(buffer, count, position);
  readPosition_ = position + got;
  // A read past the size known since Open, as when the file grew by other means, raises size_.
  RaiseSize(position + got);
  return got;
}

// Caller holds the cache lock; cacheValid_ becomes 0 at end of file or on a read error.
void FileObject::FillWindow(std::uint64_t offset) {
  cacheOffset_ = offset;
  cacheValid_ = PositionedRead(cacheBuffer_, cacheSize_, offset);
}

std::size_t FileObject::CachedRead(unsigned char* buffer, std::size_t count) {
  WaitForQueuedWrites();
  std::size_t total = 0;
  {
    std::lock_guard<std::recursive_mutex> cache(cacheLock_);
    while (total < count) {
      const std::uint64_t position = readPosition_;
      // A position outside the valid bytes refills the window starting at that position.
      if (position < cacheOffset_ || position >= cacheOffset_ + cacheValid_) {
        FillWindow(position);
        if (cacheValid_ == 0) break;  // end of file
      }
      // With offset 1000, 4096 valid bytes and position 5000, inWindow is 96; a 200-byte read
      // takes 96 bytes, then refills at 5096.
      const std::size_t inWindow = static_cast<std::size_t>(cacheOffset_ + cacheValid_ - position);
      const std::size_t take = count - total < inWindow ? count - total : inWindow;
      std::memcpy(buffer + total, cacheBuffer_ + (position - cacheOffset_), take);
      total += take;
      readPosition_ = position + take;
      RaiseSize(position + take);
    }
  }
  workerEvent_.Set();  // let the worker slide the window and read ahead
  return total;
}

// ---- Writing -------------------------------------------------------------

std::size_t FileObject::Write(const void* buffer, std::size_t count) {
  if (!IsOpen() || count == 0 || !buffer) return 0;
  // In cache mode the return value counts queued bytes; write errors arrive later through the
  // callback.
  if (cacheBuffer_) return QueueWrite(static_cast<const unsigned char*>(buffer), count);
  const std::uint64_t position = writePosition_;
  const std::size_t written = PositionedWrite(buffer, count, position);
  writePosition_ = position + written;
  RaiseSize(position + written);
  // In direct mode the failure is reported at once, after the position has advanced by what was
  // written.
  if (written < count) ReportFailure(lastError_);
  return written;
}

// Free records are used first, each taking up to its capacity, then one new record holds the rest:
// with free records of 10 and 50 bytes, 100 bytes become 10, 50 and a new 40-byte record.
std::size_t FileObject::QueueWrite(const unsigned char* bytes, std::size_t count) {
  std::size_t queued = 0;
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    auto enqueue = [&](WriteRecord* record, std::size_t length) {
      std::memcpy(record->Data(), bytes + queued, length);
      // The write position is read and advanced under the queue lock, so concurrent QueueWrite
      // calls never queue overlapping offsets.
      const std::uint64_t position = writePosition_;
      record->offset = position;
      record->length = length;
      record->next = nullptr;
      record->endsWrite = false;
      record->failed = false;
      if (queueTail_) {
        queueTail_->next = record;
      } else {
        queueHead_ = record;
      }
      queueTail_ = record;
      ++pendingRecords_;
      queued += length;
      writePosition_ = position + length;
      RaiseSize(position + length);
    };
    while (queued < count && freeRecords_) {
      WriteRecord* record = freeRecords_;
      freeRecords_ = record->next;
      const std::size_t remaining = count - queued;
      enqueue(record, record->capacity < remaining ? record->capacity : remaining);
    }
    if (queued < count) {
      const std::size_t remaining = count - queued;
      // Guards against sizeof(WriteRecord) + remaining wrapping around.
      void* block = remaining <= SIZE_MAX - sizeof(WriteRecord) ? ZoneAllocate(sizeof(WriteRecord) + remaining) : nullptr;
      if (block) {
        auto* record = static_cast<WriteRecord*>(block);
        record->capacity = remaining;
        enqueue(record, remaining);
      }
    }
    // Marks the last record of this Write so the worker reports its failure only once; this also
    // holds when part of the Write got no memory.
    if (queued > 0) queueTail_->endsWrite = true;
  }
  workerEvent_.Set();
  if (queued < count) ReportFailure(ENOMEM);
  return queued;
}

// pendingRecords_ drops only after a record is written and copied into the window.
void FileObject::WaitForQueuedWrites() {
  std::unique_lock<std::mutex> lock(queueLock_);
  queueDrained_.wait(lock, [this] { return pendingRecords_ == 0; });
}

bool FileObject::Truncate() {
  if (!IsOpen()) return false;
  if (cacheBuffer_) WaitForQueuedWrites();  // a queued write must not land after the new end
  std::lock_guard<std::recursive_mutex> cache(cacheLock_);
  std::lock_guard<std::recursive_mutex> file(fileLock_);
  const std::uint64_t end = writePosition_;
  if (ftruncate(handle_, static_cast<off_t>(end)) != 0) {
    lastError_ = errno;
    return false;
  }
  size_ = end;
  if (readPosition_ > end) readPosition_ = end;
  // Trims the window to the new end: with offset 1000 and 500 valid bytes, end 1200 leaves 200
  // valid, end 900 leaves none.
  if (cacheOffset_ + cacheValid_ > end) cacheValid_ = end > cacheOffset_ ? static_cast<std::size_t>(end - cacheOffset_) : 0;
  return true;
}

std::size_t FileObject::WriteFormatted(const char* format, ...) {
  if (!IsOpen()) return 0;
  TextString text;
  va_list arguments;
  va_start(arguments, format);
  AppendFormattedV(text, format, arguments);
  va_end(arguments);
  return Write(text.CStr(), text.Length());
}

// ---- Worker (cache mode) -------------------------------------------------

void FileObject::WorkerLoop() {
  // Carries a failure from earlier runs until the record ending that Write is handled.
  bool writeFailed = false;  // a record of the Write being finished failed
  for (;;) {
    WriteRecord* batch;
    {
      std::lock_guard<std::mutex> lock(queueLock_);
      // The whole queue is taken at once, so the queue lock is free during disk writes and new
      // Writes start a fresh queue.
      batch = queueHead_;
      queueHead_ = nullptr;
      queueTail_ = nullptr;
    }
    if (!batch) {
      // Everything queued before the stop request is written first.
      if (stop_) break;
      // When idle, the worker fills the window, then sleeps until a Write, a read or Close signals
      // it.
      ReadAhead();
      workerEvent_.Wait();
      continue;
    }
    while (batch) {
      WriteRecord* const afterRun = WriteRun(*batch);
      while (batch != afterRun) {
        WriteRecord* next = batch->next;
        writeFailed = writeFailed || batch->failed;
        if (batch->endsWrite && writeFailed) {
          writeFailed = false;
          ReportFailure(lastError_);
        }
        // Copied before the record counts as done, so a reader that waited for the drain finds the
        // window matching the file.
        CopyIntoWindow(*batch);
        {
          std::lock_guard<std::mutex> lock(queueLock_);
          // Records are kept for reuse and freed only in FreeRecords.
          batch->next = freeRecords_;
          freeRecords_ = batch;
          if (--pendingRecords_ == 0) queueDrained_.notify_all();
        }
        batch = next;
      }
    }
  }
  workerEvent_.Reset();
}

// Writes `first` and the records after it that continue it in the file (many
// small writes become one request); returns the record after that run.
FileObject::WriteRecord* FileObject::WriteRun(WriteRecord& first) {
  // A run ends after 64 records or at the first gap in offsets: records at 0 (10 bytes), 10 (20
  // bytes) and 100 give a run of two, and the one at 100 is returned.
  constexpr int kMaxRun = 64;
  iovec parts[kMaxRun];
  int count = 0;
  std::size_t total = 0;
  WriteRecord* record = &first;
  WriteRecord* previous;
  do {
    parts[count++] = iovec{record->Data(), record->length};
    total += record->length;
    previous = record;
    record = record->next;
  } while (record && count < kMaxRun && record->offset == previous->offset + previous->length);
  if (count == 1) {
    WriteRecordToFile(first);
    return record;
  }
  ssize_t put;
  {
    std::lock_guard<std::recursive_mutex> lock(fileLock_);
    // pwritev is not retried here; a short or refused write falls to the loop below.
    put = pwritev(handle_, parts, count, static_cast<off_t>(first.offset));
  }
  if (put >= 0 && static_cast<std::size_t>(put) == total) return record;
  // Short or refused: the records not wholly written go one by one, with the
  // usual retries and failure reports (rewriting written bytes is harmless).
  std::size_t done = put > 0 ? static_cast<std::size_t>(put) : 0;
  // Skips the records wholly written: with lengths 10, 20, 30 and 25 bytes put, the first is
  // skipped, and the second and third are rewritten in full.
  for (WriteRecord* part = &first; part != record; part = part->next) {
    if (done >= part->length) {
      done -= part->length;
      continue;
    }
    done = 0;
    WriteRecordToFile(*part);
  }
  return record;
}

void FileObject::WriteRecordToFile(WriteRecord& record) {
  const std::size_t written = PositionedWrite(record.Data(), record.length, record.offset);
  record.failed = written < record.length;
}

// Keeps the read-ahead window equal to the file: written bytes that fall in
// the window or continue its valid part are copied in.
void FileObject::CopyIntoWindow(const WriteRecord& record) {
  std::lock_guard<std::recursive_mutex> cache(cacheLock_);
  const std::uint64_t windowEnd = cacheOffset_ + cacheSize_;
  const std::uint64_t validEnd = cacheOffset_ + cacheValid_;
  const std::uint64_t first = record.offset > cacheOffset_ ? record.offset : cacheOffset_;
  const std::uint64_t recordEnd = record.offset + record.length;
  const std::uint64_t last = recordEnd < windowEnd ? recordEnd : windowEnd;
  // The copy covers the overlap of the record with the window's full size, and is skipped when it
  // would start past the valid bytes and leave a gap: with 40 of 100 valid bytes, a record at 30
  // of 20 bytes makes 50 valid, and one at 60 is skipped.
  if (first >= last || first > validEnd) return;
  std::memcpy(cacheBuffer_ + (first - cacheOffset_), record.Data() + (first - record.offset),
              static_cast<std::size_t>(last - first));
  if (last > validEnd) cacheValid_ = static_cast<std::size_t>(last - cacheOffset_);
}

void FileObject::ReadAhead() {
  std::lock_guard<std::recursive_mutex> cache(cacheLock_);
  const std::uint64_t position = readPosition_;
  // A position equal to the valid end counts as inside, so a reader that used up the window makes
  // it slide rather than restart.
  if (position < cacheOffset_ || position > cacheOffset_ + cacheValid_) {
    cacheOffset_ = position;
    cacheValid_ = 0;
  } else if (position > cacheOffset_ + cacheSize_ / 4) {
    const std::size_t shift = static_cast<std::size_t>(position - cacheOffset_);
    std::memmove(cacheBuffer_, cacheBuffer_ + shift, cacheValid_ - shift);
    cacheValid_ -= shift;
    cacheOffset_ = position;
  }
  // Filling stops at the known size, and at stop_ so that Close is not delayed.
  while (cacheValid_ < cacheSize_ && cacheOffset_ + cacheValid_ < size_ && !stop_) {
    const std::size_t got = PositionedRead(cacheBuffer_ + cacheValid_, cacheSize_ - cacheValid_, cacheOffset_ + cacheValid_);
    if (got == 0) break;
    cacheValid_ += got;
  }
}

// Runs after the worker has been joined, so no record is being written while both lists are freed.
void FileObject::FreeRecords() {
  std::lock_guard<std::mutex> lock(queueLock_);
  for (WriteRecord* list : {queueHead_, freeRecords_}) {
    while (list) {
      WriteRecord* next = list->next;
      ZoneFree(list);
      list = next;
    }
  }
  queueHead_ = queueTail_ = freeRecords_ = nullptr;
  pendingRecords_ = 0;
}

}  // namespace tapsmith
