// The file dialog's window: layout, the parts' callbacks and the keys.
#include "toolkit/file_dialog.h"

#include <algorithm>

#include "toolkit/file_paths.h"
#include "toolkit/message_box.h"

namespace tapsmith {

namespace {

// The layout is computed against this starting size. Parts anchored right, bottom, width or height
// then follow the frame when it is resized above the 420 by 300 minimum.
constexpr int32_t kWidth = 560;
constexpr int32_t kHeight = 400;
constexpr int32_t kMargin = 8;
constexpr int32_t kRowHeight = 20;
constexpr int32_t kLabelWidth = 72;
constexpr int32_t kButtonWidth = 80;
constexpr ColourRef kTextColour = 0x00C0FF;
constexpr ColourRef kMessageColour = 0x4080FF;

// From the bottom edge: the type row, the name row, the message line.
constexpr int32_t kTypeRowFromBottom = kMargin + kRowHeight;
constexpr int32_t kNameRowFromBottom = kTypeRowFromBottom + 6 + kRowHeight;
constexpr int32_t kMessageFromBottom = kNameRowFromBottom + 4 + 16;
constexpr int32_t kListTop = kMargin + kRowHeight + 6;

bool ControlDown() { return IsKeyDown(kKeyControl); }
bool AltDown() { return IsKeyDown(kKeyAlt); }

// Matches "name.ext" case-insensitively for ASCII letters by folding bit 0x20. For "notes.TXT" and
// "txt" the tail ".TXT" passes. A bare ".txt" fails because the name must be longer than the dot
// plus the extension, and an empty extension never matches.
bool EndsWithExtension(std::string_view name, std::string_view extension) {
  if (extension.empty() || name.size() <= extension.size() + 1) return false;
  std::string_view tail = name.substr(name.size() - extension.size() - 1);
  if (tail[0] != '.') return false;
  for (size_t i = 0; i < extension.size(); ++i) {
    if ((tail[i + 1] | 0x20) != (extension[i] | 0x20)) return false;
  }
  return true;
}

}  // namespace

// The dialog is an owned window only when an owner is given. The parts are made, shown and filled
// before the initial name goes in and the frame is centred.
Zell_FileDialog::Zell_FileDialog(FileRequest& request, Zell_Window* owner, bool save)
    : Zell_FrameWindow(owner, 0, 0, kWidth, kHeight,
                       NoQuitOnDestroy | (owner ? static_cast<uint32_t>(OwnWindow) : 0u)),
      request_(request),
      model_(request, save) {
  // An empty request title falls back to a title that says whether the dialog saves or opens.
  SetText(!request.title.Empty() ? request.title.View() : save ? "Save As" : "Open");
  if (owner) {
    // The icon is borrowed only when the owner's native window is a frame window.
    if (auto* frame = dynamic_cast<Zell_FrameWindow*>(owner->NativeOf())) SetIcon(frame->icon);
  }
  SetStyleBits(Resizable, MaximiseBox | MinimiseBox);
  SetSizeLimits(420, 300, 0, 0);
  SetFont("Tahoma", 11, 0);
  // 560 - 8 - 72 - 80 - 16 = 384, so the name field and type box run from x 80 to 464, leaving 8
  // before the buttons at 472.
  int32_t fieldWidth = kWidth - kMargin - kLabelWidth - kButtonWidth - 2 * kMargin;

  // Spans 544 by 400 - 34 - 74 - 4 = 288 at the starting size, leaving room for the message line
  // below it.
  list_ = new Zell_ListBox(this, kMargin, kListTop, kWidth - 2 * kMargin, kHeight - kListTop - kMessageFromBottom - 4);
  if (model_.MultiSelect()) list_->SetOptions(kListMultiSelect);
  list_->SetOptions(AnchorWidth | AnchorHeight);
  list_->onPick.Set(OnPick, this);
  list_->onActivate.Set(OnActivate, this);
  list_->tabIndex = 2;

  nameField_ = new Zell_TextField(this, kMargin + kLabelWidth, kHeight - kNameRowFromBottom, fieldWidth, kRowHeight);
  nameField_->SetFieldOptions(kFieldTypesText);
  nameField_->SetOptions(AnchorWidth | AnchorBottom);
  nameField_->onEnter.Set(OnEnter, this);
  nameField_->tabIndex = 1;

  types_ = new Zell_DropDown(this, kMargin + kLabelWidth, kHeight - kTypeRowFromBottom, fieldWidth, kRowHeight - 1);
  types_->SetOptions(AnchorWidth | AnchorBottom);
  for (int32_t i = 0; i < model_.FilterCount(); ++i) types_->AddItem(model_.FilterTitle(i));
  // With no filters the box still shows one entry, but it is disabled so the type cannot be
  // changed.
  if (model_.FilterCount() == 0) {
    types_->AddItem("All files");
    types_->SetEnabled(false);
  }
  types_->SelectItem(model_.FilterIndex());
  types_->onChange.Set(OnTypeChange, this);
  types_->tabIndex = 3;

  ok_ = new Zell_TextButton(this, kWidth - kMargin - kButtonWidth, kHeight - kNameRowFromBottom, kButtonWidth,
                            kRowHeight, save ? "Save" : "Open");
  cancel_ = new Zell_TextButton(this, kWidth - kMargin - kButtonWidth, kHeight - kTypeRowFromBottom, kButtonWidth,
                                kRowHeight, "Cancel");
  int32_t tab = 4;
  // OK and Cancel are made focusable here and take tab indexes 4 and 5, after the name field (1),
  // the list (2) and the types (3).
  for (Zell_TextButton* button : {ok_, cancel_}) {
    button->SetOptions(Focusable | AnchorRight | AnchorBottom);
    button->onAction.Set(OnButton, this);
    button->tabIndex = tab++;
  }
  up_ = new Zell_GlyphButton(this, kWidth - kMargin - 22, kMargin, 22, kRowHeight, 5);
  up_->SetOptions(AnchorRight);
  up_->onAction.Set(OnButton, this);
  // Last made, so first in the child list: the modal run moves the focus on
  // from it, and past the highest tab index it wraps to the name field.
  up_->tabIndex = tab;
  for (Zell_Window* part : {static_cast<Zell_Window*>(list_), static_cast<Zell_Window*>(nameField_),
                            static_cast<Zell_Window*>(types_), static_cast<Zell_Window*>(ok_),
                            static_cast<Zell_Window*>(cancel_), static_cast<Zell_Window*>(up_)}) {
    part->Show();
  }
  ShowListing();
  // Selected whole when the field takes the focus, ready to be typed over.
  nameField_->SetText(model_.InitialName());
  Center();
}

// ---- Parts ----

void Zell_FileDialog::ShowListing() {
  // Folder entries get a trailing '/' in the list, so files and folders with the same name stay
  // apart.
  const ZoneVector<FolderEntry>& entries = model_.Entries();
  ZoneVector<TextString> labels;
  labels.reserve(entries.size());
  for (const FolderEntry& entry : entries) {
    labels.push_back(entry.name);
    if (entry.folder) labels.back().AppendChar('/');
  }
  ZoneVector<std::string_view> views;
  views.reserve(labels.size());
  // The views are taken only after every label is in place, since a later push_back could move the
  // strings they point into. The labels must outlive SetItems.
  for (const TextString& label : labels) views.push_back(label.View());
  list_->SetItems(views);
  // A new listing starts with nothing selected and scrolled to the top.
  list_->SelectItem(-1);
  list_->SetTopItem(0);
  Invalidate(true);  // the folder line and the message
}

void Zell_FileDialog::OpenFolder(std::string_view name) {
  // A failed open keeps the current listing and only repaints, which brings up any message the
  // model now holds.
  if (model_.OpenFolder(name)) {
    ShowListing();
  } else {
    Invalidate(true);
  }
}

void Zell_FileDialog::GoUp() {
  // The name is taken before OpenParent changes the folder.
  TextString from(NameOf(model_.Folder()));
  if (!model_.OpenParent()) {
    Invalidate(true);
    return;
  }
  ShowListing();
  // The folder we came from stays under the keyboard.
  const ZoneVector<FolderEntry>& entries = model_.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].folder && entries[i].name.View() == from.View()) list_->SelectItem(static_cast<int32_t>(i));
  }
}

