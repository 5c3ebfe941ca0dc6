/*
 * Builds the main window: its placement, restored from settings when allowed, the menu, the
 * parameter column and three tab pages. It then applies the stored filter specification through
 * the session. Session changes reach the window through refresh_, which gathers what needs
 * updating. OnRefreshPending posts one RunPendingRefresh to the GUI thread, and ApplyRefresh then
 * updates the column and the pages from the gathered flags in a fixed order. Session edits are
 * passed to RunHandler as lambdas. During destruction closing_ stops further refreshes, and
 * settings are stored before the children are deleted.
 */
#include "app/main_window.h"

#include "app/aliasing_page.h"
#include "app/app_icon_pixels.h"
#include "app/file_commands.h"
#include "app/frequency_page.h"
#include "app/main_menu.h"
#include "app/parameter_column.h"
#include "app/time_domain_page.h"
#include "toolkit/gui_thread.h"
#include "toolkit/message_box.h"
#include "toolkit/zell_menu.h"
#include "toolkit/zell_tab_control.h"

namespace tapsmith {
namespace {

constexpr const char* kPageTitles[3] = {"Frequency domain", "Time domain", "Aliasing"};

// Every size the icon was drawn at: the window manager shows the one that
// fits each place instead of scaling one picture.
const WindowIcon& ProgramIcon() {
  // Filled once on first use; each entry points at the square pixel data of one icon size.
  static const IconImage* const images = [] {
    static IconImage list[kAppIconImageCount];
    for (int i = 0; i < kAppIconImageCount; ++i) {
      list[i] = {kAppIconImages[i].pixels, kAppIconImages[i].size, kAppIconImages[i].size};
    }
    return list;
  }();
  static const WindowIcon icon = {images, kAppIconImageCount};
  return icon;
}

}  // namespace

MainWindow::MainWindow(const MainWindowOptions& options)
    : Zell_FrameWindow(nullptr, kMainWindowLeft, kMainWindowTop, kMainWindowMinimumWidth, kMainWindowMinimumHeight,
                       0),
      options_(options),
      settings_(options.configFolder) {
  SetStyleBits(Closable | MaximiseBox | MinimiseBox | Resizable, 0);
  SetSizeLimits(kMainWindowMinimumWidth, kMainWindowMinimumHeight, 0, 0);
  SetText(kMainWindowTitle);
  SetIcon(&ProgramIcon());
  // Starts as the default bounds, so there is a placement to save even when none was stored.
  restored_ = {x, y, width, height};

  if (options_.useStoredSettings) {
    settings_.LoadApplicationKeys();
    const SettingsRecord& record = settings_.Record();
    // A stored placement is first bounded to the screen and the minimum size.
    if (settings_.PlacementValid()) {
      const WindowPlacement placement =
          BoundPlacementToScreen(record.windowLeft, record.windowTop, record.windowWidth, record.windowHeight,
                                 kMainWindowMinimumWidth, kMainWindowMinimumHeight);
      SetBounds(placement.left, placement.top, placement.width, placement.height);
      restored_ = placement;
    }
  }

  menu_ = new MainMenu(*this);
  column_ = new ParameterColumn(*this, kMenuBarHeight);
  BuildPages();

  const bool exponential = settings_.Record().exponentialFormat != 0;
  session_.SetExponential(exponential);
  menu_->ShowExponential(exponential);
  if (options_.useStoredSettings) settings_.LoadFilterKeys();
  session_.SetObserver(&refresh_);
  refresh_.SetPendingCallback(OnRefreshPending, this);
  // The observer and the pending callback are in place before this, so the refresh caused by the
  // stored specification reaches the pages.
  RunHandler([this](FilterSession& session) { session.ApplySpecification(settings_.Record().filter); });

  // A window closed maximised opens maximised over its restored place. Asked
  // before it is shown, the window manager maximises it as it maps it: asked
  // after, the request can reach it before it manages the window, and be lost.
  if (options_.useStoredSettings && settings_.StoredMaximised()) Maximize();
  Show();
  // Records the shown bounds as the restored placement and lays out the time-domain page.
  OnResized();
}

MainWindow::~MainWindow() {
  // Set first, so any refresh already posted or requested during teardown does nothing.
  closing_ = true;
  if (options_.useStoredSettings) StoreSettings();
  // Detached before the pages go, so session changes no longer reach refresh_.
  session_.SetObserver(nullptr);
  // The controls go first: their callbacks reach the parts below.
  while (Zell_Window* child = FirstChild()) delete child;
  delete menu_;
  delete column_;
}

void MainWindow::BuildPages() {
  // Right of the parameter column and below the menu bar; the anchors let it follow the window's
  // size.
  pages_ = new Zell_TabControl(this, kParameterColumnWidth, kMenuBarHeight, width - kParameterColumnWidth,
                               height - kMenuBarHeight, 3);
  pages_->SetOptions(AnchorWidth | AnchorHeight);
  for (int32_t i = 0; i < 3; ++i) pages_->SetPageTitle(i, kPageTitles[i]);
  frequency_ = new FrequencyPage(*this, pages_->Page(0));
  timeDomain_ = new TimeDomainPage(*this, pages_->Page(1));
  aliasing_ = new AliasingPage(*this, pages_->Page(2));
  // Set after the pages exist. Each selection lets the aliasing page bring its result up to date.
  pages_->onSelect.Set(OnPageSelected, this);
  pages_->SelectPage(0);
  pages_->Show();
}

void MainWindow::OnPageSelected(void* context, Zell_Window*) {
  static_cast<MainWindow*>(context)->aliasing_->ComputeIfStale();
}

void MainWindow::OnRefreshPending(void* context) {
  auto* self = static_cast<MainWindow*>(context);
  // No post while a handler runs, while one is already pending, or while closing. A failed post
  // leaves refreshPosted_ false, so a later change tries again.
  if (self->inHandler_ || self->refreshPosted_ || self->closing_) return;
  self->refreshPosted_ = RunOnGuiThread(self, RunPendingRefresh, self);
}

void MainWindow::RunPendingRefresh(void* context, Zell_Window*) {
  auto* self = static_cast<MainWindow*>(context);
  // Cleared before applying, so changes made while applying can post a new refresh.
  self->refreshPosted_ = false;
  if (!self->closing_) self->ApplyRefresh();
}

void MainWindow::StoreSettings() {
  // Counts as maximised if either this window's state or the native window says so.
  const bool maximised = HasState(kStateMaximised) || (NativeHandle() && IsNativeWindowMaximised(NativeHandle()));
  const bool saved = settings_.Save(restored_, maximised, session_.Specification());
  // The report is optional; the backup path is filled in only when the backup error is nonzero.
  if (closingReport_) {
    closingReport_->settingsNotSaved = !saved;
    closingReport_->backupError = settings_.BackupError();
    if (closingReport_->backupError != 0) closingReport_->backupPath = settings_.BackupPath();
  }
}

// In an order that lays the views out before their taps are loaded, and
// shows the field values last, once the designs have settled.
void MainWindow::ApplyRefresh() {
  const SessionRefresh refresh = refresh_.Take();
  if (refresh.Has(kRefreshShapeRefused)) ShowMessageBox(this, kShapeRefusedTitle, kShapeRefusedText, 0);
  if (refresh.Has(kRefreshGroups)) column_->EnableGroups(refresh.groups);
  if (refresh.Has(kRefreshFirSizeStep)) column_->SetFirSizeStep(refresh.firSizeStep);
  // The axis range is set before the module and phase views load their new designs.
  if (refresh.Has(kRefreshFrequencyAxis)) frequency_->SetSamplingRate(refresh.samplingRate);
  if (refresh.Has(kRefreshModuleView)) frequency_->DesignChanged(kModuleView);
  if (refresh.Has(kRefreshPhaseView)) frequency_->DesignChanged(kPhaseView);
  if (refresh.Has(kRefreshMarkers)) frequency_->PlaceMarkers();
  if (refresh.Has(kRefreshTapsLayout)) {
    // Laid out before LoadTaps below fills the time-domain view, and before the taps grid is
    // redrawn.
    timeDomain_->LayOutTaps(refresh.tapCount, refresh.tapsFromZero);
    column_->SetTapCount(refresh.tapCount);
  }
  if (refresh.Has(kRefreshTimeDomain)) timeDomain_->LoadTaps();
  if (refresh.Has(kRefreshTapsGrid)) column_->RedrawTapsGrid();
  if (refresh.Has(kRefreshAliasing)) aliasing_->Compute();
  // Last, once every design-dependent part above has been updated.
  if (refresh.Has(kRefreshFields)) {
    column_->ShowFields(session_.Fields());
    aliasing_->ShowDecimation();
  }
}

bool MainWindow::ImportConfiguration(const char* path, CommandMessage& message) {
  bool applied = false;
  // Stays false unless the import inside the handler reports that it was applied.
  RunHandler([&](FilterSession& session) { applied = ImportFilterFromFile(session, path, message); });
  return applied;
}

void MainWindow::ShowCommandMessage(const CommandMessage& message) {
  // An empty message shows no box.
  if (!message.Empty()) ShowMessageBox(this, message.caption.View(), message.text.View(), 0);
}

void MainWindow::SetExponential(bool exponential) {
  // Stored in the settings record, so the choice is saved with the other settings.
  settings_.Record().exponentialFormat = exponential ? 1 : 0;
  menu_->ShowExponential(exponential);
  RunHandler([exponential](FilterSession& session) { session.SetExponential(exponential); });
}

void MainWindow::RememberRestoredPlacement() {
  // While maximised or minimised, restored_ keeps the last normal bounds, so they are the ones
  // saved.
  if (HasState(kStateMaximised | kStateMinimised)) return;
  if (NativeHandle() && (IsNativeWindowMaximised(NativeHandle()) || IsNativeWindowMinimised(NativeHandle()))) return;
  restored_ = {x, y, width, height};
}

void MainWindow::OnMoved() { RememberRestoredPlacement(); }

void MainWindow::OnResized() {
  RememberRestoredPlacement();
  // The time-domain grid is coarser in a narrow window.
  if (timeDomain_) timeDomain_->LayOut();
}

void MainWindow::SelectPage(uint32_t page) {
  pages_->SelectPage(static_cast<int32_t>(page));
  // Does the same as OnPageSelected, for a page chosen from code.
  aliasing_->ComputeIfStale();
}

bool MainWindow::OnKey(KeyKind kind, uint32_t key) {
  // The menu bar sees each key first; keys it does not take go to the frame window.
  if (menu_ && menu_->Bar()->OnKey(kind, key)) return true;
  return Zell_FrameWindow::OnKey(kind, key);
}

void MainWindow::Paint() { PaintRect(clipRect, backColour); }

}  // namespace tapsmith
