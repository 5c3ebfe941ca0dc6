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
  // Changed by the GUI thread only while no worker runs, or by the worker
  // itself; read by StopRepeatFor from the GUI thread.
  std::atomic<RepeatCallback> callback{nullptr};
  std::atomic<void*> context{nullptr};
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
    timer.callback.load()(timer.context.load());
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
  if (timer.workerId.load() == std::this_thread::get_id()) {
    // A tick hands the timer on (a submenu's delay ending in another
    // repetition): the running worker goes on with the new callback. It
    // cannot join itself, and the control lock may be held by a GUI thread
    // that is joining it.
    if (!callback) {
      timer.stop.store(true);
      return false;
    }
    timer.callback.store(callback);
    timer.context.store(context);
    timer.interval.store(interval);
    timer.stop.store(false);
    return true;
  }
  std::lock_guard<std::mutex> lock(timer.control);
  StopLocked(timer);
  timer.callback.store(callback);
  timer.context.store(context);
  timer.interval.store(interval);
  timer.stop.store(false);
  if (!callback) return false;
  if (timer.worker.Start(&WorkerMain, nullptr)) return true;
  timer.callback.store(nullptr);
  timer.context.store(nullptr);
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
  if (timer.context.load() == context && timer.worker.Running()) StopLocked(timer);
}

void SetRepeatInterval(uint32_t interval) { Timer().interval.store(interval); }
uint32_t RepeatInterval() { return Timer().interval.load(); }

bool RepeatRunning() {
  RepeatTimer& timer = Timer();
  std::lock_guard<std::mutex> lock(timer.control);
  return timer.worker.Running() && !timer.stop.load();
}

}  // namespace tapsmith
