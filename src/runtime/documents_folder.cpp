#include "runtime/documents_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tapsmith {
namespace {

// user-dirs.dirs is a few hundred bytes; anything beyond this is not one.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

bool ReadSmallFile(const char* path, TextString& out) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[4096];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.Append(std::string_view(chunk, static_cast<std::size_t>(got)));
    if (out.Length() > kMaxUserDirsBytes) break;
  }
  close(fd);
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The value of a line `XDG_DOCUMENTS_DIR="..."`, unquoted; false for another line.
bool ValueOfDocumentsLine(std::string_view line, TextString& value) {
  line = TrimBlanks(line);
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
  if (line.substr(0, kKey.size()) != kKey) return false;
  line = TrimBlanks(line.substr(kKey.size()));
  if (line.empty() || line.front() != '=') return false;
  line = TrimBlanks(line.substr(1));
  value.Clear();
  bool quoted = !line.empty() && line.front() == '"';
  if (quoted) line.remove_prefix(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted && c == '"') break;
    if (c == '\\' && i + 1 < line.size()) c = line[++i];
    value.AppendChar(c);
  }
  return true;
}

// $HOME, else the user database's entry; empty when neither gives an
// absolute path (the report then goes elsewhere rather than to "/").
TextString UserHomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return TextString(home);
  // getpwuid_r with a buffer on the stack: this runs before any thread that
  // could race getpwuid's static record, but needs no such promise.
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return TextString(found->pw_dir);
  return TextString();
}

}  // namespace

bool DocumentsFolderFromUserDirs(std::string_view text, std::string_view home, TextString& out) {
  bool found = false;
  TextString value;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The last assignment wins, as when the shell sources the file.
    if (!TrimBlanks(line).starts_with('#') && ValueOfDocumentsLine(line, value)) {
      found = true;
      out = value;
    }
  }
  if (!found) return false;
  std::string_view path = out.View();
  constexpr std::string_view kHome = "$HOME";
  if (path.substr(0, kHome.size()) == kHome && (path.size() == kHome.size() || path[kHome.size()] == '/')) {
    if (home.empty()) return false;
    TextString expanded(home);
    expanded.Append(path.substr(kHome.size()));
    out = expanded;
  } else if (path.empty() || path.front() != '/') {
    return false;
  }
  while (out.Length() > 1 && out.View().back() == '/') out.Truncate(out.Length() - 1);
  return true;
}

TextString DocumentsFolder() {
  TextString home = UserHomeFolder();
  TextString userDirs;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome && configHome[0] == '/') {
    userDirs.Append(configHome);
  } else {
    if (home.Empty()) return TextString();
    userDirs.Append(home.View());
    userDirs.Append("/.config");
  }
  userDirs.Append("/user-dirs.dirs");
  TextString text, folder;
  if (ReadSmallFile(userDirs.CStr(), text) && DocumentsFolderFromUserDirs(text.View(), home.View(), folder))
    return folder;
  if (home.Empty()) return TextString();
  folder = home;
  folder.Append("/Documents");
  return folder;
}

}  // namespace tapsmith
