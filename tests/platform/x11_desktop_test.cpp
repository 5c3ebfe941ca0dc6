// The desktop's settings as the X11 back end reads them: double clicks from a
// settings manager (XSETTINGS) and cursors from the user's cursor theme.
#if TAPSMITH_HAVE_X11 && TAPSMITH_HAVE_XTEST

// GoogleTest first: Xlib defines macros (None, Bool, Status) that clash with it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/x11/x11_back_end.h"
#include "x11_fixture.h"

#include <X11/Xcursor/Xcursor.h>
#if TAPSMITH_HAVE_XFIXES
#include <X11/extensions/Xfixes.h>
#endif

namespace tapsmith {
namespace {

// XSETTINGS data: a header and settings, in the order of `msbFirst`.
class SettingsData {
 public:
  // The header is a byte-order byte (1 for most significant first, 0 for least), three zero bytes,
  // a serial and a settings count. The count sits at offset 8 and Head rewrites it for each added
  // setting.
  explicit SettingsData(bool msbFirst) : msbFirst_(msbFirst) {
    bytes_ = {static_cast<unsigned char>(msbFirst ? 1 : 0), 0, 0, 0};
    Card32(7);  // serial
    Card32(0);  // count, filled in by Add
  }
  // Type 0 entry whose value is the int's two's-complement bits, so -3 is stored as 0xFFFFFFFD in
  // the chosen byte order.
  void AddInteger(const std::string& name, int32_t value) {
    Head(0, name);
    Card32(static_cast<uint32_t>(value));
  }
  // Type 1 entry: a 32-bit length, then the text padded to four bytes. For example, "Plain" takes
  // 5 bytes plus 3 zeros.
  void AddString(const std::string& name, const std::string& value) {
    Head(1, name);
    Card32(static_cast<uint32_t>(value.size()));
    Padded(value);
  }
  // Type 2 entry with eight bytes of 0x11. Eight is a multiple of four, so no padding follows, and
  // the next setting still starts aligned.
  void AddColour(const std::string& name) {
    Head(2, name);
    for (int i = 0; i < 8; ++i) bytes_.push_back(0x11);
  }
  const std::vector<unsigned char>& Bytes() const { return bytes_; }

 private:
  // Bumps count_ and rewrites it at offset 8 before appending. That way Bytes() is complete after
  // every Add, with no finishing call.
  void Head(unsigned char type, const std::string& name) {
    ++count_;
    size_t at = 8;
    bytes_[at] = bytes_[at + 1] = bytes_[at + 2] = bytes_[at + 3] = 0;
    Put32(at, count_);
    bytes_.push_back(type);
    bytes_.push_back(0);
    uint16_t length = static_cast<uint16_t>(name.size());
    // The 16-bit name length in the header's byte order. For 19 ("Net/DoubleClickTime") this gives
    // 0x00 0x13 when msbFirst, otherwise 0x13 0x00.
    bytes_.push_back(static_cast<unsigned char>(msbFirst_ ? length >> 8 : length & 0xFF));
    bytes_.push_back(static_cast<unsigned char>(msbFirst_ ? length & 0xFF : length >> 8));
    // The 19-byte name becomes 20 bytes, so the last-change serial that follows starts on a
    // four-byte boundary.
    Padded(name);
    Card32(1);  // last-change serial
  }
  // Pads the whole buffer to a multiple of four. This pads only `text` because every earlier write
  // leaves the size aligned. Empty text adds nothing.
  void Padded(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  void Card32(uint32_t value) {
    bytes_.resize(bytes_.size() + 4);
    Put32(bytes_.size() - 4, value);
  }
  // Writes in place at `at`, which must already exist. For 640 (0x280), least significant first
  // gives 80 02 00 00, and msbFirst gives 00 00 02 80.
  void Put32(size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      int shift = msbFirst_ ? 24 - 8 * i : 8 * i;
      bytes_[at + i] = static_cast<unsigned char>(value >> shift);
    }
  }
  bool msbFirst_;
  uint32_t count_ = 0;
  std::vector<unsigned char> bytes_;
};

// The integers come after a string and a colour, so a reader must step over entries of other types
// using their lengths.
TEST(XSettings, IntegersAreFoundPastOtherSettingsInEitherByteOrder) {
  for (bool msbFirst : {false, true}) {
    SettingsData data(msbFirst);
    data.AddString("Net/ThemeName", "Plain");
    data.AddColour("Gtk/Colour");
    data.AddInteger("Net/DoubleClickTime", 640);
    data.AddInteger("Net/DoubleClickDistance", -3);
    int32_t value = 0;
    const std::vector<unsigned char>& bytes = data.Bytes();
    EXPECT_TRUE(FindXSettingsInteger(bytes.data(), bytes.size(), "Net/DoubleClickTime", value));
    EXPECT_EQ(value, 640);
    EXPECT_TRUE(FindXSettingsInteger(bytes.data(), bytes.size(), "Net/DoubleClickDistance", value));
    EXPECT_EQ(value, -3);
    // The name is present but its entry is type 1, so a reader that matched names without checking
    // the type would wrongly succeed here.
    EXPECT_FALSE(FindXSettingsInteger(bytes.data(), bytes.size(), "Net/ThemeName", value)) << "a string";
    EXPECT_FALSE(FindXSettingsInteger(bytes.data(), bytes.size(), "Net/CursorBlinkTime", value));
    // Cut anywhere, the data are refused without reading past the end.
    for (size_t size = 0; size < bytes.size() - 4; ++size) {
      // Copying gives a buffer that ends exactly at `size`. Because size stops five bytes short,
      // the last value is always incomplete, and no cut can be accepted.
      std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
      EXPECT_FALSE(FindXSettingsInteger(cut.data(), cut.size(), "Net/DoubleClickDistance", value)) << size;
    }
  }
}

class X11DesktopTest : public X11Fixture {
 protected:
  // The variables are set before any test's Begin initialises the platform, so the back end's
  // cursor lookups search only the temporary theme.
  static void SetUpTestSuite() {
    // A cursor theme of our own, found before any theme of the machine.
    char pattern[] = "/tmp/tapsmith-cursors-XXXXXX";
    // If mkdtemp fails, themeRoot_ stays empty; the cursor test then stops at its first assertion.
    if (mkdtemp(pattern)) themeRoot_ = pattern;
    setenv("XCURSOR_PATH", themeRoot_.c_str(), 1);
    setenv("XCURSOR_THEME", "tapsmith-test", 1);
    StartServer(server_, false);
  }
  static void TearDownTestSuite() {
    server_.reset();
    if (!themeRoot_.empty()) std::system(("rm -rf '" + themeRoot_ + "'").c_str());
    unsetenv("XCURSOR_PATH");
    unsetenv("XCURSOR_THEME");
  }
  void SetUp() override { Begin(server_, "Xvfb"); }

