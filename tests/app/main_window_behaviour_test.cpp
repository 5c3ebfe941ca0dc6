// The main window driven as a user drives it: fields run the session's
// handlers and the window shows what they changed; the pages' scales,
// limits and zoom; the menu's option; refusals and failures told in boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/aliasing_page.h"
#include "app/file_commands.h"
#include "app/frequency_page.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/main_window_test_support.h"
#include "app/parameter_column.h"
#include "app/time_domain_page.h"
#include "plots/response_view.h"
#include "plots/taps_views.h"
#include "toolkit/file_dialog.h"
#include "toolkit/message_box.h"
#include "toolkit/zell_button.h"
#include "toolkit/zell_drop_down.h"
#include "toolkit/zell_grid.h"
#include "toolkit/zell_group_frame.h"
#include "toolkit/zell_integer_field.h"
#include "toolkit/zell_menu.h"
#include "toolkit/zell_number_field.h"
#include "toolkit/zell_scroll_bar.h"

namespace tapsmith {
namespace {

using testing::ClickOn;
using testing::TypeInto;

// Fixture for driving the window as a user would; it adds a recorder for message boxes on top of
// the helpers that MainWindowTest provides.
class MainWindowBehaviour : public testing::MainWindowTest {
 protected:
  // Answers every message box with its first button, remembering its text.
  void AnswerMessageBoxes() {
    // The lambda captures nothing and reaches the fixture through the context pointer passed as
    // the second argument, so it can write into boxes_.
    SetModalRunObserver(
        [](void* context, Zell_Window* w) {
          auto* self = static_cast<MainWindowBehaviour*>(context);
          // Only message boxes are recorded and answered; any other window run modally passes
          // through this observer untouched.
          if (auto* box = dynamic_cast<Zell_MessageBox*>(w)) {
            // The text is stored before the box is ended, so the order of boxes_ is the order in
            // which the boxes were shown.
            self->boxes_.emplace_back(box->Message());
            // Ends the box with the kind of its first button, as if the user had pressed that
            // button, so the modal run returns and the test goes on.
            box->EndModal(static_cast<int32_t>(box->KindOf(0)));
          }
        },
        this);
  }
  // Texts of the answered boxes, oldest first; tests compare its size to count how many refusals
  // or failures were reported.
  std::vector<std::string> boxes_;
};

// Typing into the upper cutoff field runs the session's handler, and the spec, the field, the taps
// and every view must then agree on the new value.
TEST_F(MainWindowBehaviour, TypingANewUpperCutoffRedesignsAndRefreshesTheViews) {
  MainWindow& window = Open();
  ParameterColumn& column = window.Column();
  FrequencyPage& frequency = window.Frequency();
  // The first tap is read before the edit so that a changed value proves the design was
  // recomputed, not only the field stored.
  const double firstTap = window.Session().Module().Taps()[0];
  // Precondition: the module view carries exactly one horizontal marker, so index 0 below is the
  // cutoff marker.
  ASSERT_EQ(frequency.View(kModuleView)->MarkerCount(MarkerAxis::kHorizontal), 1u);
  TypeInto(column.UpperCutoffField(), "1500");
  EXPECT_EQ(window.Session().Specification().upperCutoff, 1500);
  EXPECT_EQ(column.UpperCutoffField()->Value(), 1500);
  // A different first tap is the evidence that the taps were redesigned.
  EXPECT_NE(window.Session().Module().Taps()[0], firstTap);
  EXPECT_EQ(frequency.View(kModuleView)->MarkerValue(MarkerAxis::kHorizontal, 0), 1500);
  // The phase view's marker follows too, even though that view starts hidden.
  EXPECT_EQ(frequency.View(kPhaseView)->MarkerValue(MarkerAxis::kHorizontal, 0), 1500);
  // The time-domain view holds the new taps.
  const float* shown = window.TimeDomain().View()->CurveValues();
  // Index 15 is the centre of the default 31 taps; the curve holds floats, so the tap is narrowed
  // to float before comparing.
  EXPECT_FLOAT_EQ(shown[15], static_cast<float>(window.Session().Module().Taps()[15]));

  // A value the design clamps is shown as the design took it.
  TypeInto(column.UpperCutoffField(), "5000");
  // 5000 is beyond what the design accepts and is clamped to 4000, which is also the right edge of
  // the unzoomed frequency views; the field shows 4000, not what was typed.
  EXPECT_EQ(column.UpperCutoffField()->Value(), 4000);
}

// Choosing a shape enables only the groups that shape uses and sets the FIR size step.
TEST_F(MainWindowBehaviour, ShapesEnableTheirGroupsAndStepTheTapCount) {
  MainWindow& window = Open();
  ParameterColumn& column = window.Column();
  // With the default low-pass shape, only the upper cutoff group is enabled; the lower cutoff and
  // CIC groups are disabled.
  EXPECT_TRUE(column.Frame(ParameterColumn::kUpperCutoffGroup)->IsEnabled());
  EXPECT_FALSE(column.Frame(ParameterColumn::kLowerCutoffGroup)->IsEnabled());
  EXPECT_FALSE(column.Frame(ParameterColumn::kCicGroup)->IsEnabled());
  EXPECT_EQ(column.FirSizeField()->Step(), 2);  // low-pass: odd sizes
  window.RunHandler([](FilterSession& session) { session.SelectShape(10); });  // CIC-like
  EXPECT_TRUE(column.Frame(ParameterColumn::kCicGroup)->IsEnabled());
  // With the CIC-like shape, both the FIR size group and the window selector are disabled, but the
  // FIR size keeps its value of 31, as the last line checks.
  EXPECT_FALSE(column.Frame(ParameterColumn::kFirSizeGroup)->IsEnabled());
  EXPECT_FALSE(column.WindowSelector()->IsEnabled());
  EXPECT_EQ(column.ShapeSelector()->Selected(), 10);
  // Decimation typed in the column is mirrored in the aliasing page's own decimation field.
  TypeInto(column.DecimationField(), "4");
  EXPECT_EQ(window.Aliasing().DecimationField()->Value(), 4);
  EXPECT_EQ(column.CicOrderField()->Value(), 10);  // (31 - 1) / (4 - 1)
  TypeInto(column.DecimationField(), "5");
  // With decimation 5: (31 - 1) / (5 - 1) = 7.5, which integer division truncates to 7.
  EXPECT_EQ(column.CicOrderField()->Value(), 7);
  // The CIC edits leave the tap count untouched.
  EXPECT_EQ(column.FirSizeField()->Value(), 31);
}

// A shape that cannot be picked by hand is refused: one box is shown and the selector and spec go
// back to what they were.
TEST_F(MainWindowBehaviour, PickingLoadedTapsByHandIsRefusedWithAMessage) {
  MainWindow& window = Open();
  // The recorder is installed before the refused action so the box it raises is captured.
  AnswerMessageBoxes();
  window.RunHandler([](FilterSession& session) { session.SelectShape(11); });
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], kShapeRefusedText);
  // The selector returns to entry 1, which is the low-pass shape the spec still names.
  EXPECT_EQ(window.Column().ShapeSelector()->Selected(), 1);
  EXPECT_STREQ(window.Session().Specification().filterShape, "Low-pass");
}

