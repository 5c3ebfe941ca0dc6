// The window tree: bounds and limits, anchors, child order, destruction and
// the quit message, enabling from another thread, screen positions.
#include <thread>

#include "toolkit/frame_window.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

using WindowModelTest = ToolkitTest;

TEST_F(WindowModelTest, SetBoundsClampsToLimits) {
  struct Case {
    int32_t minW, maxW, asked, expected;
  };
  // The minimum is applied after the maximum, so {60, 40, 10} and {60, 40, 100} both give 60.
  const Case cases[] = {
      {0, 0, 500, 500},   // no limits
      {50, 0, 10, 50},    // below the minimum
      {0, 80, 100, 80},   // above the maximum
      {60, 40, 100, 60},  // minimum wins over a smaller maximum
      {60, 40, 10, 60},
  };
  auto* top = MakeTopWindow(0, 0, 400, 300);
  for (const Case& c : cases) {
    auto* child = new ProbeWindow(top, 0, 0, 20, 20);
    child->minWidth = c.minW;
    child->maxWidth = c.maxW;
    // The height gets the same limits, so it is expected to clamp the same way.
    child->minHeight = c.minW;
    child->maxHeight = c.maxW;
    child->SetBounds(5, 6, c.asked, c.asked);
    EXPECT_EQ(child->width, c.expected) << c.minW << " " << c.maxW << " " << c.asked;
    EXPECT_EQ(child->height, c.expected);
    EXPECT_EQ(child->x, 5);
    delete child;
  }
  delete top;
}

TEST_F(WindowModelTest, NativeSetBoundsMovesThePlatformWindow) {
  auto* top = MakeTopWindow(10, 20, 200, 100);
  // On a native window, SetBounds moves the platform window at once, with no flush.
  top->SetBounds(30, 40, 250, 150);
  PlatformRect rect = GetNativeWindowRect(top->NativeHandle());
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.top, 40);
  EXPECT_EQ(rect.Width(), 250);
  EXPECT_EQ(top->x, 30);
  EXPECT_EQ(top->width, 250);
  EXPECT_EQ(top->height, 150);
  delete top;
}

TEST_F(WindowModelTest, MaximisingHonoursTheMinimumOverASmallerMaximum) {
  auto* top = MakeTopWindow(0, 0, 400, 300);
  // Maximising gives the minimum of 350x250, even though the requested maximum is smaller.
  top->SetSizeLimits(350, 250, 200, 100);
  top->Maximize();
  FlushMessages();
  EXPECT_EQ(top->width, 350) << "the minimum wins, as in SetBounds";
  EXPECT_EQ(top->height, 250);
  delete top;
}

TEST_F(WindowModelTest, AnchoredChildrenFollowTheParentsSize) {
  auto* top = MakeTopWindow(0, 0, 200, 100);
  auto* stretch = new ProbeWindow(top, 10, 10, 50, 20);
  stretch->SetOptions(Zell_Window::AnchorWidth | Zell_Window::AnchorBottom);
  auto* corner = new ProbeWindow(top, 150, 70, 40, 20);
  corner->SetOptions(Zell_Window::AnchorRight | Zell_Window::AnchorBottom);
  auto* fixed = new ProbeWindow(top, 5, 5, 10, 10);
  // Trace: the parent grows by 60 in width and 30 in height. stretch widens from 50 to 110 and
  // moves down from 10 to 40, keeping its height. corner moves from (150,70) to (210,100), keeping
  // its size. fixed, with no anchors, stays put.
  top->SetBounds(0, 0, 260, 130);
  EXPECT_EQ(stretch->width, 110);
  EXPECT_EQ(stretch->x, 10);
  EXPECT_EQ(stretch->y, 40);
  EXPECT_EQ(stretch->height, 20);
  EXPECT_EQ(corner->x, 210);
  EXPECT_EQ(corner->y, 100);
  EXPECT_EQ(corner->width, 40);
  EXPECT_EQ(fixed->x, 5);
  EXPECT_EQ(fixed->width, 10);
  delete top;
}

std::vector<Zell_Window*> Children(Zell_Window* parent) {
  std::vector<Zell_Window*> out;
  // Walks the sibling list from its head.
  for (Zell_Window* c = parent->FirstChild(); c; c = c->NextSibling()) out.push_back(c);
  return out;
}

