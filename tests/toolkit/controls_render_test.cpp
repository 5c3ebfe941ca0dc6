// A screen of the toolkit's controls together, rendered headless and written
// to PNG (in the test's temporary folder) for a look at the whole: the menu
// bar with an open menu, group frames of both kinds with labels, and a tab
// control. The checks cover where the pieces meet on screen.
#include <string>

#include "platform/png_writer.h"
#include "toolkit/zell_button.h"
#include "toolkit/zell_group_frame.h"
#include "toolkit/zell_label.h"
#include "toolkit/zell_menu.h"
#include "toolkit/zell_tab_control.h"
#include "toolkit/zell_tooltip.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

// The screen as the user sees it: the native windows' images at their
// places, bottom to top in the order given.
ZoneVector<uint32_t> Compose(const PlatformRect& area, std::initializer_list<const Zell_Window*> windows) {
  ZoneVector<uint32_t> screen(static_cast<size_t>(area.Width()) * static_cast<size_t>(area.Height()), 0);
  for (const Zell_Window* w : windows) {
    ZoneVector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!w->IsVisible() || !HeadlessReadPixels(w->NativeHandle(), pixels, width, height)) continue;
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        int32_t sx = w->x + column - area.left, sy = w->y + row - area.top;
        if (sx < 0 || sy < 0 || sx >= area.Width() || sy >= area.Height()) continue;
        screen[static_cast<size_t>(sy * area.Width() + sx)] = pixels[static_cast<size_t>(row * width + column)];
      }
    }
  }
  return screen;
}

class ControlsRenderTest : public ToolkitTest {};

TEST_F(ControlsRenderTest, MenuBarWithAnOpenMenu) {
  ProbeWindow* top = MakeTopWindow(0, 0, 640, 400, Zell_Window::Framed);
  auto* bar = new Zell_Menu(top, 0, 0, 640, 18, 0);
  auto* file = new Zell_Menu(top, 0, 0, 10, 10, Zell_Window::OwnWindow);
  auto* options = new Zell_Menu(top, 0, 0, 10, 10, Zell_Window::OwnWindow);
  auto* help = new Zell_Menu(top, 0, 0, 10, 10, Zell_Window::OwnWindow);
  auto* recent = new Zell_Menu(top, 0, 0, 10, 10, Zell_Window::OwnWindow);
  file->AddCommand("Load taps...");
  file->AddCommand("Save taps as...");
  file->AddSeparator();
  file->AddCommand("Export filter...");
  file->AddCommand("Import filter...")->itemEnabled = 0;
  file->AddSubmenu("Recent filters", recent);
  recent->AddCommand("lowpass.flt");
  recent->AddCommand("bandpass-48k.flt");
  file->AddSeparator();
  file->AddCheck("Exponential floating-point format")->itemChecked = 1;
  MenuItem* radio = file->AddCommand("Radio choice");
  radio->itemKind = MenuItemKind::kRadio;
  radio->itemChecked = 1;
  file->AddSeparator();
  file->AddCommand("Exit");
  options->AddCheck("Exponential floating-point format");
  help->AddCommand("About...");
  bar->AddSubmenu("File", file);
  bar->AddSubmenu("Options", options);
  bar->AddSubmenu("Help", help);
  bar->Show();
  FlushMessages();
  ClickAt(bar, bar->Item(0)->x + 5, 8);
  ASSERT_TRUE(file->IsVisible());
  int32_t x, y;
  // The submenu open beside its item, the pointer on an item inside it.
  x = 30;
  y = file->Item(5)->y + 4;
  file->ToScreen(x, y);
  HeadlessClick(x, y);
  FlushMessages();
  ASSERT_TRUE(recent->IsVisible());
  x = 20;
  y = 6;
  recent->ToScreen(x, y);
  HeadlessMovePointer(x, y);
  FlushMessages();
  ZoneVector<uint32_t> screen = Compose({0, 0, 400, 260}, {top, file, recent});
  std::string path = ::testing::TempDir() + "menu_bar_open.png";
  EXPECT_TRUE(WritePng(path.c_str(), screen.data(), 400, 260, 400));
  // The menu hangs from the bar's bottom edge under its item.
  EXPECT_EQ(file->y, 18);
  EXPECT_EQ(file->x, bar->Item(0)->x);
  delete top;
}

