// The auto-repeat worker changing windows while the GUI thread paints:
// invalidation from the worker, widget bits, and enabling a native window
// through the posted enable message.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "fake_repeat_clock.h"
#include "toolkit/frame_window.h"
#include "toolkit/gui_thread.h"
#include "toolkit/repeat_timer.h"
#include "toolkit/zell_button.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

using ThreadTest = ToolkitTest;

// State handed to Tick through its void* context. The window pointers are filled before
// StartRepeat, and ticks is atomic because both the worker and the GUI loop read it.
struct Shared {
  std::vector<Zell_Window*> children;
  Zell_FrameWindow* other = nullptr;
  std::atomic<int> ticks{0};
};

// Runs on the repeat worker. It sets and clears a widget bit around an invalidation, and disables
// the frame on even ticks and enables it on odd ones.
void Tick(void* context) {
  auto* shared = static_cast<Shared*>(context);
  int tick = shared->ticks.load();
  for (Zell_Window* child : shared->children) {
    child->SetWidgetState(kStateFirstWidget);
    child->Invalidate(true);
    child->ClearWidgetState(kStateFirstWidget);
  }
  // As EnablingFromAnotherThreadWaitsForTheGuiThread shows, an enable from off the GUI thread
  // takes effect only when the GUI thread serves the posted message.
  shared->other->SetEnabled(tick % 2 != 0);
  shared->ticks.fetch_add(1);
  if (tick + 1 >= 200) StopRepeat();  // from the worker: only asks it to stop
}

TEST_F(ThreadTest, WorkerInvalidatesAndEnablesWhileTheGuiThreadPaints) {
  auto* top = MakeTopWindow(0, 0, 400, 300);
  Shared shared;
  for (int i = 0; i < 30; ++i) {
    auto* button = new Zell_TextButton(top, (i % 6) * 60, (i / 6) * 40, 55, 35, "Tick");
    button->Show();
    shared.children.push_back(button);
  }
  shared.other = new Zell_FrameWindow(nullptr, 500, 100, 100, 100, Zell_Window::NoQuitOnDestroy);
  shared.other->Show();
  FlushMessages();
  ASSERT_TRUE(StartRepeat(Tick, &shared, 1));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int passes = 0;
  // The GUI thread keeps serving messages and counts paint messages until 200 ticks have run or 20
  // seconds pass.
  while (shared.ticks.load() < 200 && std::chrono::steady_clock::now() < deadline) {
    Message message;
    if (GetMessageTimeout(message, 5)) {
      passes += message.code == kMessagePaint;
      DispatchMessage(message);
    }
  }
  // Stopping again from the GUI thread ends the worker before the checks. The flush then applies
  // any posted enables and pending repaints.
  StopRepeat();
  FlushMessages();
  EXPECT_GE(shared.ticks.load(), 200);
  EXPECT_GT(passes, 0);
  // The last tick (an odd count of 200) disabled nothing: tick 199 enabled it.
  EXPECT_EQ(shared.other->IsEnabled(), true);
  EXPECT_TRUE(IsNativeWindowEnabled(shared.other->NativeHandle()));
  EXPECT_EQ(shared.other->disableCount, 0);
  // Everything the worker asked for has been painted.
  EXPECT_FALSE(top->HasState(kStateRepaintRequested | kStateRepaintWhole | kStateRepaintChild));
  for (Zell_Window* child : shared.children) EXPECT_FALSE(child->HasState(kStateRepaintWhole));
  delete shared.other;
  delete top;
}

// Runs `work(context)` once on the repeat worker and waits until it has run.
void OnWorker(void (*work)(void*), void* context) {
  // Job lives on OnWorker's stack. The wait on done keeps it in place while the worker uses it.
  struct Job {
    void (*work)(void*);
    void* context;
    std::atomic<bool> done{false};
  } job{work, context};
  ASSERT_TRUE(StartRepeat(
      [](void* c) {
        auto* j = static_cast<Job*>(c);
        j->work(j->context);
        j->done = true;
        StopRepeat();
      },
      &job, 1));
  ASSERT_TRUE(EventuallyTrue([&] { return job.done.load(); }));
  StopRepeat();
}

TEST_F(ThreadTest, WorkerDisablingAFocusedChildLeavesFocusAndCaptureToTheGuiThread) {
  auto* top = new ProbeWindow(nullptr, 0, 0, 200, 100, Zell_Window::NoQuitOnDestroy | Zell_Window::Framed);
  top->Show();
  FlushMessages();
  auto* field = new ProbeWindow(top, 10, 10, 50, 20);
  field->SetOptions(Zell_Window::Focusable);
  field->Show();
  field->Focus();
  field->CaptureMouse();
  FlushMessages();
  // The field has no native window, so the capture is held by its native top window.
  ASSERT_EQ(GetCaptureWindow(), top->NativeHandle());
  // The count of platform calls made off the GUI thread is snapshotted before the worker runs and
  // compared after.
  uint32_t offThread = PlatformCallsOffGuiThread();
  // A value handler run from a spin arrow's repeat disables a field.
  OnWorker([](void* context) { static_cast<Zell_Window*>(context)->SetEnabled(false); }, field);
  EXPECT_EQ(PlatformCallsOffGuiThread(), offThread) << "the worker called into the platform";
  EXPECT_TRUE(field->IsEnabled()) << "applied by the GUI thread";
  FlushMessages();
  EXPECT_FALSE(field->IsEnabled());
  EXPECT_FALSE(field->HasFocus());
  EXPECT_FALSE(field->HoldsCapture());
  EXPECT_EQ(GetCaptureWindow(), 0u);
  size_t keys = field->keys.size();
  // A key sent after the disable is applied must not reach the field.
  HeadlessKey(kKeyA, true);
  FlushMessages();
  EXPECT_EQ(field->keys.size(), keys) << "a disabled field took keys";
  delete top;
}

