/*
 * Reads coefficient text automatically and picks one list from it. ReadTapsAuto clears the reading
 * and turns UTF-16 with a byte order mark into UTF-8. It lets the C reader try first and the
 * plain-text reader take over when that declines, then orders the candidates by line and makes
 * their names printable. Unless a reader already reported an error, Choose selects a candidate by
 * name, index or size and adds its messages to the list the readers filled. Callers read the
 * outcome through Failed and Chosen.
 */
#include "exchange/taps_auto_reading.h"

#include <algorithm>

#include "exchange/taps_auto_c_reader.h"
#include "exchange/taps_auto_text_reader.h"

namespace tapsmith {
namespace {

// The others listed beside the one taken.
constexpr std::size_t kOthersListed = 6;
// Names longer than this are shortened ("...").
constexpr std::size_t kNameLimit = 80;

// Formats into a fresh message and appends it. The va_list is consumed, so each caller starts and
// ends its own around exactly one call.
void AppendMessage(ZoneVector<TapsAutoMessage>& messages, TapsAutoSeverity severity, std::uint32_t line,
                   const char* format, va_list arguments) {
  TapsAutoMessage message;
  message.severity = severity;
  message.line = line;
  AppendFormattedV(message.text, format, arguments);
  messages.push_back(std::move(message));
}

void AppendSummary(TextString& out, const TapsAutoCandidate& candidate) {
  AppendFormatted(out, "\"%s\" (line %u, %lu value%s%s)", candidate.name.CStr(), candidate.line,
                  static_cast<std::uint64_t>(candidate.itemCount), candidate.itemCount == 1 ? "" : "s",
                  candidate.Usable() ? "" : ", not all numbers");
}

// "the array \"h\"" for a name the text gave, "lines 4-35" for one made up.
void AppendDescription(TextString& out, const TapsAutoCandidate& candidate) {
  if (candidate.namedInText) {
    AppendFormatted(out, "the %s \"%s\"", candidate.kind, candidate.name.CStr());
  } else {
    out.Append(candidate.name.View());
  }
}

// Lists at most kOthersListed candidates besides the taken one and counts the rest. With 9
// candidates and the first taken, 6 are named and " and 2 more" follows. Choose calls this only
// when there is more than one candidate, so the size minus one cannot wrap.
void AppendOthers(TextString& out, const TapsAutoReading& reading, std::size_t taken) {
  std::size_t listed = 0;
  const std::size_t others = reading.candidates.size() - 1;
  for (std::size_t i = 0; i < reading.candidates.size() && listed < kOthersListed; ++i) {
    if (i == taken) continue;
    out.Append(listed == 0 ? (others == 1 ? "; the other: " : "; the others: ") : ", ");
    AppendSummary(out, reading.candidates[i]);
    ++listed;
  }
  if (others > listed) AppendFormatted(out, " and %lu more", static_cast<std::uint64_t>(others - listed));
}

// True when name lies inside the declaration prefix: "cfg" matches "cfg.coeffs" and "cfg[1]" but
// not "cfg" itself or "cfgx".
bool IsPrefixOfPath(std::string_view prefix, std::string_view name) {
  return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
         (name[prefix.size()] == '.' || name[prefix.size()] == '[');
}

// Folds ASCII letters only; every other byte must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

void AppendNames(TextString& out, const TapsAutoReading& reading, std::string_view prefix) {
  bool first = true;
  for (const TapsAutoCandidate& candidate : reading.candidates) {
    if (!prefix.empty() && !IsPrefixOfPath(prefix, candidate.name.View())) continue;
    AppendFormatted(out, "%s\"%s\"", first ? "" : ", ", candidate.name.CStr());
    first = false;
  }
}

// The candidate a name asks for: its exact name, else the only list of a
// declaration of that name, else the name in another case; -1 with an
// error message when none or several fit.
std::int32_t FindByName(TapsAutoReading& reading, std::string_view name) {
  // The three passes run from strictest to loosest, and a match in an earlier pass returns before
  // a later pass runs.
  const auto& candidates = reading.candidates;
  std::int32_t found = -1;
  std::uint32_t exact = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].name.View() != name) continue;
    if (exact++ == 0) found = static_cast<std::int32_t>(i);
  }
  // Duplicate exact names only produce a warning. found is set whenever exact is above zero, so
  // the message can use its line.
  if (exact > 1) {
    reading.Add(TapsAutoSeverity::kWarning, candidates[found].line,
                "%u sequences are named \"%s\"; took the first, at line %u", exact, QuoteForMessage(name).CStr(),
                candidates[found].line);
  }
  if (found >= 0) return found;
  // Asking for "bank" takes "bank[0]" when it is the only list inside bank. With both "bank[0]"
  // and "bank[1]" present, it is an error that names both.
  std::uint32_t inside = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!IsPrefixOfPath(name, candidates[i].name.View())) continue;
    if (inside++ == 0) found = static_cast<std::int32_t>(i);
  }
  if (inside == 1) return found;
  if (inside > 1) {
    TextString names;
    AppendNames(names, reading, name);
    reading.Add(TapsAutoSeverity::kError, candidates[found].line, "\"%s\" holds %u lists: %s; name one of them",
                QuoteForMessage(name).CStr(), inside, names.CStr());
    return -1;
  }
  // The case-insensitive pass takes the first match without a warning.
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (EqualsIgnoringCase(candidates[i].name.View(), name)) return static_cast<std::int32_t>(i);
  }
  TextString names;
  AppendNames(names, reading, {});
  reading.Add(TapsAutoSeverity::kError, 0, "nothing in the text is named \"%s\"; the names are %s",
              QuoteForMessage(name).CStr(), names.CStr());
  return -1;
}

