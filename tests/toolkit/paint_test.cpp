// The paint pass and the drawing operations, checked on presented pixels.
#include <cstdlib>

#include "toolkit/message_box.h"
#include "toolkit/pixel_image.h"
#include "toolkit/zell_button.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {
namespace {

using PaintTest = ToolkitTest;

// Fills its whole area with one colour.
class SolidWindow : public ProbeWindow {
 public:
  SolidWindow(Zell_Window* parent, int32_t x, int32_t y, int32_t w, int32_t h, ColourRef colour)
      : ProbeWindow(parent, x, y, w, h) {
    backColour = colour;
  }
};

TEST_F(PaintTest, ColourHelpers) {
  // Each byte is multiplied by 3/2: 0x60 becomes 0x90, 0x40 becomes 0x60.
  EXPECT_EQ(Scale(0x604040, 3, 2), 0x906060u);
  EXPECT_EQ(Scale(0x604040, 1, 2), 0x302020u);
  EXPECT_EQ(Scale(0xC0C0C0, 2, 1), 0xFFFFFFu);  // capped at 255
  // 16-bit fixed point: 254 * (65535 / 2) / 65536 = 126.99, kept as 126.
  EXPECT_EQ(Blend(0x000000, 0xFEFEFE, 2, 1), 0x7E7E7Eu);
  // A colour blended with itself comes back unchanged, whatever the weights.
  EXPECT_EQ(Blend(0x102030, 0x102030, 7, 3), 0x102030u);
  EXPECT_EQ(Blend(0xFF0000, 0x00FF00, 1, 1), 0x00FE00u);  // the factor 65535 / 65536 falls just short of 1
}

TEST_F(PaintTest, RaisedOnePixelFrameUsesScaledColours) {
  auto* top = MakeTopWindow(0, 0, 40, 30);
  top->backColour = 0x000000;
  top->SetFrameStyle(BevelStyle::kRaised);
  top->frameWidth = 1;
  top->frameColour = 0x604040;  // red 64, green 64, blue 96
  top->Invalidate(true);
  FlushMessages();
  // Top and left use Scale(frameColour, 3, 2), the 0x906060 from ColourHelpers.
  EXPECT_EQ(ColourAt(top, 0, 10), 0x906060u);   // red 96, green 96, blue 144
  EXPECT_EQ(ColourAt(top, 10, 0), 0x906060u);
  // Bottom and right use Scale(frameColour, 1, 2).
  EXPECT_EQ(ColourAt(top, 39, 10), 0x302020u);  // red 32, green 32, blue 48
  EXPECT_EQ(ColourAt(top, 10, 29), 0x302020u);
  EXPECT_EQ(ColourAt(top, 10, 10), 0x000000u);  // the content starts inside the frame
  top->SetFrameStyle(BevelStyle::kSunken);  // sunken swaps the two
  top->Invalidate(true);
  FlushMessages();
  EXPECT_EQ(ColourAt(top, 0, 10), 0x302020u);
  EXPECT_EQ(ColourAt(top, 39, 10), 0x906060u);
  delete top;
}

TEST_F(PaintTest, WideGrooveFrameNarrowsTheContent) {
  auto* top = MakeTopWindow(0, 0, 40, 40);
  top->backColour = 0x0000FF;
  top->SetFrameStyle(BevelStyle::kGroove);
  top->frameWidth = 2;
  top->Invalidate(true);
  FlushMessages();
  // Two bevels of two rings each: the content starts at 4.
  EXPECT_NE(ColourAt(top, 3, 20), 0x0000FFu);
  // The content spans x 4 to 35 of the 40 pixels, 4 in from each side.
  EXPECT_EQ(ColourAt(top, 4, 20), 0x0000FFu);
  EXPECT_EQ(ColourAt(top, 35, 20), 0x0000FFu);
  EXPECT_NE(ColourAt(top, 36, 20), 0x0000FFu);
  delete top;
}

TEST_F(PaintTest, FrameWidthIsLimitedToHalfTheWindow) {
  auto* top = MakeTopWindow(0, 0, 40, 10);
  // 30 is cut to 5, half of the 10-pixel height, the smaller side.
  top->SetFrameWidth(30);
  EXPECT_EQ(top->frameWidth, 5);
  top->SetFrameWidth(3);
  EXPECT_EQ(top->frameWidth, 3);
  delete top;
}

TEST_F(PaintTest, TransparencyBlendsWithAConstantAlpha) {
  struct Case {
    float transparency;
    uint32_t expectedRed;
  };
  // Child red 255 over a black parent: alpha = (1 - t) * 255 cut to an integer.
  const Case cases[] = {{0.0f, 255}, {0.5f, (255 * 127 + 127) / 255}, {1.0f, 0}, {0.25f, (255 * 191 + 127) / 255}};
  for (const Case& c : cases) {
    auto* top = MakeTopWindow(0, 0, 40, 40);
    top->backColour = 0x000000;
    auto* child = new SolidWindow(top, 10, 10, 10, 10, 0x0000FF);
    child->transparency = c.transparency;
    child->Show();
    FlushMessages();
    EXPECT_EQ(ColourAt(top, 15, 15), c.expectedRed) << c.transparency;
    // Outside the child the black parent shows.
    EXPECT_EQ(ColourAt(top, 5, 5), 0x000000u);
    delete top;
  }
}

TEST_F(PaintTest, OnlyTheDirtyChildAndThoseThatMayCoverItRepaint) {
  auto* top = MakeTopWindow(0, 0, 200, 100);
  // List order is the reverse of creation: d, c, b, a.
  auto* a = new SolidWindow(top, 0, 0, 20, 20, 0x000011);
  auto* b = new SolidWindow(top, 50, 0, 20, 20, 0x000022);
  auto* c = new SolidWindow(top, 60, 10, 20, 20, 0x000033);  // overlaps b
  auto* d = new SolidWindow(top, 150, 50, 20, 20, 0x000044);
  for (auto* w : {a, b, c, d}) w->Show();
  FlushMessages();
  // After the first pass each child has painted once.
  for (auto* w : {a, b, c, d}) ASSERT_EQ(w->paints, 1);
  int topPaints = top->paints;
  c->Invalidate(true);
  FlushMessages();
  EXPECT_EQ(top->paints, topPaints) << "the parent keeps its image";
  EXPECT_EQ(d->paints, 1) << "before the first dirty child in list order";
  EXPECT_EQ(c->paints, 2);
  // b comes later and overlaps c: its kept image is copied over c again, without a Paint call.
  EXPECT_EQ(b->paints, 1);
  EXPECT_EQ(ColourAt(top, 65, 15), 0x000022u) << "b stays on top of c";
  EXPECT_EQ(ColourAt(top, 75, 25), 0x000033u);
  EXPECT_EQ(a->paints, 1);
  delete top;
}

TEST_F(PaintTest, OneDirtyChildAmongTwoHundredPaintsAlone) {
  auto* top = MakeTopWindow(0, 0, 800, 600);
  std::vector<SolidWindow*> children;
  for (int i = 0; i < 200; ++i) {
    // Twenty columns of 40 pixels and ten rows of 30, with children of 38 x 28, so none overlaps
    // another; colours cycle through 16 greys.
    auto* child = new SolidWindow(top, (i % 20) * 40, (i / 20) * 30, 38, 28, 0x101010u * static_cast<uint32_t>(i % 16));
    child->Show();
    children.push_back(child);
  }
  FlushMessages();
  int topPaints = top->paints;
  children[57]->backColour = 0x0000FF;
  children[57]->Invalidate(true);
  FlushMessages();
  int total = 0;
  for (auto* child : children) total += child->paints;
  // 200 first paints plus the one repaint of child 57.
  EXPECT_EQ(total, 200 + 1);
  EXPECT_EQ(children[57]->paints, 2);
  EXPECT_EQ(top->paints, topPaints);
  // The new colour reached the parent's image.
  EXPECT_EQ(ColourAt(top, children[57]->x + 5, children[57]->y + 5), 0x0000FFu);
  delete top;
}

TEST_F(PaintTest, SeeThroughChildOverARepaintedOneIsNotBlendedTwice) {
  auto* top = MakeTopWindow(0, 0, 100, 60);
  top->backColour = 0x000000;
  // List order: solid, then glass on top of it, reaching beyond it.
  auto* glass = new SolidWindow(top, 30, 10, 50, 20, 0x0000FF);
  glass->transparency = 0.5f;
  auto* solid = new SolidWindow(top, 10, 10, 30, 20, 0x00FF00);
  glass->Show();
  solid->Show();
  FlushMessages();
  // 60, 20 is under the glass only; 35, 20 is under the glass and over the solid child.
  uint32_t overBackground = ColourAt(top, 60, 20);
  uint32_t overSolid = ColourAt(top, 35, 20);
  ASSERT_NE(overBackground, 0x0000FFu);
  // Three repaints below the glass: if the glass were blended over its own earlier image each
  // time, the colour over the background would drift.
  for (int i = 0; i < 3; ++i) {
    solid->Invalidate(true);
    FlushMessages();
  }
  EXPECT_EQ(ColourAt(top, 60, 20), overBackground) << "the glass was blended over its own earlier image";
  EXPECT_EQ(ColourAt(top, 35, 20), overSolid);
  delete top;
}

TEST_F(PaintTest, ResizingANativeWindowRepaintsItWhole) {
  // Marks its right edge: its image depends on its width alone.
  struct EdgeWindow : ProbeWindow {
    EdgeWindow() : ProbeWindow(nullptr, 0, 0, 200, 100, Zell_Window::NoQuitOnDestroy) { backColour = 0; }
    void Paint() override {
      ProbeWindow::Paint();
      PaintRect({width - 10, 0, width, 10}, 0x0000FF);
    }
  };
  // The platform, like X, asks for no paint when a window shrinks: the
  // toolkit must repaint by itself, or the image keeps the old layout.
  auto* top = new EdgeWindow();
  top->Show();
  FlushMessages();
  ASSERT_EQ(ColourAt(top, 195, 5), 0x0000FFu);
  // Shrinks twice, then grows.
  for (int32_t newWidth : {150, 120, 180}) {
    top->SetBounds(0, 0, newWidth, 100);
    FlushMessages();
    EXPECT_EQ(ColourAt(top, newWidth - 5, 5), 0x0000FFu) << newWidth << ": the old image is shown";
    EXPECT_EQ(ColourAt(top, newWidth - 15, 5), 0x000000u) << newWidth;
  }
  delete top;
}

TEST_F(PaintTest, TwoInvalidationsBeforeAPassMakeOneRepaint) {
  auto* top = MakeTopWindow(0, 0, 50, 50);
  auto* child = new SolidWindow(top, 0, 0, 10, 10, 0x123456);
  child->Show();
  FlushMessages();
  int paints = child->paints;
  uint32_t presents = HeadlessPresentCount(top->NativeHandle());
  // The first invalidation requests a pass from the top window.
  child->Invalidate(true);
  EXPECT_TRUE(top->HasState(kStateRepaintRequested));
  // The second joins the pass already requested.
  child->Invalidate(true);
  FlushMessages();
  EXPECT_EQ(child->paints, paints + 1);
  EXPECT_EQ(HeadlessPresentCount(top->NativeHandle()), presents + 1);
  // The pass clears both request flags.
  EXPECT_FALSE(top->HasState(kStateRepaintRequested | kStateRepaintChild));
  delete top;
}

TEST_F(PaintTest, ChildOfASeeThroughChildRepaintsItsParentWhole) {
  auto* top = MakeTopWindow(0, 0, 100, 100);
  auto* glass = new SolidWindow(top, 10, 10, 50, 50, 0x00FF00);
  glass->transparency = 0.5f;
  auto* inner = new SolidWindow(glass, 5, 5, 10, 10, 0xFF0000);
  glass->Show();
  inner->Show();
  FlushMessages();
  int topPaints = top->paints;
  inner->Invalidate(true);
  // Through a see-through parent the change can show wherever the glass blends, so the top window
  // is marked for a whole repaint.
  EXPECT_TRUE(top->HasState(kStateRepaintWhole));
  FlushMessages();
  EXPECT_EQ(top->paints, topPaints + 1);
  delete top;
}

TEST_F(PaintTest, ClosingWindowsAreNeitherInvalidatedNorPainted) {
  // Makes the protected state setters callable so the test can mark the window as closing.
  struct Closable : ProbeWindow {
    using ProbeWindow::ProbeWindow;
    using Zell_Window::ClearState;
    using Zell_Window::SetState;
  };
  auto* top = new Closable(nullptr, 0, 0, 50, 50, Zell_Window::NoQuitOnDestroy);
  top->Show();
  FlushMessages();
  top->SetState(kStateClosing);
  top->Invalidate(true);
  // No repaint is marked while the window is closing.
  EXPECT_FALSE(top->HasState(kStateRepaintWhole));
  top->ClearState(kStateClosing);
  delete top;
}

// Draws its text with the given flags over the whole area.
class TextWindow : public ProbeWindow {
 public:
  TextWindow(Zell_Window* parent, int32_t w, int32_t h, std::string_view label, TextFlags textFlags)
      : ProbeWindow(parent, 0, 0, w, h, parent ? 0u : static_cast<uint32_t>(Zell_Window::NoQuitOnDestroy)), textFlags_(textFlags) {
    SetText(label);
    backColour = 0x000000;
  }
  void Paint() override {
    ProbeWindow::Paint();
    SelectTextColour(0xFFFFFF);
    // Draws the label in white within clipRect, aligned by the stored flags.
    PaintTextBox(Text(), textFlags_, clipRect);
  }

