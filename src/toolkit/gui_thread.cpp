// Tasks posted to the GUI thread: kept here until their message arrives, so
// that a window's destruction can drop its tasks before they run.
#include "toolkit/gui_thread.h"

#include <mutex>

#include "toolkit/zell_window.h"

namespace tapsmith {

namespace {

// number identifies the task in the posted message, and target lets ForgetGuiTasks drop it.
struct PendingTask {
  uintptr_t number;
  Zell_Window* target;
  GuiTask task;
  void* context;
};

struct PendingTasks {
  std::mutex mutex;
  ZoneVector<PendingTask> tasks;
  uintptr_t lastNumber = 0;
};

PendingTasks& Pending() {
  static PendingTasks* pending = new PendingTasks();  // outlives static destruction
  return *pending;
}

}  // namespace

bool OnGuiThreadOf(const Zell_Window* window) { return CurrentThreadId() == window->OwnerThread(); }

bool RunOnGuiThread(Zell_Window* target, GuiTask task, void* context) {
  if (!target || !task) return false;
  // The message goes to the root window's native handle, whose message loop calls
  // RunPostedGuiTask.
  NativeWindow native = target->Root()->NativeHandle();
  if (!native) return false;
  PendingTasks& pending = Pending();
  uintptr_t number;
  {
    std::lock_guard<std::mutex> lock(pending.mutex);
    // Numbers start at 1 and rise, so each pending task is found by its own number.
    number = ++pending.lastNumber;
    pending.tasks.push_back({number, target, task, context});
  }
  // When posting fails, the entry is removed again so it never waits for a message that will not
  // come.
  if (PostMessage(native, kMessageGuiTask, number)) return true;
  std::lock_guard<std::mutex> lock(pending.mutex);
  for (auto it = pending.tasks.begin(); it != pending.tasks.end(); ++it) {
    if (it->number == number) {
      pending.tasks.erase(it);
      break;
    }
  }
  return false;
}

void RunPostedGuiTask(uintptr_t number) {
  PendingTasks& pending = Pending();
  // A number already run or forgotten is not found, so found.task stays null and nothing runs.
  PendingTask found{};
  {
    std::lock_guard<std::mutex> lock(pending.mutex);
    for (auto it = pending.tasks.begin(); it != pending.tasks.end(); ++it) {
      if (it->number == number) {
        found = *it;
        pending.tasks.erase(it);
        break;
      }
    }
  }
  // The task runs after the lock is released, so it may post or forget tasks itself.
  if (found.task) found.task(found.context, found.target);
}

void ForgetGuiTasks(const Zell_Window* target) {
  PendingTasks& pending = Pending();
  std::lock_guard<std::mutex> lock(pending.mutex);
  // Drops every task of the window. Their messages, when they arrive, find nothing.
  std::erase_if(pending.tasks, [target](const PendingTask& entry) { return entry.target == target; });
}

}  // namespace tapsmith