// Only marked items that are in range and are files are named. Marked folders are ignored.
void Zell_FileDialog::NameSelectedFiles() {
  const ZoneVector<FolderEntry>& entries = model_.Entries();
  ZoneVector<std::string_view> names;
  for (int32_t index : list_->MarkedItems()) {
    if (index < static_cast<int32_t>(entries.size()) && !entries[static_cast<size_t>(index)].folder) {
      names.push_back(entries[static_cast<size_t>(index)].name.View());
    }
  }
  if (names.empty()) return;  // a folder: the typed name stays
  nameField_->SetText(FileDialogModel::NameFieldText(names).View());
}

// Only a save swaps the extension. For example, if the old pattern gives "txt" and the new one
// "csv", "report.txt" is cut to "report." and becomes "report.csv". A name not ending in the old
// extension is left as typed.
void Zell_FileDialog::ReplaceTypedExtension(int32_t oldType) {
  if (!model_.Saving()) return;
  auto patternsOf = [this](int32_t type) {
    // An out-of-range type gives no patterns, hence no extension, and the name is left alone.
    return type >= 0 && type < static_cast<int32_t>(request_.filterPatterns.size())
               ? request_.filterPatterns[static_cast<size_t>(type)].View()
               : std::string_view();
  };
  std::string_view oldExtension = PatternExtension(patternsOf(oldType));
  std::string_view newExtension = PatternExtension(patternsOf(model_.FilterIndex()));
  std::string_view name = nameField_->Text();
  if (newExtension.empty() || !EndsWithExtension(name, oldExtension)) return;
  TextString renamed(name.substr(0, name.size() - oldExtension.size()));
  renamed.Append(newExtension);
  nameField_->SetText(renamed.View());
}

