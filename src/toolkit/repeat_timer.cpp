// The auto-repeat timer and its one worker thread.
#include "toolkit/repeat_timer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace tapsmith {

namespace {

class SystemRepeatClock final : public RepeatClock {
 public:
  bool Wait(AutoResetEvent& event, uint32_t milliseconds) override { return event.Wait(milliseconds); }
};

struct RepeatTimer {
  AutoResetEvent event;
  std::atomic<bool> stop{false};
  WorkerThread worker;
  std::atomic<std::thread::id> workerId{};  // set by the worker itself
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

void WorkerMain(void*) {
  RepeatTimer& timer = Timer();
  // Published before the first tick, so a tick that stops the timer is known
  // to come from the worker.
  timer.workerId.store(std::this_thread::get_id());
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
  timer.worker.Join();
  timer.workerId.store(std::thread::id());
}

}  // namespace

void SetRepeatClock(RepeatClock* clock) { Timer().clock = clock; }

bool StartRepeat(RepeatCallback callback, void* context, uint32_t interval) {
  RepeatTimer& timer = Timer();
  std::lock_guard<std::mutex> lock(timer.control);
  StopLocked(timer);
  timer.callback = callback;
  timer.context = context;
  timer.interval.store(interval);
  timer.stop.store(false);
  if (!callback) return false;
  if (timer.worker.Start(&WorkerMain, nullptr)) return true;
  timer.callback = nullptr;
  timer.context = nullptr;
  return false;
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
  if (timer.context == context && timer.worker.Running()) StopLocked(timer);
}

void SetRepeatInterval(uint32_t interval) { Timer().interval.store(interval); }
uint32_t RepeatInterval() { return Timer().interval.load(); }

bool RepeatRunning() {
  RepeatTimer& timer = Timer();
  std::lock_guard<std::mutex> lock(timer.control);
  return timer.worker.Running() && !timer.stop.load();
}

}  // namespace tapsmith