TEST_F(ThreadTest, WorkerSettingANativeTitleLeavesThePlatformToTheGuiThread) {
  auto* top = MakeTopWindow(0, 0, 100, 50);
  uint32_t offThread = PlatformCallsOffGuiThread();
  // The model's text changes at once, but the native title changes only after the flush.
  OnWorker([](void* context) { static_cast<Zell_Window*>(context)->SetText("From the worker"); }, top);
  EXPECT_EQ(PlatformCallsOffGuiThread(), offThread) << "the worker called into the platform";
  EXPECT_EQ(top->Text(), "From the worker");
  FlushMessages();
  EXPECT_EQ(HeadlessWindowTitle(top->NativeHandle()), "From the worker");
  delete top;
}

TEST_F(ThreadTest, GuiTasksRunInOrderAndNotForADestroyedTarget) {
  auto* top = MakeTopWindow(0, 0, 100, 50);
  auto* doomed = new ProbeWindow(top, 0, 0, 10, 10);
  std::vector<int> ran;
  // Each run appends the log's current size, so two runs leave {0, 1}.
  auto record = [](void* context, Zell_Window*) {
    auto* log = static_cast<std::vector<int>*>(context);
    log->push_back(static_cast<int>(log->size()));
  };
  ASSERT_TRUE(RunOnGuiThread(top, record, &ran));
  // The FAIL fires only if this task runs, which it must not once doomed is deleted.
  ASSERT_TRUE(RunOnGuiThread(doomed, [](void*, Zell_Window*) { FAIL() << "ran for a destroyed window"; }, nullptr));
  ASSERT_TRUE(RunOnGuiThread(top, record, &ran));
  EXPECT_TRUE(ran.empty()) << "posted, not run at once";
  delete doomed;
  FlushMessages();
  EXPECT_EQ(ran, (std::vector<int>{0, 1}));
  // A null target is refused.
  EXPECT_FALSE(RunOnGuiThread(nullptr, record, &ran));
  delete top;
}

// Threads of this process.
size_t ThreadCount() {
  size_t count = 0;
  // Counts the entries of /proc/self/task, one per thread; this works on Linux only.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Trace: the first callback runs after the 500 wait and restarts the timer with 250. Allow(4) then
// lets three 250 waits pass, giving three second-callback runs and the waits {500, 250, 250, 250}.
TEST_F(ThreadTest, ATickThatRestartsTheTimerGoesOnWithTheNewCallbackOnTheSameWorker) {
  size_t threads = ThreadCount();
  FakeRepeatClock clock;
  SetRepeatClock(&clock);
  struct Record {
    std::mutex mutex;
    std::vector<std::thread::id> firstThreads, secondThreads;
    std::atomic<bool> restarted{false};
  };
  // Captureless lambdas cannot capture, so the callbacks reach the record and the second callback
  // through statics.
  static Record* record = nullptr;
  Record local;
  record = &local;
  auto second = [](void*) {
    std::lock_guard<std::mutex> lock(record->mutex);
    record->secondThreads.push_back(std::this_thread::get_id());
  };
  static RepeatCallback secondCallback = nullptr;
  secondCallback = second;
  ASSERT_TRUE(StartRepeat(
      [](void*) {
        {
          std::lock_guard<std::mutex> lock(record->mutex);
          record->firstThreads.push_back(std::this_thread::get_id());
        }
        record->restarted = StartRepeat(secondCallback, nullptr, 250);
      },
      nullptr, 500));
  clock.Allow(4);
  ASSERT_TRUE(EventuallyTrue([&] {
    std::lock_guard<std::mutex> lock(local.mutex);
    return local.secondThreads.size() == 3;
  }));
  StopRepeat();
  EXPECT_FALSE(RepeatRunning());
  // A thread count equal to the starting one shows that no worker is left after StopRepeat.
  EXPECT_EQ(ThreadCount(), threads) << "a worker was left running";
  EXPECT_TRUE(local.restarted.load());
  ASSERT_EQ(local.firstThreads.size(), 1u);
  for (std::thread::id id : local.secondThreads) EXPECT_EQ(id, local.firstThreads[0]) << "a second worker ran";
  EXPECT_EQ(clock.Waits(), (std::vector<uint32_t>{500, 250, 250, 250}));
  SetRepeatClock(nullptr);
}

}  // namespace
}  // namespace tapsmith::testing
