// Path and file-name helpers of the file dialog.
#include "toolkit/file_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>


namespace tapsmith {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Only ASCII letters are folded. UTF-8 bytes compare unchanged.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

TextString HomeFolder() {
  const char* home = std::getenv("HOME");
  // A relative $HOME is ignored.
  if (home && home[0] == '/') return TextString(home);
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
    return TextString(entry->pw_dir);
  }
  return TextString("/");
}

TextString ResolvePath(std::string_view typed, std::string_view base) {
  TextString joined;
  // Only "~" and "~/" are expanded. "~bob" stays a relative name under base.
  if (typed == "~" || typed.starts_with("~/")) {
    joined = HomeFolder();
    joined.AppendChar('/');
    // substr(1) keeps the '/', so "~/a" gives home + "//a". The loop below drops the empty
    // element.
    joined.Append(typed.substr(1));
  } else if (typed.starts_with('/')) {
    joined = TextString(typed);
  } else {
    joined = TextString(base);
    joined.AppendChar('/');
    joined.Append(typed);
  }
  // Element by element: the kept elements end where `out` ends.
  TextString out;
  std::string_view rest = joined.View();
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view element = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // With out "/a/b", ParentOf is "/a", so out keeps 2 characters. With out "/a" (or still
      // empty), ParentOf is "/", so out is emptied, never going above the root.
      out.Truncate(ParentOf(out.View()) == "/" ? 0 : ParentOf(out.View()).size());
      continue;
    }
    out.AppendChar('/');
    out.Append(element);
  }
  // A path with only "/", "." or ".." elements ends here as "/".
  if (out.Empty()) out.AppendChar('/');
  return out;
}

std::string_view ParentOf(std::string_view path) {
  size_t slash = path.rfind('/');
  // A name without a slash also has "/" as its parent.
  if (slash == std::string_view::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

std::string_view NameOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

TextString JoinPath(std::string_view folder, std::string_view name) {
  TextString out(folder);
  // JoinPath("/", "x") gives "/x", not "//x".
  if (out.Empty() || out.View().back() != '/') out.AppendChar('/');
  out.Append(name);
  return out;
}

bool HasExtension(std::string_view name) {
  size_t dot = name.rfind('.');
  // A dot as the last character counts as no extension, so "a." has none.
  return dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
}

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::string_view PatternExtension(std::string_view patterns) {
  std::string_view first = Trim(patterns.substr(0, patterns.find(';')));
  if (!first.starts_with("*.")) return {};
  std::string_view extension = first.substr(2);
  if (extension.empty() || HasWildcards(extension) || extension.find('/') != std::string_view::npos) return {};
  return extension;
}

bool NaturalLess(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // For "take2" against "take10", the runs "2" and "10" differ in length, so "take2" comes
    // first. "007" and "7" are equal here and are ordered at the end.
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Compare the runs by value: without leading zeros, the longer is larger.
      size_t si = i, sj = j;
      while (si < a.size() && a[si] == '0') ++si;
      while (sj < b.size() && b[sj] == '0') ++sj;
      size_t ei = si, ej = sj;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      if (ei - si != ej - sj) return ei - si < ej - sj;
      int order = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
      if (order != 0) return order < 0;
      i = ei;
      j = ej;
      continue;
    }
    char ca = Fold(a[i]), cb = Fold(b[j]);
    // Comparing as unsigned puts UTF-8 bytes after ASCII.
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    ++i;
    ++j;
  }
  // A proper prefix comes first: "take" before "take2".
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;  // equal apart from case or leading zeros: a fixed order still
}

}  // namespace tapsmith