  // Publishes settings as a settings manager does: owns the screen's
  // selection with a window holding them, and tells the root.
  Window BecomeSettingsManager(const SettingsData& data) {
    // A 1x1 window of the probe connection stands in for the manager. Destroying it later drops
    // the selection.
    Window manager = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 1, 1, 0, 0, 0);
    Publish(manager, data);
    Atom selection = XInternAtom(probe_, "_XSETTINGS_S0", False);
    // A real server timestamp from ProbeServerTime is used rather than CurrentTime.
    XSetSelectionOwner(probe_, selection, manager, ProbeServerTime());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = DefaultRootWindow(probe_);
    event.xclient.message_type = XInternAtom(probe_, "MANAGER", False);
    event.xclient.format = 32;
    // MANAGER carries the time, the selection atom and the owner window. It is sent to the root
    // with StructureNotifyMask, which reaches clients watching the root.
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = static_cast<long>(selection);
    event.xclient.data.l[2] = static_cast<long>(manager);
    XSendEvent(probe_, DefaultRootWindow(probe_), False, StructureNotifyMask, &event);
    XSync(probe_, False);
    return manager;
  }
  // PropModeReplace overwrites the previous settings whole, so publishing again acts as a settings
  // change on the same manager window.
  void Publish(Window manager, const SettingsData& data) {
    Atom settings = XInternAtom(probe_, "_XSETTINGS_SETTINGS", False);
    XChangeProperty(probe_, manager, settings, settings, 8, PropModeReplace, data.Bytes().data(),
                    static_cast<int>(data.Bytes().size()));
    XSync(probe_, False);
  }
  // Pumps until the double-click time is `expected` or 3 s have passed.
  uint32_t SettledDoubleClickTime(uint32_t expected) {
    // Returns the last value even after the deadline, so a failing EXPECT shows what the back end
    // actually reports.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (DoubleClickTime() != expected && std::chrono::steady_clock::now() < deadline) PumpFor(10);
    return DoubleClickTime();
  }