// The candidate with the most values; the first of equals, and then the
// names of all of them in `ties`.
std::int32_t Largest(const TapsAutoReading& reading, std::uint32_t& tieCount, TextString& ties) {
  // Expects at least one candidate. The strict comparison keeps the earliest of equal sizes, and
  // the second pass counts the best one itself, so a tieCount above 1 means a real tie.
  const auto& candidates = reading.candidates;
  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    if (candidates[i].itemCount > candidates[best].itemCount) best = i;
  }
  tieCount = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].itemCount != candidates[best].itemCount) continue;
    AppendFormatted(ties, "%s\"%s\"", tieCount == 0 ? "" : ", ", candidates[i].name.CStr());
    ++tieCount;
  }
  return static_cast<std::int32_t>(best);
}

void Choose(const TapsAutoChoice& choice, TapsAutoReading& reading) {
  if (reading.candidates.empty()) return;
  std::int32_t taken;
  bool asked = true;
  std::uint32_t tieCount = 0;
  TextString ties;
  // A name takes precedence over an index. An index outside the candidates is ignored, and the
  // largest is taken and counted as not asked for.
  if (!choice.arrayName.empty()) {
    taken = FindByName(reading, choice.arrayName);
    // FindByName has already added an error, so chosen stays -1 and the reading reports failure.
    if (taken < 0) return;
  } else if (choice.arrayIndex >= 0 && static_cast<std::size_t>(choice.arrayIndex) < reading.candidates.size()) {
    taken = choice.arrayIndex;
  } else {
    taken = Largest(reading, tieCount, ties);
    asked = false;
  }
  reading.chosen = taken;
  TapsAutoCandidate& candidate = reading.candidates[static_cast<std::size_t>(taken)];

  TextString what;
  if (reading.candidates.size() == 1 && !candidate.Usable()) {
    // The error below says it all.
  } else if (reading.candidates.size() == 1) {
    what.Append("read ");
    AppendDescription(what, candidate);
    AppendFormatted(what, ": %lu value%s", static_cast<std::uint64_t>(candidate.values.size()),
                    candidate.values.size() == 1 ? "" : "s");
  } else {
    what.Append("took ");
    AppendDescription(what, candidate);
    AppendFormatted(what, " (line %u, %lu values)", candidate.line, static_cast<std::uint64_t>(candidate.itemCount));
    if (asked) {
      what.Append(" as asked");
    } else {
      AppendFormatted(what, ", the largest of %lu", static_cast<std::uint64_t>(reading.candidates.size()));
    }
    AppendOthers(what, reading, static_cast<std::size_t>(taken));
  }
  // What was taken comes first, before what the reader noticed on the way.
  if (!what.Empty()) {
    TapsAutoMessage summary{TapsAutoSeverity::kNote, candidate.line, std::move(what)};
    reading.messages.insert(reading.messages.begin(), std::move(summary));
  }
  // Ties between empty lists get no warning here; the empty-list warning below covers them.
  if (tieCount > 1 && candidate.itemCount > 0) {
    reading.Add(TapsAutoSeverity::kWarning, candidate.line, "%s hold %lu values each; took the first", ties.CStr(),
                static_cast<std::uint64_t>(candidate.itemCount));
  }
  // Only the chosen candidate's notes reach the messages; the notes of the others are dropped.
  for (TapsAutoMessage& note : candidate.notes) reading.messages.push_back(note);
  // This error makes Failed true. It is placed at errorLine, where the reader met the problem, not
  // at the start of the list.
  if (!candidate.Usable()) {
    TextString description;
    AppendDescription(description, candidate);
    reading.Add(TapsAutoSeverity::kError, candidate.errorLine, "%s, so %s cannot be loaded", candidate.error.CStr(),
                description.CStr());
  } else if (candidate.values.empty()) {
    TextString description;
    AppendDescription(description, candidate);
    reading.Add(TapsAutoSeverity::kWarning, candidate.line, "%s holds no values", description.CStr());
  }
}

}  // namespace

// Messages about one candidate are kept with it and surface only if Choose takes that candidate.
void TapsAutoCandidate::Note(TapsAutoSeverity severity, std::uint32_t noteLine, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  AppendMessage(notes, severity, noteLine, format, arguments);
  va_end(arguments);
}

