// The main window: the program's only top-level window. It holds the menu
// bar, the column of parameter fields with the taps grid, and the three pages
// of plots, and it is the observer of the FilterSession that owns the
// parameter logic: every field calls a session handler through RunHandler,
// and what the handler asks to refresh is brought up to date once it returns.
// Its construction runs the program's start-up; its destruction stores the
// placement and the settings.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/program_settings.h"
#include "app/session_refresh.h"
#include "app/window_placement.h"
#include "model/filter_session.h"
#include "toolkit/frame_window.h"

namespace tapsmith {

class AliasingPage;
class FrequencyPage;
class MainMenu;
class ParameterColumn;
class TimeDomainPage;
class Zell_TabControl;
struct CommandMessage;

// Built-in position and the minimum size of the main window.
inline constexpr int32_t kMainWindowLeft = 100;
inline constexpr int32_t kMainWindowTop = 100;
inline constexpr int32_t kMainWindowMinimumWidth = 600;
inline constexpr int32_t kMainWindowMinimumHeight = 400;
inline constexpr const char* kMainWindowTitle = "Tapsmith";

struct MainWindowOptions {
  // Folder of the registry files; empty for the user's configuration folder.
  std::string_view configFolder;
  // False: the stored settings are neither read nor written (screenshots,
  // tests that must not see the user's settings).
  bool useStoredSettings = true;
};

// What the user should hear about after the window is gone.
struct ClosingReport {
  bool settingsNotSaved = false;
  int backupError = 0;  // a damaged settings file could not be kept aside
  ZoneString backupPath;
};

class MainWindow final : public Zell_FrameWindow {
 public:
  explicit MainWindow(const MainWindowOptions& options = {});
  ~MainWindow() override;

  FilterSession& Session() { return session_; }
  const FilterSession& Session() const { return session_; }
  ProgramSettings& Settings() { return settings_; }

  // Runs one session handler and brings the window up to date with what it
  // changed.
  template <typename Handler>
  void RunHandler(Handler handler) {
    if (closing_) return;  // a field committing while the window goes
    handler(session_);
    ApplyRefresh();
  }

  // Import as the File menu's command does it; false (and the message) when
  // nothing was applied.
  bool ImportConfiguration(const char* path, CommandMessage& message);
  // Shows a command's message in a message box (nothing when empty).
  void ShowCommandMessage(const CommandMessage& message);

  // Shows page 0 "Frequency domain", 1 "Time domain" or 2 "Aliasing".
  void SelectPage(uint32_t page);

  // The number format of tap values and the "Exponential floating-point
  // format" menu item; stored in the settings.
  void SetExponential(bool exponential);

  MainMenu& Menu() { return *menu_; }
  ParameterColumn& Column() { return *column_; }
  Zell_TabControl& Pages() { return *pages_; }
  FrequencyPage& Frequency() { return *frequency_; }
  TimeDomainPage& TimeDomain() { return *timeDomain_; }
  AliasingPage& Aliasing() { return *aliasing_; }

  // Where the closing report goes (null: nowhere); filled by the destructor.
  void SetClosingReport(ClosingReport* report) { closingReport_ = report; }

  // The rectangle the window has when it is not maximised.
  WindowPlacement RestoredPlacement() const { return restored_; }

  void OnMoved() override;
  void OnResized() override;
  // Keys no control took go to the menu bar (F10 opens it).
  bool OnKey(KeyKind kind, uint32_t key) override;
  void Paint() override;

 private:
  void BuildPages();
  static void OnPageSelected(void* context, Zell_Window* sender);
  void ApplyRefresh();
  void RememberRestoredPlacement();
  void StoreSettings();

  MainWindowOptions options_;
  ProgramSettings settings_;
  SessionRefreshCollector refresh_;
  FilterSession session_;
  WindowPlacement restored_;
  ClosingReport* closingReport_ = nullptr;
  bool closing_ = false;

  MainMenu* menu_ = nullptr;
  ParameterColumn* column_ = nullptr;
  Zell_TabControl* pages_ = nullptr;
  FrequencyPage* frequency_ = nullptr;
  TimeDomainPage* timeDomain_ = nullptr;
  AliasingPage* aliasing_ = nullptr;
};

}  // namespace tapsmith