// The module scale's limits keep a gap between them, and the linear switch changes units while
// remembering the dB limits.
TEST_F(MainWindowBehaviour, ModuleScaleLimitsAndTheLinearSwitch) {
  MainWindow& window = Open();
  FrequencyPage& page = window.Frequency();
  ResponseView* module = page.View(kModuleView);
  // The default dB range runs from 5 at the top down to -100.
  EXPECT_EQ(module->Top(), 5);
  EXPECT_EQ(module->Bottom(), -100);
  // An upper limit of -95 lies above the old lower limit of -100 by less than 10, so the lower
  // limit is pushed down to 10 below it: -95 - 10 = -105.
  TypeInto(page.ModuleLimits().UpperField(), "-95");
  EXPECT_EQ(page.ModuleLimits().LowerField()->Value(), -105);
  EXPECT_EQ(module->Bottom(), -105);
  EXPECT_EQ(module->Top(), -95);

  // Switching to a linear level sets the plot flag and resets the limits to linear values: upper
  // 1.5, max 10, no unit.
  ClickOn(page.LinearBox());
  ASSERT_TRUE(page.LinearBox()->Checked());
  EXPECT_TRUE(module->PlotFlags() & kPlotLinearLevel);
  EXPECT_EQ(page.ModuleLimits().UpperField()->Value(), 1.5);
  EXPECT_EQ(page.ModuleLimits().UpperField()->MaxValue(), 10);
  EXPECT_EQ(page.ModuleLimits().UpperField()->Unit(), "");
  // A lower limit of 1.495 is only 0.005 below the upper limit of 1.5, so the upper limit is
  // pushed up to 1.505, keeping a gap of 0.01 in linear units.
  TypeInto(page.ModuleLimits().LowerField(), "1.495");
  EXPECT_DOUBLE_EQ(page.ModuleLimits().UpperField()->Value(), 1.505);

  ClickOn(page.LinearBox());  // back to dB: the dB limits of before
  // The linear edits do not leak back: the lower dB limit is again -105 and the top is again -95.
  EXPECT_EQ(page.ModuleLimits().LowerField()->Value(), -105);
  EXPECT_EQ(page.ModuleLimits().UpperField()->Unit(), "dB");
  EXPECT_EQ(module->Top(), -95);
}

