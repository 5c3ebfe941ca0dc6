// Event dispatch: hit testing, focus on press, TAB order, capture, typed
// surrogates, size limits while dragging, minimised windows and cursors.
#include <algorithm>

#include "toolkit/frame_window.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

using DispatchTest = ToolkitTest;

// A framed top window (it takes the system focus like a dialog).
ProbeWindow* MakeFramedWindow() {
  // The window is flushed after Show so that it is fully shown before a test sends it input.
  auto* top = new ProbeWindow(nullptr, 100, 100, 300, 200, Zell_Window::NoQuitOnDestroy | Zell_Window::Framed);
  top->Show();
  FlushMessages();
  return top;
}

// No flush happens here; callers flush when they need painting or a settled state.
ProbeWindow* MakeChild(Zell_Window* parent, int32_t x, int32_t y, int32_t w, int32_t h, bool focusable) {
  auto* child = new ProbeWindow(parent, x, y, w, h);
  if (focusable) child->SetOptions(Zell_Window::Focusable);
  child->Show();
  return child;
}

// The click at (40, 40) lies inside both children, since first covers 10..59 and second 30..79. In
// the child list, first comes after second and gets the click, at 40 - 10 = 30 in its own
// coordinates.
TEST_F(DispatchTest, OverlappingChildrenTheLaterOneGetsTheClick) {
  auto* top = MakeFramedWindow();
  auto* first = MakeChild(top, 10, 10, 50, 50, false);
  auto* second = MakeChild(top, 30, 30, 50, 50, false);
  // The list holds second, first: the later one in list order is first.
  ASSERT_EQ(top->FirstChild(), second);
  FlushMessages();
  ClickAt(top, 40, 40);
  ASSERT_FALSE(first->mice.empty());
  EXPECT_TRUE(second->mice.empty());
  EXPECT_EQ(first->mice.back().x, 30);  // relative to the child
  EXPECT_EQ(first->mice.back().y, 30);
  EXPECT_EQ(ColourFromPixel(0), 0u);
  // Hidden and disabled children are skipped.
  first->SetEnabled(false);
  ClickAt(top, 40, 40);
  EXPECT_FALSE(second->mice.empty());
  delete top;
}

// (35, 36) becomes (15, 16) inside group and (5, 6) inside leaf. Only the deepest window hit
// receives it.
TEST_F(DispatchTest, NestedHitTestingReachesTheDeepestWindow) {
  auto* top = MakeFramedWindow();
  auto* group = MakeChild(top, 20, 20, 100, 100, false);
  auto* leaf = MakeChild(group, 10, 10, 20, 20, false);
  ClickAt(top, 35, 36);
  ASSERT_FALSE(leaf->mice.empty());
  EXPECT_EQ(leaf->mice.back().x, 5);
  EXPECT_EQ(leaf->mice.back().y, 6);
  EXPECT_TRUE(group->mice.empty());
  delete top;
}

// inner is not focusable, so the press focuses field, its nearest focusable ancestor, while inner
// still receives the mouse event.
TEST_F(DispatchTest, PressFocusesTheNearestFocusableAncestor) {
  auto* top = MakeFramedWindow();
  auto* field = MakeChild(top, 10, 10, 100, 50, true);
  auto* inner = MakeChild(field, 5, 5, 20, 20, false);
  ClickAt(top, 20, 20);  // on inner
  EXPECT_FALSE(inner->mice.empty());
  EXPECT_EQ(top->FocusChild(), field);
  ASSERT_FALSE(field->focusEvents.empty());
  EXPECT_TRUE(field->focusEvents.back());
  // Keys now go to the focus child first.
  HeadlessKey(kKeyA, true);
  FlushMessages();
  ASSERT_FALSE(field->keys.empty());
  EXPECT_EQ(field->keys.back().first, KeyKind::kDown);
  EXPECT_EQ(field->keys.back().second, uint32_t{kKeyA});
  delete top;
}

// The press is dropped both through the headless pointer and when the message is handed to the
// window directly.
TEST_F(DispatchTest, PressInsideADisabledNativeWindowIsDropped) {
  auto* top = MakeFramedWindow();
  auto* child = MakeChild(top, 10, 10, 100, 50, true);
  top->SetEnabled(false);
  ClickAt(top, 20, 20);
  EXPECT_TRUE(child->mice.empty());
  EXPECT_NE(top->FocusChild(), child);
  // Also when the message reaches the window directly.
  top->HandleMessage(kMessageLeftDown, kMouseLeft, PackPoint(20, 20));
  EXPECT_TRUE(child->mice.empty());
  delete top;
}

