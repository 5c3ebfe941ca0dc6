// The main window's menu bar: "File" (load and save taps, export and import
// a filter configuration, exit), "Options" (the exponential number format)
// and "Help", with the commands behind each item.
#pragma once

#include <cstdint>

#include "runtime/memory_zone.h"
#include "toolkit/file_dialog_model.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

class MainWindow;
class Zell_Menu;
struct MenuItem;

// Height of the menu bar; the left column and the pages start below it.
inline constexpr int32_t kMenuBarHeight = 18;

class MainMenu : public ZoneObject {
 public:
  explicit MainMenu(MainWindow& window);
  // Closes the pop-up menus, whose items call back into this object.
  ~MainMenu();

  // The "Exponential floating-point format" item's check mark.
  void ShowExponential(bool exponential);

  Zell_Menu* Bar() const { return bar_; }
  Zell_Menu* FileMenu() const { return file_; }
  Zell_Menu* OptionsMenu() const { return options_; }
  Zell_Menu* HelpMenu() const { return help_; }
  // The export format last confirmed in the save dialog (0 at start-up).
  uint32_t SelectedExportFormat() const { return exportFormat_; }

  // The commands with the file already chosen, also run by tests and tools.
  void SaveTaps(const char* path, uint32_t formatIndex);
  void ExportFilter(const char* path);
  void ImportFilter(const char* path);

  // Item indices.
  enum FileItem : int32_t {
    kLoadTaps = 0,
    kSaveTaps = 1,
    kExportFilter = 3,
    kImportFilter = 4,
    kExit = 6,
  };
  enum HelpItem : int32_t { kHelp = 0, kWebPage = 1, kAbout = 3 };

 private:
  static void OnFileItem(void* context, Zell_Window* sender, int32_t index);
  static void OnExponential(void* context, Zell_Window* sender, int32_t index);
  // Asks for a file in the save dialog and saves the taps there.
  void AskAndSaveTaps();
  // Asks for a configuration file name; false when cancelled.
  bool AskConfigurationPath(bool save);

  MainWindow& window_;
  Zell_Menu* bar_ = nullptr;
  Zell_Menu* file_ = nullptr;
  Zell_Menu* options_ = nullptr;
  Zell_Menu* help_ = nullptr;
  uint32_t exportFormat_ = 0;
  FileRequest tapsRequest_;
  FileRequest configurationRequest_;
};

}  // namespace tapsmith
