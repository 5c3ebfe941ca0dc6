// The display scale: how it is chosen, the logical/device conversions, and a
// window tree painted and clicked at scale 2.
#include <gtest/gtest.h>

#include <algorithm>

#include "toolkit/display_scale.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

struct ScaleCase {
  const char* resources;
  const char* override;
  int32_t quarters;
  bool complains;
};

TEST(DisplayScaleChoice, ComesFromXftDpiUnlessTheEnvironmentOverridesIt) {
  const ScaleCase cases[] = {
      {"Xft.dpi:\t192\n", nullptr, 8, false},
      {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", nullptr, 6, false},
      {"Xft.dpi: 120", nullptr, 5, false},             // 1.25
      {"Xft.dpi:\t96\nXft.dpi:\t192\n", nullptr, 8, false},  // the later line wins
      {"", nullptr, 4, false},                          // nothing published
      {"Xft.dpi:\tlots\n", nullptr, 4, false},          // garbage
      {"Xft.dpi:\t192x\n", nullptr, 4, false},
      {"Xft.dpi:\t72\n", nullptr, 4, false},            // below 1: held at 1
      {"Xft.dpi:\t960\n", nullptr, 16, false},          // above 4: held at 4
      {"Xft.dpi:\t110\n", nullptr, 5, false},           // 1.146: the nearest quarter
      {"Xft.dpi:\t192\n", "1.5", 6, false},             // the override wins
      {"", "2", 8, false},
      {"", "1.3", 5, false},
      {"", "9", 16, false},
      {"Xft.dpi:\t192\n", "abc", 8, true},              // a bad override is ignored
      {"Xft.dpi:\t192\n", "0", 8, true},
      {"", "-2", 4, true},
      {"", "2px", 4, true},
  };
  for (const ScaleCase& c : cases) {
    TextString complaint;
    int32_t quarters = ChooseScaleQuarters(XftDpiFromResources(c.resources), c.override, complaint);
    EXPECT_EQ(quarters, c.quarters) << c.resources << " / " << (c.override ? c.override : "(unset)");
    EXPECT_EQ(!complaint.Empty(), c.complains) << complaint.CStr();
  }
}

class DisplayScaleConversionTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override { SetDisplayScaleQuarters(GetParam()); }
  void TearDown() override { SetDisplayScaleQuarters(kScaleQuartersMinimum); }
};

TEST_P(DisplayScaleConversionTest, EdgesRoundTripAndPixelsLieInsideTheirLogicalPixel) {
  for (int32_t v = -40; v <= 400; ++v) {
    EXPECT_EQ(EdgeToLogical(ToDevice(v)), v) << v;
    // A device pixel lies in the logical pixel whose device span holds it.
    int32_t p = PixelToLogical(v);
    EXPECT_LE(ToDevice(p), v) << v;
    EXPECT_GT(ToDevice(p + 1), v) << v;
  }
}