// Tab order follows tabIndex, with a at 3, c at 5 and b at 7. Starting from a, focus goes to c,
// then b, then wraps around to a and c, and index 0 is never reached.
TEST_F(DispatchTest, TabWrapsAroundAndSkipsIndexZero) {
  auto* top = MakeFramedWindow();
  auto* a = MakeChild(top, 0, 0, 10, 10, true);
  auto* b = MakeChild(top, 20, 0, 10, 10, true);
  auto* c = MakeChild(top, 40, 0, 10, 10, true);
  auto* never = MakeChild(top, 60, 0, 10, 10, true);
  a->tabIndex = 3;
  b->tabIndex = 7;
  c->tabIndex = 5;
  never->tabIndex = 0;
  a->Focus();
  ASSERT_EQ(top->FocusChild(), a);
  std::vector<Zell_Window*> order;
  for (int i = 0; i < 4; ++i) {
    PressKey(kKeyTab);
    order.push_back(top->FocusChild());
  }
  EXPECT_EQ(order, (std::vector<Zell_Window*>{c, b, a, c}));
  EXPECT_TRUE(never->focusEvents.empty());
  delete top;
}

// Starting from w[0], TAB gives w[3] (skipping the disabled w[1] and the hidden w[2]), then w[4].
// Shift+TAB goes back to w[3], then to w[0], then wraps around to w[4].
TEST_F(DispatchTest, TabSkipsDisabledAndHiddenSiblingsAndShiftTabGoesBack) {
  auto* top = MakeFramedWindow();
  ProbeWindow* w[5];
  for (int i = 0; i < 5; ++i) {
    w[i] = MakeChild(top, i * 20, 0, 10, 10, true);
    w[i]->tabIndex = i + 1;
  }
  w[1]->SetEnabled(false);
  w[2]->Hide();
  w[0]->Focus();
  std::vector<Zell_Window*> order;
  for (bool shift : {false, false, true, true, true}) {
    PressKey(kKeyTab, shift);
    order.push_back(top->FocusChild());
  }
  EXPECT_EQ(order, (std::vector<Zell_Window*>{w[3], w[4], w[3], w[0], w[4]}));
  for (ProbeWindow* skipped : {w[1], w[2]}) {
    EXPECT_EQ(std::count(skipped->focusEvents.begin(), skipped->focusEvents.end(), true), 0);
  }
  // A typed TAB character moves nothing: the key press did.
  HeadlessType('\t');
  FlushMessages();
  EXPECT_EQ(top->FocusChild(), w[4]);
  delete top;
}

// Once b is disabled, TAB goes to a, the lowest remaining index, and further TABs keep a because
// no other control is left.
TEST_F(DispatchTest, TabMovesOnWhenTheFocusedControlWasDisabled) {
  auto* top = MakeFramedWindow();
  auto* a = MakeChild(top, 0, 0, 10, 10, true);
  auto* b = MakeChild(top, 20, 0, 10, 10, true);
  a->tabIndex = 1;
  b->tabIndex = 2;
  b->Focus();
  b->SetEnabled(false);  // the focus goes to the window itself
  PressKey(kKeyTab);
  EXPECT_EQ(top->FocusChild(), a);
  PressKey(kKeyTab);
  EXPECT_EQ(top->FocusChild(), a) << "a is the only control left";
  delete top;
}

// Focusing a window that already has the focus raises no second change.
TEST_F(DispatchTest, FocusChangesAreReportedOncePerChange) {
  auto* top = MakeFramedWindow();
  auto* a = MakeChild(top, 0, 0, 10, 10, true);
  auto* b = MakeChild(top, 20, 0, 10, 10, true);
  int changes = 0;
  a->onFocusChange.Set([](void* context, Zell_Window*) { ++*static_cast<int*>(context); }, &changes);
  a->Focus();
  a->Focus();
  EXPECT_EQ(changes, 1);
  b->Focus();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(top->FocusChild(), b);
  delete top;
}

