/*
 * Reads INI text, answers lookups from it, and writes it back with recorded changes spliced in.
 * IniFile keeps the loaded bytes in text_ and a list of edits; lookups check the edits first and
 * then scan text_ line by line through NextLine and Classify. WriteTo walks the same lines once,
 * copying untouched bytes through Output, replacing or inserting key lines where edits apply, then
 * appending sections the text lacks. Edits live only in memory until WriteTo or Save, and Load,
 * LoadText and a successful Save drop them.
 */
#include "storage/ini_file.h"

#include <cstring>

#include "storage/settings_text.h"

namespace tapsmith {

namespace {

bool AllBlank(std::string_view text) { return TrimBlanks(text).empty(); }

// One line of the text: its content without the line end, and the end
// itself ("\n", "\r\n" or empty for a last line without one).
struct Line {
  std::size_t begin;
  std::string_view content;
  std::string_view ending;
  std::size_t End() const { return begin + content.size() + ending.size(); }
};

bool NextLine(std::string_view text, std::size_t position, Line& line) {
  if (position >= text.size()) return false;
  const char* start = text.data() + position;
  std::size_t rest = text.size() - position;
  const void* newline = std::memchr(start, '\n', rest);
  std::size_t length = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - start) : rest;
  line.begin = position;
  line.content = std::string_view(start, length);
  line.ending = newline ? std::string_view(start + length, 1) : std::string_view();
  // A "\r" just before the "\n" moves from the content to the ending, so a replaced line keeps its
  // CRLF; for "a\r\nb" content becomes "a" and ending "\r\n".
  if (newline && length > 0 && start[length - 1] == '\r') {
    line.content.remove_suffix(1);
    line.ending = std::string_view(start + length - 1, 2);
  }
  return true;
}

enum class LineKind { Other, Section, Key };

// Classifies a line; `name` gets the section name or the key, `value` the value.
LineKind Classify(std::string_view content, std::string_view& name, std::string_view& value) {
  std::string_view text = TrimBlanks(content);
  if (text.empty() || text.front() == ';') return LineKind::Other;
  if (text.front() == '[') {
    text.remove_prefix(1);
    // The name runs to the first "]"; with none, find gives npos and the rest of the line becomes
    // the name.
    name = TrimBlanks(text.substr(0, text.find(']')));
    return LineKind::Section;
  }
  std::size_t equals = text.find('=');
  // A line without "=" is ignored; the key ends at the first "=", so "a=b=c" gives key "a" and
  // value "b=c".
  if (equals == std::string_view::npos) return LineKind::Other;
  name = TrimBlanks(text.substr(0, equals));
  value = TrimBlanks(text.substr(equals + 1));
  return LineKind::Key;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Writes the output and keeps track of where it stands, so that inserted
// lines start on a line of their own and new sections follow a blank line.
class Output {
 public:
  explicit Output(ByteSink& sink) : sink_(sink) {}

  // Besides writing, updates the flags EnsureLineStart and SeparateSection rely on, using only the
  // last one or two lines of `bytes` and currentBlank_ when the last finished line began in an
  // earlier call.
  void Emit(std::string_view bytes) {
    if (bytes.empty()) return;
    ok_ = sink_.Write(bytes) && ok_;
    wroteAny_ = true;
    std::size_t last = bytes.rfind('\n');
    if (last == std::string_view::npos) {
      currentBlank_ = currentBlank_ && AllBlank(bytes);
      atLineStart_ = false;
      return;
    }
    // previous bounds the line that `last` ends; for "x\n\n" last is 2 and previous 1, and the
    // empty line between makes lastLineBlank_ true.
    std::size_t previous = last == 0 ? std::string_view::npos : bytes.rfind('\n', last - 1);
    lastLineBlank_ = previous == std::string_view::npos
                         ? currentBlank_ && AllBlank(bytes.substr(0, last))
                         : AllBlank(bytes.substr(previous + 1, last - previous - 1));
    std::string_view tail = bytes.substr(last + 1);
    currentBlank_ = AllBlank(tail);
    atLineStart_ = tail.empty();
  }

  void EnsureLineStart(std::string_view ending) {
    if (!atLineStart_) Emit(ending);
  }
  void EmitKey(std::string_view key, std::string_view value, std::string_view ending) {
    Emit(key);
    Emit("=");
    Emit(value);
    Emit(ending);
  }
  // A blank line before a new section, unless it starts the file or one is there.
  void SeparateSection(std::string_view ending) {
    EnsureLineStart(ending);
    if (wroteAny_ && !lastLineBlank_) Emit(ending);
  }
  // The byte-order mark belongs to no line.
  void EmitMark(std::string_view mark) { ok_ = sink_.Write(mark) && ok_; }
  bool Ok() const { return ok_; }

 private:
  ByteSink& sink_;
  bool ok_ = true;
  bool wroteAny_ = false;
  bool atLineStart_ = true;
  bool currentBlank_ = true;
  bool lastLineBlank_ = false;
};

}  // namespace

// Edits and the cached section are dropped first; text_ is taken from the view whatever the
// status, which is returned for the caller to judge.
MappedFile::Status IniFile::Load(const char* path) {
  edits_.clear();
  cacheValid_ = false;
  MappedFile::Status status = file_.Open(path);
  text_ = file_.View();
  return status;
}

void IniFile::LoadText(std::string_view text) {
  file_.Close();
  edits_.clear();
  cacheValid_ = false;
  text_ = text;
}

bool IniFile::FindSection(std::string_view section, Range& body) const {
  // The cache survives SetValue because edits never change text_; only Load and LoadText
  // invalidate it. Misses are cached too.
  if (cacheValid_ && SameNameIgnoringCase(cachedSection_, section)) {
    body = cachedBody_;
    return cachedFound_;
  }
  bool found = false;
  Line line;
  std::string_view name, value;
  for (std::size_t position = ByteOrderMarkLength(text_); NextLine(text_, position, line);
       position = line.End()) {
    if (Classify(line.content, name, value) != LineKind::Section) continue;
    // The body ends at the next header of any name, and later headers with the same name are never
    // searched, so the first of duplicate sections wins.
    if (found) {
      body.end = line.begin;
      break;
    }
    if (SameNameIgnoringCase(name, section)) {
      found = true;
      // For "[a]\nk=1\n[b]\n" section "a" gives body {4, 8}; without a later header it runs to the
      // end of the text.
      body = {line.End(), text_.size()};
    }
  }
  cachedSection_.assign(section);
  cachedBody_ = found ? body : Range{0, 0};
  cachedFound_ = found;
  cacheValid_ = true;
  return found;
}

bool IniFile::HasSection(std::string_view section) const {
  for (const Edit& edit : edits_) {
    if (SameNameIgnoringCase(edit.section, section)) return true;
  }
  Range body;
  return FindSection(section, body);
}

bool IniFile::FindValue(std::string_view section, std::string_view key, std::string_view& value) const {
  for (const Edit& edit : edits_) {
    if (SameNameIgnoringCase(edit.section, section) && SameNameIgnoringCase(edit.key, key)) {
      // Trimmed as Classify trims a value read from a line, so a value reads the same before and
      // after it is written.
      value = TrimBlanks(edit.value);
      return true;
    }
  }
  Range body;
  if (!FindSection(section, body)) return false;
  // Cutting the text at the body end makes NextLine stop before the next header.
  std::string_view text = text_.substr(0, body.end);
  Line line;
  std::string_view name, lineValue;
  for (std::size_t position = body.begin; NextLine(text, position, line); position = line.End()) {
    if (Classify(line.content, name, lineValue) == LineKind::Key && SameNameIgnoringCase(name, key)) {
      value = lineValue;
      return true;
    }
  }
  return false;
}

bool IniFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  // A line break would split the line, "]" would cut the section name, and untrimmed names would
  // no longer match once Classify trims them.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (section.find(']') != std::string_view::npos || TrimBlanks(section) != section) return false;
  if (key.empty() || key.find('=') != std::string_view::npos || TrimBlanks(key) != key ||
      key.front() == '[' || key.front() == ';') {
    return false;
  }
  for (Edit& edit : edits_) {
    if (SameNameIgnoringCase(edit.section, section) && SameNameIgnoringCase(edit.key, key)) {
      edit.value.assign(value);
      return true;
    }
  }
  edits_.push_back(Edit{ZoneString(section), ZoneString(key), ZoneString(value)});
  return true;
}