TEST_P(DisplayScaleConversionTest, AChildsMappingMatchesItsPlaceInTheNativeWindow) {
  for (int32_t offset = -7; offset <= 9; ++offset) {
    DeviceMapping map = MappingAt(offset, offset + 3);
    for (int32_t v = -5; v <= 30; ++v) {
      EXPECT_EQ(map.X(v), ToDevice(offset + v) - ToDevice(offset)) << offset << " " << v;
      EXPECT_EQ(map.Y(v), ToDevice(offset + 3 + v) - ToDevice(offset + 3)) << offset << " " << v;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, DisplayScaleConversionTest, ::testing::Values(4, 5, 6, 7, 8, 10, 16));

constexpr ColourRef kWhite = 0xFFFFFF;
constexpr ColourRef kBlack = 0x000000;
constexpr ColourRef kRed = 0x0000FF;

class FilledWindow : public ProbeWindow {
 public:
  FilledWindow(Zell_Window* parent, int32_t x, int32_t y, int32_t w, int32_t h, ColourRef colour, uint32_t flags = 0)
      : ProbeWindow(parent, x, y, w, h, flags), colour_(colour) {}
  void Paint() override {
    ProbeWindow::Paint();
    PaintRect(clipRect, colour_);
  }

 private:
  ColourRef colour_;
};

class TextWindow : public Zell_Window {
 public:
  TextWindow() : Zell_Window(nullptr, 0, 0, 120, 40, NoQuitOnDestroy) { SetFont("Tahoma", 16, 0); }
  void Paint() override {
    PaintRect(clipRect, kWhite);
    SelectTextColour(kBlack);
    PaintTextBox("Rag@3", TextFlags::kLeft | TextFlags::kTop, {4, 4, width, height});
  }
};

struct Image {
  ZoneVector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

class ScaledWindowTest : public ToolkitTest {
 protected:
  void TearDown() override {
    ToolkitTest::TearDown();
    SetDisplayScaleQuarters(kScaleQuartersMinimum);
  }

  // The text window painted at a scale, read back; no window is left.
  Image RenderText(int32_t quarters) {
    SetDisplayScaleQuarters(quarters);
    auto* window = new TextWindow();
    window->Show();
    FlushMessages();
    Image image;
    EXPECT_TRUE(HeadlessReadPixels(window->NativeHandle(), image.pixels, image.width, image.height));
    delete window;
    FlushMessages();
    return image;
  }
};

TEST_F(ScaledWindowTest, AtScaleTwoTheLayoutDoublesAndClicksReachTheControlUnderThem) {
  SetDisplayScaleQuarters(8);
  auto* top = new FilledWindow(nullptr, 100, 50, 200, 120, kWhite, Zell_Window::NoQuitOnDestroy);
  auto* child = new FilledWindow(top, 30, 20, 60, 40, kRed);
  top->Show();
  child->Show();
  FlushMessages();

  // Geometry stays logical; the native window and its image are device pixels.
  EXPECT_EQ(top->width, 200);
  EXPECT_EQ(child->x, 30);
  PlatformRect native = GetNativeWindowRect(top->NativeHandle());
  EXPECT_EQ(native.left, 200);
  EXPECT_EQ(native.top, 100);
  EXPECT_EQ(native.Width(), 400);
  EXPECT_EQ(native.Height(), 240);
  Image image;
  ASSERT_TRUE(HeadlessReadPixels(top->NativeHandle(), image.pixels, image.width, image.height));
  ASSERT_EQ(image.width, 400);
  ASSERT_EQ(image.height, 240);
  // The child covers device pixels 60..179 x 40..119 exactly.
  const uint32_t red = PixelFromColour(kRed), white = PixelFromColour(kWhite);
  EXPECT_EQ(image.At(60, 40), red);
  EXPECT_EQ(image.At(179, 119), red);
  EXPECT_EQ(image.At(59, 40), white);
  EXPECT_EQ(image.At(60, 39), white);
  EXPECT_EQ(image.At(180, 119), white);
  EXPECT_EQ(image.At(179, 120), white);

  // Device pixel 121 lies in logical pixel 60, the child's column 30.
  HeadlessClick(native.left + 121, native.top + 81);
  FlushMessages();
  ASSERT_FALSE(child->mice.empty());
  auto press = std::find_if(child->mice.begin(), child->mice.end(),
                            [](const MouseEvent& e) { return e.kind == MouseKind::kLeftDown; });
  ASSERT_NE(press, child->mice.end());
  EXPECT_EQ(press->x, 30);
  EXPECT_EQ(press->y, 20);
  // Just left of the child's device edge: the parent's.
  size_t childEvents = child->mice.size();
  HeadlessClick(native.left + 59, native.top + 81);
  FlushMessages();
  EXPECT_EQ(child->mice.size(), childEvents);

  // A logical resize reaches the window manager doubled, the minimum too.
  top->SetSizeLimits(150, 100, 0, 0);
  top->SetBounds(top->x, top->y, 100, 60);
  EXPECT_EQ(top->width, 150);
  EXPECT_EQ(GetNativeWindowRect(top->NativeHandle()).Width(), 300);
  delete top;
}

// The inked rows of an image (pixels darker than mid grey).
int InkedHeight(const Image& image) {
  int first = image.height, last = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if ((image.At(x, y) & 0xFF) < 0x80) {
        first = std::min(first, y);
        last = y;
      }
    }
  }
  return last >= first ? last - first + 1 : 0;
}

TEST_F(ScaledWindowTest, TextIsRasterisedAtTwiceTheSizeNotStretched) {
  Image one = RenderText(4);
  Image two = RenderText(8);
  ASSERT_EQ(two.width, 2 * one.width);
  ASSERT_EQ(two.height, 2 * one.height);
  const int heightOne = InkedHeight(one), heightTwo = InkedHeight(two);
  ASSERT_GT(heightOne, 5);
  EXPECT_NEAR(heightTwo, 2 * heightOne, 3);

  // A stretched image repeats every pixel in a 2 x 2 block; text drawn at the
  // device size has edges inside the blocks.
  int inkedBlocks = 0, detailedBlocks = 0, differences = 0;
  for (int y = 0; y + 1 < two.height; y += 2) {
    for (int x = 0; x + 1 < two.width; x += 2) {
      const uint32_t a = two.At(x, y), b = two.At(x + 1, y), c = two.At(x, y + 1), d = two.At(x + 1, y + 1);
      if (a == 0xFFFFFF && b == 0xFFFFFF && c == 0xFFFFFF && d == 0xFFFFFF) continue;
      ++inkedBlocks;
      if (a != b || a != c || a != d) ++detailedBlocks;
      for (int k = 0; k < 4; ++k) differences += two.At(x + k % 2, y + k / 2) != one.At(x / 2, y / 2);
    }
  }
  ASSERT_GT(inkedBlocks, 20);
  EXPECT_GT(detailedBlocks, inkedBlocks / 4);
  EXPECT_GT(differences, inkedBlocks);
}

}  // namespace
}  // namespace tapsmith::testing