// The press at (110, 110) is inside other but goes to holder, at 110 - 10 = 100 in holder's
// coordinates. The native capture belongs to the top window's handle.
TEST_F(DispatchTest, CaptureRoutesEverythingToTheHolder) {
  auto* top = MakeFramedWindow();
  auto* holder = MakeChild(top, 10, 10, 20, 20, false);
  auto* other = MakeChild(top, 100, 100, 20, 20, false);
  holder->CaptureMouse();
  EXPECT_EQ(top->CaptureChild(), holder);
  EXPECT_EQ(GetCaptureWindow(), top->NativeHandle());
  top->HandleMessage(kMessageLeftDown, kMouseLeft, PackPoint(110, 110));
  EXPECT_TRUE(other->mice.empty());
  ASSERT_EQ(holder->mice.size(), 1u);
  EXPECT_EQ(holder->mice.back().x, 100);  // relative to the holder, outside it
  int lost = 0;
  holder->onCaptureLost.Set([](void* context, Zell_Window*) { ++*static_cast<int*>(context); }, &lost);
  // A plain window lets the capture go at the next move.
  top->HandleMessage(kMessageMouseMove, 0, PackPoint(111, 111));
  EXPECT_EQ(holder->mice.size(), 2u);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(top->CaptureChild(), nullptr);
  EXPECT_EQ(GetCaptureWindow(), 0u);
  delete top;
}

TEST_F(DispatchTest, InputQueuedForAWindowBeingDestroyedIsDropped) {
  auto* top = MakeFramedWindow();
  int presses = 0;
  auto* child = MakeChild(top, 10, 10, 50, 50, false);
  child->onRightPress.Set([](void* context, Zell_Window*, int32_t, int32_t) { ++*static_cast<int*>(context); },
                          &presses);
  // A native child makes the destruction flush the queue while the window's
  // windowless children and their owners' callbacks are still linked.
  new Zell_Window(top, 0, 0, 20, 20, Zell_Window::OwnWindow);
  FlushMessages();
  int32_t x = 20, y = 20;
  ScreenPoint(top, x, y);
  // The click is queued and not flushed, so it is still pending when top is deleted.
  HeadlessClick(x, y, PointerButton::kRight);
  delete top;
  EXPECT_EQ(presses, 0) << "no input reaches a window that is being destroyed";
}

// Hiding an ancestor clears the focus and the capture it held through its descendants. field is
// told it lost the focus, and later keys do not reach it.
TEST_F(DispatchTest, HidingAPanelTakesFocusAndCaptureFromItsChildren) {
  auto* top = MakeFramedWindow();
  auto* panel = MakeChild(top, 10, 10, 200, 100, false);
  auto* field = MakeChild(panel, 5, 5, 50, 20, true);
  auto* grip = MakeChild(panel, 80, 5, 20, 20, false);
  field->Focus();
  grip->CaptureMouse();
  ASSERT_EQ(top->FocusChild(), field);
  ASSERT_EQ(top->CaptureChild(), grip);
  panel->Hide();
  EXPECT_EQ(top->FocusChild(), nullptr);
  EXPECT_EQ(top->CaptureChild(), nullptr);
  ASSERT_FALSE(field->focusEvents.empty());
  EXPECT_FALSE(field->focusEvents.back());
  size_t keys = field->keys.size();
  HeadlessKey(kKeyA, true);
  FlushMessages();
  EXPECT_EQ(field->keys.size(), keys) << "keys went to a field nobody sees";
  delete top;
}

TEST_F(DispatchTest, DisablingAPanelTakesFocusAndCaptureFromItsChildren) {
  auto* top = MakeFramedWindow();
  auto* panel = MakeChild(top, 10, 10, 200, 100, false);
  auto* field = MakeChild(panel, 5, 5, 50, 20, true);
  auto* grip = MakeChild(panel, 80, 5, 20, 20, false);
  field->Focus();
  grip->CaptureMouse();
  // Unlike hiding, the focus only has to leave field here; it need not become null.
  panel->SetEnabled(false);
  EXPECT_NE(top->FocusChild(), field);
  EXPECT_EQ(top->CaptureChild(), nullptr);
  size_t keys = field->keys.size();
  HeadlessKey(kKeyA, true);
  FlushMessages();
  EXPECT_EQ(field->keys.size(), keys) << "keys went to a field that is disabled";
  delete top;
}

