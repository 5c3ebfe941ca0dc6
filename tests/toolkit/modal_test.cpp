// Modal runs, the frame window's close command and nested disabling, and the
// message box: its buttons, its size and its result.
#include <functional>

#include "toolkit/message_box.h"
#include "toolkit/repeat_timer.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

// Runs the test's function each time a modal run starts waiting.
class ModalTest : public ToolkitTest {
 protected:
  // Keeps the handler in the fixture and registers a captureless lambda with the fixture as
  // context, so a later OnModal call only swaps handler_ and the same observer runs the new
  // handler.
  void OnModal(std::function<void(Zell_Window*)> handler) {
    handler_ = std::move(handler);
    SetModalRunObserver([](void* context, Zell_Window* w) { static_cast<ModalTest*>(context)->handler_(w); }, this);
  }
  std::function<void(Zell_Window*)> handler_;
};

// Shows the unowned frame window and flushes the queue, so it is on screen before a dialog is
// owned by it or a run disables it.
Zell_FrameWindow* MakeMain() {
  auto* main = new Zell_FrameWindow(nullptr, 100, 100, 400, 300, Zell_Window::NoQuitOnDestroy);
  main->Show();
  FlushMessages();
  return main;
}

TEST_F(ModalTest, CloseEndsTheRunWithMinusOne) {
  auto* main = MakeMain();
  // HideOnModalEnd makes the end of the run hide the dialog, which the visibility check below
  // relies on.
  auto* dialog = new Zell_FrameWindow(main, 120, 120, 100, 80, Zell_Window::OwnWindow | Zell_Window::HideOnModalEnd);
  OnModal([](Zell_Window* w) {
    // Inside the handler the run is live: the modal state is set and no result has been chosen
    // yet.
    EXPECT_TRUE(w->HasState(kStateModal));
    EXPECT_EQ(w->ModalResult(), 0);
    w->Close();
  });
  EXPECT_EQ(dialog->RunModal(), -1);
  EXPECT_FALSE(dialog->IsVisible()) << "hidden, not destroyed";
  // Both the modal and the closing state must be cleared once the run returns.
  EXPECT_FALSE(dialog->HasState(kStateModal | kStateClosing));
  EXPECT_EQ(main->IsEnabled(), true);
  delete main;
}

TEST_F(ModalTest, NestedRunsDisableAndEnableInBalance) {
  auto* main = MakeMain();
  auto* outer = new Zell_FrameWindow(main, 150, 150, 100, 80, Zell_Window::OwnWindow);
  std::vector<std::string> log;
  int depth = 0;
  // The same handler serves both runs; depth only counts up, so the inner run sees 2.
  OnModal([&](Zell_Window* w) {
    ++depth;
    // Logs main's enabled flag and disable count as each run starts: the outer run disables main
    // once (0/1), the inner run a second time (0/2).
    log.push_back("run " + std::to_string(depth) + " main " + std::to_string(main->IsEnabled()) + "/" +
                  std::to_string(main->disableCount));
    if (depth == 1) {
      auto* inner = new Zell_FrameWindow(main, 160, 160, 100, 80, Zell_Window::OwnWindow);
      // A nested run started from the outer run's handler; the depth-2 branch closes it, so it
      // returns -1.
      int32_t result = inner->RunModal();
      // After the inner run main is still disabled once, for the outer run, and the outer dialog
      // is enabled again.
      log.push_back("inner " + std::to_string(result) + " main " + std::to_string(main->IsEnabled()) + "/" +
                    std::to_string(main->disableCount) + " outer " + std::to_string(w->IsEnabled()));
      w->EndModal(7);
    } else {
      w->Close();
    }
  });
  EXPECT_EQ(outer->RunModal(), 7);
  EXPECT_EQ(log, (std::vector<std::string>{"run 1 main 0/1", "run 2 main 0/2", "inner -1 main 0/1 outer 1"}));
  EXPECT_EQ(main->IsEnabled(), true);
  // The count is back to 0 and the native window is enabled, so disables and enables balanced.
  EXPECT_EQ(main->disableCount, 0);
  EXPECT_TRUE(IsNativeWindowEnabled(main->NativeHandle()));
  delete main;
}