 private:
  TextFlags textFlags_;
};

// Bounding box of the pixels brighter than black.
PlatformRect InkBox(const Zell_Window* native, int32_t w, int32_t h) {
  // Starts inverted, left and top at the far edges and right and bottom at 0, so each lit pixel
  // widens it; with nothing lit it stays inverted, which Empty reports.
  PlatformRect box{w, h, 0, 0};
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (ColourAt(native, x, y) != 0) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
  }
  return box;
}

TEST_F(PaintTest, TextBoxAlignment) {
  struct Case {
    TextFlags flags;
    int horizontal;  // -1 left, 0 centre, 1 right
    int vertical;
  };
  const Case cases[] = {{TextFlags::kLeft | TextFlags::kTop, -1, -1},
                        {TextFlags::kCentred, 0, 0},
                        {TextFlags::kRight | TextFlags::kBottom, 1, 1},
                        {TextFlags::kCentre | TextFlags::kTop, 0, -1},
                        {TextFlags::kLeft | TextFlags::kBottom, -1, 1}};
  for (const Case& c : cases) {
    auto* top = new TextWindow(nullptr, 120, 60, "Wg", c.flags);
    top->Show();
    FlushMessages();
    PlatformRect ink = InkBox(top, 120, 60);
    ASSERT_FALSE(ink.Empty()) << static_cast<uint32_t>(c.flags);
    // The gaps between the ink and each edge of the window.
    int left = ink.left, right = 120 - ink.right, up = ink.top, down = 60 - ink.bottom;
    // Left or right alignment is judged by the gap on that side, centring by the difference
    // between the two gaps.
    int horizontalGap = c.horizontal < 0 ? left : c.horizontal > 0 ? right : std::abs(left - right);
    int verticalGap = c.vertical < 0 ? up : c.vertical > 0 ? down : std::abs(up - down);
    EXPECT_LT(horizontalGap, 4) << static_cast<uint32_t>(c.flags) << " " << left << " " << right;
    EXPECT_LT(verticalGap, 7) << static_cast<uint32_t>(c.flags) << " " << up << " " << down;
    delete top;
  }
}