// The module and phase views split the page height, and at least one of them always stays visible.
TEST_F(MainWindowBehaviour, ModuleAndPhaseShareThePageAndOneStaysShown) {
  MainWindow& window = Open();
  FrequencyPage& page = window.Frequency();
  const ResponseView* module = page.View(kModuleView);
  const ResponseView* phase = page.View(kPhaseView);
  // 48 is where the views start, below the two control rows at y 4 and 26 (26 + 18 + 4);
  // viewsHeight is the height left for them.
  const int32_t viewsHeight = page.height - 48;
  // The phase limits stay disabled while the phase view is hidden.
  EXPECT_FALSE(page.PhaseLimits().LowerField()->IsEnabled());
  ClickOn(page.PhaseBox());
  EXPECT_TRUE(phase->IsVisible());
  EXPECT_TRUE(page.PhaseLimits().LowerField()->IsEnabled());
  // With both shown, the module view takes the lower half of an odd height and the phase view
  // takes the rest down to the page bottom; for example, with viewsHeight 301, the module view is
  // 150 high and the phase view is 151 high from y 198.
  EXPECT_EQ(module->height, viewsHeight / 2);
  EXPECT_EQ(phase->y, 48 + viewsHeight / 2);
  EXPECT_EQ(phase->y + phase->height, page.height);

  ClickOn(page.ModuleBox());  // unchecked: the phase view takes the page
  EXPECT_FALSE(module->IsVisible());
  // The linear switch applies to the module view only, so it is disabled while that view is
  // hidden.
  EXPECT_FALSE(page.LinearBox()->IsEnabled());
  EXPECT_EQ(phase->y, 48);
  EXPECT_EQ(phase->height, viewsHeight);
  ClickOn(page.PhaseBox());  // the last one shown cannot go
  // Clicking the last checked box is undone: the box stays checked and the view stays visible.
  EXPECT_TRUE(page.PhaseBox()->Checked());
  EXPECT_TRUE(phase->IsVisible());

  TypeInto(page.PhaseLimits().UpperField(), "-175");  // bounded to -170, the lower follows
  // The phase limits keep the same 10 degree gap as the module's dB limits, here from -180 to
  // -170.
  EXPECT_EQ(phase->Top(), -170);
  EXPECT_EQ(phase->Bottom(), -180);
}

