/*
 * Implements a self-resetting event on a mutex and condition variable, and a pthread wrapper whose
 * static Run calls the stored entry on the new thread. Start stores the entry and context before
 * pthread_create because Run reads them from the object. `running_` turns true only after creation
 * succeeds, and Join clears it.
 */
#include "runtime/worker_thread.h"

#include <chrono>

#include "runtime/crash_report.h"

namespace tapsmith {

void AutoResetEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  // Notifies after the lock is released, so the woken waiter does not immediately block on the
  // mutex.
  condition_.notify_one();
}

void AutoResetEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

void AutoResetEvent::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  condition_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

bool AutoResetEvent::Wait(uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool set = condition_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return signalled_; });
  signalled_ = false;
  return set;
}

void* WorkerThread::Run(void* self) {
  auto* thread = static_cast<WorkerThread*>(self);
  // So that a stack overflow on this thread is reported as well.
  CrashGuardThreadStack signalStack;
  thread->entry_(thread->context_);
  return nullptr;
}

bool WorkerThread::Start(Entry entry, void* context) {
  if (running_ || !entry) return false;
  entry_ = entry;
  context_ = context;
  if (pthread_create(&handle_, nullptr, &WorkerThread::Run, this) != 0) return false;
  running_ = true;
  return true;
}

void WorkerThread::Join() {
  if (!running_) return;
  pthread_join(handle_, nullptr);
  running_ = false;
}

}  // namespace tapsmith
