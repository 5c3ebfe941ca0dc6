/*
 * Keeps one registry key in a REGEDIT4 text file and rewrites that file when the key changes.
 * RegistryFilePath maps a key path under "Software" to "<config folder>/<part>/<part>.reg", where
 * the key's block is headed "[HKEY_CURRENT_USER\<key path>]". RegistryKeyContent parses that block
 * into values indexed by case-folded name, notes when a rewrite would drop text it could not read,
 * and writes the file back with the block regenerated in place. RegistryKey loads the file,
 * records each SetValue, and on Close saves by reparsing the file under a folder lock, replaying
 * the changes and replacing the file.
 */
#include "storage/registry_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/file_object.h"
#include "runtime/utf.h"
#include "storage/settings_text.h"

namespace tapsmith {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kUserHive = "HKEY_CURRENT_USER\\";
// Bytes per line of a hex list before it continues on the next line.
constexpr std::size_t kHexBytesPerLine = 25;

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameNameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Splits off the next line; `line` excludes the "\n".
bool NextLine(std::string_view text, std::size_t& position, std::size_t& lineBegin, std::string_view& line) {
  if (position >= text.size()) return false;
  lineBegin = position;
  const void* newline = std::memchr(text.data() + position, '\n', text.size() - position);
  std::size_t end =
      newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) : text.size();
  line = text.substr(position, end - position);
  position = newline ? end + 1 : end;
  return true;
}

// 1 to 8 hexadecimal digits, nothing else.
bool ParseHexNumber(std::string_view text, uint32_t& value) {
  // At most 8 digits, so the value always fits 32 bits.
  if (text.empty() || text.size() > 8) return false;
  value = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0) return false;
    value = value * 16u + static_cast<uint32_t>(digit);
  }
  return true;
}

// A quoted text with \\ and \" escapes; `text` starts at the opening quote
// and is advanced past the closing one.
bool ParseQuoted(std::string_view& text, ZoneString& out) {
  out.clear();
  for (std::size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return true;
    }
    if (c == '\\') {
      if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) return false;
      c = text[++i];
    }
    out.push_back(c);
  }
  return false;
}

bool ParseHexList(std::string_view text, ZoneString& out) {
  out.clear();
  text = TrimBlanks(text);
  if (text.empty()) return true;
  while (true) {
    std::size_t comma = text.find(',');
    std::string_view token = TrimBlanks(text.substr(0, comma));
    uint32_t byte;
    // Each token must be one or two hex digits, so a doubled or trailing comma fails the list; "
    // 01, ff " gives bytes 01 FF.
    if (token.size() > 2 || !ParseHexNumber(token, byte)) return false;
    out.push_back(static_cast<char>(byte));
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

void AppendUtf16Le(std::u16string_view units, ZoneString& out) {
  for (char16_t unit : units) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
}

// UTF-8 text to the registry's string bytes; false for malformed UTF-8.
bool StringBytesFromUtf8(std::string_view text, ZoneString& out) {
  UtfExtent extent = MeasureUtf8AsUtf16(text);
  if (extent.replaced != 0) return false;
  // One extra unit for the terminating NUL the string data carries; "A" becomes the four bytes 41
  // 00 00 00.
  ZoneVector<char16_t> units(extent.produced + 1);
  ConvertUtf8ToUtf16(text, units.data());
  units[extent.produced] = 0;
  out.clear();
  AppendUtf16Le(std::u16string_view(units.data(), units.size()), out);
  return true;
}

// The UTF-8 form of string bytes when a quoted line can hold them exactly:
// whole units, one terminating NUL and no other, valid UTF-16, no line break.
bool QuotableText(std::string_view data, ZoneString& text) {
  // Reverses StringBytesFromUtf8: 41 00 00 00 gives "A", while 41 00 with no NUL, an odd length,
  // or an inner NUL, CR or LF falls back to a hex line.
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  std::size_t count = data.size() / 2 - 1;
  ZoneVector<char16_t> units(count + 1);
  for (std::size_t i = 0; i <= count; ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(data[2 * i]) |
                                     static_cast<unsigned char>(data[2 * i + 1]) << 8);
    if (i < count && (units[i] == 0 || units[i] == '\r' || units[i] == '\n')) return false;
  }
  if (units[count] != 0) return false;
  std::u16string_view view(units.data(), count);
  UtfExtent extent = MeasureUtf16AsUtf8(view);
  if (extent.replaced != 0) return false;
  text.resize(extent.produced);
  ConvertUtf16ToUtf8(view, text.data());
  return true;
}

void AppendQuoted(std::string_view text, ZoneString& out) {
  out.push_back('"');
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendValueLine(const RegistryValue& value, ZoneString& out) {
  if (value.name.empty()) {
    out.push_back('@');
  } else {
    AppendQuoted(value.name, out);
  }
  out.push_back('=');
  ZoneString text;
  char number[24];
  if (value.kind == kRegistryString && QuotableText(value.data, text)) {
    AppendQuoted(text, out);
  } else if (value.kind == kRegistryDword && value.data.size() == 4) {
    uint32_t dword = 0;
    for (int i = 3; i >= 0; --i) dword = dword << 8 | static_cast<unsigned char>(value.data[i]);
    std::snprintf(number, sizeof number, "dword:%08x", dword);
    out.append(number);
  } else {
    if (value.kind == kRegistryBinary) {
      out.append("hex:");
    } else {
      std::snprintf(number, sizeof number, "hex(%x):", value.kind);
      out.append(number);
    }
    for (std::size_t i = 0; i < value.data.size(); ++i) {
      // After every 25 bytes the list continues on an indented line after a backslash, which Parse
      // joins back.
      if (i > 0) out.append(i % kHexBytesPerLine == 0 ? ",\\\n  " : ",");
      std::snprintf(number, sizeof number, "%02x", static_cast<unsigned char>(value.data[i]));
      out.append(number);
    }
  }
  out.push_back('\n');
}

}  // namespace

std::size_t RegistryKeyContent::FoldedHash::operator()(const ZoneString& name) const noexcept {
  // 64-bit FNV-1a over the case-folded bytes, so names FoldedEqual treats as equal hash alike.
  std::size_t hash = 1469598103934665603ull;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(FoldAsciiCase(c))) * 1099511628211ull;
  return hash;
}

