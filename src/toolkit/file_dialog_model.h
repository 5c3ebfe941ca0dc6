// The file dialog without its windows: the request record, the folder being
// shown and its listing (folders first, then the files of the chosen type,
// each group in natural name order, hidden names hidden), and the rules that
// turn what the user typed or chose into the names the request gets back.
//
// It never changes the process's current directory.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/memory_zone.h"
#include "runtime/text_string.h"

namespace tapsmith {

// The open-file-name flags the dialog honours (the system's values).
enum FileDialogFlag : uint32_t {
  kFileOverwritePrompt = 0x2,     // save: ask before an existing file is replaced
  kFileNoChangeDir = 0x8,         // (the dialog never changes the current directory)
  kFileAllowMultiSelect = 0x200,  // open: several files may be chosen
  kFilePathMustExist = 0x800,     // the chosen file's folder must exist
  kFileMustExist = 0x1000,        // open: the chosen file must exist
  kFileNoReadOnlyReturn = 0x8000, // save: no file that cannot be written
  kFileExplorer = 0x80000,        // (always the case here)
};

struct FileRequest {
  ZoneVector<TextString> filterTitles;    // "Filter configuration (*.flt)"
  ZoneVector<TextString> filterPatterns;  // "*.flt"; several separated by ';'
  TextString defaultExtension;            // without the dot; added to a typed name without one
  // In: the initial name (a file name or a path). Out: the chosen path, or
  // with kFileAllowMultiSelect and several files the folder, then the names.
  ZoneVector<TextString> fileNames;
  int32_t filterIndex = 0;  // 0-based, in and out
  uint32_t flags = 0;       // FileDialogFlag bits
  TextString title;
};

struct FolderEntry {
  TextString name;
  bool folder = false;
};

class FileDialogModel {
 public:
  // What Confirm made of the text.
  enum class Outcome {
    kChosen,         // names are ready: Commit them
    kAskOverwrite,   // names are ready, but the file exists: ask, then Commit or not
    kOpenedFolder,   // the text named a folder, which is now shown
    kFiltered,       // the text was a pattern, which now filters the list
    kRefused,        // nothing chosen; Message() says why (or nothing was typed)
  };

  // Starts in the folder of the initial name when it names one that exists,
  // else in the last folder used in this run, else in the home folder.
  FileDialogModel(const FileRequest& request, bool save);

  bool Saving() const { return save_; }
  bool MultiSelect() const;
  std::string_view Folder() const { return folder_.View(); }
  // The text the name field starts with: the initial name without its folder.
  std::string_view InitialName() const { return initialName_.View(); }
  const ZoneVector<FolderEntry>& Entries() const { return entries_; }
  // Why the last folder change or choice was refused; "" when none was.
  std::string_view Message() const { return message_.View(); }

  // Shows a folder given as typed (absolute, "~/", or relative to the
  // folder shown). A missing, unreadable or non-folder path keeps the
  // current folder and sets the message; false then.
  bool OpenFolder(std::string_view typed);
  bool OpenParent();
  // Reads the folder shown again.
  void Refresh();

  int32_t FilterCount() const { return static_cast<int32_t>(request_.filterTitles.size()); }
  std::string_view FilterTitle(int32_t index) const;
  int32_t FilterIndex() const { return filterIndex_; }
  // Chooses a file type (limited to the list); a typed pattern is dropped.
  void SetFilterIndex(int32_t index);
  // The patterns filtering the files now.
  std::string_view ActivePatterns() const;

  bool ShowHidden() const { return showHidden_; }
  void SetShowHidden(bool show);

  // The name field's text when files are selected in the list: the name,
  // or each name in double quotes for several.
  static TextString NameFieldText(const ZoneVector<std::string_view>& names);

  // Acts on the name field's text (Enter or OK).
  Outcome Confirm(std::string_view text);
  // The paths Confirm chose (one full path, or the folder and the names).
  const ZoneVector<TextString>& Chosen() const { return chosen_; }
  // Hands the choice to the request (names and file type) and remembers the
  // folder for the next dialog of this run.
  void Commit(FileRequest& request) const;

  // The folder the last committed choice came from ("" before any).
  static std::string_view LastFolder();
  static void ForgetLastFolder();

 private:
  // Reads `path` into entries_; false (and a message) when it cannot be listed.
  bool Load(std::string_view path);
  Outcome ConfirmOne(std::string_view typed);
  Outcome ConfirmSeveral(std::string_view text);
  // The extension a name without one gets: the file type's, else the request's.
  std::string_view ExtensionToAdd() const;

  const FileRequest& request_;
  bool save_;
  TextString folder_;
  TextString initialName_;
  ZoneVector<FolderEntry> entries_;
  TextString message_;
  int32_t filterIndex_ = 0;
  TextString typedPattern_;
  bool showHidden_ = false;
  ZoneVector<TextString> chosen_;
};

}  // namespace tapsmith