// Each zoom level halves the visible span, up to level 30; the whole-range button goes straight
// back to level 0.
TEST_F(MainWindowBehaviour, ZoomStopsAtThirtyAndTheWholeRangeReturns) {
  MainWindow& window = Open();
  FrequencyPage& page = window.Frequency();
  ZoomControls& zoom = page.Zoom();
  // 31 clicks are one more than allowed; the last click is ignored because the button is already
  // disabled.
  for (int i = 0; i < 31; ++i) ClickOn(zoom.ZoomInButton());
  EXPECT_EQ(zoom.Zoom().Level(), 30u);
  EXPECT_FALSE(zoom.ZoomInButton()->IsEnabled());
  EXPECT_TRUE(zoom.ScrollBar()->IsVisible());
  // At level 30, the 4000 Hz span is divided by 2^30; 1u << 30 still fits in 32 bits.
  EXPECT_DOUBLE_EQ(page.View(kModuleView)->Right() - page.View(kModuleView)->Left(), 4000.0 / (1u << 30));
  // The views stop above the scroll bar.
  EXPECT_EQ(page.View(kModuleView)->y + page.View(kModuleView)->height, zoom.ScrollBar()->y);
  // One click out leaves level 29, not level 0.
  ClickOn(zoom.ZoomOutButton());
  EXPECT_EQ(zoom.Zoom().Level(), 29u);
  // Whole range resets the level to 0 in one click, hides the scroll bar and gives the views the
  // full height again.
  ClickOn(zoom.WholeRangeButton());
  EXPECT_EQ(zoom.Zoom().Level(), 0u);
  EXPECT_FALSE(zoom.ScrollBar()->IsVisible());
  EXPECT_EQ(page.View(kModuleView)->Right(), 4000);
  EXPECT_EQ(page.View(kModuleView)->y + page.View(kModuleView)->height, page.height);
}

// Scrolling a zoomed page moves both views together and keeps the visible span.
TEST_F(MainWindowBehaviour, ScrollingAZoomedPageMovesBothViews) {
  MainWindow& window = Open();
  FrequencyPage& page = window.Frequency();
  // The phase view is shown so that there are two views to compare.
  ClickOn(page.PhaseBox());
  ClickOn(page.Zoom().ZoomInButton());
  ClickOn(page.Zoom().ZoomInButton());  // 1 kHz of 4 kHz visible
  Zell_ScrollBar* bar = page.Zoom().ScrollBar();
  ClickOn(bar, bar->width - 30);  // a page step to the right
  EXPECT_GT(page.View(kModuleView)->Left(), 0.0);
  // The phase view follows the module view to the same left edge.
  EXPECT_EQ(page.View(kPhaseView)->Left(), page.View(kModuleView)->Left());
  // The span stays at 1000 Hz: scrolling moves the window of view but does not resize it.
  EXPECT_DOUBLE_EQ(page.View(kModuleView)->Right() - page.View(kModuleView)->Left(), 1000.0);
}

// The time-domain zoom stops before fewer than ten taps would be in view, and lowers its level
// when the tap count drops.
TEST_F(MainWindowBehaviour, TheTimeDomainKeepsTenTapsInView) {
  MainWindow& window = Open();
  TimeDomainPage& page = window.TimeDomain();
  // Messages are flushed after selecting the page so that the page switch is handled before the
  // zoom buttons are clicked.
  window.SelectPage(1);
  FlushMessages();
  ZoomControls& zoom = page.Zoom();
  ClickOn(zoom.ZoomInButton());
  EXPECT_EQ(zoom.Zoom().Level(), 1u);
  EXPECT_FALSE(zoom.ZoomInButton()->IsEnabled());  // 31 taps: 15 in view, 7.5 would be too few
  // The 31 taps cover a span of 30; at level 1 the span is 30 / 2 = 15.
  EXPECT_DOUBLE_EQ(page.View()->Right() - page.View()->Left(), 15.0);

  window.RunHandler([](FilterSession& session) { session.ChangeFirSize(1001); });
  for (int i = 0; i < 10; ++i) ClickOn(zoom.ZoomInButton());
  EXPECT_EQ(zoom.Zoom().Level(), 6u);  // 1000 / 64 >= 10 > 1000 / 128
  // With 101 taps the span is 100, so level 6 would show 1.56 taps; the level drops to 3, because
  // 100 / 8 = 12.5 is at least 10 while 100 / 16 = 6.25 is not.
  window.RunHandler([](FilterSession& session) { session.ChangeFirSize(101); });
  EXPECT_EQ(zoom.Zoom().Level(), 3u);  // fewer taps lower the level
  EXPECT_DOUBLE_EQ(page.View()->Right() - page.View()->Left(), 12.5);
  // A grid on whole taps: a step of 2 for 12.5 taps in view, doubled in a
  // window narrower than 1000 pixels, in 4 divisions.
  EXPECT_EQ(page.Grid().step, 4.0);
  EXPECT_EQ(page.Grid().minorDivisions, 4u);
  // At 1200 pixels the window is no longer narrower than 1000, so the grid step is not doubled: a
  // step of 2 with 2 divisions.
  window.SetBounds(window.x, window.y, 1200, 600);
  FlushMessages();
  EXPECT_EQ(page.Grid().step, 2.0);
  EXPECT_EQ(page.Grid().minorDivisions, 2u);
}