TEST_F(WindowModelTest, ChildrenArePushedAtTheHeadAndReordered) {
  auto* top = MakeTopWindow(0, 0, 100, 100);
  auto* a = new ProbeWindow(top, 0, 0, 10, 10);
  auto* b = new ProbeWindow(top, 0, 0, 10, 10);
  auto* c = new ProbeWindow(top, 0, 0, 10, 10);
  // Each new child goes to the head of the list, so the order is the reverse of creation.
  EXPECT_EQ(Children(top), (std::vector<Zell_Window*>{c, b, a}));
  EXPECT_EQ(a->Root(), top);
  EXPECT_EQ(a->FontFace(), "Tahoma");
  // An index past the end moves the child to the last place.
  top->MoveChildToIndex(c, 99);
  EXPECT_EQ(Children(top), (std::vector<Zell_Window*>{b, a, c}));
  top->MoveChildToIndex(a, 0);
  EXPECT_EQ(Children(top), (std::vector<Zell_Window*>{a, b, c}));
  top->MoveChildToIndex(c, 1);
  EXPECT_EQ(Children(top), (std::vector<Zell_Window*>{a, c, b}));
  // Deleting a child unlinks it from its parent's list.
  delete b;
  EXPECT_EQ(Children(top), (std::vector<Zell_Window*>{a, c}));
  delete top;
}

TEST_F(WindowModelTest, NewWindowStateAndDefaults) {
  auto* top = new ProbeWindow(nullptr, 0, 0, 100, 100, Zell_Window::NoQuitOnDestroy);
  // A new top window starts with only kStateRepaintWhole set, the title "Untitled", ModalResult -1
  // and the Focusable option.
  EXPECT_EQ(top->StateBits(), uint32_t{kStateRepaintWhole});
  EXPECT_EQ(top->Text(), "Untitled");
  EXPECT_EQ(top->ModalResult(), -1);
  EXPECT_TRUE(top->HasOption(Zell_Window::Focusable));
  EXPECT_EQ(HeadlessWindowTitle(top->NativeHandle()), "Untitled");
  top->SetText("Filter");
  EXPECT_EQ(HeadlessWindowTitle(top->NativeHandle()), "Filter");
  auto* child = new ProbeWindow(top, 0, 0, 10, 10, Zell_Window::Framed);
  // On a child, the Framed flag is dropped, and it is neither focusable nor given a native handle.
  EXPECT_FALSE(child->HasFlag(Zell_Window::Framed));
  EXPECT_FALSE(child->HasOption(Zell_Window::Focusable));
  EXPECT_EQ(child->NativeHandle(), 0u);
  delete top;
}

bool QuitPending() {
  Message message;
  // Loops over PeekMessage until it returns false or a quit message is seen.
  while (PeekMessage(message, true)) {
    if (message.code == kMessageQuit) return true;
  }
  return false;
}

TEST_F(WindowModelTest, DestroyingTheMainWindowPostsQuit) {
  auto* second = new ProbeWindow(nullptr, 0, 0, 50, 50, Zell_Window::NoQuitOnDestroy);
  // A window made with NoQuitOnDestroy posts no quit when deleted.
  delete second;
  EXPECT_FALSE(QuitPending());
  auto* main = new ProbeWindow(nullptr, 0, 0, 50, 50, 0);
  new ProbeWindow(main, 0, 0, 10, 10);
  // Deleting a window made without that flag, which still has a child, posts a quit, after which
  // PumpMessage returns 0.
  delete main;
  EXPECT_TRUE(QuitPending());
  EXPECT_EQ(PumpMessage(false), 0);
}

TEST_F(WindowModelTest, CloseOfANativeWindowDestroysItThroughItsCloseMessage) {
  auto* top = MakeTopWindow(0, 0, 50, 50);
  NativeWindow handle = top->NativeHandle();
  // OwnWindow gives the child its own native window, owned by the top's native window.
  auto* owned = new ProbeWindow(top, 0, 0, 20, 20, Zell_Window::OwnWindow);
  ASSERT_NE(owned->NativeHandle(), 0u);
  EXPECT_EQ(top->FirstNativeChild(), owned);
  EXPECT_EQ(GetWindowOwner(owned->NativeHandle()), handle);
  owned->Close();
  EXPECT_TRUE(IsNativeWindow(owned->NativeHandle()));  // posted, not yet served
  FlushMessages();
  EXPECT_EQ(top->FirstNativeChild(), nullptr);
  // Closing the top goes through its posted close message too, and the flush destroys the native
  // window.
  top->Close();
  FlushMessages();
  EXPECT_FALSE(IsNativeWindow(handle));
}

TEST_F(WindowModelTest, EnablingFromAnotherThreadWaitsForTheGuiThread) {
  auto* top = MakeTopWindow(0, 0, 50, 50);
  // The disable made on a plain std::thread is not applied until the GUI thread's flush.
  std::thread worker([top] { top->SetEnabled(false); });
  worker.join();
  EXPECT_EQ(top->IsEnabled(), true);
  EXPECT_TRUE(IsNativeWindowEnabled(top->NativeHandle()));
  FlushMessages();
  EXPECT_EQ(top->IsEnabled(), false);
  EXPECT_FALSE(IsNativeWindowEnabled(top->NativeHandle()));
  delete top;
}