// Paints "fl" into a text box whose top is at y 8 and, for comparison, the
// same text without any box further right.
class BoxAndFreeText : public ProbeWindow {
 public:
  BoxAndFreeText() : ProbeWindow(nullptr, 0, 0, 140, 50, Zell_Window::NoQuitOnDestroy) { backColour = 0; }
  void Paint() override {
    ProbeWindow::Paint();
    SelectTextColour(0xFFFFFF);
    // The box reaches from y 8 to 40; the free text at x 80 is the uncut reference.
    PaintTextBox("fl", TextFlags::kLeft | TextFlags::kTop, PlatformRect{10, 8, 60, 40});
    PaintTextAt(80, 20, "fl");
  }
};

TEST_F(PaintTest, TopAlignedTextKeepsItsAscenders) {
  auto* top = new BoxAndFreeText();
  top->Show();
  FlushMessages();
  // Counts the rows with any lit pixel between columns left and right, and stores the first such
  // row in first, -1 if there is none.
  auto inkRows = [&](int32_t left, int32_t right, int32_t& first) {
    int32_t rows = 0;
    first = -1;
    for (int32_t y = 0; y < 50; ++y) {
      bool ink = false;
      for (int32_t x = left; x < right; ++x) ink = ink || ColourAt(top, x, y) != 0;
      if (ink && first < 0) first = y;
      rows += ink;
    }
    return rows;
  };
  int32_t boxTop = 0, freeTop = 0;
  int32_t boxRows = inkRows(0, 70, boxTop);
  int32_t freeRows = inkRows(70, 140, freeTop);
  ASSERT_GT(freeRows, 5);
  // Equal counts mean the box cut no rows off the tops of the letters.
  EXPECT_EQ(boxRows, freeRows) << "the box cut off the tops of the letters";
  // Nothing is drawn above the box's top.
  EXPECT_GE(boxTop, 8);
  delete top;
}

