#include "platform/file_pattern.h"

#include "runtime/utf.h"

namespace tapsmith {

namespace {

// The small form of a capital letter in the scripts whose capitals map to one
// small letter by a fixed offset; everything else stands for itself.
char32_t FoldCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2)) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

char32_t Next(std::string_view text, size_t& position) {
  char32_t c;
  DecodeUtf8Replacing(text, position, c);
  return FoldCase(c);
}

// One pattern against the whole name: '*' runs are matched by remembering the
// last star and retrying one character further on a mismatch (linear in
// practice, never exponential).
bool MatchOne(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  size_t p = 0, n = 0;
  size_t starPattern = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    size_t pNext = p;
    if (p < pattern.size()) {
      char32_t want = Next(pattern, pNext);
      if (want == '*') {
        starPattern = pNext;
        starName = n;
        p = pNext;
        continue;
      }
      size_t nNext = n;
      char32_t have = Next(name, nNext);
      if (want == '?' || want == have) {
        p = pNext;
        n = nNext;
        continue;
      }
    }
    if (starPattern == std::string_view::npos) return false;
    // The last star takes one more character of the name.
    Next(name, starName);
    n = starName;
    p = starPattern;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool MatchFilePattern(std::string_view patterns, std::string_view name) {
  while (!patterns.empty()) {
    size_t end = patterns.find(';');
    std::string_view pattern = Trimmed(patterns.substr(0, end));
    if (!pattern.empty() && MatchOne(pattern, name)) return true;
    if (end == std::string_view::npos) break;
    patterns.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace tapsmith
