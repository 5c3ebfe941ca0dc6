// The user's documents folder, as the desktop names it: XDG_DOCUMENTS_DIR in
// "$XDG_CONFIG_HOME/user-dirs.dirs" (default "~/.config/user-dirs.dirs"), or
// "~/Documents" when that file does not name one.
#pragma once

#include <string_view>

#include "runtime/text_string.h"

namespace tapsmith {

// The documents folder; empty when no home folder is known.
TextString DocumentsFolder();

// The value of XDG_DOCUMENTS_DIR in the text of a user-dirs.dirs file, with a
// leading "$HOME" replaced by `home` and the shell quoting undone. False when
// the text names no documents folder (no line, an empty or relative value).
bool DocumentsFolderFromUserDirs(std::string_view text, std::string_view home, TextString& out);

}  // namespace tapsmith
