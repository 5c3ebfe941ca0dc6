// The file dialog: a modal framed window, owned by the window that asks,
// made of the toolkit's own controls: the folder shown with an "up" button,
// the list of its folders and then its files of the chosen type, a file name
// field that takes typed names and paths, the file type drop-down, OK and
// Cancel. The rules of a choice are FileDialogModel's.
//
// Keys: typing goes to the name field, Enter there opens a folder or
// confirms; Up and Down move from the field into the list; in the list the
// arrows move, Enter (or a double click) opens a folder or confirms a file,
// Backspace goes up a folder; Alt+Up goes up from anywhere, Ctrl+H shows or
// hides hidden names, Ctrl+L selects the name field, F5 reads the folder
// again, Escape cancels, Tab moves between the parts.
#pragma once

#include "toolkit/file_dialog_model.h"
#include "toolkit/frame_window.h"
#include "toolkit/zell_button.h"
#include "toolkit/zell_drop_down.h"
#include "toolkit/zell_list_box.h"
#include "toolkit/zell_text_field.h"

namespace tapsmith {

class Zell_FileDialog : public Zell_FrameWindow {
 public:
  // RunModal's results.
  static constexpr int32_t kConfirmed = 1;
  static constexpr int32_t kCancelled = 2;

  Zell_FileDialog(FileRequest& request, Zell_Window* owner, bool save);

  bool OnKey(KeyKind kind, uint32_t key) override;
  void Paint() override;

  const FileDialogModel& Model() const { return model_; }
  Zell_ListBox* List() const { return list_; }
  Zell_TextField* NameField() const { return nameField_; }
  Zell_DropDown* TypeDropDown() const { return types_; }
  Zell_TextButton* OkButton() const { return ok_; }

  // What OK does: opens the folder selected in the list when no name is
  // typed, else acts on the typed text (and ends the run when it chose).
  void Accept();

 private:
  static void OnPick(void* context, Zell_Window* sender);
  static void OnActivate(void* context, Zell_Window* sender, int32_t item);
  static void OnEnter(void* context, Zell_Window* sender);
  static void OnTypeChange(void* context, Zell_Window* sender);
  static void OnButton(void* context, Zell_Window* sender);
  // Shows the model's listing (and message) in the list.
  void ShowListing();
  void OpenFolder(std::string_view name);
  void GoUp();
  void Finish();
  void ReplaceTypedExtension(int32_t oldType);
  // The name field's text for the files selected in the list.
  void NameSelectedFiles();

  FileRequest& request_;
  FileDialogModel model_;
  Zell_GlyphButton* up_ = nullptr;
  Zell_ListBox* list_ = nullptr;
  Zell_TextField* nameField_ = nullptr;
  Zell_DropDown* types_ = nullptr;
  Zell_TextButton* ok_ = nullptr;
  Zell_TextButton* cancel_ = nullptr;
};

// Runs the open (save false) or save dialog for the request, owned by
// `owner` (may be null). True when the user confirmed: the request then
// holds the chosen names and file type; otherwise it is left as it was.
bool ShowFileDialog(FileRequest& request, Zell_Window* owner, bool save);

}  // namespace tapsmith