bool RegistryKeyContent::FoldedEqual::operator()(const ZoneString& a, const ZoneString& b) const noexcept {
  return SameNameIgnoringCase(a, b);
}

void RegistryKeyContent::Reset() {
  text_ = {};
  section_.clear();
  header_ = found_ = lossy_ = modified_ = false;
  ranges_.clear();
  values_.clear();
  index_.clear();
}

void RegistryKeyContent::Parse(std::string_view text, std::string_view section) {
  Reset();
  text_ = text;
  section_.assign(section);
  std::size_t position = ByteOrderMarkLength(text);
  std::size_t lineBegin;
  std::string_view line;
  if (!NextLine(text, position, lineBegin, line) || TrimBlanks(line) != kHeader) {
    // Not registry text: writing replaces all of it.
    lossy_ = text.find_first_not_of(" \t\r\n") != std::string_view::npos;
    return;
  }
  header_ = true;
  bool inside = false;
  ZoneString logical;
  while (NextLine(text, position, lineBegin, line)) {
    std::string_view trimmed = TrimBlanks(line);
    if (!trimmed.empty() && trimmed.front() == '[') {
      if (inside) ranges_.back().end = lineBegin;
      // A header opens a block only when closed by "]" and naming the whole section without regard
      // to case; a lone "[" fails the back() test before substr runs.
      inside = trimmed.back() == ']' && SameNameIgnoringCase(trimmed.substr(1, trimmed.size() - 2), section_);
      if (inside) {
        lossy_ = lossy_ || found_;  // a second block of the key is merged into the first
        found_ = true;
        // Each block's range runs to the end of the text until the next header narrows it; WriteTo
        // replaces the first block and drops the rest.
        ranges_.push_back(Range{lineBegin, text.size()});
      }
      continue;
    }
    if (!inside || trimmed.empty()) continue;
    logical.assign(trimmed);
    // A hex list continues on the next line after a trailing backslash; a
    // header is never swallowed as a continuation.
    while (!logical.empty() && logical.back() == '\\' && position < text.size()) {
      // Looks ahead on a copy of position so a header is left for the outer loop; a line ending
      // "hex:01,\" followed by "  02" becomes "hex:01,02".
      std::size_t next = position;
      std::size_t nextBegin;
      std::string_view nextLine;
      NextLine(text, next, nextBegin, nextLine);
      std::string_view continued = TrimBlanks(nextLine);
      if (!continued.empty() && continued.front() == '[') break;
      logical.pop_back();
      logical.append(continued);
      position = next;
    }
    if (!logical.empty()) ParseValueLine(logical);
  }
}

