// The file object: all reading and writing of user files (taps exports, taps
// text, filter configuration files) goes through it. It keeps the file's size
// and separate read and write positions (64-bit), reads and writes at those
// positions without a shared file pointer, truncates at the write position and
// writes formatted text.
//
// In cache mode (a cache size above 0) a worker thread of its own performs the
// writes in the background, in order, and keeps a read-ahead window of the
// cache size; reads first wait until every queued write is on disk. A failed
// Write calls the failure callback once, after its last byte was tried.
//
// Operations on an object that is not open return 0 and touch nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "runtime/memory_zone.h"
#include "runtime/worker_thread.h"

namespace tapsmith {

class FileObject;

// Called after a write that did not complete, with the context first and the
// file second; in cache mode it runs on the worker thread and must not close
// the file.
using FileFailureCallback = void (*)(void* context, FileObject& file);

// Creates every directory along a UTF-8 path separated by "/", shortest
// first, after leading blanks and one leading "/"; the last component too
// unless it is a file name. Single failures (an existing directory) are
// ignored; returns whether the deepest directory exists afterwards (when not,
// errno tells why: ENOTDIR when a file stands in its place).
bool MakeDirectories(const char* path, bool lastIsFileName);

class FileObject : public ZoneObject {
 public:
  enum OpenFlags : unsigned {
    kCreateIfMissing = 1,  // create the file (and its folders) when it does not exist
    kNoBuffering = 2,      // bypass the system cache where the file system allows it
    kReadOnly = 4,         // read access only
  };

  FileObject() = default;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;
  ~FileObject();

  // Opens a UTF-8 path; a cache size above 0 starts the cache mode. Returns
  // IsOpen(). Directories, pipes and sockets are refused. An open object is
  // closed first.
  bool Open(const char* path, unsigned flags, std::size_t cacheSize = 0);
  bool IsOpen() const noexcept { return handle_ >= 0; }
  // True when an existing file was opened, false when it was created.
  bool Existed() const noexcept { return existed_; }
  // True when no buffering was asked for but the file system refused it, so
  // the file is used through the system cache.
  bool NoBufferingIgnored() const noexcept { return noBufferingIgnored_.load(); }
  // The system error number of the last failed operation (0 when none).
  int LastError() const noexcept { return lastError_.load(); }

  std::uint64_t Size() const noexcept { return size_.load(); }
  std::uint64_t ReadPosition() const noexcept { return readPosition_.load(); }
  std::uint64_t WritePosition() const noexcept { return writePosition_.load(); }

  void SetFailureCallback(FileFailureCallback callback, void* context) noexcept;

  // Moves the write position: origin 0 from the start, 1 from the write
  // position, 2 from the end; clamped to [0, size]. Returns 1, or 0 when the
  // file is not open or the origin is unknown.
  int Seek(int origin, std::int64_t offset);
  // Reads at the read position and advances it; returns the bytes read.
  std::size_t Read(void* buffer, std::size_t count);
  // Writes at the write position and advances it; returns the bytes written
  // (queued, in cache mode), fewer or 0 on failure after the failure callback.
  std::size_t Write(const void* buffer, std::size_t count);
  // Ends the file at the write position. Returns false on failure.
  bool Truncate();
  // Formats with the program's formatter and writes the bytes.
  std::size_t WriteFormatted(const char* format, ...);
  // Writes everything queued, stops the worker and closes the file.
  void Close();

 private:
  struct WriteRecord;

  bool OpenHandle(const char* path, unsigned flags);
  void StartCache(std::size_t cacheSize);
  std::size_t PositionedRead(void* buffer, std::size_t count, std::uint64_t offset);
  std::size_t PositionedWrite(const void* buffer, std::size_t count, std::uint64_t offset);
  bool DropDirectMode();
  std::size_t QueueWrite(const unsigned char* bytes, std::size_t count);
  std::size_t CachedRead(unsigned char* buffer, std::size_t count);
  void FillWindow(std::uint64_t offset);
  void WaitForQueuedWrites();
  void RaiseSize(std::uint64_t end) noexcept;
  void ReportFailure(int error);
  void WorkerLoop();
  WriteRecord* WriteRun(WriteRecord& first);
  void WriteRecordToFile(WriteRecord& record);
  void CopyIntoWindow(const WriteRecord& record);
  void ReadAhead();
  void FreeRecords();

  int handle_ = -1;
  bool existed_ = false;
  std::atomic<bool> noBufferingIgnored_{false};
  bool direct_ = false;  // guarded by the file lock once open
  std::atomic<std::uint64_t> size_{0};
  std::atomic<int> lastError_{0};
  FileFailureCallback failureCallback_ = nullptr;
  void* failureContext_ = nullptr;

  // Cache mode: window of file bytes [cacheOffset_, cacheOffset_ + cacheValid_).
  unsigned char* cacheBuffer_ = nullptr;
  std::size_t cacheValid_ = 0;
  std::uint64_t cacheOffset_ = 0;
  std::size_t cacheSize_ = 0;

  // Lock order: cache lock, then file lock; the queue lock is never held
  // together with another.
  std::recursive_mutex cacheLock_;
  std::recursive_mutex fileLock_;
  AutoResetEvent workerEvent_;
  WorkerThread worker_;
  std::atomic<bool> stop_{false};

  std::mutex queueLock_;
  std::condition_variable queueDrained_;
  std::size_t pendingRecords_ = 0;  // queued or being written
  WriteRecord* queueHead_ = nullptr;
  WriteRecord* queueTail_ = nullptr;
  WriteRecord* freeRecords_ = nullptr;

  std::atomic<std::uint64_t> readPosition_{0};
  std::atomic<std::uint64_t> writePosition_{0};
};

}  // namespace tapsmith
