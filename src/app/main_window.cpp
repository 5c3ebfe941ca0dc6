#include "app/main_window.h"

#include "app/file_commands.h"
#include "app/program_icon.h"
#include "toolkit/message_box.h"

namespace tapsmith {

MainWindow::MainWindow(const MainWindowOptions& options)
    : Zell_FrameWindow(nullptr, kMainWindowLeft, kMainWindowTop, kMainWindowMinimumWidth, kMainWindowMinimumHeight,
                       0),
      options_(options),
      settings_(options.configFolder) {
  SetStyleBits(Closable | MaximiseBox | MinimiseBox | Resizable, 0);
  SetSizeLimits(kMainWindowMinimumWidth, kMainWindowMinimumHeight, 0, 0);
  SetText(kMainWindowTitle);
  SetIcon(&ProgramIcon());
  restored_ = {x, y, width, height};

  if (options_.useStoredSettings) {
    settings_.LoadApplicationKeys();
    const SettingsRecord& record = settings_.Record();
    if (settings_.PlacementValid()) {
      const WindowPlacement placement =
          BoundPlacementToScreen(record.windowLeft, record.windowTop, record.windowWidth, record.windowHeight,
                                 kMainWindowMinimumWidth, kMainWindowMinimumHeight);
      SetBounds(placement.left, placement.top, placement.width, placement.height);
      restored_ = placement;
    }
  }

  session_.SetExponential(settings_.Record().exponentialFormat != 0);
  if (options_.useStoredSettings) settings_.LoadFilterKeys();
  session_.SetObserver(&refresh_);
  session_.ApplySpecification(settings_.Record().filter);
  ApplyRefresh();

  started_ = true;
  Show();
  OnResized();
  if (options_.useStoredSettings && settings_.StoredMaximised()) Maximize();
}

MainWindow::~MainWindow() {
  started_ = false;
  if (options_.useStoredSettings) StoreSettings();
  session_.SetObserver(nullptr);
}

void MainWindow::StoreSettings() {
  const bool maximised = HasState(kStateMaximised) || (NativeHandle() && IsNativeWindowMaximised(NativeHandle()));
  const bool saved = settings_.Save(restored_, maximised, session_.Specification());
  if (closingReport_) {
    closingReport_->settingsNotSaved = !saved;
    closingReport_->backupError = settings_.BackupError();
    if (closingReport_->backupError != 0) closingReport_->backupPath = settings_.BackupPath();
  }
}

void MainWindow::ApplyRefresh() {
  const SessionRefresh refresh = refresh_.Take();
  if (refresh.Has(kRefreshShapeRefused)) ShowMessageBox(this, kShapeRefusedTitle, kShapeRefusedText, 0);
}

bool MainWindow::ImportConfiguration(const char* path, CommandMessage& message) {
  const bool applied = ImportFilterFromFile(session_, path, message);
  ApplyRefresh();
  return applied;
}

void MainWindow::ShowCommandMessage(const CommandMessage& message) {
  if (!message.Empty()) ShowMessageBox(this, message.caption.View(), message.text.View(), 0);
}

void MainWindow::SetExponential(bool exponential) {
  settings_.Record().exponentialFormat = exponential ? 1 : 0;
  RunHandler([exponential](FilterSession& session) { session.SetExponential(exponential); });
}

void MainWindow::RememberRestoredPlacement() {
  if (HasState(kStateMaximised | kStateMinimised)) return;
  if (NativeHandle() && (IsNativeWindowMaximised(NativeHandle()) || IsNativeWindowMinimised(NativeHandle()))) return;
  restored_ = {x, y, width, height};
}

void MainWindow::OnMoved() { RememberRestoredPlacement(); }

void MainWindow::OnResized() {
  RememberRestoredPlacement();
}

void MainWindow::SelectPage(uint32_t /*page*/) {}

void MainWindow::Paint() { PaintRect(clipRect, backColour); }

}  // namespace tapsmith