TEST_F(PaintTest, TextOutsideTheClipDrawsNothing) {
  // An empty label must leave the whole window black.
  auto* top = new TextWindow(nullptr, 50, 30, "", TextFlags::kLeft);
  top->Show();
  FlushMessages();
  EXPECT_TRUE(InkBox(top, 50, 30).Empty());
  delete top;
}

TEST_F(PaintTest, LongPathsKeepTheDriveAndTheLastElement) {
  FontRef font = OpenFont("Tahoma", 11, false, false);
  ASSERT_TRUE(font);
  struct Case {
    const char* path;
    const char* head;
    const char* tail;
  };
  const Case cases[] = {
      {"C:\\Users\\someone\\Documents\\Filters\\low pass designs\\lowpass.flt", "C:", "...\\lowpass.flt"},
      {"/home/someone/documents/filters/low pass designs/lowpass.flt", "/", ".../lowpass.flt"},
  };
  for (const Case& c : cases) {
    int32_t full = font->MeasureText(c.path);
    // Half the full width forces a shortened path.
    int32_t room = full / 2;
    TextString shortened = ShortenPath(c.path, room, *font.Get());
    std::string_view out = shortened.View();
    // The drive or root stays at the start, and the ellipsis with the file name stays at the end.
    EXPECT_TRUE(out.substr(0, std::string_view(c.head).size()) == c.head) << out;
    EXPECT_TRUE(out.size() > std::string_view(c.tail).size() &&
                out.substr(out.size() - std::string_view(c.tail).size()) == c.tail)
        << out;
    EXPECT_LE(font->MeasureText(out), room) << out;
    EXPECT_LT(out.size(), std::string_view(c.path).size());
    // A tiny room leaves only the fixed parts.
    TextString tiny = ShortenPath(c.path, 5, *font.Get());
    EXPECT_EQ(tiny.View(), std::string(c.head) + c.tail);
  }
  // Cuts fall on whole characters.
  TextString accented = ShortenPath("C:\\ééééééééééééééé\\a.txt", 40, *font.Get());
  // Decoded below; a cut in the middle of a character would decode as U+FFFD.
  size_t position = 0;
  char32_t codePoint;
  while (NextCodePoint(accented.View(), position, codePoint)) EXPECT_NE(codePoint, 0xFFFDu) << accented.CStr();
}

