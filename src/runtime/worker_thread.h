// Threads of the system's own: the file cache's writer, the auto-repeat timer
// and the second half of a response evaluation. Starting one can fail (no
// memory for a stack, a thread limit); the code is built without exceptions,
// so the failure comes back as a result the caller falls back on instead of
// ending the program.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tapsmith {

// An event that releases one waiter and then resets itself.
class AutoResetEvent {
 public:
  void Set();
  void Reset();
  // Waits until the event is set, then resets it.
  void Wait();
  // True when the event was set within the time; the event is then reset.
  bool Wait(uint32_t milliseconds);

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  bool signalled_ = false;
};

// One joinable thread running `entry(context)`. It reads its entry from the
// object, so the object stays in place (not copyable) until joined; the
// destructor joins a thread still running.
class WorkerThread {
 public:
  using Entry = void (*)(void* context);

  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() { Join(); }

  // False when the thread could not be started (the object stays empty).
  bool Start(Entry entry, void* context);
  // Waits for the thread to end; nothing when none runs.
  void Join();
  bool Running() const { return running_; }

 private:
  static void* Run(void* self);

  Entry entry_ = nullptr;
  void* context_ = nullptr;
  pthread_t handle_{};
  bool running_ = false;
};

}  // namespace tapsmith
