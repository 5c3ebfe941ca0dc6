// The "FIR Filter Taps Load" dialog: reads tap values from a text file or
// the clipboard, shows them in a table and puts them into the filter while it
// is open (the controller does the work; this file holds the controls).
#pragma once

#include <cstdint>

#include "app/taps_load_controller.h"
#include "toolkit/frame_window.h"
#include "toolkit/zell_grid.h"

namespace tapsmith {

class Zell_Button;
class Zell_DropDown;
class Zell_GroupFrame;
class Zell_Label;
class Zell_ListBox;
class Zell_TextButton;
class Zell_TextField;

class TapsLoadDialog : public Zell_FrameWindow, private TapsLoadView {
 public:
  static constexpr int32_t kWidth = 474;
  static constexpr int32_t kHeight = 400;
  static constexpr ColourRef kHeaderTextColour = 0xFFFFFF;
  static constexpr ColourRef kValueTextColour = 0x00FF00;

  // `owner` null: a dialog of its own (tools and tests).
  TapsLoadDialog(Zell_Window* owner, FilterSession& session, SettingsRecord& settings);
  ~TapsLoadDialog() override;

  void Paint() override;
  bool OnKey(KeyKind kind, uint32_t key) override;

  TapsLoadController& Controller() { return controller_; }
  Zell_TextButton* FileButton() const { return fileRadio_; }
  Zell_TextButton* ClipboardButton() const { return clipboardRadio_; }
  Zell_TextField* FileNameField() const { return fileName_; }
  Zell_TextButton* BrowseButton() const { return browse_; }
  Zell_TextButton* RefreshButton() const { return refresh_; }
  Zell_DropDown* SourceFormatList() const { return sourceFormat_; }
  Zell_DropDown* DataFormatList() const { return dataFormat_; }
  Zell_DropDown* AvailableList() const { return available_; }
  Zell_DropDown* SeparatorList() const { return separator_; }
  Zell_DropDown* DecimalPointList() const { return decimalPoint_; }
  // "Auto" only (hidden otherwise): the sequences found, the one taken
  // selected, and what the reading noticed, line by line.
  Zell_DropDown* ArrayList() const { return array_; }
  Zell_ListBox* ReadingList() const { return reading_; }
  Zell_Grid* Table() const { return table_; }
  Zell_TextButton* HelpButton() const { return help_; }
  Zell_TextButton* OkButton() const { return ok_; }
  Zell_TextButton* CancelButton() const { return cancel_; }
  // The status line under the table: progress or a message.
  std::string_view StatusLine() const;

 private:
  // TapsLoadView
  void ShowFailure(const char* title, const char* text) override;
  void ValuesChanged() override;
  void ChoicesChanged() override;
  void StatusChanged() override;
  void ReadingChanged() override;

  void BuildSourceGroup();
  void BuildFormatGroup();
  void BuildAutoGroup();
  void BuildTapsGroup();
  // Shows the "Auto" group and makes room for it above the table, or hides
  // it and gives the table its place back.
  void LayOutForFormat();
  void BuildButtons();
  Zell_GroupFrame* MakeGroup(int32_t x, int32_t y, int32_t width, int32_t height, std::string_view title);
  void SetTabOrder();
  Zell_DropDown* MakeList(int32_t x, int32_t y, int32_t width, const char* const* labels, std::size_t count);
  void CommitFileName();
  void End(int32_t result);

  static void OnSourceRadio(void* dialog, Zell_Window* sender);
  static void OnFileNameEnter(void* dialog, Zell_Window* sender);
  static void OnFileNameFocus(void* dialog, Zell_Window* sender);
  static void OnBrowse(void* dialog, Zell_Window* sender);
  static void OnRefresh(void* dialog, Zell_Window* sender);
  static void OnListChange(void* dialog, Zell_Window* sender);
  static void OnCellPaint(void* dialog, Zell_Window* sender, GridCell cell, const PlatformRect& box);
  static void OnHelp(void* dialog, Zell_Window* sender);
  static void OnOk(void* dialog, Zell_Window* sender);
  static void OnCancel(void* dialog, Zell_Window* sender);
  static bool OnCloseRequest(void* dialog, Zell_Window* sender);

  FilterSession& session_;
  TapsLoadController controller_;
  Zell_TextButton* fileRadio_ = nullptr;
  Zell_TextButton* clipboardRadio_ = nullptr;
  Zell_TextField* fileName_ = nullptr;
  Zell_TextButton* browse_ = nullptr;
  Zell_TextButton* refresh_ = nullptr;
  Zell_DropDown* sourceFormat_ = nullptr;
  Zell_DropDown* dataFormat_ = nullptr;
  Zell_DropDown* available_ = nullptr;
  Zell_DropDown* separator_ = nullptr;
  Zell_DropDown* decimalPoint_ = nullptr;
  Zell_Label* separatorLabel_ = nullptr;
  Zell_Label* decimalPointLabel_ = nullptr;
  Zell_GroupFrame* autoGroup_ = nullptr;
  Zell_Label* arrayLabel_ = nullptr;
  Zell_DropDown* array_ = nullptr;
  Zell_ListBox* reading_ = nullptr;
  Zell_GroupFrame* tapsGroup_ = nullptr;
  Zell_Grid* table_ = nullptr;
  Zell_GroupFrame* groups_[4] = {};
  int groupCount_ = 0;
  Zell_TextButton* help_ = nullptr;
  Zell_TextButton* ok_ = nullptr;
  Zell_TextButton* cancel_ = nullptr;
  TextString committedName_;  // the file name last committed
  mutable TextString statusLine_;
  bool opened_ = false;  // Open() ran: the view may be asked to show values
};

// Runs the dialog modally over `owner` (the main window): what it reads goes
// into `session` at once (the session's observer refreshes the window), its
// choices are read from and kept in `settings`. Returns kTapsLoadOk (1) or
// kTapsLoadCancel (4); the dialog's close box counts as Cancel.
int32_t ShowTapsLoadDialog(Zell_Window* owner, FilterSession& session, SettingsRecord& settings);

}  // namespace tapsmith
