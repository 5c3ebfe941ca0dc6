#include "app/about_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/help.h"
#include "platform/headless/headless_platform.h"
#include "toolkit/toolkit_test_support.h"

namespace tapsmith {
namespace {

using testing::ClickAt;
using testing::ColourAt;
using testing::ToolkitTest;

// The desktop's "open" is a script that appends what it was asked to open.
class AboutBoxTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    std::string pattern = ::testing::TempDir() + "about_box_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::string script = folder_ + "/open.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << folder_ << "/opened.txt\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("TAPSMITH_OPEN", script.c_str(), 1);
    SetModalRunObserver([](void* context, Zell_Window* w) { static_cast<AboutBoxTest*>(context)->handler_(w); },
                        this);
  }
  void TearDown() override {
    unsetenv("TAPSMITH_OPEN");
    std::filesystem::remove_all(folder_);
    ToolkitTest::TearDown();
  }
  std::string Opened() const {
    std::ifstream in(folder_ + "/opened.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::function<void(Zell_Window*)> handler_;
  std::string folder_;
};

Zell_FrameWindow* MakeOwner() {
  auto* owner = new Zell_FrameWindow(nullptr, 200, 150, 800, 600, Zell_Window::NoQuitOnDestroy);
  owner->Show();
  FlushMessages();
  return owner;
}

// Anti-aliased text reaches its full colour only in its thicker strokes:
// a pixel counts as the colour when each channel is within a quarter of it.
bool Near(ColourRef a, ColourRef b) {
  for (int shift = 0; shift < 24; shift += 8) {
    int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (difference > 64 || difference < -64) return false;
  }
  return true;
}

// Columns of a row near the colour `colour`, within [from, to).
int CountInRow(const Zell_Window* w, int32_t row, int32_t from, int32_t to, ColourRef colour) {
  int count = 0;
  for (int32_t x = from; x < to; ++x) count += Near(ColourAt(w, x, row), colour);
  return count;
}

// Pixels near `colour` in a band of rows.
int CountInBand(const Zell_Window* w, int32_t top, int32_t bottom, ColourRef colour) {
  int count = 0;
  for (int32_t y = top; y < bottom; ++y) count += CountInRow(w, y, 12, w->width - 12, colour);
  return count;
}

// The leftmost and rightmost columns inside the frame that differ from the
// background between two rows.
void InkExtent(const Zell_Window* w, int32_t top, int32_t bottom, int32_t& left, int32_t& right) {
  left = w->width;
  right = -1;
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = 12; x < w->width - 12; ++x) {
      if (ColourAt(w, x, y) == w->backColour) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
}

TEST_F(AboutBoxTest, DrawsTheFrameTheThreeCentredLinesAndTheButtons) {
  Zell_FrameWindow* owner = MakeOwner();
  bool checked = false;
  handler_ = [&](Zell_Window* w) {
    auto* box = dynamic_cast<AboutBox*>(w);
    ASSERT_NE(box, nullptr);
    FlushMessages();
    EXPECT_EQ(box->width, AboutBox::kWidth);
    EXPECT_EQ(box->height, AboutBox::kHeight);
    EXPECT_EQ(HeadlessWindowTitle(box->NativeHandle()), "About");
    EXPECT_TRUE(box->styleBits & Zell_Window::Closable);
    EXPECT_FALSE(box->styleBits & (Zell_Window::MaximiseBox | Zell_Window::MinimiseBox));
    HeadlessWritePng(box->NativeHandle(), (::testing::TempDir() + "about_box.png").c_str());

    // Each line is drawn in its colour, centred between the frame's edges
    // (within a pixel or two of side bearings), and nothing of it lies above
    // its top.
    struct Line {
      int32_t top, bottom;
      ColourRef colour;
    } lines[] = {{16, 40, AboutBox::kTitleColour}, {40, 60, AboutBox::kVersionColour}, {60, 78, AboutBox::kNoticeColour}};
    for (const Line& line : lines) {
      EXPECT_GT(CountInBand(box, line.top, line.bottom, line.colour), 10) << std::hex << line.colour;
      int32_t left, right;
      InkExtent(box, line.top, line.bottom, left, right);
      ASSERT_LT(left, right) << std::hex << line.colour;
      EXPECT_NEAR(left - 10, (box->width - 10) - (right + 1), 2) << std::hex << line.colour;
      EXPECT_EQ(CountInRow(box, line.top - 1, 12, box->width - 12, line.colour), 0) << "text above its top";
    }
    EXPECT_TRUE(box->OkButton()->HasFocus());
    // The bevel: its edges differ from the background along the frame's sides.
    ColourRef background = box->backColour;
    EXPECT_NE(ColourAt(box, 150, 10), background);
    EXPECT_NE(ColourAt(box, 10, 70), background);
    EXPECT_NE(ColourAt(box, box->width - 11, 70), background);
    EXPECT_NE(ColourAt(box, 150, box->height - 27), background);
    EXPECT_EQ(ColourAt(box, 5, 70), background) << "the frame is inset by 10";

    // Links and OK where they belong, the links drawn in their link colour.
    EXPECT_EQ(box->WebLink()->x, 16);
    EXPECT_EQ(box->WebLink()->y, AboutBox::kHeight - 72);
    EXPECT_EQ(box->WebLink()->width, AboutBox::kWidth - 32);
    EXPECT_EQ(box->MailLink()->y, AboutBox::kHeight - 50);
    EXPECT_EQ(box->WebLink()->Text(), kWebHostName);
    EXPECT_EQ(box->MailLink()->Text(), kMailAddress);
    EXPECT_GT(CountInBand(box, box->WebLink()->y, box->WebLink()->y + 18, LinkButton::kLinkColour), 10);
    Zell_TextButton* ok = box->OkButton();
    EXPECT_EQ(ok->Text(), "OK");
    EXPECT_EQ(ok->width, 80);
    EXPECT_EQ(ok->height, 18);
    EXPECT_EQ(ok->x, (AboutBox::kWidth - 80) / 2);
    EXPECT_EQ(ok->y, AboutBox::kHeight - 22);
    checked = true;
    ClickAt(box, ok->x + 40, ok->y + 9);
  };
  EXPECT_EQ(ShowAboutBox(owner), -1);
  EXPECT_TRUE(checked);
  EXPECT_EQ(Opened(), "") << "OK opens nothing";
  delete owner;
}

TEST_F(AboutBoxTest, EachLinkOpensItsTargetAndEndsTheRun) {
  Zell_FrameWindow* owner = MakeOwner();
  struct Case {
    bool web;
    std::string opened;
  } cases[] = {{true, std::string(kWebPageAddress) + "\n"}, {false, std::string("mailto:") + kMailAddress + "\n"}};
  for (const Case& c : cases) {
    std::filesystem::remove(folder_ + "/opened.txt");
    handler_ = [&](Zell_Window* w) {
      auto* box = static_cast<AboutBox*>(w);
      FlushMessages();
      LinkButton* link = c.web ? box->WebLink() : box->MailLink();
      ClickAt(box, link->x + link->width / 2, link->y + 9);
    };
    EXPECT_EQ(ShowAboutBox(owner), -1);
    EXPECT_TRUE(owner->IsEnabled()) << "the owner takes input again";
    // The opener is detached: wait for what it leaves.
    for (int attempt = 0; attempt < 3000 && Opened().empty(); ++attempt) usleep(10000);
    EXPECT_EQ(Opened(), c.opened);
  }
  delete owner;
}

TEST_F(AboutBoxTest, TheCloseBoxEndsTheRun) {
  Zell_FrameWindow* owner = MakeOwner();
  handler_ = [](Zell_Window* w) {
    HeadlessRequestClose(w->NativeHandle());
    FlushMessages();
  };
  EXPECT_EQ(ShowAboutBox(owner), -1);
  delete owner;
}

}  // namespace
}  // namespace tapsmith