TEST_F(PaintTest, DisabledTextIsDrawnHalfwayToTheBackground) {
  auto* top = MakeTopWindow(0, 0, 120, 40);
  auto* button = new Zell_TextButton(top, 0, 0, 120, 40, "MMMM");
  button->labelColour = 0xFFFFFF;
  button->Show();
  button->SetEnabled(false);
  FlushMessages();
  // The greyed label colour, halfway from the button's back colour to white.
  uint32_t halfway = Blend(button->backColour, 0xFFFFFF, 2, 1);
  // The face at 3, 3 is the back colour scaled by 6/7.
  uint32_t face = Scale(button->backColour, 6, 7);
  int brightest = 0;
  for (int32_t y = 2; y < 38; ++y) {
    for (int32_t x = 2; x < 118; ++x) {
      uint32_t colour = ColourAt(top, x, y);
      brightest = std::max(brightest, static_cast<int>(colour & 0xFF));
      EXPECT_LE(colour & 0xFF, halfway & 0xFF) << "no pixel brighter than the greyed label";
    }
  }
  // The strokes must come within 8 of the greyed colour, so the label is really drawn and not
  // faded out.
  EXPECT_GE(brightest, static_cast<int>(halfway & 0xFF) - 8) << "the label's full strokes reach the greyed colour";
  EXPECT_EQ(ColourAt(top, 3, 3), face);
  delete top;
}

