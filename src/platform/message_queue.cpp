/*
 * Keeps posted messages and paint requests in two deques under one mutex, and uses an eventfd
 * counter as the wake-up signal. Post and RequestPaint add their entry under the lock, then bump
 * the counter after releasing it. A waiting thread polls WakeDescriptor, and Drain resets the
 * counter. Forget and Clear remove entries without touching the counter, so a later wake-up may
 * find nothing queued.
 */
#include "platform/message_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

namespace tapsmith {

// EFD_NONBLOCK stops Drain from blocking when no wake-up is pending, and stops Wake from blocking
// when the counter is full. If eventfd fails, the descriptor stays -1, which Valid reports.
MessageQueue::MessageQueue() { wakeDescriptor_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

MessageQueue::~MessageQueue() {
  if (wakeDescriptor_ >= 0) close(wakeDescriptor_);
}

void MessageQueue::Post(const Message& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(message);
  }
  Wake();
}

void MessageQueue::RequestPaint(NativeWindow window) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A window that already has a pending request returns here, before Wake, so repeated requests
    // neither grow the deque nor signal again.
    if (std::find(paints_.begin(), paints_.end(), window) != paints_.end()) return;
    paints_.push_back(window);
  }
  Wake();
}

void MessageQueue::Forget(NativeWindow window) {
  std::lock_guard<std::mutex> lock(mutex_);
  paints_.erase(std::remove(paints_.begin(), paints_.end(), window), paints_.end());
  posted_.erase(std::remove_if(posted_.begin(), posted_.end(),
                               [window](const Message& message) { return message.window == window; }),
                posted_.end());
}

bool MessageQueue::TakePosted(Message& out, bool remove) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (posted_.empty()) return false;
  out = posted_.front();
  if (remove) posted_.pop_front();
  return true;
}

bool MessageQueue::TakePaint(NativeWindow& out, bool remove) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (paints_.empty()) return false;
  out = paints_.front();
  if (remove) paints_.pop_front();
  return true;
}

void MessageQueue::Wake() {
  if (wakeDescriptor_ < 0) return;
  uint64_t one = 1;
  // A full counter already means "awake"; nothing else can go wrong here.
  [[maybe_unused]] ssize_t written = write(wakeDescriptor_, &one, sizeof one);
}

void MessageQueue::Drain() {
  if (wakeDescriptor_ < 0) return;
  uint64_t value;
  // An eventfd read returns the whole counter and resets it to zero, so one Drain clears any
  // number of Wakes. With nothing pending, the non-blocking read fails, and that failure is
  // ignored.
  [[maybe_unused]] ssize_t read_bytes = read(wakeDescriptor_, &value, sizeof value);
}

void MessageQueue::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.clear();
  paints_.clear();
}

}  // namespace tapsmith