TEST_F(ControlsRenderTest, FramesLabelsTabsAndTooltip) {
  ProbeWindow* top = MakeTopWindow(0, 0, 640, 300, Zell_Window::Framed);
  auto* bar = new Zell_Menu(top, 0, 0, 640, 18, 0);
  bar->AddCommand("File");
  bar->AddCommand("Options");
  bar->AddCommand("Help");
  bar->Show();
  // The left column: bevelled frames with labels at (4, 2), as the main window has them.
  struct Group {
    int32_t x, y, w, h;
    const char* label;
  };
  const Group groups[] = {{0, 18, 246, 62, "Filter shape"},  {0, 80, 88, 40, "FIR size"},
                          {88, 80, 158, 40, "CIC order"},    {0, 120, 123, 40, "Sampling rate"},
                          {123, 120, 123, 40, "Lower cutoff"}, {0, 160, 246, 140, "FIR taps values"}};
  for (const Group& g : groups) {
    auto* frame = new Zell_GroupFrame(top, g.x, g.y, g.w, g.h, "");
    auto* label = new Zell_Label(frame, 4, 2, 90, 14, g.label);
    label->Show();
    frame->Show();
  }
  auto* tabs = new Zell_TabControl(top, 246, 18, 394, 282, 3);
  tabs->SetPageTitle(0, "Frequency domain");
  tabs->SetPageTitle(1, "Time domain");
  tabs->SetPageTitle(2, "Aliasing");
  tabs->Show();
  Zell_Window* page = tabs->Page(0);
  auto* rounded = new Zell_GroupFrame(page, 8, 8, 180, 90, "Rounded frame");
  rounded->frameKind = GroupFrameKind::kRounded;
  rounded->Show();
  auto* bevelled = new Zell_GroupFrame(page, 196, 8, 180, 90, "Bevelled frame");
  bevelled->Show();
  auto* ruled = new Zell_Label(page, 8, 108, 368, 16, "Ruled label", TextFlags::kCentred);
  ruled->SetOptions(Zell_Label::kRule);
  ruled->Show();
  auto* button = new Zell_TextButton(rounded, 10, 30, 70, 20, "Button");
  button->Show();
  auto* check = new Zell_TextButton(rounded, 90, 30, 70, 20, "Toggle");
  check->SetKind(ButtonKind::kToggle);
  check->SetChecked(true);
  check->Show();
  auto* fitted = new Zell_Label(bevelled, 10, 30, 10, 10, "Fits its text");
  fitted->SetOptions(Zell_Label::kFitWidth | Zell_Label::kFitHeight);
  fitted->Show();
  auto* vertical = new Zell_TabControl(page, 8, 132, 368, 110, 3);
  vertical->SetOptions(Zell_TabControl::kVerticalTabs);
  vertical->SetPageTitle(0, "Module");
  vertical->SetPageTitle(1, "Phase");
  vertical->SetPageTitle(2, "Group delay");
  vertical->SelectPage(1);
  vertical->Show();
  FlushMessages();
  // Hover the third tab.
  PlatformRect third = tabs->TabRect(2);
  int32_t hx = third.left + 3, hy = third.top + 5;
  tabs->ToScreen(hx, hy);
  HeadlessMovePointer(hx, hy);
  FlushMessages();
  auto* tip = new Zell_Tooltip(top, 0, 0, 10, 10);
  tip->ShowTip("1.234 kHz, -42.1 dB", 420, 260);
  FlushMessages();
  ZoneVector<uint32_t> screen = Compose({0, 0, 640, 300}, {top, tip});
  std::string path = ::testing::TempDir() + "frames_tabs_tooltip.png";
  EXPECT_TRUE(WritePng(path.c_str(), screen.data(), 640, 300, 640));
  EXPECT_EQ(tabs->HoveredTab(), 2);
  EXPECT_EQ(tip->y + tip->height, 260);
  delete top;
}

}  // namespace
}  // namespace tapsmith::testing