// The exponential option checks its menu item, is written to the settings record and switches the
// taps texts to exponent notation.
TEST_F(MainWindowBehaviour, TheExponentialOptionChangesTheTapsTextsAndIsStored) {
  MainWindow& window = Open();
  ClickOn(window.Menu().Bar(), 10, 9);  // "File" ... the menus open from the bar
  Zell_Menu* options = window.Menu().OptionsMenu();
  window.Menu().Bar()->CloseMenu();
  // The option is set through the window rather than by a click on the item, and all three of its
  // effects are checked below.
  window.SetExponential(true);
  EXPECT_TRUE(options->Item(0)->itemChecked);
  EXPECT_EQ(window.Settings().Record().exponentialFormat, 1u);
  TextString text;
  // Row 16 is the centre tap, row 0 being the grid header; the text in column 1 must contain an
  // exponent.
  window.Session().TapsGridText(16, 1, text);
  EXPECT_NE(text.View().find('e'), std::string_view::npos) << text.CStr();
}

// With a 16-bit data format, the taps grid shows each tap as a signed 16-bit integer.
TEST_F(MainWindowBehaviour, SixteenBitTapsShowTheirIntegers) {
  MainWindow& window = Open();
  Zell_DropDown* selector = window.Column().DataFormatSelector();
  // Selecting an item alone does not run the handler, so onChange is called by hand, as a user's
  // pick would trigger it.
  selector->SelectItem(16);  // as the user's choice in the list
  selector->onChange(selector);
  EXPECT_EQ(window.Session().Module().DataFormat(), 16u);
  // The grid is marked as changed so that it shows the new texts.
  EXPECT_TRUE(window.Column().TapsGrid()->HasState(Zell_Grid::kStateChanged));
  TextString actual;
  window.Session().TapsGridText(16, 2, actual);  // the centre tap
  // The expected integer scales the tap to 32-bit full scale and keeps the top 16 bits; for
  // example, a tap of 0.25 gives 536870911 >> 16 = 8191.
  const int32_t expected = static_cast<int32_t>(window.Session().Module().Taps()[15] * 2147483647.0) >> 16;
  EXPECT_EQ(actual.View(), std::to_string(expected));
}

