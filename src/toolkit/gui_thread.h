// Work handed to the GUI thread. Only the GUI thread may call the platform
// for a window (show, move, focus, capture, titles, repaint requests); the
// auto-repeat worker's ticks (spin arrows, the caret blink, the delayed
// submenu) post what they need here instead, and the window procedure of the
// target's native window runs it.
#pragma once

#include <cstdint>

namespace tapsmith {

class Zell_Window;

// The one message that carries a task: wParam is the task's number.
inline constexpr uint32_t kMessageGuiTask = 0x8000;

using GuiTask = void (*)(void* context, Zell_Window* target);

// Runs task(context, target) on the GUI thread when its message loop next
// dispatches (later, and in order, also when called on the GUI thread). A
// task whose target is destroyed first is dropped unrun. Any thread. False
// when it cannot be posted (the target's native window was never made, or
// the platform is not running): the task will never run.
[[nodiscard]] bool RunOnGuiThread(Zell_Window* target, GuiTask task, void* context);

// True on the thread that created the window (the GUI thread).
bool OnGuiThreadOf(const Zell_Window* window);

// For the toolkit itself: runs the task a kMessageGuiTask names, and drops
// the tasks of a window being destroyed.
void RunPostedGuiTask(uintptr_t number);
void ForgetGuiTasks(const Zell_Window* target);

}  // namespace tapsmith