void RegistryKeyContent::ParseValueLine(std::string_view line) {
  ZoneString name;
  // Lines not starting with "@" or a quoted name, comments included, cannot be kept and make the
  // content lossy.
  if (line.front() == '@') {
    line.remove_prefix(1);
  } else if (line.front() != '"' || !ParseQuoted(line, name)) {
    lossy_ = true;
    return;
  }
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '=') {
    lossy_ = true;
    return;
  }
  line = TrimBlanks(line.substr(1));
  ZoneString data;
  uint32_t kind = 0;
  bool valid = false;
  if (!line.empty() && line.front() == '"') {
    ZoneString text;
    kind = kRegistryString;
    // The string must end at its closing quote apart from blanks and be valid UTF-8; it is stored
    // as NUL-terminated UTF-16LE bytes.
    valid = ParseQuoted(line, text) && TrimBlanks(line).empty() && StringBytesFromUtf8(text, data);
  } else if (StartsWithFolded(line, "dword:")) {
    uint32_t dword = 0;
    kind = kRegistryDword;
    valid = ParseHexNumber(line.substr(6), dword);
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>(dword >> (8 * i)));
  } else if (StartsWithFolded(line, "hex:")) {
    kind = kRegistryBinary;
    valid = ParseHexList(line.substr(4), data);
  } else if (StartsWithFolded(line, "hex(")) {
    std::size_t close = line.find("):");
    valid = close != std::string_view::npos && ParseHexNumber(line.substr(4, close - 4), kind) &&
            ParseHexList(line.substr(close + 2), data);
  }
  if (!valid) {
    lossy_ = true;
    return;
  }
  // A name given twice: the later line wins, as when such a file is merged
  // into a registry; the earlier one survives in the backup.
  if (Store(std::move(name), kind, std::move(data))) lossy_ = true;
}

bool RegistryKeyContent::Store(ZoneString name, uint32_t kind, ZoneString data) {
  // Returns true for a repeated name, whose entry keeps its position and first spelling and takes
  // only the new kind and data.
  auto found = index_.find(name);
  if (found != index_.end()) {
    values_[found->second].kind = kind;
    values_[found->second].data = std::move(data);
    return true;
  }
  index_.emplace(name, values_.size());
  values_.push_back(RegistryValue{std::move(name), kind, std::move(data)});
  return false;
}

void RegistryKeyContent::CreateKey() {
  if (found_) return;
  found_ = true;
  modified_ = true;
}

const RegistryValue* RegistryKeyContent::FindValue(std::string_view name) const {
  auto found = index_.find(ZoneString(name));
  return found == index_.end() ? nullptr : &values_[found->second];
}

bool RegistryKeyContent::SetValue(std::string_view name, uint32_t kind, std::string_view data) {
  // Values can be set only once the key exists or was created; names with CR, LF or NUL are
  // refused.
  if (!found_ || name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  Store(ZoneString(name), kind, ZoneString(data));
  modified_ = true;
  return true;
}

bool RegistryKeyContent::WriteTo(ByteSink& sink) const {
  ZoneString section;
  if (found_) {
    section.push_back('[');
    section.append(section_);
    section.append("]\n");
    // Header, one line per value in first-set order, then a blank line.
    for (const RegistryValue& value : values_) AppendValueLine(value, section);
    section.push_back('\n');
  }
  if (!header_) {
    return sink.Write(kHeader) && sink.Write("\n\n") && sink.Write(section);
  }
  if (ranges_.empty()) {
    std::string_view text = text_;
    bool ok = sink.Write(text);
    if (!text.empty() && text.back() != '\n') ok = ok && sink.Write("\n");
    // Ensures a blank line before the appended block: "REGEDIT4\n" gets one more "\n", "REGEDIT4"
    // two.
    if (text.size() < 2 || text.substr(text.size() - 2) != "\n\n") ok = ok && sink.Write("\n");
    return ok && sink.Write(section);
  }
  bool ok = true;
  std::size_t position = 0;
  // Writes the new block where the first one was and skips every block, so later duplicates
  // disappear; text between and after blocks is copied.
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    ok = ok && sink.Write(text_.substr(position, ranges_[i].begin - position));
    if (i == 0) ok = ok && sink.Write(section);
    position = ranges_[i].end;
  }
  return ok && sink.Write(text_.substr(position));
}

bool RegistryConfigFolder(ZoneString& folder) {
  // The XDG base directory rule: an absolute XDG_CONFIG_HOME, else $HOME/.config; relative values
  // are ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') {
    folder.assign(config);
    return true;
  }
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return false;
  folder.assign(home);
  folder.append("/.config");
  return true;
}

