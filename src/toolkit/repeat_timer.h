// The auto-repeat timer: one worker thread at a time that calls a tick
// callback after each interval until it is stopped. It drives auto-repeat
// buttons, spin arrows, the caret blink, scroll-bar paging and submenus.
// The tick runs on the worker: it may change values, set widget bits and
// invalidate windows, nothing else.
#pragma once

#include <cstdint>

#include "runtime/worker_thread.h"

namespace tapsmith {

// How the worker waits; replaced by tests to run the timer on a fake clock.
class RepeatClock {
 public:
  virtual ~RepeatClock() = default;
  // Waits up to `milliseconds` for the event; true when it was set.
  virtual bool Wait(AutoResetEvent& event, uint32_t milliseconds) = 0;
};
// Null restores the real clock. Only while no worker runs.
void SetRepeatClock(RepeatClock* clock);

using RepeatCallback = void (*)(void* context);

// Stops a running worker (and joins it), then starts a new one that calls
// callback(context) every `interval` milliseconds. GUI thread, or a tick on
// the worker, which then goes on with the new callback. False when no thread
// could be started (or the callback is null): it is then never called.
[[nodiscard]] bool StartRepeat(RepeatCallback callback, void* context, uint32_t interval);
// Stops and joins the worker. From the worker itself it only asks it to stop.
void StopRepeat();
// Only raises the stop flag: the worker ends at its next wake-up and is
// joined by the next start or stop (entry fields losing the focus). Any thread.
void RequestRepeatStop();
// Stops the worker if it serves `context` (a window going away).
void StopRepeatFor(const void* context);
// The wait before the next tick; tick callbacks change it.
void SetRepeatInterval(uint32_t interval);
uint32_t RepeatInterval();
bool RepeatRunning();

}  // namespace tapsmith
