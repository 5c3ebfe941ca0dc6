/*
 * Breaks a text into numbered lines and cuts each line into the pieces the text reader works with:
 * comment tests, keyword and vector-opening recognition, normalised keys, data tokens and numbers.
 * Every result is a string_view into the text passed in, so that text must outlive the lines, keys
 * and tokens. ParseTextNumber is the only function that copies, into a local buffer, when it turns
 * a decimal comma into a dot. DecideCommas looks at all lines at once. Its decimal flag is what
 * the reader passes as commaIsDecimal to SplitTextTokens and ParseTextNumber for data lines.
 */
#include "exchange/taps_auto_text_lines.h"

#include "exchange/taps_auto_literal.h"

namespace tapsmith {
namespace {

// A key longer than this is a sentence, not a keyword.
constexpr std::size_t kMaxKeyLength = 64;

bool IsLetter(char byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }
bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }
// Line breaks are not blanks here, because SplitTextLines has already cut every "\n" and "\r" out
// of a line's text.
bool IsBlank(char byte) { return byte == ' ' || byte == '\t' || byte == '\v' || byte == '\f'; }

// Blanks are allowed so that keys of several words, such as "Number of taps", stay whole. The
// brackets let an index such as "h(3)" or "h[3]" stay part of the key, where the reader's indexed
// lines look for it.
bool IsKeyByte(char byte) {
  return IsLetter(byte) || IsDigit(byte) || IsBlank(byte) || byte == '_' || byte == '.' || byte == '-' || byte == '/' ||
         byte == '(' || byte == ')' || byte == '[' || byte == ']';
}

// A comma separates tokens only when it is not a decimal comma. With decimal commas, "1,5;2,5"
// gives the tokens "1,5" and "2,5".
bool IsTokenSeparator(char byte, bool commaIsDecimal) {
  return IsBlank(byte) || byte == ';' || byte == '[' || byte == ']' || byte == '{' || byte == '}' ||
         (byte == ',' && !commaIsDecimal);
}

bool StartsComment(std::string_view text) {
  return !text.empty() && (text[0] == '#' || text[0] == '%' || text.substr(0, 2) == "//" || text.substr(0, 2) == "/*");
}

// Only lines starting like this are weighed by DecideCommas; the commas of a line starting with a
// word (a header or keyword) do not count.
bool StartsLikeNumber(char byte) { return IsDigit(byte) || byte == '-' || byte == '+' || byte == '.'; }

}  // namespace

void SplitTextLines(std::string_view text, ZoneVector<TextLine>& lines) {
  lines.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::uint32_t number = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back({number++, text.substr(start, i - start)});
    // A CR followed by an LF is one break; skipping the LF here keeps it from closing an extra
    // empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A last line without a break is kept; a text that ends in a break adds no empty line after it.
  if (start < text.size()) lines.push_back({number, text.substr(start)});
}

std::string_view TrimLineBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsCommentLine(std::string_view trimmed) {
  return !trimmed.empty() &&
         (trimmed[0] == '#' || trimmed[0] == '%' || trimmed[0] == ';' || trimmed.substr(0, 2) == "//");
}

// Walks one key from the start: an optional opening quote, a letter or "_", key bytes, a closing
// quote of the same kind, blanks, then the separator. Example: "\"Numerator\": 0.1 0.2" gives the
// key "Numerator" and the value "0.1 0.2".
bool SplitKeyword(std::string_view trimmed, std::string_view& key, std::string_view& value) {
  std::size_t i = 0;
  const bool quoted = !trimmed.empty() && (trimmed[0] == '"' || trimmed[0] == '\'');
  if (quoted) ++i;
  if (i >= trimmed.size() || !(IsLetter(trimmed[i]) || trimmed[i] == '_')) return false;
  const std::size_t keyStart = i;
  while (i < trimmed.size() && IsKeyByte(trimmed[i])) ++i;
  // The key ends before a closing quote, so the quote never becomes part of the key.
  std::size_t keyEnd = i;
  if (quoted && i < trimmed.size() && trimmed[i] == trimmed[0]) ++i;
  while (i < trimmed.size() && IsBlank(trimmed[i])) ++i;
  if (i >= trimmed.size()) return false;
  if (trimmed[i] == '=') {
    // "==" is a comparison, so such a line is no keyword.
    if (i + 1 < trimmed.size() && trimmed[i + 1] == '=') return false;
  } else if (trimmed[i] == ':') {
    // "::" is a C++ scope, as in "std::vector", not a key. For ":=" the index moves onto the "=",
    // so the value starts after both bytes.
    if (i + 1 < trimmed.size() && trimmed[i + 1] == ':') return false;
    if (i + 1 < trimmed.size() && trimmed[i + 1] == '=') ++i;
  } else {
    return false;
  }
  // Key bytes include blanks, so blanks before the separator ("Order  = 50") are trimmed off here.
  key = TrimLineBlanks(trimmed.substr(keyStart, keyEnd - keyStart));
  if (key.empty() || key.size() > kMaxKeyLength) return false;
  value = TrimLineBlanks(trimmed.substr(i + 1));
  return true;
}

