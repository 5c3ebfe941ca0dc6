// Help, web page and e-mail: the program's ways out to the desktop. The help
// is a folder of HTML pages shown in the user's browser; the web page and the
// mail program are opened the same way, through the desktop's "open"
// (xdg-open), started detached and never waited for.
#pragma once

#include <cstddef>
#include <string_view>

#include "runtime/text_string.h"

namespace tapsmith {

// The maker's addresses (a reserved example domain until the site exists).
inline constexpr char kWebPageAddress[] = "https://www.veltrano.example/?menu=1&doc=2";
inline constexpr char kWebHostName[] = "www.veltrano.example";
inline constexpr char kMailAddress[] = "tapsmith@veltrano.example";

// Pages of the help folder.
inline constexpr char kHelpIndexPage[] = "index.html";
inline constexpr char kTapsLoadHelpTopic[] = "TapsLoad.html";

// Opens the help's index page. The help folder is looked for on the first
// request (see HelpFolderCandidates); when none is found, this and every
// later request of the run do nothing and return false.
bool OpenHelp();
// Opens one page of the help folder (kTapsLoadHelpTopic for the taps load
// dialog), under the same rules.
bool OpenHelpTopic(std::string_view page);
// The maker's web page in the browser; the outcome is not reported.
void OpenWebPage();
// A new message to the maker in the mail program; the outcome is not reported.
void OpenMailToMaker();

// Where the help folder is looked for, in this order: "help" beside the
// executable (a build folder, or an unpacked archive), the installed data
// folder relative to the executable ("<prefix>/share/tapsmith/help" when the
// program is "<prefix>/bin/tapsmith", wherever the prefix was moved), and the
// data folder of the prefix the build was configured to install to.
std::size_t HelpFolderCandidates(TextString* out, std::size_t capacity);

// The finding and opening of help pages, apart from the process-wide state
// (tests give it their own folders and opener).
class HelpOpener {
 public:
  using Opener = void (*)(void* context, std::string_view target);

  // `folders` are looked at in order on the first request; `open` receives
  // the page as a file URL.
  HelpOpener(const TextString* folders, std::size_t count, Opener open, void* context);

  bool Show(std::string_view page);
  // True once a search found no help folder: nothing is tried again.
  bool Failed() const { return failed_; }
  std::string_view Folder() const { return folder_.View(); }

 private:
  static constexpr std::size_t kMaxFolders = 4;
  TextString folders_[kMaxFolders];
  std::size_t folderCount_;
  Opener open_;
  void* context_;
  TextString folder_;
  bool failed_ = false;
};

// "file://" and the absolute path, with every byte outside the URL's
// unreserved characters and "/" percent-encoded.
TextString FileUrl(std::string_view path);

}  // namespace tapsmith
