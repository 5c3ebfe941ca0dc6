// A repeat clock for tests: each wait returns at once as a time-out while the
// test has allowed ticks, advancing a virtual time; otherwise it waits for the
// event (a stop) only.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "toolkit/repeat_timer.h"

namespace tapsmith::testing {

class FakeRepeatClock : public RepeatClock {
 public:
  bool Wait(AutoResetEvent& event, uint32_t milliseconds) override {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (allowed_ > 0) {
          --allowed_;
          waits_.push_back(milliseconds);
          now_.fetch_add(milliseconds);
          return false;
        }
      }
      if (event.Wait(1)) return true;
    }
  }
  void Allow(int ticks) {
    std::lock_guard<std::mutex> lock(mutex_);
    allowed_ += ticks;
  }
  // Ticks allowed and not yet taken by a worker.
  int Unused() {
    std::lock_guard<std::mutex> lock(mutex_);
    return allowed_;
  }
  uint64_t Now() const { return now_.load(); }
  std::vector<uint32_t> Waits() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waits_;
  }

 private:
  std::mutex mutex_;
  int allowed_ = 0;
  std::vector<uint32_t> waits_;
  std::atomic<uint64_t> now_{0};
};

// Waits (a bounded real time) until the predicate holds.
template <typename Predicate>
bool EventuallyTrue(Predicate predicate) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace tapsmith::testing
