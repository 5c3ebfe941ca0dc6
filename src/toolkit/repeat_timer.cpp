// The auto-repeat timer and its one worker thread.
#include "toolkit/repeat_timer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace tapsmith {

void AutoResetEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
  }
  signal_.notify_one();
}

void AutoResetEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

bool AutoResetEvent::Wait(uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  bool set = signal_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set_; });
  set_ = false;
  return set;
}

namespace {

class SystemRepeatClock final : public RepeatClock {
 public:
  bool Wait(AutoResetEvent& event, uint32_t milliseconds) override { return event.Wait(milliseconds); }
};

struct RepeatTimer {
  AutoResetEvent event;
  std::atomic<bool> stop{false};
  std::thread worker;
  std::atomic<std::thread::id> workerId{};
  RepeatCallback callback = nullptr;
  void* context = nullptr;
  std::atomic<uint32_t> interval{1000};
  RepeatClock* clock = nullptr;
  std::mutex control;  // start and stop from the GUI thread
};

RepeatTimer& Timer() {
  static RepeatTimer* timer = new RepeatTimer();  // outlives static destruction
  return *timer;
}

RepeatClock& Clock() {
  static SystemRepeatClock system;
  RepeatTimer& timer = Timer();
  return timer.clock ? *timer.clock : system;
}

void WorkerMain() {
  RepeatTimer& timer = Timer();
  // The starter publishes the id once the thread object exists.
  while (timer.workerId.load() != std::this_thread::get_id()) std::this_thread::yield();
  timer.event.Reset();
  RepeatClock& clock = Clock();
  while (!timer.stop.load()) {
    if (clock.Wait(timer.event, timer.interval.load()) || timer.stop.load()) break;
    timer.callback(timer.context);
  }
}

void StopLocked(RepeatTimer& timer) {
  timer.stop.store(true);
  timer.event.Set();
  if (timer.worker.joinable()) timer.worker.join();
  timer.workerId.store(std::thread::id());
}

}  // namespace

void SetRepeatClock(RepeatClock* clock) { Timer().clock = clock; }

void StartRepeat(RepeatCallback callback, void* context, uint32_t interval) {
  RepeatTimer& timer = Timer();
  std::lock_guard<std::mutex> lock(timer.control);
  StopLocked(timer);
  timer.callback = callback;
  timer.context = context;
  timer.interval.store(interval);
  timer.stop.store(false);
  if (!callback) return;
  timer.worker = std::thread(WorkerMain);
  timer.workerId.store(timer.worker.get_id());
}

void StopRepeat() {
  RepeatTimer& timer = Timer();
  if (timer.workerId.load() == std::this_thread::get_id()) {
    timer.stop.store(true);
    return;
  }
  std::lock_guard<std::mutex> lock(timer.control);
  StopLocked(timer);
}

void RequestRepeatStop() { Timer().stop.store(true); }

void StopRepeatFor(const void* context) {
  RepeatTimer& timer = Timer();
  if (timer.workerId.load() == std::this_thread::get_id()) return;
  std::lock_guard<std::mutex> lock(timer.control);
  if (timer.context == context && timer.worker.joinable()) StopLocked(timer);
}

void SetRepeatInterval(uint32_t interval) { Timer().interval.store(interval); }
uint32_t RepeatInterval() { return Timer().interval.load(); }

bool RepeatRunning() {
  RepeatTimer& timer = Timer();
  std::lock_guard<std::mutex> lock(timer.control);
  return timer.worker.joinable() && !timer.stop.load();
}

}  // namespace tapsmith