// The model writes into the request before the run ends, so the caller sees the choice as soon as
// RunModal returns.
void Zell_FileDialog::Finish() {
  model_.Commit(request_);
  EndModal(kConfirmed);
}

// A blank or whitespace-only name does not confirm. It opens the selected entry if that entry is a
// folder, and otherwise does nothing.
void Zell_FileDialog::Accept() {
  std::string_view text = nameField_->Text();
  if (text.find_first_not_of(" \t") == std::string_view::npos) {
    int32_t selected = list_->Selected();
    const ZoneVector<FolderEntry>& entries = model_.Entries();
    if (selected >= 0 && selected < static_cast<int32_t>(entries.size()) && entries[static_cast<size_t>(selected)].folder) {
      OpenFolder(entries[static_cast<size_t>(selected)].name.View());
    }
    return;
  }
  switch (model_.Confirm(text)) {
    case FileDialogModel::Outcome::kChosen:
      Finish();
      return;
    case FileDialogModel::Outcome::kAskOverwrite: {
      // The question names only the first chosen path.
      TextString question = Formatted("\"%s\" already exists.\nDo you want to replace it?",
                                      TextString(NameOf(model_.Chosen()[0].View())).CStr());
      // Only a Yes answer finishes. Any other answer leaves the dialog open with the name as
      // typed.
      if (ShowMessageBox(this, Text(), question.View(), kBoxYes | (kBoxNo << 4)) == kBoxYes) Finish();
      return;
    }
    case FileDialogModel::Outcome::kOpenedFolder:
      ShowListing();
      nameField_->SetText("");
      return;
    case FileDialogModel::Outcome::kFiltered:
      // The typed pattern stays selected so the next keystroke replaces it.
      ShowListing();
      nameField_->SelectAll();
      return;
    case FileDialogModel::Outcome::kRefused:
      Invalidate(true);  // the message
      return;
  }
}

// ---- Callbacks ----

void Zell_FileDialog::OnPick(void* context, Zell_Window*) { static_cast<Zell_FileDialog*>(context)->NameSelectedFiles(); }

// Activating a folder enters it. Activating a file first copies the selection into the name field,
// then goes through the same Accept as the OK button.
void Zell_FileDialog::OnActivate(void* context, Zell_Window*, int32_t item) {
  auto* dialog = static_cast<Zell_FileDialog*>(context);
  const ZoneVector<FolderEntry>& entries = dialog->model_.Entries();
  if (item < 0 || item >= static_cast<int32_t>(entries.size())) return;
  if (entries[static_cast<size_t>(item)].folder) {
    dialog->OpenFolder(entries[static_cast<size_t>(item)].name.View());
    return;
  }
  dialog->NameSelectedFiles();
  dialog->Accept();
}

void Zell_FileDialog::OnEnter(void* context, Zell_Window*) { static_cast<Zell_FileDialog*>(context)->Accept(); }

void Zell_FileDialog::OnTypeChange(void* context, Zell_Window*) {
  auto* dialog = static_cast<Zell_FileDialog*>(context);
  // The old type is read before the model changes, so ReplaceTypedExtension can strip that type's
  // extension.
  int32_t oldType = dialog->model_.FilterIndex();
  dialog->model_.SetFilterIndex(dialog->types_->Selected());
  dialog->ReplaceTypedExtension(oldType);
  dialog->ShowListing();
}