  // Shared by the whole suite: one server and one theme directory serve every test.
  static std::string themeRoot_;
  static std::unique_ptr<testing::X11TestServer> server_;
};
std::string X11DesktopTest::themeRoot_;
std::unique_ptr<testing::X11TestServer> X11DesktopTest::server_;

TEST_F(X11DesktopTest, DoubleClicksFollowTheSettingsManager) {
  // With no settings manager, the defaults are 500 ms and 4 pixels.
  EXPECT_EQ(DoubleClickTime(), 500u) << "no settings manager: the defaults";
  EXPECT_EQ(DoubleClickDistance(), 4);
  // The first data set is least significant first and the second most significant first, so the
  // live path reads both byte orders.
  SettingsData slow(false);
  slow.AddString("Net/ThemeName", "Plain");
  slow.AddInteger("Net/DoubleClickTime", 900);
  slow.AddInteger("Net/DoubleClickDistance", 12);
  Window manager = BecomeSettingsManager(slow);
  EXPECT_EQ(SettledDoubleClickTime(900), 900u);
  EXPECT_EQ(DoubleClickDistance(), 12);

  // Changed values are picked up, and they make the double clicks.
  SettingsData fast(true);
  fast.AddInteger("Net/DoubleClickTime", 250);
  fast.AddInteger("Net/DoubleClickDistance", 0);
  Publish(manager, fast);
  EXPECT_EQ(SettledDoubleClickTime(250), 250u);
  EXPECT_EQ(DoubleClickDistance(), 0);
  NativeWindow window = Make(kWindowFramed, 100, 100, 200, 150, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(window)) << SeenCodes();
  MovePointer(150, 150);
  ClickButton(Button1);
  MovePointer(151, 150);  // one pixel off: too far for a distance of 0
  ClickButton(Button1);
  // The window's client area starts at 100, so the second click at screen x 151 reads as x 51.
  // Waiting for that release means both clicks were handled.
  ASSERT_TRUE(PumpUntil([window](const Seen& seen) { return Is(seen, window, kMessageLeftUp) && LowHalf(seen.lParam) == 51; }));
  for (const Seen& seen : gSeen) EXPECT_NE(seen.code, kMessageLeftDoubleClick);

  // Destroying the owner window drops the selection, and the back end must fall back to its
  // defaults.
  XDestroyWindow(probe_, manager);
  XSync(probe_, False);
  EXPECT_EQ(SettledDoubleClickTime(500), 500u) << "the manager is gone: the defaults again";
}

#if TAPSMITH_HAVE_XFIXES
TEST_F(X11DesktopTest, CursorsComeFromTheUsersThemeThenTheCursorFont) {
  ASSERT_FALSE(themeRoot_.empty());
  std::string cursors = themeRoot_ + "/tapsmith-test/cursors";
  // Xcursor looks in <path>/<theme>/cursors/<name>, which matches the XCURSOR_PATH and
  // XCURSOR_THEME set for the suite.
  ASSERT_EQ(system(("mkdir -p '" + cursors + "'").c_str()), 0);
  // A 20 x 20 red "not-allowed" that no font cursor looks like.
  XcursorImages* images = XcursorImagesCreate(1);
  XcursorImage* image = XcursorImageCreate(20, 20);
  image->xhot = image->yhot = 10;
  // Xcursor pixels are ARGB, so each one is opaque red.
  for (int i = 0; i < 20 * 20; ++i) image->pixels[i] = 0xFFFF0000;
  images->images[0] = image;
  images->nimage = 1;
  ASSERT_TRUE(XcursorFilenameSaveImages((cursors + "/not-allowed").c_str(), images));
  XcursorImagesDestroy(images);

  NativeWindow window = Make(kWindowFramed, 100, 100, 200, 150, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(window)) << SeenCodes();
  MovePointer(150, 150);
  PumpFor(20);
  // Reads the shown cursor until two reads in a row agree on width, since the change may still be
  // on its way. It reports the width and the centre pixel, index 10 * 20 + 10 = 210 for a 20x20
  // image.
  auto shown = [this](int& width, uint32_t& centre) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int lastWidth = -1;
    while (std::chrono::steady_clock::now() < deadline) {
      PumpFor(10);
      XFixesCursorImage* cursor = XFixesGetCursorImage(probe_);
      if (!cursor) continue;
      width = cursor->width;
      // XFixes returns pixels as unsigned long; only the low 32 ARGB bits are compared.
      centre = static_cast<uint32_t>(cursor->pixels[cursor->height / 2 * cursor->width + cursor->width / 2]);
      XFree(cursor);
      if (width == lastWidth) return;  // settled
      lastWidth = width;
    }
  };
  CursorHandle themed = CreateSystemCursor(SystemCursor::kNotAllowed);
  ASSERT_NE(themed, 0u);
  SetCurrentCursor(themed);
  int width = 0;
  uint32_t centre = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (width != 20 && std::chrono::steady_clock::now() < deadline) shown(width, centre);
  EXPECT_EQ(width, 20) << "the theme's not-allowed cursor";
  EXPECT_EQ(centre, 0xFFFF0000u);

  // The theme has no diagonal double arrow: the font's corner stands in.
  CursorHandle fallback = CreateSystemCursor(SystemCursor::kSizeNorthWestSouthEast);
  ASSERT_NE(fallback, 0u);
  SetCurrentCursor(fallback);
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (width == 20 && std::chrono::steady_clock::now() < deadline) shown(width, centre);
  // Any width other than 20 means the theme image was not used, and a positive width shows that
  // some font cursor was loaded.
  EXPECT_NE(width, 20);
  EXPECT_GT(width, 0);
}
#endif

}  // namespace
}  // namespace tapsmith

#endif