bool IniFile::WriteTo(ByteSink& sink) const {
  Output out(sink);
  std::size_t start = ByteOrderMarkLength(text_);
  out.EmitMark(text_.substr(0, start));

  Line line;
  std::string_view ending = "\n";
  // New lines use the first line's ending, so a CRLF file stays CRLF; otherwise "\n".
  if (NextLine(text_, start, line) && !line.ending.empty()) ending = line.ending;

  // Per edit: its section was met (so later headers of that name are
  // duplicates), the current section is its first one, it was written.
  struct State {
    bool sectionSeen = false;
    bool active = false;
    bool done = false;
  };
  ZoneVector<State> states(edits_.size());

  std::size_t pending = start;  // original bytes not yet copied to the output
  std::size_t blankRun = 0;     // start of the blank lines closing the current section
  bool inBlankRun = false;
  // Writes the edits still due in the section just ended as new key lines, then clears every
  // active flag. They go before the section's trailing blank lines, so "[a]\nk=1\n\n[b]" gets the
  // new key after "k=1" and keeps the blank line before "[b]".
  auto closeSection = [&](std::size_t sectionEnd) {
    std::size_t insertAt = inBlankRun ? blankRun : sectionEnd;
    bool any = false;
    for (std::size_t i = 0; i < edits_.size(); ++i) {
      if (!states[i].active || states[i].done) continue;
      if (!any) {
        out.Emit(text_.substr(pending, insertAt - pending));
        // Needed when the section ends with the text's last line and that line has no ending.
        out.EnsureLineStart(ending);
        pending = insertAt;
        any = true;
      }
      out.EmitKey(edits_[i].key, edits_[i].value, ending);
      states[i].done = true;
    }
    for (State& state : states) state.active = false;
    inBlankRun = false;
  };

  std::string_view name, value;
  for (std::size_t position = start; NextLine(text_, position, line); position = line.End()) {
    LineKind kind = Classify(line.content, name, value);
    if (kind == LineKind::Section) {
      closeSection(line.begin);
      // Only the first header of an edit's section activates it; a repeated header finds
      // sectionSeen set, matching FindSection, which reads only the first.
      for (std::size_t i = 0; i < edits_.size(); ++i) {
        if (!SameNameIgnoringCase(edits_[i].section, name)) continue;
        states[i].active = !states[i].sectionSeen;
        states[i].sectionSeen = true;
      }
      continue;
    }
    // A comment or any other non-blank line ends the blank run, so new keys land after it.
    if (AllBlank(line.content)) {
      if (!inBlankRun) blankRun = line.begin;
      inBlankRun = true;
      continue;
    }
    inBlankRun = false;
    if (kind != LineKind::Key) continue;
    for (std::size_t i = 0; i < edits_.size(); ++i) {
      // Only the first matching key in the active section is replaced, the line FindValue reads;
      // later duplicates are copied as they are. The line is written with the edit's spelling of
      // the key and its own ending, or the default one if it had none.
      if (!states[i].active || states[i].done || !SameNameIgnoringCase(edits_[i].key, name)) continue;
      out.Emit(text_.substr(pending, line.begin - pending));
      out.EmitKey(edits_[i].key, edits_[i].value, line.ending.empty() ? ending : line.ending);
      pending = line.End();
      states[i].done = true;
      break;
    }
  }
  closeSection(text_.size());
  out.Emit(text_.substr(pending));

  // Sections the file does not have yet, in the order their values were set.
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    // Edits whose section exists are done by now; each remaining one starts a new section
    // gathering the later edits of that section, in the order values were set.
    if (states[i].done) continue;
    out.SeparateSection(ending);
    out.Emit("[");
    out.Emit(edits_[i].section);
    out.Emit("]");
    out.Emit(ending);
    for (std::size_t j = i; j < edits_.size(); ++j) {
      if (states[j].done || !SameNameIgnoringCase(edits_[j].section, edits_[i].section)) continue;
      out.EmitKey(edits_[j].key, edits_[j].value, ending);
      states[j].done = true;
    }
  }
  return out.Ok();
}