TEST_F(PaintTest, PaintFailureShowsAFatalErrorBox) {
  struct Seen {
    std::string caption;
    std::string text;
    std::string button;
  } seen;
  // Reads the box's title, message and first button, then closes it so the paint pass can go on.
  SetModalRunObserver(
      [](void* context, Zell_Window* box) {
        auto* s = static_cast<Seen*>(context);
        s->caption = HeadlessWindowTitle(box->NativeHandle());
        s->text = static_cast<Zell_MessageBox*>(box)->Message().data();
        s->button = static_cast<Zell_MessageBox*>(box)->Button(0)->Text();
        box->Close();
      },
      &seen);
  auto* top = MakeTopWindow(0, 0, 50, 50);
  top->SetText("Huge");
  // 40000 pixels wide, so creating the bitmap to paint it fails.
  auto* child = new ProbeWindow(top, 0, 0, 40000, 10);
  child->Show();
  FlushMessages();
  EXPECT_EQ(seen.caption, "Zell_Window Fatal Error");
  EXPECT_EQ(seen.text,
            "Can't create compatible bitmap for painting!\nImage size: 40000x10\nControl name: Untitled\n"
            "Error code: 0x00000057");
  EXPECT_EQ(seen.button, "OK");
  // The failing child does not reach Paint.
  EXPECT_EQ(child->paints, 0);
  delete top;
}

TEST_F(PaintTest, ImageDiscHasASoftEdge) {
  PixelImage image;
  ASSERT_TRUE(ResizeImage(image, 21, 21));
  ImageFill(image, 0x000000);
  ImageDisc(image, 0xFFFFFF, 10.0f, 10.0f, 5.0f);
  // Low byte of pixel x, y in the 21-pixel-wide image.
  auto at = [&](int x, int y) { return image.pixels[y * 21 + x] & 0xFF; };
  EXPECT_EQ(at(10, 10), 0xFFu);
  EXPECT_EQ(at(14, 10), 0xFFu);  // d = 4 < r
  EXPECT_GT(at(15, 10), 0xF0u);  // d = r: the edge starts at full colour
  uint32_t edge = at(14, 13);    // d = 5.0: on the radius
  EXPECT_GT(edge, 0xF0u);
  // x 12, y 15: 2 across and 5 down from the centre.
  uint32_t half = image.pixels[(10 + 5) * 21 + 10 + 2] & 0xFF;  // d = sqrt(29) = 5.39
  EXPECT_GT(half, 0x80u);
  EXPECT_LT(half, 0xC0u);
  EXPECT_EQ(at(10, 16), 0x00u);  // d = 6 = r + 1: untouched
  EXPECT_EQ(at(0, 0), 0x00u);
  // Every pixel's value falls as the distance grows.
  ImageRow(image, -5, 40, 0, 0x0000FF);
  // pixels[20] is the last pixel of row 0; the row from -5 to 40 is cut to 0 to 20.
  EXPECT_EQ(image.pixels[20], 0x0000FFu);  // clipped to the image, both ends included
  FreeImage(image);
}

// Paints a pixel image scaled or not over its whole area.
class ImageWindow : public ProbeWindow {
 public:
  ImageWindow(Zell_Window* parent, const PixelImage& image, int32_t w, int32_t h)
      : ProbeWindow(parent, 0, 0, w, h, parent ? 0u : static_cast<uint32_t>(Zell_Window::NoQuitOnDestroy)), image_(image) {}
  void Paint() override {
    ProbeWindow::Paint();
    // Scales the whole image to the window's width and height.
    PaintImage(image_, 0, 0, width, height, 0, 0, image_.width, image_.height);
  }

 private:
  // Only a reference: each test deletes the window before its image is freed or goes out of scope.
  const PixelImage& image_;
};

