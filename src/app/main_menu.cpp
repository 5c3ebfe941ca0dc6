/*
 * Builds the menu bar and its three pop-up menus, and routes their items to the main window. The
 * File commands ask for a path through two FileRequest objects kept for the whole run. They then
 * save taps, export or import the configuration, and show any resulting CommandMessage in a
 * message box. The Options check mark goes through MainWindow::SetExponential. The positions of
 * the File items, separators included, must match the FileItem indices that OnFileItem switches
 * on.
 */
#include "app/main_menu.h"

#include "app/file_commands.h"
#include "app/main_window.h"
#include "exchange/export_formats.h"
#include "toolkit/file_dialog.h"
#include "toolkit/zell_menu.h"

namespace tapsmith {
namespace {

constexpr const char* kTapsDialogTitle = "Select The Destination File Name";
constexpr const char* kConfigurationDialogTitle = "Select The Filter Configuration File Name";

// The pop-ups start at 1x1 at the origin; they are deleted in the destructor.
Zell_Menu* MakePopup(Zell_Window* owner) { return new Zell_Menu(owner, 0, 0, 1, 1, Zell_Window::OwnWindow); }

}  // namespace

MainMenu::MainMenu(MainWindow& window) : window_(window) {
  bar_ = new Zell_Menu(&window, 0, 0, window.width, kMenuBarHeight, 0);

  file_ = MakePopup(&window);
  MenuItem* load = file_->AddCommand("Load taps...");
  load->itemEnabled = 0;  // the taps load dialog is not part of this window yet
  file_->AddCommand("Save taps as...");
  file_->AddSeparator();
  file_->AddCommand("Export filter...");
  file_->AddCommand("Import filter...");
  file_->AddSeparator();
  file_->AddCommand("Exit");
  // Every File item, separators included, gets the same handler. Indices with no case, such as 0,
  // 2 and 5, fall to the default and do nothing.
  for (int32_t i = 0; i < file_->ItemCount(); ++i) file_->Item(i)->onItem.Set(OnFileItem, this);

  options_ = MakePopup(&window);
  // This check mark is item 0 of the Options menu, the index ShowExponential sets.
  options_->AddCheck("Exponential floating-point format")->onItem.Set(OnExponential, this);

  help_ = MakePopup(&window);
  // Help, the web page and the About box come with their own dialog.
  help_->AddCommand("Help")->itemEnabled = 0;
  help_->AddCommand("Visit web page")->itemEnabled = 0;
  help_->AddSeparator();
  help_->AddCommand("About...")->itemEnabled = 0;

  bar_->AddSubmenu("File", file_);
  bar_->AddSubmenu("Options", options_);
  bar_->AddSubmenu("Help", help_);
  bar_->Show();

  // One request per dialog for the whole run: each opens where the last
  // choice was made, with the last file type.
  for (std::size_t i = 0; i < kTapsExportFormatCount; ++i) {
    // Titles and patterns are added in the order of kTapsExportFormats, so the dialog's filter
    // index is also the export format index.
    tapsRequest_.filterTitles.emplace_back(kTapsExportFormats[i].label);
    tapsRequest_.filterPatterns.emplace_back(kTapsExportFormats[i].pattern);
  }
  tapsRequest_.defaultExtension = TextString(kTapsExportDefaultExtension);
  // The path must exist and must not be read-only, since this dialog only ever saves.
  tapsRequest_.flags = kFileNoChangeDir | kFilePathMustExist | kFileNoReadOnlyReturn;
  tapsRequest_.title = TextString(kTapsDialogTitle);

  configurationRequest_.filterTitles.emplace_back("Filter configuration (*.flt)");
  configurationRequest_.filterPatterns.emplace_back("*.flt");
  configurationRequest_.filterTitles.emplace_back("All files (*.*)");
  configurationRequest_.filterPatterns.emplace_back("*.*");
  configurationRequest_.defaultExtension = TextString("flt");
  configurationRequest_.title = TextString(kConfigurationDialogTitle);
}

MainMenu::~MainMenu() {
  delete file_;
  delete options_;
  delete help_;
}

void MainMenu::ShowExponential(bool exponential) { options_->SetItemChecked(0, exponential); }

void MainMenu::SaveTaps(const char* path, uint32_t formatIndex) {
  exportFormat_ = formatIndex;
  CommandMessage message;
  SaveTapsToFile(window_.Session(), path, formatIndex, message);
  window_.ShowCommandMessage(message);
}

void MainMenu::ExportFilter(const char* path) {
  CommandMessage message;
  ExportFilterToFile(window_.Session(), path, message);
  window_.ShowCommandMessage(message);
}

void MainMenu::ImportFilter(const char* path) {
  CommandMessage message;
  window_.ImportConfiguration(path, message);
  window_.ShowCommandMessage(message);
}

void MainMenu::AskAndSaveTaps() {
  // Preselects the file type confirmed last, 0 before any save.
  tapsRequest_.filterIndex = static_cast<int32_t>(exportFormat_);
  // A cancelled dialog, or one that returns no name, leaves the format and the file untouched.
  if (!ShowFileDialog(tapsRequest_, &window_, true) || tapsRequest_.fileNames.empty()) return;
  // The confirmed file type is remembered even when the file cannot be written.
  SaveTaps(tapsRequest_.fileNames.front().CStr(), static_cast<uint32_t>(tapsRequest_.filterIndex));
}

bool MainMenu::AskConfigurationPath(bool save) {
  // Rebuilt on every call because one request serves both the export and the import dialog. The
  // read-only check applies only when saving.
  configurationRequest_.flags = kFileNoChangeDir | kFilePathMustExist | (save ? kFileNoReadOnlyReturn : 0u);
  return ShowFileDialog(configurationRequest_, &window_, save) && !configurationRequest_.fileNames.empty();
}

void MainMenu::OnFileItem(void* context, Zell_Window*, int32_t index) {
  auto* self = static_cast<MainMenu*>(context);
  switch (index) {
    case kSaveTaps:
      self->AskAndSaveTaps();
      break;
    case kExportFilter:
      // Only the first chosen name is used.
      if (self->AskConfigurationPath(true)) self->ExportFilter(self->configurationRequest_.fileNames.front().CStr());
      break;
    case kImportFilter:
      if (self->AskConfigurationPath(false)) self->ImportFilter(self->configurationRequest_.fileNames.front().CStr());
      break;
    case kExit:
      self->window_.Close();
      break;
    default:
      break;
  }
}

void MainMenu::OnExponential(void* context, Zell_Window* sender, int32_t index) {
  auto* self = static_cast<MainMenu*>(context);
  const MenuItem* item = static_cast<Zell_Menu*>(sender)->Item(index);
  // A missing item counts as unchecked; otherwise the state the menu now shows is passed on.
  self->window_.SetExponential(item && item->itemChecked != 0);
}

}  // namespace tapsmith
