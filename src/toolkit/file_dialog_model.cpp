// The file dialog's model: the folder listing and the rules of a choice.
#include "toolkit/file_dialog_model.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_pattern.h"
#include "toolkit/file_paths.h"

namespace tapsmith {

namespace {

// The folder of the last choice in this run. Never freed: it may be asked
// for until the program ends.
TextString& LastFolderStorage() {
  static TextString* folder = new TextString();
  return *folder;
}

enum class Kind { kMissing, kFolder, kFile };

Kind KindOf(const TextString& path, int* error = nullptr) {
  struct stat info;
  if (stat(path.CStr(), &info) != 0) {
    if (error) *error = errno;
    return Kind::kMissing;
  }
  return S_ISDIR(info.st_mode) ? Kind::kFolder : Kind::kFile;
}

TextString CurrentDirectory() {
  char buffer[4096];
  return TextString(getcwd(buffer, sizeof buffer) ? buffer : "/");
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// The clamp's upper bound is at least 0, so clamping is always valid. With no file types the index
// becomes 0. With three types, a request index of 7 becomes 2.
FileDialogModel::FileDialogModel(const FileRequest& request, bool save) : request_(request), save_(save) {
  filterIndex_ = std::clamp(request.filterIndex, 0, std::max(FilterCount() - 1, 0));
  std::string_view initial = request.fileNames.empty() ? std::string_view() : request.fileNames[0].View();
  TextString start;
  // Only text with a '/' or a leading '~' is taken as a path. A bare name is kept as the initial
  // name, and the start folder then comes from the last folder or home.
  if (initial.find('/') != std::string_view::npos || initial.starts_with('~')) {
    TextString resolved = ResolvePath(initial, CurrentDirectory().View());
    if (KindOf(resolved) == Kind::kFolder) {
      start = resolved;
    } else {
      // For example, "~/songs/take.txt" naming no folder gives the initial name "take.txt" and
      // starts in ".../songs" if that folder exists. Otherwise start stays empty and the fallbacks
      // below apply.
      initialName_ = TextString(NameOf(resolved.View()));
      TextString parent(ParentOf(resolved.View()));
      if (KindOf(parent) == Kind::kFolder) start = parent;
    }
  } else {
    initialName_ = TextString(initial);
  }
  // The last folder is used only while it still is a folder.
  if (start.Empty() && !LastFolder().empty() && KindOf(TextString(LastFolder())) == Kind::kFolder) {
    start = TextString(LastFolder());
  }
  if (start.Empty()) start = HomeFolder();
  // $HOME (or the password entry) can name a missing folder, so "/" is the final fallback.
  if (KindOf(start) != Kind::kFolder) start = TextString("/");
  folder_ = start;
  // An unreadable start folder is shown empty, with the reason.
  Load(folder_.View());
}

// A save dialog never allows several files, whatever the flags say.
bool FileDialogModel::MultiSelect() const { return !save_ && (request_.flags & kFileAllowMultiSelect); }

std::string_view FileDialogModel::FilterTitle(int32_t index) const {
  if (index < 0 || index >= FilterCount()) return {};
  return request_.filterTitles[static_cast<size_t>(index)].View();
}

// A pattern typed in the name field outranks the chosen file type. An index with no pattern entry
// gives "", which Load treats as every file.
std::string_view FileDialogModel::ActivePatterns() const {
  if (!typedPattern_.Empty()) return typedPattern_.View();
  if (filterIndex_ < static_cast<int32_t>(request_.filterPatterns.size())) {
    return request_.filterPatterns[static_cast<size_t>(filterIndex_)].View();
  }
  return {};
}

void FileDialogModel::SetFilterIndex(int32_t index) {
  filterIndex_ = std::clamp(index, 0, std::max(FilterCount() - 1, 0));
  typedPattern_.Clear();
  Refresh();
}

void FileDialogModel::SetShowHidden(bool show) {
  // Skips re-reading the folder when nothing changes.
  if (show == showHidden_) return;
  showHidden_ = show;
  Refresh();
}

// ---- Listing ----

bool FileDialogModel::Load(std::string_view path) {
  // The copy gives opendir a NUL-terminated string.
  TextString folder(path);
  DIR* dir = opendir(folder.CStr());
  if (!dir) {
    int error = errno;
    if (error == ENOENT) {
      message_ = Formatted("The folder \"%s\" does not exist.", folder.CStr());
    } else if (error == ENOTDIR) {
      message_ = Formatted("\"%s\" is not a folder.", folder.CStr());
    } else {
      message_ = Formatted("The folder \"%s\" cannot be read (%s).", folder.CStr(), std::strerror(error));
    }
    // A failure on the folder already shown clears its stale listing. A failure on another path
    // leaves folder_ and entries_ untouched, so the old folder stays shown.
    if (folder.View() == folder_.View()) entries_.clear();
    return false;
  }
  ZoneVector<FolderEntry> found;
  std::string_view patterns = ActivePatterns();
  // For example, "" or " ; " lists every file.
  bool everyFile = patterns.find_first_not_of(" \t;") == std::string_view::npos;  // no file types given
  while (dirent* entry = readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (name.starts_with('.') && !showHidden_) continue;
    struct stat info;
    // Links count as what they lead to; a broken link as a file.
    bool isFolder = fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    // Folders are never filtered by the file patterns.
    if (!isFolder && !everyFile && !MatchFilePattern(patterns, name)) continue;
    found.push_back(FolderEntry{TextString(name), isFolder});
  }
  closedir(dir);
  // Folders sort before files, and each group is in NaturalLess order.
  std::sort(found.begin(), found.end(), [](const FolderEntry& a, const FolderEntry& b) {
    if (a.folder != b.folder) return a.folder;
    return NaturalLess(a.name.View(), b.name.View());
  });
  // folder_ and entries_ change together and only on success, so the listing always belongs to the
  // folder shown.
  folder_ = folder;
  entries_ = std::move(found);
  message_.Clear();
  return true;
}

bool FileDialogModel::OpenFolder(std::string_view typed) {
  TextString path = ResolvePath(typed, folder_.View());
  int error = 0;
  Kind kind = KindOf(path, &error);
  // error comes from stat. ENOTDIR means a path element before the last is a file.
  if (kind == Kind::kMissing) {
    if (error == ENOTDIR) {
      message_ = Formatted("\"%s\" is not a folder.", path.CStr());
    } else if (error == ENOENT) {
      message_ = Formatted("The folder \"%s\" does not exist.", path.CStr());
    } else {
      message_ = Formatted("The folder \"%s\" cannot be read (%s).", path.CStr(), std::strerror(error));
    }
    return false;
  }
  if (kind == Kind::kFile) {
    message_ = Formatted("\"%s\" is not a folder.", path.CStr());
    return false;
  }
  // stat can succeed while opendir fails (for example, no read permission). Load then sets the
  // message and the old folder stays.
  if (!Load(path.View())) return false;
  typedPattern_.Clear();
  return true;
}

bool FileDialogModel::OpenParent() {
  // At the root there is nothing above, and no message is set.
  if (folder_.View() == "/") return false;
  return OpenFolder(ParentOf(folder_.View()));
}

// A failure only shows in Message() and the emptied listing.
void FileDialogModel::Refresh() { Load(folder_.View()); }

// ---- Choosing ----

std::string_view FileDialogModel::ExtensionToAdd() const {
  // Only a request with a default extension asks for one; the chosen file
  // type's own extension then wins ("*.txt" chosen: "taps" becomes "taps.txt").
  if (request_.defaultExtension.Empty()) return {};
  // Only the first pattern counts. "*.txt;*.log" gives "txt", while "*.*" gives "", so the
  // request's default extension is used.
  std::string_view fromType = typedPattern_.Empty() ? PatternExtension(ActivePatterns()) : std::string_view();
  return fromType.empty() ? request_.defaultExtension.View() : fromType;
}

TextString FileDialogModel::NameFieldText(const ZoneVector<std::string_view>& names) {
  // An empty list gives "".
  if (names.size() == 1) return TextString(names[0]);
  TextString text;
  for (std::string_view name : names) {
    if (!text.Empty()) text.AppendChar(' ');
    text.AppendChar('"');
    text.Append(name);
    text.AppendChar('"');
  }
  return text;
}

FileDialogModel::Outcome FileDialogModel::Confirm(std::string_view text) {
  // Clearing first means a refused attempt never leaves an earlier choice to be committed.
  chosen_.clear();
  message_.Clear();
  text = Trim(text);
  if (text.empty()) return Outcome::kRefused;
  // "\"my song.txt\"" closes at the last character, so it is one name without its quotes. Several
  // quoted names are split only for multi-select. Otherwise, or with an unclosed quote, the whole
  // text (quotes included) goes to ConfirmOne.
  if (text.front() == '"') {
    size_t close = text.find('"', 1);
    // One quoted name is just that name; several are a multiple choice.
    if (close == text.size() - 1) return ConfirmOne(text.substr(1, close - 1));
    if (MultiSelect()) return ConfirmSeveral(text);
  }
  return ConfirmOne(text);
}

FileDialogModel::Outcome FileDialogModel::ConfirmOne(std::string_view typed) {
  TextString path = ResolvePath(typed, folder_.View());
  std::string_view typedName = NameOf(typed);
  // Wildcards count only in the last element of the typed path.
  if (HasWildcards(typedName)) {
    // A pattern filters the list, in the folder typed in front of it.
    if (typed.size() > typedName.size() && !OpenFolder(typed.substr(0, typed.size() - typedName.size()))) {
      return Outcome::kRefused;
    }
    typedPattern_ = TextString(typedName);
    Refresh();
    return Outcome::kFiltered;
  }
  if (KindOf(path) == Kind::kFolder) return OpenFolder(path.View()) ? Outcome::kOpenedFolder : Outcome::kRefused;
  TextString parent(ParentOf(path.View()));
  bool parentExists = KindOf(parent) == Kind::kFolder;
  // A trailing '/' means a folder was meant, and path is not one. A missing parent is always
  // refused when opening, and when saving only with kFilePathMustExist.
  if (typed.ends_with('/') || (!parentExists && (!save_ || (request_.flags & kFilePathMustExist)))) {
    message_ = Formatted("The folder \"%s\" does not exist.", (typed.ends_with('/') ? path : parent).CStr());
    return Outcome::kRefused;
  }
  TextString chosen = path;
  std::string_view extension = ExtensionToAdd();
  // ResolvePath keeps the dot, so "notes." becomes ".../notes".
  if (typed.ends_with('.')) {
    // A trailing dot asks for the name as it stands, without an extension.
    chosen.Truncate(chosen.Length() - 1);
  } else if (!HasExtension(NameOf(path.View())) && !extension.empty()) {
    TextString withExtension = path;
    withExtension.AppendChar('.');
    withExtension.Append(extension);
    // Opening, a file of exactly the typed name is taken as it is.
    if (save_ || KindOf(path) != Kind::kFile) chosen = withExtension;
  }
  // The name with the added extension may itself be a folder.
  Kind kind = KindOf(chosen);
  if (kind == Kind::kFolder) return OpenFolder(chosen.View()) ? Outcome::kOpenedFolder : Outcome::kRefused;
  bool exists = kind == Kind::kFile;
  if (!save_) {
    if (!exists && (request_.flags & kFileMustExist)) {
      message_ = Formatted("The file \"%s\" does not exist.", chosen.CStr());
      return Outcome::kRefused;
    }
  } else if (exists && (request_.flags & kFileNoReadOnlyReturn) && access(chosen.CStr(), W_OK) != 0) {
    message_ = Formatted("The file \"%s\" is read-only. Choose another name.", chosen.CStr());
    return Outcome::kRefused;
  } else if (!exists && parentExists && access(parent.CStr(), W_OK) != 0) {
    message_ = Formatted("The folder \"%s\" cannot be written to. Choose another folder.", parent.CStr());
    return Outcome::kRefused;
  }
  chosen_.push_back(std::move(chosen));
  // chosen_ is already filled, so after the overwrite question the caller can Commit or drop it.
  return save_ && exists && (request_.flags & kFileOverwritePrompt) ? Outcome::kAskOverwrite : Outcome::kChosen;
}

FileDialogModel::Outcome FileDialogModel::ConfirmSeveral(std::string_view text) {
  ZoneVector<TextString> names;
  // Quoted names may hold spaces, and unquoted ones end at a space. "\"a b.txt\" c.txt" gives "a
  // b.txt" and "c.txt". An unclosed quote takes the rest of the text.
  while (!(text = Trim(text)).empty()) {
    std::string_view name;
    if (text.front() == '"') {
      size_t close = text.find('"', 1);
      name = text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
      text.remove_prefix(close == std::string_view::npos ? text.size() : close + 1);
    } else {
      size_t space = text.find(' ');
      name = text.substr(0, space);
      text.remove_prefix(space == std::string_view::npos ? text.size() : space);
    }
    // Empty quotes ("\"\"") are skipped.
    if (name.empty()) continue;
    if (name.find('/') != std::string_view::npos) {
      message_ = TextString("Several files are chosen by their names in the folder shown.");
      return Outcome::kRefused;
    }
    TextString path = JoinPath(folder_.View(), name);
    // With kFileMustExist, a folder is refused just as a missing name is.
    if (KindOf(path) != Kind::kFile && (request_.flags & kFileMustExist)) {
      message_ = Formatted("The file \"%s\" does not exist.", path.CStr());
      return Outcome::kRefused;
    }
    names.emplace_back(name);
  }
  // Only empty names were found, so the choice is refused with no message.
  if (names.empty()) return Outcome::kRefused;
  // One name gives a full path, the same shape as a single choice. Several give the folder and
  // then the bare names. No extension is added and no overwrite question is asked.
  if (names.size() == 1) {
    chosen_.push_back(JoinPath(folder_.View(), names[0].View()));
  } else {
    chosen_.push_back(folder_);
    for (TextString& name : names) chosen_.push_back(std::move(name));
  }
  return Outcome::kChosen;
}

void FileDialogModel::Commit(FileRequest& request) const {
  // Without a choice the request is left unchanged.
  if (chosen_.empty()) return;
  request.fileNames = chosen_;
  request.filterIndex = filterIndex_;
  // With several names chosen_[0] is the folder itself. With one it is a path whose parent is
  // taken.
  LastFolderStorage() = TextString(chosen_.size() > 1 ? chosen_[0].View() : ParentOf(chosen_[0].View()));
}

std::string_view FileDialogModel::LastFolder() { return LastFolderStorage().View(); }
void FileDialogModel::ForgetLastFolder() { LastFolderStorage().Clear(); }

}  // namespace tapsmith