bool IniFile::Save(const char* path) {
  AtomicFileWriter writer;
  if (!writer.Begin(path) || !WriteTo(writer) || !writer.Commit()) return false;
  // Reloading drops the edits, now in the file, and points text_ at the new contents; its status
  // is not checked.
  Load(path);
  return true;
}

std::size_t IniReadString(const IniFile& file, std::string_view section, std::string_view key,
                          std::string_view defaultText, char* buffer, std::size_t size) {
  // With size 0 not even the NUL fits. For "hello" and size 4 the buffer gets "hel" and a NUL, and
  // 3 is returned.
  if (size == 0) return 0;
  std::string_view value;
  if (!file.FindValue(section, key, value)) value = defaultText;
  std::size_t length = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buffer, value.data(), length);
  buffer[length] = '\0';
  return length;
}

uint32_t IniReadInteger(const IniFile& file, std::string_view section, std::string_view key,
                        uint32_t defaultValue) {
  std::string_view value;
  if (!file.FindValue(section, key, value) || value.empty()) return defaultValue;
  bool negative = false;
  std::size_t i = 0;
  if (value[0] == '-' || value[0] == '+') {
    negative = value[0] == '-';
    i = 1;
  }
  uint32_t result = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    result = result * 10u + static_cast<uint32_t>(value[i] - '0');
  }
  // "-5" gives 0 - 5 = 4294967291, "12ab" gives 12, and long digit strings wrap modulo 2^32.
  return negative ? 0u - result : result;
}