TEST_F(DispatchTest, PressOnAWindowThatTheFocusChangeDestroysGoesNowhere) {
  // Counting adds one for each left press and each focus gain, so a total of zero proves that
  // neither reached the deleted window.
  struct Counting : Zell_Window {
    Counting(Zell_Window* parent, int* counter) : Zell_Window(parent, 100, 10, 40, 40, 0), counter_(counter) {}
    void OnMouse(MouseKind kind, uint32_t, int32_t, int32_t, int32_t) override {
      *counter_ += kind == MouseKind::kLeftDown;
    }
    void OnFocus(bool gained) override {
      if (gained) ++*counter_;
      Zell_Window::OnFocus(gained);
    }
    int* counter_;
  };
  auto* top = MakeFramedWindow();
  auto* field = MakeChild(top, 10, 10, 50, 20, true);
  int calls = 0;
  auto* doomed = new Counting(top, &calls);
  doomed->SetOptions(Zell_Window::Focusable);
  doomed->Show();
  FlushMessages();
  field->Focus();
  FlushMessages();
  // Leaving the field closes the other window (a field's pop-up, say).
  field->onFocusChange.Set(
      [](void* context, Zell_Window* sender) {
        // Only a loss of focus deletes the other window; the pointer is set to null through the
        // context so the test can see the deletion.
        if (sender->HasFocus()) return;
        delete *static_cast<Zell_Window**>(context);
        *static_cast<Zell_Window**>(context) = nullptr;
      },
      &doomed);
  // (110, 20) lies on doomed, which covers 100..139 by 10..49. Moving the focus off field deletes
  // doomed during the press.
  ClickAt(top, 110, 20);
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(calls, 0) << "a destroyed window was given the focus or the press";
  // The same when the focus is moved by the program.
  doomed = new Counting(top, &calls);
  field->Focus();
  // Focusing doomed takes the focus from field, and field's handler deletes doomed in the middle
  // of that call.
  doomed->Focus();
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(calls, 0);
  delete top;
}

// A window with HoldCapture keeps the capture that its descendant gives back, until it is hidden.
TEST_F(DispatchTest, HoldCaptureKeepsWhatADescendantReleases) {
  auto* top = MakeFramedWindow();
  auto* menu = new ProbeWindow(top, 10, 10, 100, 100, Zell_Window::HoldCapture);
  menu->Show();
  auto* item = MakeChild(menu, 5, 5, 50, 20, false);
  item->CaptureMouse();
  item->ReleaseMouse();
  EXPECT_EQ(top->CaptureChild(), menu);
  // Hidden, it no longer holds it.
  menu->Hide();
  EXPECT_EQ(top->CaptureChild(), nullptr);
  delete top;
}

TEST_F(DispatchTest, HiddenOrDisabledWindowsCannotCapture) {
  auto* top = MakeFramedWindow();
  // This window is never shown, so its CaptureMouse has no effect.
  auto* hidden = new ProbeWindow(top, 0, 0, 10, 10);
  hidden->CaptureMouse();
  EXPECT_EQ(top->CaptureChild(), nullptr);
  auto* disabled = MakeChild(top, 0, 0, 10, 10, false);
  disabled->SetEnabled(false);
  disabled->CaptureMouse();
  EXPECT_EQ(top->CaptureChild(), nullptr);
  delete top;
}

TEST_F(DispatchTest, SurrogatePairsArriveAsOneCharacter) {
  auto* top = MakeFramedWindow();
  // A code point above 0xFFFF is typed as a surrogate pair and must come out as one character.
  HeadlessType(0x1F600);
  FlushMessages();
  ASSERT_EQ(top->keys.size(), 1u);
  EXPECT_EQ(top->keys[0].second, 0x1F600u);
  top->keys.clear();
  // The lone low unit, the high unit and the x that breaks its pair all produce nothing; only y
  // arrives.
  HeadlessTypeUnit(0xDC00);  // a low surrogate alone
  HeadlessTypeUnit(0xD83D);  // a high one followed by a plain character
  HeadlessTypeUnit(u'x');
  HeadlessTypeUnit(u'y');
  FlushMessages();
  ASSERT_EQ(top->keys.size(), 1u);
  EXPECT_EQ(top->keys[0].second, uint32_t{'y'});
  delete top;
}

TEST_F(DispatchTest, DraggedBordersRespectTheSizeLimits) {
  auto* top = MakeFramedWindow();
  // The limits are a minimum of 200 by 100 and a maximum width of 400, and a maximum height of 0
  // applies no limit.
  top->SetSizeLimits(200, 100, 400, 0);
  struct Case {
    uint32_t edge;
    PlatformRect dragged;
    PlatformRect expected;
  };
  // Left edge at 250 gives a width of 50, so left becomes 300 - 200 = 100. Right at 700 gives 600,
  // so right becomes 100 + 400 = 500. For the top-left case, a height of 60 is below 100, so top
  // becomes 150 - 100 = 50.
  const Case cases[] = {
      {kEdgeLeft, {250, 0, 300, 150}, {100, 0, 300, 150}},       // right edge stays
      {kEdgeRight, {100, 0, 150, 150}, {100, 0, 300, 150}},      // left edge stays
      {kEdgeRight, {100, 0, 700, 150}, {100, 0, 500, 150}},      // above the maximum
      {kEdgeTopLeft, {250, 90, 300, 150}, {100, 50, 300, 150}},  // both move
      {kEdgeBottom, {0, 0, 300, 5000}, {0, 0, 300, 5000}},       // no height maximum
  };
  for (const Case& c : cases) {
    PlatformRect rect = c.dragged;
    // The rectangle is passed by address and adjusted in place, with the edge that was not dragged
    // kept fixed.
    top->HandleMessage(kMessageSizing, c.edge, reinterpret_cast<intptr_t>(&rect));
    EXPECT_EQ(rect.left, c.expected.left) << c.edge;
    EXPECT_EQ(rect.top, c.expected.top) << c.edge;
    EXPECT_EQ(rect.right, c.expected.right) << c.edge;
    EXPECT_EQ(rect.bottom, c.expected.bottom) << c.edge;
  }
  delete top;
}