TEST_F(ModalTest, CloseCommandRules) {
  auto* main = MakeMain();
  // Vetoed by the close-request callback.
  main->onCloseRequest = [](void*, Zell_Window*) { return true; };
  HeadlessRequestClose(main->NativeHandle());
  FlushMessages();
  EXPECT_TRUE(main->IsVisible());
  // Not closable: refused.
  main->onCloseRequest = nullptr;
  // Clears Closable; SetStyleBits(Closable, 0) below sets it again.
  main->SetStyleBits(0, Zell_Window::Closable);
  HeadlessRequestClose(main->NativeHandle());
  FlushMessages();
  EXPECT_TRUE(main->IsVisible());
  // Closable, in a modal run: the run ends with -1.
  auto* dialog = new Zell_FrameWindow(main, 0, 0, 50, 50, Zell_Window::OwnWindow);
  // The request goes to the dialog, not to main, whose Closable bit is still cleared here.
  OnModal([](Zell_Window* w) { HeadlessRequestClose(w->NativeHandle()); });
  EXPECT_EQ(dialog->RunModal(), -1);
  // Closable, not modal: closed.
  main->SetStyleBits(Zell_Window::Closable, 0);
  // Taken before the request, since the check after it can only look at the native window.
  NativeWindow handle = main->NativeHandle();
  HeadlessRequestClose(handle);
  FlushMessages();
  EXPECT_FALSE(IsNativeWindow(handle));
}

TEST_F(ModalTest, CloseButtonOfAPlainFramedWindowEndsItsRun) {
  // Without the frame window's close handling the close command reaches the
  // default processing, which destroys the window: not while a run waits on it.
  auto* dialog = new Zell_Window(nullptr, 10, 10, 80, 60, Zell_Window::NoQuitOnDestroy | Zell_Window::Framed);
  OnModal([](Zell_Window* w) { HeadlessRequestClose(w->NativeHandle()); });
  NativeWindow handle = dialog->NativeHandle();
  EXPECT_EQ(dialog->RunModal(), -1);
  EXPECT_FALSE(IsNativeWindow(handle)) << "destroyed once the run has ended";
}

TEST_F(ModalTest, AQuitMessageDuringARunReachesTheMainLoopAfterIt) {
  auto* dialog = new Zell_FrameWindow(nullptr, 10, 10, 80, 60, Zell_Window::NoQuitOnDestroy);
  OnModal([](Zell_Window* w) {
    // Posted while the run waits; the run has to go on and leave the message queued.
    PostQuitMessage(3);
    // The run ends a little later, from the repeat worker, once the quit
    // message has reached the waiting loop.
    ASSERT_TRUE(StartRepeat(
        [](void* context) {
          auto* window = static_cast<Zell_Window*>(context);
          window->EndModal(-1);
          // Stops after the first call so the run is ended once.
          StopRepeat();
        },
        w, 30));
  });
  EXPECT_EQ(dialog->RunModal(), -1) << "the quit message does not end the run";
  // Stops the repeat again in case its callback never ran.
  StopRepeat();
  FlushMessages();
  Message message;
  // The quit message must have survived both the run and the flush to be found here.
  ASSERT_TRUE(PeekMessage(message, false)) << "the quit message was lost";
  EXPECT_EQ(message.code, uint32_t{kMessageQuit});
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_EQ(PumpMessage(true), 0);
}

TEST_F(ModalTest, DestroyingTheOwnerEndsAChildsRun) {
  auto* main = MakeMain();
  auto* dialog = new Zell_FrameWindow(main, 0, 0, 50, 50, Zell_Window::OwnWindow);
  // Deletes the owner while the dialog's run waits on it.
  OnModal([main](Zell_Window*) { delete main; });
  EXPECT_EQ(dialog->RunModal(), -1);
}