void EncodeIniStruct(const void* data, std::size_t size, ZoneString& out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  unsigned checksum = 0;
  out.clear();
  out.reserve(2 * size + 2);
  // One step past the data writes the checksum byte: for bytes 01 FF the sum is 0x100, so the
  // output is "01FF00".
  for (std::size_t i = 0; i <= size; ++i) {
    unsigned byte = i < size ? bytes[i] : checksum & 0xFF;
    checksum += byte;
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 15]);
  }
}

bool DecodeIniStruct(std::string_view value, void* data, std::size_t size) {
  // The size check keeps 2 * size + 2 from overflowing before the length comparison.
  if (size > (SIZE_MAX - 2) / 2 || value.size() != 2 * size + 2) return false;
  unsigned checksum = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (HexDigit(value[i]) < 0) return false;
  }
  auto byteAt = [&](std::size_t i) {
    return static_cast<unsigned>(HexDigit(value[2 * i]) * 16 + HexDigit(value[2 * i + 1]));
  };
  for (std::size_t i = 0; i < size; ++i) checksum += byteAt(i);
  // Verified before anything is copied; for "01FF00" with size 2 the low byte of 0x100 is 00,
  // matching the last pair.
  if ((checksum & 0xFF) != byteAt(size)) return false;
  unsigned char* bytes = static_cast<unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(byteAt(i));
  return true;
}

bool IniReadStruct(const IniFile& file, std::string_view section, std::string_view key, void* data,
                   std::size_t size) {
  std::string_view value;
  return file.FindValue(section, key, value) && DecodeIniStruct(value, data, size);
}

bool IniWriteStruct(IniFile& file, std::string_view section, std::string_view key, const void* data,
                    std::size_t size) {
  ZoneString value;
  EncodeIniStruct(data, size, value);
  return file.SetValue(section, key, value);
}

}  // namespace tapsmith
