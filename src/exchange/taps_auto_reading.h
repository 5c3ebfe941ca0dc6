// The "Auto" source format of the taps loader: reads the coefficient files
// engineers have (C and C++ headers of code generators and DSP libraries,
// bare C value lists, CSV and space-separated tables, text exports of design
// tools, MATLAB-style vectors, FPGA coefficient files) with a real tokenizer
// instead of a scan for digits, finds every sequence of values the text
// holds, takes the one asked for or the largest, and says what it took.
// It is never silently wrong: a value that is not a number is an error
// naming its line, and every guess (a tie, a decimal comma, skipped numbers)
// is reported with its line and the choice made.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/memory_zone.h"
#include "runtime/text_string.h"

namespace tapsmith {

enum class TapsAutoSeverity : std::uint8_t {
  kNote,     // what was read and how
  kWarning,  // a guess or a loss the user should check; the values are loaded
  kError,    // nothing can be loaded
};

struct TapsAutoMessage {
  TapsAutoSeverity severity = TapsAutoSeverity::kNote;
  std::uint32_t line = 0;  // 1-based; 0 when it concerns the whole text
  TextString text;         // one sentence without the line, no final period
};

// What the text was read as.
enum class TapsAutoSource : std::uint8_t {
  kNothing,          // no values anywhere
  kCArrays,          // C/C++ source with initialiser lists
  kCList,            // a bare list of C values (a file included into an initialiser)
  kText,             // values in text lines: lists, tables, tool exports
  kCoefficientFile,  // an FPGA coefficient file (radix=...; coefdata=...;)
};

// One sequence of values found in the text: a C initialiser list, a block of
// text lines, one column of a table, FPGA coefficient data.
struct TapsAutoCandidate {
  // How to ask for it: "h", "cfg.coeffs", "bank[1]", "Numerator", "coef"
  // (a column's header), "column 2", "lines 4-35".
  TextString name;
  const char* kind = "array";  // "array", "list", "column", "block", "vector"
  // False for a name made up here ("lines 4-35", "column 2").
  bool namedInText = true;
  std::uint32_t line = 0;  // first and last line it spans
  std::uint32_t lastLine = 0;
  // Values written, including those that are not numbers: the size the
  // largest is chosen by.
  std::uint64_t itemCount = 0;
  ZoneVector<double> values;
  std::uint32_t suggestedDataFormat = 2;
  // The C element type as written ("int16_t", "unsigned short"); empty when
  // the text gave none.
  TextString typeName;
  // Why it cannot be loaded (its first value that is not a number); empty
  // when it can.
  TextString error;
  std::uint32_t errorLine = 0;
  // What reading it involved (conversions, casts, decimal commas ...),
  // reported only when it is the one taken.
  ZoneVector<TapsAutoMessage> notes;

  bool Usable() const { return error.Empty(); }
  void Note(TapsAutoSeverity severity, std::uint32_t line, const char* format, ...);
};

struct TapsAutoReading {
  TapsAutoSource source = TapsAutoSource::kNothing;
  ZoneVector<TapsAutoCandidate> candidates;  // in text order
  std::int32_t chosen = -1;                  // index into candidates; -1 when none
  ZoneVector<TapsAutoMessage> messages;

  void Clear();
  const TapsAutoCandidate* Chosen() const;
  // True when an error message stands: then no values may be loaded.
  bool Failed() const;
  void Add(TapsAutoSeverity severity, std::uint32_t line, const char* format, ...);
};

// Which sequence to take when the text holds several.
struct TapsAutoChoice {
  // A candidate's name (the command line's --array); empty for none. A C
  // declaration's name also takes its only list ("cfg" for "cfg.coeffs").
  std::string_view arrayName;
  // Index into the candidates of an earlier reading of the same text (the
  // dialog's array selector); -1 for none. Used when no name is given.
  std::int32_t arrayIndex = -1;
};

// Reads `text`; without a choice the largest sequence is taken.
void ReadTapsAuto(std::string_view text, const TapsAutoChoice& choice, TapsAutoReading& reading);

// The data format label of an index: "Floating point" or "<k>-bit integer".
void AppendTapsDataFormatLabel(TextString& out, std::uint32_t dataFormat);

// A piece of the text as a message quotes it: at most `limit` bytes (cut at
// a character, with "..." after), control bytes and broken UTF-8 shown as
// "?", so that every message stays one line of valid text.
TextString QuoteForMessage(std::string_view text, std::size_t limit = 40);

}  // namespace tapsmith
