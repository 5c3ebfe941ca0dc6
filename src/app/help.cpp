/*
 * Finds the help folder and opens help pages, the web page and a mail message through ShellOpen. A
 * process-wide HelpOpener is built on first use from HelpFolderCandidates. On its first request it
 * searches those folders for the index page and keeps the first that has it. Each Show then joins
 * that folder with the page name and passes the result, as a file URL, to OpenWithDesktop. A
 * failed search is final for the rest of the run.
 */
#include "app/help.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

// The data folder of the configured installation prefix (the build sets it).
#ifndef TAPSMITH_DATA_DIR
#define TAPSMITH_DATA_DIR "/usr/local/share/tapsmith"
#endif

namespace tapsmith {
namespace {

bool IsFile(const TextString& path) {
  struct stat status;
  // stat follows links, and only a regular file counts, so a directory named like the index page
  // is not taken as one.
  return stat(path.CStr(), &status) == 0 && S_ISREG(status.st_mode);
}

// The executable's folder, without the final "/"; empty when unknown.
TextString ExecutableFolder() {
  char path[4096];
  // readlink does not end the text with a null, so the returned length alone bounds the view. An
  // error (-1) or an empty result gives an empty folder.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return TextString();
  std::string_view text(path, static_cast<std::size_t>(length));
  std::size_t slash = text.rfind('/');
  if (slash == std::string_view::npos) return TextString();
  return TextString(text.substr(0, slash));
}

void OpenWithDesktop(void*, std::string_view target) { ShellOpen(target); }

HelpOpener& ProgramHelp() {
  // Built once, on the first help request; the candidate folders are copied into the opener.
  static HelpOpener opener = [] {
    TextString folders[3];
    std::size_t count = HelpFolderCandidates(folders, 3);
    return HelpOpener(folders, count, OpenWithDesktop, nullptr);
  }();
  return opener;
}

}  // namespace

std::size_t HelpFolderCandidates(TextString* out, std::size_t capacity) {
  std::size_t count = 0;
  auto add = [&](TextString folder) {
    // A folder already listed is skipped, so two rules that reach the same place give one
    // candidate. Candidates past `capacity` are dropped.
    for (std::size_t i = 0; i < count; ++i) {
      if (out[i] == folder.View()) return;
    }
    if (count < capacity) out[count++] = folder;
  };
  TextString executable = ExecutableFolder();
  if (!executable.Empty()) {
    TextString beside = executable;
    beside.Append("/help");
    add(beside);
    std::string_view folder = executable.View();
    std::size_t slash = folder.rfind('/');
    // Example: an executable in "<prefix>/bin" adds "<prefix>/share/tapsmith/help"; any other
    // final folder name adds nothing here.
    if (slash != std::string_view::npos && folder.substr(slash) == "/bin") {
      TextString installed(folder.substr(0, slash));
      installed.Append("/share/tapsmith/help");
      add(installed);
    }
  }
  add(TextString(TAPSMITH_DATA_DIR "/help"));
  return count;
}

HelpOpener::HelpOpener(const TextString* folders, std::size_t count, Opener open, void* context)
    : folderCount_(count < kMaxFolders ? count : kMaxFolders), open_(open), context_(context) {
  for (std::size_t i = 0; i < folderCount_; ++i) folders_[i] = folders[i];
}

bool HelpOpener::Show(std::string_view page) {
  if (failed_) return false;
  if (folder_.Empty()) {
    // A help folder is one that holds the index page.
    for (std::size_t i = 0; i < folderCount_ && folder_.Empty(); ++i) {
      TextString index = folders_[i];
      index.Append("/");
      index.Append(kHelpIndexPage);
      if (IsFile(index)) folder_ = folders_[i];
    }
    if (folder_.Empty()) {
      // From here on, every Show returns false at once without searching again.
      failed_ = true;
      return false;
    }
  }
  TextString path = folder_;
  path.Append("/");
  path.Append(page);
  // The page name is joined without checks, and FileUrl encodes the whole path. Whether the open
  // succeeded is not known here: true means only that a folder was found.
  open_(context_, FileUrl(path.View()).View());
  return true;
}

TextString FileUrl(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  TextString url("file://");
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                 byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
    if (plain) {
      url.AppendChar(c);
    } else {
      url.AppendChar('%');
      url.AppendChar(kHex[byte >> 4]);
      url.AppendChar(kHex[byte & 0xF]);
    }
  }
  return url;
}

bool OpenHelp() { return ProgramHelp().Show(kHelpIndexPage); }

bool OpenHelpTopic(std::string_view page) { return ProgramHelp().Show(page); }

void OpenWebPage() { ShellOpen(kWebPageAddress); }

void OpenMailToMaker() {
  TextString target("mailto:");
  target.Append(kMailAddress);
  ShellOpen(target.View());
}

}  // namespace tapsmith