bool RegistryFilePath(std::string_view configFolder, std::string_view keyPath, ZoneString& path) {
  std::string_view parts[3];
  std::size_t count = 0;
  // At most three parts are taken, so "Software\A\B\C" shares the file of "Software\A\B" but gets
  // its own block, since the section holds the full key path.
  while (count < 3) {
    std::size_t slash = keyPath.find('\\');
    parts[count++] = keyPath.substr(0, slash);
    if (slash == std::string_view::npos) break;
    keyPath.remove_prefix(slash + 1);
  }
  if (count < 3 || configFolder.empty() || !SameNameIgnoringCase(parts[0], "Software")) return false;
  for (std::size_t i = 1; i < 3; ++i) {
    // Each part must be one plain path component: not "." or "..", with no "/" or NUL. Folder
    // "/cfg" and key "Software\A\B" give "/cfg/A/B.reg".
    if (parts[i].empty() || parts[i] == "." || parts[i] == ".." ||
        parts[i].find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
      return false;
    }
  }
  path.assign(configFolder);
  path.push_back('/');
  path.append(parts[1]);
  path.push_back('/');
  path.append(parts[2]);
  path.append(".reg");
  return true;
}

bool RegistryKey::Load(std::string_view configFolder, std::string_view keyPath) {
  // Closing first saves pending changes of a key already open in this object.
  Close();
  ZoneString folder(configFolder);
  if (folder.empty() && !RegistryConfigFolder(folder)) return false;
  if (!RegistryFilePath(folder, keyPath, path_)) return false;
  section_.assign(kUserHive);
  section_.append(keyPath);
  if (file_.Open(path_.c_str()) == MappedFile::Status::Unreadable) return false;
  content_.Parse(file_.View(), section_);
  return true;
}

bool RegistryKey::Open(std::string_view configFolder, std::string_view keyPath) {
  if (!Load(configFolder, keyPath)) return false;
  // Open needs the key's block in the file; otherwise the mapping is released and the key stays
  // closed.
  if (!content_.HasKey()) {
    file_.Close();
    return false;
  }
  open_ = true;
  return true;
}

bool RegistryKey::Create(std::string_view configFolder, std::string_view keyPath) {
  if (!Load(configFolder, keyPath) || !MakeDirectories(path_.c_str(), true)) {
    file_.Close();
    return false;
  }
  content_.CreateKey();
  open_ = true;
  return true;
}

const RegistryValue* RegistryKey::FindValue(std::string_view name) const {
  return open_ ? content_.FindValue(name) : nullptr;
}

bool RegistryKey::SetValue(std::string_view name, uint32_t kind, std::string_view data) {
  if (!open_ || !content_.SetValue(name, kind, data)) return false;
  // Kept apart from the parsed content because Save rebuilds that content from the file on disk
  // and replays these.
  changes_.push_back(RegistryValue{ZoneString(name), kind, ZoneString(data)});
  return true;
}

bool RegistryKey::Close() {
  if (!open_) return true;
  // Cleared first so the key ends closed even if Save fails; parsing empty text then resets the
  // content.
  open_ = false;
  backupError_ = 0;
  bool ok = !content_.Modified() || Save();
  content_.Parse({}, {});
  changes_.clear();
  file_.Close();
  return ok;
}

bool RegistryKey::Save() {
  // Another program may have saved the file since it was read: the changes
  // go onto the file as it is now, read again under the folder's lock.
  FolderLock lock(path_);
  if (file_.Open(path_.c_str()) == MappedFile::Status::Unreadable) return false;
  content_.Parse(file_.View(), section_);
  // The key may have vanished from the file meanwhile, so it is created again; values other
  // programs set under other names are kept, and changes replay in the order made.
  content_.CreateKey();
  for (const RegistryValue& change : changes_) content_.SetValue(change.name, change.kind, change.data);
  if (content_.WouldLoseText()) {
    // Keep the damaged text whole before the rewrite drops part of it. When
    // that fails the settings are saved all the same: refusing would lose
    // them too, and at every later save.
    AtomicFileWriter backup;
    ZoneString backupPath = BackupPath();
    if (!backup.Begin(backupPath.c_str()) || !backup.Write(file_.View()) || !backup.Commit()) {
      backupError_ = errno != 0 ? errno : EIO;
    }
  }
  AtomicFileWriter writer;
  return writer.Begin(path_.c_str()) && content_.WriteTo(writer) && writer.Commit();
}

}  // namespace tapsmith