void TapsAutoReading::Add(TapsAutoSeverity severity, std::uint32_t line, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  AppendMessage(messages, severity, line, format, arguments);
  va_end(arguments);
}

// ReadTapsAuto calls this first, so a reading can be reused without old candidates or messages
// carrying over.
void TapsAutoReading::Clear() {
  source = TapsAutoSource::kNothing;
  candidates.clear();
  chosen = -1;
  messages.clear();
}

// Returns null before any choice is made, or after a failed name lookup.
const TapsAutoCandidate* TapsAutoReading::Chosen() const {
  return chosen >= 0 && static_cast<std::size_t>(chosen) < candidates.size() ? &candidates[chosen] : nullptr;
}

bool TapsAutoReading::Failed() const {
  return std::any_of(messages.begin(), messages.end(),
                     [](const TapsAutoMessage& message) { return message.severity == TapsAutoSeverity::kError; });
}

namespace {

// Editors that save "Unicode" write UTF-16 with a byte order mark; it is
// read as the UTF-8 it stands for.
bool DecodeUtf16Text(std::string_view text, TextString& out) {
  if (text.size() < 2) return false;
  const auto first = static_cast<unsigned char>(text[0]);
  const auto second = static_cast<unsigned char>(text[1]);
  const bool little = first == 0xFF && second == 0xFE;
  if (!little && !(first == 0xFE && second == 0xFF)) return false;
  // An odd trailing byte is dropped, so 7 bytes give the mark and 2 units.
  ZoneVector<char16_t> units((text.size() - 2) / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    // With the FF FE mark the first byte of each pair is the low one; with FE FF it is the second.
    const auto low = static_cast<unsigned char>(text[2 + 2 * i + (little ? 0 : 1)]);
    const auto high = static_cast<unsigned char>(text[2 + 2 * i + (little ? 1 : 0)]);
    units[i] = static_cast<char16_t>(low | (high << 8));
  }
  out.AppendWide({units.data(), units.size()});
  return true;
}

}  // namespace

void ReadTapsAuto(std::string_view text, const TapsAutoChoice& choice, TapsAutoReading& reading) {
  reading.Clear();
  TextString decoded;
  const bool utf16 = DecodeUtf16Text(text, decoded);
  if (utf16) text = decoded.View();
  // The C reader adds nothing when it returns false, so the plain-text reader starts from an empty
  // reading.
  if (!ReadCTaps(text, reading)) ReadTextTaps(text, reading);
  if (utf16) reading.Add(TapsAutoSeverity::kNote, 0, "the text is UTF-16 and was read as such");
  // The sort is stable, so candidates on the same line keep the order in which the reader found
  // them.
  std::stable_sort(reading.candidates.begin(), reading.candidates.end(),
                   [](const TapsAutoCandidate& a, const TapsAutoCandidate& b) { return a.line < b.line; });
  // Names and types come from the text: they are shown, and asked for, as
  // one line of valid text.
  for (TapsAutoCandidate& candidate : reading.candidates) {
    // This runs before Choose, so a requested name is matched against the cleaned name. Control
    // bytes show as "?", and anything past kNameLimit bytes is cut to "...".
    candidate.name = QuoteForMessage(candidate.name.View(), kNameLimit);
    candidate.typeName = QuoteForMessage(candidate.typeName.View(), kNameLimit);
  }
  if (reading.candidates.empty() && !reading.Failed()) {
    // Warns only when the readers said nothing, so their own explanation is not repeated.
    if (reading.messages.empty()) reading.Add(TapsAutoSeverity::kWarning, 0, "the text holds no values");
    return;
  }
  if (!reading.Failed()) Choose(choice, reading);
}

// Copies text while checking UTF-8 lead and continuation bytes. A malformed sequence or a control
// character becomes a single "?", and scanning resumes at the next byte. limit counts input bytes:
// a 3-byte character starting at byte 79 under a limit of 80 does not fit, so the copy stops and
// "..." is appended.
TextString QuoteForMessage(std::string_view text, std::size_t limit) {
  TextString out;
  std::size_t i = 0;
  while (i < text.size() && i < limit) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 0;
    }
    if (length == 0 || (length == 1 && (lead < 0x20 || lead == 0x7F))) {
      out.AppendChar('?');
      ++i;
      continue;
    }
    if (i + length > limit) break;
    out.Append(text.substr(i, length));
    i += length;
  }
  if (i < text.size()) out.Append("...");
  return out;
}

// A data format of 0 means floating point; any other value is the integer width, so 16 gives
// "16-bit integer".
void AppendTapsDataFormatLabel(TextString& out, std::uint32_t dataFormat) {
  if (dataFormat == 0) {
    out.Append("Floating point");
  } else {
    AppendFormatted(out, "%u-bit integer", dataFormat);
  }
}

}  // namespace tapsmith
