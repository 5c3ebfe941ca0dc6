// Start-up and closing of the main window with settings in a temporary
// configuration folder: the placement, the option and the design come back.
#include <gtest/gtest.h>

#include <cstring>

#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/main_window_test_support.h"
#include "toolkit/zell_drop_down.h"
#include "app/parameter_column.h"
#include "app/program_settings.h"
#include "toolkit/zell_menu.h"
#include "toolkit/zell_number_field.h"

namespace tapsmith {
namespace {

using testing::TemporaryFolder;

// Each test gets its own temporary configuration folder; opening and closing the window with that
// path reads and writes its settings there.
class MainWindowLifecycle : public testing::MainWindowTest {
 protected:
  // Settings as an earlier run left them.
  void Store(int32_t left, int32_t top, uint32_t width, uint32_t height, bool maximised) {
    // The stored design differs from the default (high-pass, lower cutoff 1234), so that reading
    // it back can be told apart from a fresh start.
    ProgramSettings settings(folder_.Path());
    FilterSpecification design = DefaultFilterSpecification;
    std::strcpy(design.filterShape, "High-pass");
    design.lowerCutoff = 1234;
    ASSERT_TRUE(settings.Save({left, top, static_cast<int32_t>(width), static_cast<int32_t>(height)}, maximised,
                              design));
  }
  TemporaryFolder folder_;
};

// With an empty folder the window uses the built-in place, the default low-pass design with 31
// taps, and "File" as the taps load source.
TEST_F(MainWindowLifecycle, AFirstRunOpensAtTheBuiltInPlaceWithTheDefaultDesign) {
  MainWindow& window = Open(folder_.Path());
  EXPECT_EQ(window.x, 100);
  EXPECT_EQ(window.y, 100);
  EXPECT_EQ(window.width, 600);
  EXPECT_EQ(window.height, 400);
  EXPECT_STREQ(window.Session().Specification().filterShape, "Low-pass");
  EXPECT_EQ(window.Session().Module().TapCount(), 31u);
  EXPECT_STREQ(window.Settings().Record().tapsLoadSource, "File");
}

TEST_F(MainWindowLifecycle, TheStoredPlacementAndDesignComeBack) {
  Store(300, 200, 900, 650, false);
  MainWindow& window = Open(folder_.Path());
  EXPECT_EQ(window.x, 300);
  EXPECT_EQ(window.y, 200);
  EXPECT_EQ(window.width, 900);
  EXPECT_EQ(window.height, 650);
  EXPECT_STREQ(window.Session().Specification().filterShape, "High-pass");
  EXPECT_EQ(window.Column().LowerCutoffField()->Value(), 1234);
  // Selector entry 4 is the high-pass shape.
  EXPECT_EQ(window.Column().ShapeSelector()->Selected(), 4);
}

TEST_F(MainWindowLifecycle, ATooSmallStoredSizeOpensAtTheMinimum) {
  Store(120, 130, 500, 300, false);
  MainWindow& window = Open(folder_.Path());
  // A stored size of 500 x 300 is raised to the 600 x 400 minimum.
  EXPECT_EQ(window.width, 600);
  EXPECT_EQ(window.height, 400);
}

TEST_F(MainWindowLifecycle, APlacementOnAMonitorThatIsGoneOpensOnTheScreen) {
  Store(2500, 100, 800, 600, false);  // right of the one 1920 x 1080 monitor
  MainWindow& window = Open(folder_.Path());
  // A point just inside the window's top-left corner lies on monitor 0, so the window was moved
  // onto the screen while keeping its stored width.
  EXPECT_EQ(MonitorFromPoint(window.x + 10, window.y + 10), 0);
  EXPECT_EQ(window.width, 800);
}

TEST_F(MainWindowLifecycle, AMaximisedWindowReopensMaximisedOverItsRestoredPlace) {
  Store(150, 160, 700, 500, true);
  MainWindow& window = Open(folder_.Path());
  // Messages are flushed so that the maximise request is handled before the state is read.
  FlushMessages();
  EXPECT_TRUE(window.HasState(kStateMaximised));
  // The restored placement keeps the stored bounds beneath the maximised window.
  EXPECT_EQ(window.RestoredPlacement(), (WindowPlacement{150, 160, 700, 500}));
  // Closing writes the restored bounds together with the maximised flag, not the maximised size.
  Close();
  ProgramSettings again(folder_.Path());
  again.LoadApplicationKeys();
  EXPECT_TRUE(again.StoredMaximised());
  EXPECT_EQ(again.Record().windowLeft, 150);
  EXPECT_EQ(again.Record().windowWidth, 700u);
}

// Bounds, the exponential option and a design edit are all changed, then closing and reopening
// must bring each of them back.
TEST_F(MainWindowLifecycle, ClosingStoresThePlacementTheOptionAndTheDesign) {
  MainWindow& window = Open(folder_.Path());
  window.SetBounds(220, 230, 820, 540);
  window.SetExponential(true);
  window.RunHandler([](FilterSession& session) { session.ChangeUpperCutoff(2500); });
  FlushMessages();
  Close();

  MainWindow& again = Open(folder_.Path());
  EXPECT_EQ(again.x, 220);
  EXPECT_EQ(again.y, 230);
  EXPECT_EQ(again.width, 820);
  EXPECT_EQ(again.height, 540);
  EXPECT_TRUE(again.Session().Exponential());
  EXPECT_TRUE(again.Menu().OptionsMenu()->Item(0)->itemChecked);
  EXPECT_EQ(again.Session().Specification().upperCutoff, 2500);
}

// Loaded taps are not a design, so closing keeps the previously stored high-pass design.
TEST_F(MainWindowLifecycle, LoadedTapsLeaveTheStoredDesign) {
  Store(100, 100, 600, 400, false);
  MainWindow& window = Open(folder_.Path());
  const double taps[] = {0.25, 0.5, 0.25};
  window.RunHandler([&](FilterSession& session) { session.LoadTaps(taps, 3, 0); });
  Close();
  MainWindow& again = Open(folder_.Path());
  EXPECT_STREQ(again.Session().Specification().filterShape, "High-pass");
}

}  // namespace
}  // namespace tapsmith