// Dragging the cutoff marker with the pointer redesigns the filter, and the field and the other
// view follow.
TEST_F(MainWindowBehaviour, DraggingTheCutoffMarkerRedesigns) {
  MainWindow& window = Open();
  // The window is widened so that each pixel of the plot covers fewer hertz and the drag lands
  // close to its target.
  window.SetBounds(window.x, window.y, 1000, 600);
  FlushMessages();
  ResponseView* module = window.Frequency().View(kModuleView);
  const PlatformRect area = module->PlotArea();
  ASSERT_FALSE(area.Empty());
  // The marker at 3 kHz of 0 ... 4 kHz.
  int32_t x = area.left + static_cast<int32_t>((area.Width() - 1) * 0.75);
  // The pointer is placed halfway down the plot area, on the vertical marker line.
  int32_t y = (area.top + area.bottom) / 2;
  // The point is converted from view coordinates to the screen coordinates that the headless
  // pointer calls take.
  module->ToScreen(x, y);
  // Messages are flushed after each step so that the window sees move, press, move and release in
  // that order, which is what makes a drag.
  HeadlessMovePointer(x, y);
  FlushMessages();
  HeadlessPressButton(PointerButton::kLeft);
  FlushMessages();
  // A quarter of the width left of 3000 Hz is 3000 - 1000 = 2000 Hz.
  HeadlessMovePointer(x - area.Width() / 4, y);  // to about 2 kHz
  FlushMessages();
  HeadlessReleaseButton(PointerButton::kLeft);
  FlushMessages();
  const double upper = window.Session().Specification().upperCutoff;
  // The tolerance is two pixels' worth of hertz; for example, with a width of 800 it is 4000 / 800
  // * 2 = 10 Hz.
  EXPECT_NEAR(upper, 2000, 4000.0 / area.Width() * 2);
  EXPECT_EQ(window.Column().UpperCutoffField()->Value(), upper);
  EXPECT_EQ(window.Frequency().View(kPhaseView)->MarkerValue(MarkerAxis::kHorizontal, 0), upper);
}

// Edits made while the aliasing page is hidden are applied when the page is shown, and once it is
// visible every edit updates it straight away.
TEST_F(MainWindowBehaviour, TheAliasingPageShowsTheEditsMadeWhileItWasHidden) {
  MainWindow& window = Open();
  window.RunHandler([](FilterSession& session) { session.ChangeAliasingDecimation(3); });
  window.RunHandler([](FilterSession& session) { session.ChangeSamplingRate(48000); });
  window.SelectPage(2);
  FlushMessages();
  const AliasingCurves& curves = window.Aliasing().View()->Curves();
  EXPECT_EQ(curves.BandCount(), 3u);
  // The span is half the 48000 Hz rate divided by the decimation of 3, giving 8000 Hz, and the
  // band count equals the decimation; with decimation 2, the right edge becomes 48000 / 4 = 12000.
  EXPECT_DOUBLE_EQ(curves.Span(), 48000.0 / 6);
  EXPECT_EQ(window.Aliasing().DecimationField()->Value(), 3);
  // While shown, every edit computes the curves at once.
  TypeInto(window.Aliasing().DecimationField(), "2");
  EXPECT_EQ(curves.BandCount(), 2u);
  EXPECT_DOUBLE_EQ(window.Aliasing().View()->Right(), 12000.0);
}

