// Pop-up windows as other X11 clients see them: each role's EWMH window type,
// transient for its owner, and a tooltip that never takes the pointer.
#if TAPSMITH_HAVE_X11 && TAPSMITH_HAVE_XTEST

// GoogleTest first: Xlib defines macros (None, Bool, Status) that clash with it.
#include <gtest/gtest.h>

#include "x11_fixture.h"

#include <X11/extensions/shape.h>

namespace tapsmith {
namespace {

class X11PopupHintsTest : public X11Fixture {
 protected:
  static void SetUpTestSuite() { StartServer(server_, false); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { Begin(server_, "Xvfb"); }
  // Static so that SetUpTestSuite and TearDownTestSuite can reach it: one server is shared by
  // every test of the suite, created before the first and reset after the last, and each test's
  // SetUp hands it to Begin.
  static std::unique_ptr<testing::X11TestServer> server_;
};
std::unique_ptr<testing::X11TestServer> X11PopupHintsTest::server_;

TEST_F(X11PopupHintsTest, EachRoleHasItsWindowTypeAndNamesItsOwner) {
  NativeWindow main = Make(kWindowFramed, 20, 20, 400, 300, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  // FindServerWindow looks a window up by its geometry, so each window in a test needs a position
  // and size that no other has.
  Window mainHandle = FindServerWindow(20, 20, 400, 300);
  ASSERT_NE(mainHandle, 0u);
  struct Case {
    WindowKind kind;
    PopupRole role;
    const char* type;
  } const cases[] = {
      {kWindowPopup, PopupRole::kDropDownMenu, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"},
      {kWindowPopup, PopupRole::kPopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
      {kWindowPopup, PopupRole::kDropDownList, "_NET_WM_WINDOW_TYPE_COMBO"},
      {kWindowToolTopmost, PopupRole::kPopupMenu, "_NET_WM_WINDOW_TYPE_TOOLTIP"},
  };
  // The pop-ups are 60 wide and 70 apart, at x = 500, 570, 640 and 710, so no two overlap and each
  // geometry lookup finds one window.
  int x = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Passing main as the owner is what the transient-for check below expects to see.
    NativeWindow popup = Make(c.kind, x, 500, 60, 40, 0, main);
    // The role is set after creation, as a control does before showing it.
    SetWindowPopupRole(popup, c.role);
    // Shown without activation, as a pop-up is, so it does not take the focus from main.
    ASSERT_TRUE(ShowAndWait(popup, ShowCommand::kShowInactive));
    Window handle = FindServerWindow(x, 500, 60, 40);
    ASSERT_NE(handle, 0u);
    x += 70;
    std::vector<unsigned long> type = AtomList(handle, "_NET_WM_WINDOW_TYPE");
    ASSERT_EQ(type.size(), 1u);
    // Atoms are per server, so the expected one is interned on the same probe_ connection that
    // read the property.
    EXPECT_EQ(type[0], XInternAtom(probe_, c.type, False));
    Window transientFor = 0;
    // Returns nonzero only when the hint is present, so a missing hint fails here before the owner
    // is compared.
    ASSERT_TRUE(XGetTransientForHint(probe_, handle, &transientFor));
    EXPECT_EQ(transientFor, mainHandle);
  }
}

TEST_F(X11PopupHintsTest, ATooltipLetsThePointerThroughToTheWindowUnderIt) {
  NativeWindow main = Make(kWindowFramed, 100, 100, 300, 200, kStyleResizable);
  ASSERT_TRUE(ShowAndWait(main)) << SeenCodes();
  NativeWindow tip = Make(kWindowToolTopmost, 150, 150, 120, 30, 0, main);
  ASSERT_TRUE(ShowAndWait(tip, ShowCommand::kShowInactive));
  Window tipHandle = FindServerWindow(150, 150, 120, 30);
  ASSERT_NE(tipHandle, 0u);
  // count starts at -1 so that a call that leaves it untouched cannot pass as an empty region.
  int count = -1, ordering = 0;
  // ShapeInput asks for the input region, not the visible shape; zero rectangles means no pixel of
  // the tooltip receives the pointer.
  XRectangle* rectangles = XShapeGetRectangles(probe_, tipHandle, ShapeInput, &count, &ordering);
  if (rectangles) XFree(rectangles);
  EXPECT_EQ(count, 0) << "the tooltip's input region is empty";

  gSeen.clear();
  // (160, 160) lies inside the tooltip (150 to 270, 150 to 180) and inside main (100 to 400, 100
  // to 300).
  MovePointer(160, 160);
  ClickButton(Button1);
  ASSERT_TRUE(PumpUntil([main](const Seen& seen) { return Is(seen, main, kMessageLeftUp); })) << SeenCodes();
  const Seen& release = gSeen.back();
  // With no window manager main's client area starts at its requested x of 100, so the release x
  // is 160 - 100 = 60.
  EXPECT_EQ(SignedLowHalf(release.lParam), 60);
  for (const Seen& seen : gSeen) EXPECT_NE(seen.window, tip) << "the tooltip took pointer input";
}

}  // namespace
}  // namespace tapsmith

#endif