TEST_F(WindowModelTest, ScreenPositionsAddTheChain) {
  auto* top = MakeTopWindow(100, 50, 300, 200);
  auto* group = new ProbeWindow(top, 10, 20, 100, 100);
  auto* leaf = new ProbeWindow(group, 3, 4, 10, 10);
  int32_t x = 1, y = 2;
  leaf->ToScreen(x, y);
  // 100 + 10 + 3 + 1 = 114, and 50 + 20 + 4 + 2 = 76.
  EXPECT_EQ(x, 100 + 10 + 3 + 1);
  EXPECT_EQ(y, 50 + 20 + 4 + 2);
  PlatformRect area;
  int32_t px = 0, py = 0;
  ASSERT_TRUE(leaf->MonitorArea(px, py, area));
  // The monitor area's right and bottom are inclusive, so a 1920x1080 monitor ends at 1919 and
  // 1079.
  EXPECT_EQ(area.right, 1919);  // inclusive
  EXPECT_EQ(area.bottom, 1079);
  delete top;
}

TEST_F(WindowModelTest, CentringUsesHalvesRoundedDown) {
  auto* top = MakeTopWindow(0, 0, 301, 201);
  auto* child = new ProbeWindow(top, 0, 0, 100, 50);
  child->Center();
  // (301 - 100) / 2 = 100 and (201 - 50) / 2 = 75, halves rounded down.
  EXPECT_EQ(child->x, 100);
  EXPECT_EQ(child->y, 75);
  top->Center();  // the default work area is 1920 x 1040
  EXPECT_EQ(top->x, (1920 - 301) / 2);
  EXPECT_EQ(top->y, (1040 - 201) / 2);
  delete top;
}

TEST_F(WindowModelTest, FrameWindowOffEveryMonitorIsCentredWhenShown) {
  auto* frame = new Zell_FrameWindow(nullptr, 5000, 5000, 200, 100, Zell_Window::NoQuitOnDestroy);
  frame->Show();
  // A frame placed at (5000,5000) is off every monitor and is centred when shown, at (860, 470). A
  // frame on the screen keeps its place.
  EXPECT_EQ(frame->x, (1920 - 200) / 2);
  EXPECT_EQ(frame->y, (1040 - 100) / 2);
  auto* onScreen = new Zell_FrameWindow(nullptr, 40, 30, 200, 100, Zell_Window::NoQuitOnDestroy);
  onScreen->Show();
  EXPECT_EQ(onScreen->x, 40);
  delete frame;
  delete onScreen;
}

TEST_F(WindowModelTest, WidgetOptionsRepaintOnlyWithRepaintOnState) {
  auto* top = MakeTopWindow(0, 0, 100, 100);
  auto* plain = new ProbeWindow(top, 0, 0, 10, 10);
  auto* watched = new ProbeWindow(top, 20, 0, 10, 10, Zell_Window::RepaintOnState);
  for (auto* w : {plain, watched}) w->Show();
  FlushMessages();
  // 128 is just an option bit here. Only the RepaintOnState window marks itself for repaint when
  // its options change, and only when they actually change.
  plain->SetOptions(128);
  watched->SetOptions(128 | Zell_Window::Focusable);
  EXPECT_FALSE(plain->HasState(kStateRepaintWhole));
  EXPECT_TRUE(watched->HasState(kStateRepaintWhole));
  EXPECT_TRUE(watched->HasOption(128 | Zell_Window::Focusable));
  FlushMessages();
  watched->SetOptions(128);  // no change, no repaint
  EXPECT_FALSE(watched->HasState(kStateRepaintWhole));
  watched->ClearOptions(128);
  EXPECT_TRUE(watched->HasState(kStateRepaintWhole));
  EXPECT_FALSE(watched->HasOption(128));
  // The Topmost option is mirrored onto the native window in both directions.
  top->SetOptions(Zell_Window::Topmost);
  EXPECT_TRUE(HeadlessWindowTopmost(top->NativeHandle()));
  top->ClearOptions(Zell_Window::Topmost);
  EXPECT_FALSE(HeadlessWindowTopmost(top->NativeHandle()));
  delete top;
}

TEST_F(WindowModelTest, HideDropsBackBuffersOfTheTree) {
  auto* top = MakeTopWindow(0, 0, 100, 100);
  auto* child = new ProbeWindow(top, 0, 0, 50, 50);
  child->Show();
  FlushMessages();
  ASSERT_TRUE(child->HasBackBuffer());
  // Hiding the child drops its back buffer.
  child->Hide();
  EXPECT_FALSE(child->HasBackBuffer());
  EXPECT_FALSE(child->IsVisible());
  delete top;
}

}  // namespace
}  // namespace tapsmith::testing