// All three buttons share this callback and are told apart by sender.
void Zell_FileDialog::OnButton(void* context, Zell_Window* sender) {
  auto* dialog = static_cast<Zell_FileDialog*>(context);
  if (sender == dialog->ok_) {
    dialog->Accept();
  } else if (sender == dialog->cancel_) {
    dialog->EndModal(kCancelled);
  } else if (sender == dialog->up_) {
    dialog->GoUp();
  }
}

// ---- Keys and face ----

bool Zell_FileDialog::OnKey(KeyKind kind, uint32_t key) {
  // Only key presses are handled here. Releases and any key not taken fall through to the frame
  // window.
  if (kind == KeyKind::kDown) {
    Zell_Window* focused = FocusChild();
    switch (key) {
      case kKeyEscape:
        EndModal(kCancelled);
        return true;
      case kKeyEnter:
        // Enter confirms from every part except the Cancel button, where it cancels.
        if (focused == cancel_) {
          EndModal(kCancelled);
        } else {
          Accept();
        }
        return true;
      case kKeyBackspace:
        // Backspace goes up only from the list, so in the name field it stays an edit key.
        if (focused != list_) break;
        GoUp();
        return true;
      case kKeyUp:
      case kKeyDown:
        // Alt+Up goes up from any part, before the name-field check.
        if (key == kKeyUp && AltDown()) {
          GoUp();
          return true;
        }
        if (focused != nameField_) break;
        // From the name field into the list.
        list_->Focus();
        // The same key is passed on so the list moves its selection on this press, not the next.
        return list_->ListKey(kind, key);
      // F5 rereads the folder and redraws the listing.
      case kKeyF1 + 4:  // F5
        model_.Refresh();
        ShowListing();
        return true;
      // Ctrl+H switches hidden entries on or off. The letter code assumes letter keys are numbered
      // in alphabet order from kKeyA.
      case kKeyA + ('H' - 'A'):
        if (!ControlDown()) break;
        model_.SetShowHidden(!model_.ShowHidden());
        ShowListing();
        return true;
      case kKeyA + ('L' - 'A'):
        if (!ControlDown()) break;
        // Ctrl+L jumps to the name field with its text selected for typing over.
        nameField_->Focus();
        nameField_->SelectAll();
        return true;
      default:
        break;
    }
  }
  return Zell_FrameWindow::OnKey(kind, key);
}

void Zell_FileDialog::Paint() {
  Zell_Window::Paint();
  SelectTextColour(kTextColour);
  // Rows are placed from the current height, so the labels follow the anchored fields when the
  // frame is resized.
  int32_t nameTop = height - kNameRowFromBottom;
  int32_t typeTop = height - kTypeRowFromBottom;
  PaintTextBox("Folder:", TextFlags::kLeft | TextFlags::kMiddle, PlatformRect{kMargin, kMargin, kMargin + kLabelWidth, kMargin + kRowHeight});
  PaintTextBox("File name:", TextFlags::kLeft | TextFlags::kMiddle,
               PlatformRect{kMargin, nameTop, kMargin + kLabelWidth, nameTop + kRowHeight});
  PaintTextBox("File type:", TextFlags::kLeft | TextFlags::kMiddle,
               PlatformRect{kMargin, typeTop, kMargin + kLabelWidth, typeTop + kRowHeight});
  SelectTextColour(0xFFFFFF);
  // The folder path is shortened to fit and stops 6 short of the up button.
  PaintTextBox(model_.Folder(), TextFlags::kLeft | TextFlags::kMiddle | TextFlags::kShortenPath,
               PlatformRect{kMargin + kLabelWidth, kMargin, up_->x - 6, kMargin + kRowHeight});
  if (!model_.Message().empty()) {
    SelectTextColour(kMessageColour);
    int32_t top = height - kMessageFromBottom;
    PaintTextBox(model_.Message(), TextFlags::kLeft | TextFlags::kMiddle,
                 PlatformRect{kMargin, top, width - kMargin, top + 16});
  }
}

// The result is true only for kConfirmed, which in this code comes only from Finish after the
// model has committed to the request.
bool ShowFileDialog(FileRequest& request, Zell_Window* owner, bool save) {
  auto* dialog = new Zell_FileDialog(request, owner, save);
  return dialog->RunModal() == Zell_FileDialog::kConfirmed;
}

}  // namespace tapsmith
