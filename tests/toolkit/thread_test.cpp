// The auto-repeat worker changing windows while the GUI thread paints:
// invalidation from the worker, widget bits, and enabling a native window
// through the posted enable message.
#include <atomic>
#include <chrono>

#include "fake_repeat_clock.h"
#include "toolkit/frame_window.h"
#include "toolkit/repeat_timer.h"
#include "toolkit/zell_button.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

using ThreadTest = ToolkitTest;

struct Shared {
  std::vector<Zell_Window*> children;
  Zell_FrameWindow* other = nullptr;
  std::atomic<int> ticks{0};
};

void Tick(void* context) {
  auto* shared = static_cast<Shared*>(context);
  int tick = shared->ticks.load();
  for (Zell_Window* child : shared->children) {
    child->SetWidgetState(kStateFirstWidget);
    child->Invalidate(true);
    child->ClearWidgetState(kStateFirstWidget);
  }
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
  while (shared.ticks.load() < 200 && std::chrono::steady_clock::now() < deadline) {
    Message message;
    if (GetMessageTimeout(message, 5)) {
      passes += message.code == kMessagePaint;
      DispatchMessage(message);
    }
  }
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

TEST_F(ThreadTest, WorkerDisablingAFocusedChildLeavesThePlatformToTheGuiThread) {
  auto* top = new ProbeWindow(nullptr, 0, 0, 200, 100, Zell_Window::NoQuitOnDestroy | Zell_Window::Framed);
  top->Show();
  FlushMessages();
  auto* field = new ProbeWindow(top, 10, 10, 50, 20);
  field->SetOptions(Zell_Window::Focusable);
  field->Show();
  field->Focus();
  field->CaptureMouse();
  FlushMessages();
  ASSERT_EQ(GetCaptureWindow(), top->NativeHandle());
  static std::atomic<bool> done{false};
  done = false;
  // A value handler run from a spin arrow's repeat disables a field.
  ASSERT_TRUE(StartRepeat(
      [](void* context) {
        static_cast<Zell_Window*>(context)->SetEnabled(false);
        done = true;
        StopRepeat();
      },
      field, 1));
  ASSERT_TRUE(EventuallyTrue([] { return done.load(); }));
  StopRepeat();
  EXPECT_EQ(field->IsEnabled(), false);
  EXPECT_EQ(GetCaptureWindow(), top->NativeHandle()) << "the worker called into the platform";
  size_t keys = field->keys.size();
  HeadlessKey(kKeyA, true);
  FlushMessages();
  EXPECT_EQ(field->keys.size(), keys) << "a disabled field took keys";
  delete top;
}

}  // namespace
}  // namespace tapsmith::testing