// Failed saves and exports report the path and the reason in a box; a successful save shows no
// box.
TEST_F(MainWindowBehaviour, FileCommandsTellWhatTheyCouldNotDo) {
  MainWindow& window = Open();
  AnswerMessageBoxes();
  testing::TemporaryFolder folder;
  const std::string taps = folder.File("taps.txt");
  // A save in format 7 succeeds silently and the menu remembers the format.
  window.Menu().SaveTaps(taps.c_str(), 7);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(window.Menu().SelectedExportFormat(), 7u);
  const std::string text = testing::ReadWholeFile(taps);
  // The file has 31 line ends, one for each tap of the default design.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 31);

  // A folder where the file should be: nothing written, the path and the reason told.
  const std::string folderPath = folder.File("sub");
  // An empty file takes the name that the parent folder would need, so creating sub/taps.dat must
  // fail.
  testing::WriteWholeFile(folder.File("sub"), "");
  const std::string blocked = folderPath + "/taps.dat";
  window.Menu().SaveTaps(blocked.c_str(), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  // The box names the full path that could not be written.
  EXPECT_NE(boxes_[0].find(blocked), std::string::npos) << boxes_[0];
  // Even the failed attempt records format 0 as the selected export format.
  EXPECT_EQ(window.Menu().SelectedExportFormat(), 0u);

  // Loaded taps are no design: the export says nothing was written.
  const double loaded[] = {0.5, 0.25};
  // Two taps are loaded directly, which replaces the designed filter with taps that have no design
  // behind them.
  window.RunHandler([&](FilterSession& session) { session.LoadTaps(loaded, 2, 0); });
  const std::string configuration = folder.File("loaded.flt");
  window.Menu().ExportFilter(configuration.c_str());
  ASSERT_EQ(boxes_.size(), 2u);
  // The second box says that the export wrote nothing, and the file is read back as empty.
  EXPECT_NE(boxes_[1].find("nothing was written"), std::string::npos) << boxes_[1];
  EXPECT_TRUE(testing::ReadWholeFile(configuration).empty());
}

// The save dialog opens on the format chosen last, and cancelling it does not change that format.
TEST_F(MainWindowBehaviour, SaveTapsAsRemembersTheConfirmedFileType) {
  MainWindow& window = Open();
  testing::TemporaryFolder folder;
  const std::string path = folder.File("taps");
  std::vector<int32_t> typesShown;
  // The driver passes the path, the list of shown types and the cancel flag to the capture-free
  // observer through its context pointer.
  struct Driver {
    std::string path;
    std::vector<int32_t>* typesShown;
    bool cancel;
  } driver{path, &typesShown, false};
  SetModalRunObserver(
      [](void* context, Zell_Window* w) {
        auto* driver = static_cast<Driver*>(context);
        auto* dialog = dynamic_cast<Zell_FileDialog*>(w);
        if (!dialog) return;
        Zell_DropDown* types = dialog->TypeDropDown();
        // The type selected when the dialog opens is recorded before anything is changed, so
        // typesShown lists the starting format of each dialog.
        driver->typesShown->push_back(types->Selected());
        if (driver->cancel) {
          dialog->EndModal(Zell_FileDialog::kCancelled);
          return;
        }
        // The observer picks type 8, fires onChange as a user's choice would, enters a name
        // without an extension and accepts.
        types->SelectItem(8);  // "Text signed integer data (*.txt)", as the user picks it
        types->onChange(types);
        dialog->NameField()->SetText(driver->path);
        dialog->Accept();
      },
      &driver);
  // The File menu's "Save taps as" handler is called just as a click on the item would call it.
  window.Menu().FileMenu()->Item(MainMenu::kSaveTaps)->onItem(window.Menu().FileMenu(), MainMenu::kSaveTaps);
  FlushMessages();
  ASSERT_EQ(typesShown.size(), 1u);
  EXPECT_EQ(typesShown[0], 0);  // the first run starts on the first format
  EXPECT_EQ(window.Menu().SelectedExportFormat(), 8u);
  // The file is read back with ".txt" appended, the extension that type 8 adds.
  const std::string text = testing::ReadWholeFile(path + ".txt");  // the type's extension was added
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 31);

  driver.cancel = true;  // the next dialog opens on it; cancelling keeps it
  window.Menu().FileMenu()->Item(MainMenu::kSaveTaps)->onItem(window.Menu().FileMenu(), MainMenu::kSaveTaps);
  ASSERT_EQ(typesShown.size(), 2u);
  // The second dialog starts on type 8, the format confirmed in the first dialog.
  EXPECT_EQ(typesShown[1], 8);
  // The cancelled dialog leaves the remembered format at 8.
  EXPECT_EQ(window.Menu().SelectedExportFormat(), 8u);
}

// An import from a path that cannot be read returns false, names the path in its message and
// leaves the design as it was.
TEST_F(MainWindowBehaviour, AnUnreadableImportIsToldAndChangesNothing) {
  MainWindow& window = Open();
  AnswerMessageBoxes();
  CommandMessage message;
  // The import fills the message but does not show it; showing it is a separate call.
  EXPECT_FALSE(window.ImportConfiguration("/nonexistent/folder/design.flt", message));
  window.ShowCommandMessage(message);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("/nonexistent/folder/design.flt"), std::string::npos);
  // The design is still the default low-pass one.
  EXPECT_STREQ(window.Session().Specification().filterShape, "Low-pass");
}

}  // namespace
}  // namespace tapsmith
