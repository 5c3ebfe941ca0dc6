// The pieces a text taps file is made of, line by line: comment lines,
// "key = value" and "key: value" lines, tokens between separators (any run
// of ",", ";", tabs and blanks, and the brackets of "[...]" vectors), the
// numbers among them, and whether the file's commas are decimal commas.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/memory_zone.h"

namespace tapsmith {

struct TextLine {
  std::uint32_t number = 1;  // 1-based
  std::string_view text;     // without its line break
};

// Splits at "\n", "\r\n" and a lone "\r"; a UTF-8 byte order mark is dropped.
void SplitTextLines(std::string_view text, ZoneVector<TextLine>& lines);

// Blanks and tabs skipped at both ends.
std::string_view TrimLineBlanks(std::string_view text);

// A line whose first non-blank bytes are "#", "%", "//" or ";".
bool IsCommentLine(std::string_view trimmed);

// "key = value", "key: value", "\"key\": value": a key of words starting with
// a letter (digits, blanks, "_", ".", "-", "/" and an index "(3)" or "[3]"
// may follow), then "=", ":" or ":=". The value is trimmed.
bool SplitKeyword(std::string_view trimmed, std::string_view& key, std::string_view& value);

// A vector opening anywhere in a line: "b = [", "\"taps\": [" (also after
// other keys, as in one-line JSON), "h = np.array([". `key` is the name before
// it, `bracket` the position of the "[".
bool FindVectorOpening(std::string_view line, std::string_view& key, std::size_t& bracket);

// The key in lower case with runs of blanks, "_" and "-" made one "_":
// "Memory_Initialization_Radix" and "memory initialization radix" match.
void NormaliseKey(std::string_view key, ZoneVector<char>& out);

// Tokens of a data line: separated by runs of blanks, tabs, ";", brackets
// and, unless they are decimal commas, ","; quotes around a token are
// dropped; a token starting "#", "//", "%" or "/*" ends the line.
void SplitTextTokens(std::string_view line, bool commaIsDecimal, ZoneVector<std::string_view>& tokens);

struct TextNumber {
  bool valid = false;
  bool isFloat = false;   // a fraction or an exponent
  bool tooLarge = false;  // beyond a double
  double value = 0.0;
};

// A whole token as a number: a sign, then a decimal number (a decimal comma
// when `commaIsDecimal`), or "0x" hex; C suffixes ("f", "L", "u") tolerated.
TextNumber ParseTextNumber(std::string_view token, bool commaIsDecimal);

// How the file uses its commas, decided once from every line that starts
// like a number.
struct CommaReading {
  bool decimal = false;
  // A guess was needed: the first such line and one token as an example.
  std::uint32_t line = 0;
  std::string_view example;
  bool ambiguous = false;  // decimal commas were possible but not taken
};
CommaReading DecideCommas(const ZoneVector<TextLine>& lines);

}  // namespace tapsmith