TEST_F(DispatchTest, DoubleClickOnAMinimisedWindowRestoresIt) {
  auto* top = MakeFramedWindow();
  ShowNativeWindow(top->NativeHandle(), ShowCommand::kMinimise);
  FlushMessages();
  ASSERT_TRUE(top->HasState(kStateMinimised));
  // The double-click restores the window and is not passed on as a mouse event.
  top->HandleMessage(kMessageLeftDoubleClick, kMouseLeft, PackPoint(5, 5));
  FlushMessages();
  EXPECT_FALSE(top->HasState(kStateMinimised));
  EXPECT_TRUE(top->mice.empty());
  delete top;
}

TEST_F(DispatchTest, MaximiseSavesTheRestoreSize) {
  auto* top = MakeFramedWindow();
  // Maximising stores the previous 300 by 200 size at x 100, and Restore brings the width back to
  // 300.
  top->Maximize();
  FlushMessages();
  EXPECT_TRUE(top->HasState(kStateMaximised));
  EXPECT_EQ(top->restoreWidth, 300);
  EXPECT_EQ(top->restoreHeight, 200);
  EXPECT_EQ(top->restoreX, 100);
  EXPECT_GT(top->width, 300);
  top->Restore();
  FlushMessages();
  EXPECT_FALSE(top->HasState(kStateMaximised));
  EXPECT_EQ(top->width, 300);
  delete top;
}

TEST_F(DispatchTest, ToolkitCursorsAreOutlinedShapes) {
  for (uint32_t id : {1u, 2u, 4u, 5u}) {
    CursorImage image;
    ASSERT_TRUE(ToolkitCursorImage(id, image));
    // Each mask is 32 rows of 4 bytes with the leftmost pixel in the highest bit. For example, x =
    // 10 reads byte 1 with mask 0x80 >> 2, which is 0x20. Reads outside the 32 by 32 square count
    // as clear.
    auto bit = [](const uint8_t* bits, int x, int y) {
      if (x < 0 || y < 0 || x >= 32 || y >= 32) return false;
      return (bits[y * 4 + x / 8] & (0x80 >> (x % 8))) != 0;
    };
    int whites = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        bool white = bit(image.white, x, y);
        bool nextToShape = bit(image.white, x - 1, y) || bit(image.white, x + 1, y) || bit(image.white, x, y - 1) ||
                           bit(image.white, x, y + 1);
        whites += white;
        // The black pixels must be exactly the non-white pixels that have a white neighbour on one
        // of the four sides, which makes a one-pixel outline around the shape.
        EXPECT_EQ(bit(image.black, x, y), !white && nextToShape) << id << " at " << x << "," << y;
      }
    }
    EXPECT_GT(whites, 20) << id;
  }
  // Each row holds the shape number, then the expected hot spot's x and y. These shapes come from
  // the toolkit's own images rather than system cursors.
  const int hot[][3] = {{1, 16, 27}, {2, 16, 4}, {4, 16, 15}, {5, 15, 16}};
  auto* top = MakeFramedWindow();
  for (const auto& h : hot) {
    top->SetCursorShape(static_cast<CursorShape>(h[0]));
    HeadlessCursorState cursor = HeadlessCursor();
    EXPECT_TRUE(cursor.shown);
    EXPECT_FALSE(cursor.system);
    EXPECT_EQ(cursor.hotX, h[1]);
    EXPECT_EQ(cursor.hotY, h[2]);
  }
  // The hand uses a system cursor, and kNone hides the cursor.
  top->SetCursorShape(CursorShape::kHand);
  EXPECT_TRUE(HeadlessCursor().system);
  EXPECT_EQ(HeadlessCursor().shape, SystemCursor::kHand);
  top->SetCursorShape(CursorShape::kNone);
  EXPECT_FALSE(HeadlessCursor().shown);
  delete top;
}

}  // namespace
}  // namespace tapsmith::testing