// Works backwards from the first "[". It strips call names that end in "(", requires "=" or ":"
// (or ":="), then takes the identifier before that. Example: "h = np.array([" leaves "h =
// np.array(" before the bracket, the loop strips "(" and "np.array", and the key is "h".
bool FindVectorOpening(std::string_view line, std::string_view& key, std::size_t& bracket) {
  bracket = line.find('[');
  if (bracket == std::string_view::npos) return false;
  std::string_view before = TrimLineBlanks(line.substr(0, bracket));
  // Calls around the vector: "np.array(", "array(".
  while (!before.empty() && before.back() == '(') {
    before.remove_suffix(1);
    while (!before.empty() &&
           (IsLetter(before.back()) || IsDigit(before.back()) || before.back() == '_' || before.back() == '.')) {
      before.remove_suffix(1);
    }
    before = TrimLineBlanks(before);
  }
  // A "[" with no assignment before it, such as a data row "[0.1 0.2]", yields no key and is left
  // to the other line tests.
  if (before.empty() || (before.back() != '=' && before.back() != ':')) return false;
  before = TrimLineBlanks(before.substr(0, before.size() - 1));
  if (!before.empty() && before.back() == ':') before = TrimLineBlanks(before.substr(0, before.size() - 1));  // ":="
  // Inside a quoted JSON key the scan also accepts blanks and "-", so "\"filter taps\": [" gives
  // "filter taps". It stops at the opening quote, which is how a key after other members
  // ("{\"fs\": 8000, \"taps\": [") is found.
  const bool quoted = !before.empty() && (before.back() == '"' || before.back() == '\'');
  if (quoted) before.remove_suffix(1);
  std::size_t start = before.size();
  while (start > 0 && (IsLetter(before[start - 1]) || IsDigit(before[start - 1]) || before[start - 1] == '_' ||
                       (quoted && (before[start - 1] == ' ' || before[start - 1] == '-')))) {
    --start;
  }
  key = TrimLineBlanks(before.substr(start));
  // The key must start with a letter or "_", so "2 = [" or a bare "= [" is no vector opening.
  return !key.empty() && (IsLetter(key[0]) || key[0] == '_');
}

// Example: " Memory-Init  Radix" becomes "memory_init_radix". A gap is remembered only after
// output has started, so leading separators vanish. Trailing ones are dropped because "_" is
// written only before the next byte that is kept.
void NormaliseKey(std::string_view key, ZoneVector<char>& out) {
  out.clear();
  bool gap = false;
  for (const char byte : key) {
    if (IsBlank(byte) || byte == '_' || byte == '-') {
      gap = !out.empty();
      continue;
    }
    if (gap) out.push_back('_');
    gap = false;
    out.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte);
  }
}

// Quoted tokens run to the same quote with any separators inside kept, so "\"1, 2\"" is one token.
// An unclosed quote runs to the line's end, and stepping past it ends the loop.
void SplitTextTokens(std::string_view line, bool commaIsDecimal, ZoneVector<std::string_view>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsTokenSeparator(line[i], commaIsDecimal)) ++i;
    if (i >= line.size() || StartsComment(line.substr(i))) break;
    const char first = line[i];
    if (first == '"' || first == '\'') {
      const std::size_t close = line.find(first, i + 1);
      const std::size_t end = close == std::string_view::npos ? line.size() : close;
      tokens.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    const std::size_t start = i;
    while (i < line.size() && !IsTokenSeparator(line[i], commaIsDecimal)) ++i;
    tokens.push_back(line.substr(start, i - start));
  }
}