TEST_F(ModalTest, MessageBoxButtonsFollowTheCode) {
  struct Case {
    uint32_t code;
    std::vector<std::string> labels;
    std::vector<uint32_t> kinds;
  };
  // The labels follow the code's hex digits from the lowest up, 1 OK through 7 Ignore, with zero
  // digits adding nothing; code 0 still gets one OK.
  const Case cases[] = {
      {0, {"OK"}, {1}},
      {1, {"OK"}, {1}},
      {0x34, {"Cancel", "No"}, {4, 3}},
      {0x0201, {"OK", "Yes"}, {1, 2}},
      {0x7654321, {"OK", "Yes", "No", "Cancel", "Abort", "Retry", "Ignore"}, {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    auto* box = new Zell_MessageBox(nullptr, "Caption", "Text", c.code);
    // ASSERT, so a wrong count stops the case before Button(i) is compared with rows that do not
    // exist.
    ASSERT_EQ(box->ButtonCount(), static_cast<int>(c.labels.size())) << std::hex << c.code;
    for (int i = 0; i < box->ButtonCount(); ++i) {
      EXPECT_EQ(box->Button(i)->Text(), c.labels[static_cast<size_t>(i)]);
      // KindOf is what the box returns for that button, equal to the hex digit that made it.
      EXPECT_EQ(box->KindOf(i), c.kinds[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(HeadlessWindowTitle(box->NativeHandle()), "Caption");
    delete box;
  }
}

TEST_F(ModalTest, MessageBoxIsLaidOutBeforeItIsShown) {
  // Shown in its first 10 x 10 size at the corner, it would flash there
  // before its first paint moved it.
  auto* box = new Zell_MessageBox(nullptr, "Caption", "Some text", 0x21);
  EXPECT_EQ(box->width, box->WantedWidth());
  EXPECT_EQ(box->height, box->WantedHeight());
  PlatformRect rect = GetNativeWindowRect(box->NativeHandle());
  EXPECT_EQ(rect.left, (1920 - box->width) / 2);
  EXPECT_EQ(rect.top, (1040 - box->height) / 2);
  // Two 54-pixel slots: for a box 200 wide the first button would sit at (200 - 108 + 4) / 2 = 48
  // and this second one 54 further right, at 102.
  EXPECT_EQ(box->Button(1)->x, (box->width - 2 * 54 + 4) / 2 + 54);
  EXPECT_EQ(box->Button(1)->y, box->height - 26);
  delete box;
}

TEST_F(ModalTest, MessageBoxReturnsThePressedButtonsKind) {
  for (int which = 0; which < 2; ++which) {
    OnModal([which](Zell_Window* w) {
      auto* box = static_cast<Zell_MessageBox*>(w);
      Zell_TextButton* button = box->Button(which);
      // A point inside the button; the click ends the run with that button's kind.
      ClickAt(button, 25, 9);
    });
    // Code 0x34 puts Cancel (4) first and No (3) second.
    EXPECT_EQ(ShowMessageBox(nullptr, "Question", "Really?", 0x34), which == 0 ? 4 : 3);
  }
}

TEST_F(ModalTest, RefusalBoxShowsOneOkAndReturnsOne) {
  std::string shown;
  OnModal([&](Zell_Window* w) {
    auto* box = static_cast<Zell_MessageBox*>(w);
    EXPECT_EQ(box->ButtonCount(), 1);
    EXPECT_FALSE(box->styleBits & Zell_Window::Closable);
    // The text is drawn in 0x00C0FF.
    int textPixels = 0;
    // Leaves out an 8-pixel margin and the bottom 30 rows, which hold the button.
    for (int32_t y = 8; y < box->height - 30; ++y) {
      for (int32_t x = 8; x < box->width - 8; ++x) {
        textPixels += MostlyInk(ColourAt(box, x, y), Zell_MessageBox::kTextColour, box->backColour);
      }
    }
    EXPECT_GT(textPixels, 20);
    shown = HeadlessWindowTitle(box->NativeHandle());
    // The only button is OK, kind 1.
    ClickAt(box->Button(0), 10, 10);
  });
  EXPECT_EQ(ShowMessageBox(nullptr, "Can't select filter type",
                           "This filter type is selected automatically\nwhen taps are loaded.", 1),
            1);
  EXPECT_EQ(shown, "Can't select filter type");
}

TEST_F(ModalTest, MessageBoxWithAnOwnerStaysAboveItAndBlocksIt) {
  auto* main = MakeMain();
  static const uint32_t pixels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  static const IconImage images[] = {{pixels, 2, 2}};
  static const WindowIcon icon{images, 1};
  main->SetIcon(&icon);
  OnModal([main](Zell_Window* w) {
    EXPECT_EQ(GetWindowOwner(w->NativeHandle()), main->NativeHandle());
    int iconWidth = 0, iconHeight = 0;
    // The box carries main's icon, recognised by its 2-pixel width.
    HeadlessWindowIconSize(w->NativeHandle(), iconWidth, iconHeight);
    EXPECT_EQ(iconWidth, 2);
    EXPECT_FALSE(IsNativeWindowEnabled(main->NativeHandle()));
    EXPECT_TRUE(w->IsEnabledChain());
    // Button 1 of code 0x21 is Yes, kind 2.
    ClickAt(static_cast<Zell_MessageBox*>(w)->Button(1), 10, 10);
  });
  EXPECT_EQ(ShowMessageBox(main, "Owned", "Text", 0x21), 2);
  EXPECT_TRUE(IsNativeWindowEnabled(main->NativeHandle()));
  EXPECT_EQ(main->FirstNativeChild(), nullptr) << "the box is gone";
  delete main;
}

TEST_F(ModalTest, MessageBoxKeys) {
  OnModal([](Zell_Window*) {
    HeadlessKey(kKeyTab, true);  // no effect on the result
    HeadlessKey(kKeyTab, false);
    // Escape gives Cancel's kind 4, although 0x421 also offers OK and Yes.
    HeadlessKey(kKeyEscape, true);
  });
  EXPECT_EQ(ShowMessageBox(nullptr, "Keys", "Escape cancels", 0x421), 4);
  OnModal([](Zell_Window*) {
    PressKey(kKeyTab);  // focus moves from the first button to the second
    // Code 0x32 gives Yes then No; Enter presses the focused No, kind 3.
    HeadlessKey(kKeyEnter, true);
  });
  EXPECT_EQ(ShowMessageBox(nullptr, "Keys", "Enter presses the focused button", 0x32), 3);
}

TEST_F(ModalTest, MessageBoxSizesItselfToTheText) {
  FontRef font = OpenFont("Tahoma", 11, false, false);
  ASSERT_TRUE(font);
  int32_t descent = font->Metrics().descent;
  std::string longLine(120, 'W');
  struct Case {
    std::string text;
    uint32_t code;
    int32_t width;
    int32_t height;
  };
  // The width is the wider of the text and the button row, plus 16: for "Hi" three 54-pixel slots,
  // for the long line its measured width.
  const Case cases[] = {
      {"Hi", 0x321, 3 * 54 + 16, 11 - descent + 42},
      {longLine, 1, font->MeasureText(longLine) + 16, 11 - descent + 42},
      {"one\ntwo\n" + longLine, 0x21, font->MeasureText(longLine) + 16, 33 - descent + 42},
  };
  for (const Case& c : cases) {
    Zell_MessageBox* seen = nullptr;
    int32_t x = 0, y = 0, w = 0, h = 0;
    std::vector<std::pair<int32_t, int32_t>> buttons;
    // Records the box's bounds and its buttons' positions from inside the run, then closes it, so
    // ShowMessageBox returns -1.
    OnModal([&](Zell_Window* box) {
      seen = static_cast<Zell_MessageBox*>(box);
      x = box->x;
      y = box->y;
      w = box->width;
      h = box->height;
      for (int i = 0; i < seen->ButtonCount(); ++i) buttons.push_back({seen->Button(i)->x, seen->Button(i)->y});
      box->Close();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "Size", c.text, c.code), -1);
    EXPECT_EQ(w, c.width) << c.text;
    EXPECT_EQ(h, c.height) << c.text;
    // Centred in the work area (1920 x 1040) and the buttons in one row at the bottom.
    EXPECT_EQ(x, (1920 - w) / 2);
    EXPECT_EQ(y, (1040 - h) / 2);
    for (size_t i = 0; i < buttons.size(); ++i) {
      int32_t n = static_cast<int32_t>(buttons.size());
      // For "Hi" with three buttons w is 178, so the buttons sit at (178 - 162 + 4) / 2 = 10, then
      // 64 and 118.
      EXPECT_EQ(buttons[i].first, (w - n * 54 + 4) / 2 + static_cast<int32_t>(i) * 54);
      EXPECT_EQ(buttons[i].second, h - 26);
    }
  }
}

}  // namespace
}  // namespace tapsmith::testing