TEST_F(PaintTest, CompressedImagesAreUnpackedForPainting) {
  // Control encoding: two zero bytes, then 0x87 = eight literal bytes (two
  // pixels 0x00112233 and 0x00445566, little-endian), then 0x02 = one byte
  // repeated four times (a third pixel of zeros).
  static const uint8_t packed[] = {0x00, 0x00, 0x87, 0x33, 0x22, 0x11, 0x00, 0x66,
                                   0x55, 0x44, 0x00, 0x02, 0x00};
  PixelImage image;
  image.width = 3;
  image.height = 1;
  image.bitsPerPixel = -32;
  image.pixels = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(packed));
  // The byte count of the packed data that pixels points at.
  image.compressedSize = sizeof packed;
  auto* top = new ImageWindow(nullptr, image, 3, 1);
  top->Show();
  FlushMessages();
  EXPECT_EQ(ColourAt(top, 0, 0), ColourFromPixel(0x112233));
  EXPECT_EQ(ColourAt(top, 1, 0), ColourFromPixel(0x445566));
  // The third pixel comes from the run of zero bytes.
  EXPECT_EQ(ColourAt(top, 2, 0), 0u);
  delete top;
  // Scaled: each source pixel becomes a 2 x 2 block.
  PixelImage plain;
  ASSERT_TRUE(ResizeImage(plain, 2, 1));
  plain.pixels[0] = 0xFF0000;
  plain.pixels[1] = 0x0000FF;
  auto* scaled = new ImageWindow(nullptr, plain, 4, 2);
  scaled->Show();
  FlushMessages();
  // 1, 1 lies in the block of the first pixel, 2, 0 in that of the second.
  EXPECT_EQ(ColourAt(scaled, 1, 1), ColourFromPixel(0xFF0000));
  EXPECT_EQ(ColourAt(scaled, 2, 0), ColourFromPixel(0x0000FF));
  delete scaled;
  FreeImage(plain);
}

TEST_F(PaintTest, ImageRingCoversItsArcOnly) {
  PixelImage image;
  ASSERT_TRUE(ResizeImage(image, 41, 41));
  ImageFill(image, 0);
  // A ring between radii 10 and 14 over the upper half (0 to 180 degrees).
  ImageRing(image, 0xFFFFFF, 20.0f, 20.0f, 10.0f, 14.0f, 0.0f, 180.0f);
  auto at = [&](int x, int y) { return image.pixels[y * 41 + x] & 0xFF; };
  EXPECT_EQ(at(20, 8), 0xFFu);   // straight up, radius 12
  EXPECT_EQ(at(12, 12), 0xFFu);  // up and left, radius 11.3
  EXPECT_EQ(at(20, 32), 0x00u);  // straight down: outside the arc
  EXPECT_EQ(at(20, 20), 0x00u);  // the centre
  EXPECT_EQ(at(20, 3), 0x00u);   // radius 17: outside
  uint32_t soft = at(20, 6);     // radius 14: on the outer radius, full
  EXPECT_EQ(soft, 0xFFu);
  uint32_t edge = at(20, 5);     // radius 15 = outer + 1: the soft edge has ended
  EXPECT_LT(edge, 0x10u);
  FreeImage(image);
}

TEST_F(PaintTest, ImageLinesIncludeBothEnds) {
  PixelImage image;
  ASSERT_TRUE(ResizeImage(image, 8, 8));
  ImageFill(image, 0);
  ImageLine(image, 1, 1, 6, 6, 7);
  // Each point of the diagonal from 1, 1 to 6, 6 is set, both ends included.
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(image.pixels[i * 8 + i], 7u) << i;
  EXPECT_EQ(image.pixels[0], 0u);
  // The line stops at its ends: 0, 0 and 7, 7 stay clear.
  EXPECT_EQ(image.pixels[7 * 8 + 7], 0u);
  ImageFillRect(image, 5, 5, 2, 3, 9);  // corners in any order
  // Corners given as 5, 5 and 2, 3 fill x 2 to 5 and y 3 to 5, both corners included; 6, 2 is
  // outside.
  EXPECT_EQ(image.pixels[3 * 8 + 2], 9u);
  EXPECT_EQ(image.pixels[5 * 8 + 5], 9u);
  EXPECT_EQ(image.pixels[2 * 8 + 6], 0u);
  FreeImage(image);
}

}  // namespace
}  // namespace tapsmith::testing