// The sign is taken off first, so the literal scanner sees only the magnitude and the value is
// negated afterwards. A token holding a comma is rejected unless commas are decimal and it holds
// exactly one, which becomes a "." in a local copy. Example: "-0,25" with decimal commas is
// negative, the copy reads "0.25", and the value is -0.25.
TextNumber ParseTextNumber(std::string_view token, bool commaIsDecimal) {
  TextNumber number;
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  ZoneVector<char> copy;
  const std::size_t comma = token.find(',');
  if (comma != std::string_view::npos) {
    if (!commaIsDecimal || token.find(',', comma + 1) != std::string_view::npos) return number;
    copy.assign(token.begin(), token.end());
    copy[comma] = '.';
    // The token now views the local copy, which lives until this call returns, past the scan
    // below.
    token = {copy.data(), copy.size()};
  }
  const TapsLiteral literal = ScanTapsLiteral(token, TapsLiteralDialect::kText);
  // The literal must span the whole token: a valid number followed by leftover bytes makes the
  // token no number.
  if (!literal.valid || literal.length != token.size()) return number;
  number.valid = true;
  number.tooLarge = literal.tooLarge;
  number.isFloat = literal.isFloat;
  number.value = negative ? -literal.real : literal.real;
  return number;
}

// Tokenises every line that starts like a number as if commas were decimal and gathers evidence
// across the whole file. A comma counts as a possible decimal only with a digit on each side. Any
// other comma, any dot between digits, or a token with two commas rules decimal commas out for
// every line. Example: "0,25" and "0,5" alone on their lines give no strong evidence, but every
// integer part is "0", so decimal is true.
CommaReading DecideCommas(const ZoneVector<TextLine>& lines) {
  CommaReading reading;
  bool betweenDigits = false;
  bool otherComma = false;
  bool decimalDot = false;
  bool severalInOneValue = false;
  bool strongEvidence = false;
  bool nonZeroInteger = false;
  ZoneVector<std::string_view> tokens;
  for (const TextLine& line : lines) {
    const std::string_view trimmed = TrimLineBlanks(line.text);
    if (trimmed.empty() || IsCommentLine(trimmed) || !StartsLikeNumber(trimmed[0])) continue;
    // The values of the line as they would stand with decimal commas.
    SplitTextTokens(trimmed, true, tokens);
    // Two tokens on a line, or a ";" or tab, mean the commas are not what separates the values, so
    // a comma between digits can only be a decimal comma.
    if (tokens.size() >= 2 || trimmed.find_first_of(";\t") != std::string_view::npos) strongEvidence = true;
    for (const std::string_view token : tokens) {
      std::uint32_t commas = 0;
      for (std::size_t i = 0; i < token.size(); ++i) {
        const bool digitsAround = i > 0 && i + 1 < token.size() && IsDigit(token[i - 1]) && IsDigit(token[i + 1]);
        if (token[i] == '.' && digitsAround) decimalDot = true;
        if (token[i] != ',') continue;
        ++commas;
        if (!digitsAround) {
          otherComma = true;
          continue;
        }
        betweenDigits = true;
        std::string_view integer = token.substr(0, i);
        if (!integer.empty() && (integer[0] == '-' || integer[0] == '+')) integer.remove_prefix(1);
        // "0,25" and "-0,5" leave nonZeroInteger false; "12,5" sets it, since it could as well be
        // the two integers 12 and 5.
        if (integer != "0") nonZeroInteger = true;
        // The first comma between digits is kept for the reader's message. example views the
        // line's text, so it stays valid as long as that text does.
        if (reading.line == 0) {
          reading.line = line.number;
          reading.example = token;
        }
      }
      if (commas > 1) severalInOneValue = true;
    }
  }
  const bool possible = betweenDigits && !otherComma && !decimalDot && !severalInOneValue;
  // Commas between digits with nothing else separating the values, such as
  // "12,5" alone on its lines, may as well be two integers; only taps below
  // one ("0,25") are plainly decimal.
  reading.decimal = possible && (strongEvidence || !nonZeroInteger);
  reading.ambiguous = possible && !reading.decimal;
  // Decimal commas are impossible here, so no guess was made and neither a line nor an example is
  // reported.
  if (!possible) {
    reading.line = 0;
    reading.example = {};
  }
  return reading;
}

}  // namespace tapsmith
