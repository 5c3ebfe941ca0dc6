/*
 * Reads plain-text taps files line by line into candidate sequences. Read splits the lines,
 * decides once how commas read, then feeds each line to Line. Line routes a line by the current
 * mode: inside a "[...]" vector, inside coefficient data up to ";", or ordinary lines that may be
 * comments, vector openings, keywords, value rows or word lines. Values gather in a single open
 * Block; opening another block or reaching a closer calls CloseBlock, which turns the block into
 * one whole candidate, its columns, or both. Indexed lines such as "h(3) = x" are collected by
 * name across the whole file and become candidates after all blocks. Read then adds file-level
 * notes on commas, skipped comments, headers and a promised count.
 */
#include "exchange/taps_auto_text_reader.h"

#include <algorithm>
#include <cmath>

#include "exchange/taps_auto_text_lines.h"
#include "exchange/taps_parser.h"

namespace tapsmith {
namespace {

// Keys whose value is taps even when it is a single number ("a = 1");
// after other keys ("Taps: 31", "Coefficients: 51") one number is a count.
constexpr std::string_view kDataKeys[] = {"numerator", "denominator", "num", "den", "b", "a", "h"};
// Names that "b0 = x" style lines index by a plain digit suffix.
constexpr std::string_view kIndexedNames[] = {"b", "a", "h", "c", "coef", "coeff", "tap"};
// A header line longer than this is shortened when it names a block.
constexpr std::size_t kNameLimit = 40;
// Tables this narrow and taller than wide may be columns rather than a list
// wrapped over lines, so their columns are offered too.
constexpr std::uint32_t kNarrowTable = 4;
// Index and width limits of "h(i) = x" lines and coefficient words.
constexpr std::uint64_t kMaxIndex = 1u << 24;
constexpr std::uint32_t kMaxWordBits = 64;

template <std::size_t Count>
bool IsOneOf(std::string_view word, const std::string_view (&words)[Count]) {
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

bool IsLetter(char byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

bool HasDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char byte) { return byte >= '0' && byte <= '9'; });
}

std::string_view Shortened(std::string_view text) { return text.substr(0, kNameLimit); }

// One run of lines holding values: under a keyword, a header, or alone.
struct Block {
  TextString name;
  const char* kind = "block";
  // True when a keyword or a vector opening gave the name. AddWhole then uses that name, and
  // AddCandidates keeps an empty named vector as a candidate.
  bool named = false;
  std::uint32_t firstLine = 0;
  // Advances with every line that adds values or words, including the line that holds a closing
  // "]" or ";".
  std::uint32_t lastLine = 0;
  // values and written grow together in Values and CoefficientWords, so AddColumns indexes both by
  // r * columns + c.
  ZoneVector<double> values;
  ZoneVector<std::uint8_t> written;  // per value: 1 when written with decimals
  // Index into values at which each row began. Only Values with newRow pushes one, so vector and
  // coefficient lines add none. Example: the rows "1 2 3" and "4 5 6" give {0, 3}.
  ZoneVector<std::uint32_t> rowStarts;
  // The header line right above the values: a title, or the names of the
  // columns when it has as many words as each line has values.
  std::string_view header;
  ZoneVector<std::string_view> headerWords;
  bool rows = true;              // lines may be a table's rows (not a vector, not coefficient data)
  std::int32_t dataFormat = -1;  // fixed by coefficient words; -1: from the values
  // Only the first error is kept, by BlockError; the rest of that line's tokens are dropped.
  TextString error;
  std::uint32_t errorLine = 0;
  ZoneVector<TapsAutoMessage> notes;  // for every candidate made of it
};

// A word of FPGA coefficient data in radix 2, 8 or 16.
struct Word {
  std::uint64_t bits;
  bool negative;
};

// line lets the duplicate error and the gap warning point at this entry.
struct IndexedEntry {
  std::uint64_t index;
  double value;
  std::uint32_t line;
  bool isFloat;
};

// Entries stay in text order here and are sorted by index only in FinishIndexed.
struct IndexedArray {
  TextString name;
  ZoneVector<IndexedEntry> entries;
};

// Holds the state carried from one line to the next; one instance reads one text.
class TextReader {
 public:
  explicit TextReader(TapsAutoReading& reading) : reading_(reading) {}
  void Read(std::string_view text);

 private:
  // kVector follows a "[" whose "]" is not on its line, and kCoefficients follows coefficient data
  // without its ";". Both return to kLines when the closer is found or the block closes.
  enum class Mode { kLines, kVector, kCoefficients };

  void Line(const TextLine& line);
  void Keyword(std::string_view key, std::string_view value, const TextLine& line);
  bool Indexed(std::string_view key, std::string_view value, const TextLine& line);
  void Expect(std::string_view key, const TextLine& line);
  void WordLine(std::string_view text, const ZoneVector<std::string_view>& tokens, const TextLine& line);
  void Values(std::string_view text, const TextLine& line, bool newRow);
  void CoefficientWords(std::string_view text, const TextLine& line);
  void OpenBlock(std::string_view name, const char* kind, const TextLine& line, bool named);
  void CloseBlock();
  void FinishCoefficientWords();
  void AddCandidates();
  void AddWhole(TapsAutoSeverity severity, const char* rowNote, std::uint32_t columns);
  void AddColumns(std::uint32_t columns, bool indexColumn);
  void Suggest(TapsAutoCandidate& candidate, bool anyFloat, const char* what);
  void FinishIndexed();
  void BlockError(const TextLine& line, const char* format, std::string_view token);

  TapsAutoReading& reading_;
  // Set once in Read before any line is read; every data tokenisation uses its decimal flag.
  CommaReading commas_;
  Mode mode_ = Mode::kLines;
  bool inComment_ = false;
  // block_ means something only while this is true; CloseBlock turns it into candidates and clears
  // the flag.
  bool blockOpen_ = false;
  Block block_;
  // The last header line while no block is open.
  std::string_view pendingHeader_;
  // The tokens of pendingHeader_, copied into the next unnamed block as possible column names.
  ZoneVector<std::string_view> pendingWords_;
  // Set by a radix or coefficient-data key; it decides the source reported.
  bool coefficientFile_ = false;
  // Stays 10 after an invalid radix, so the words are still read as decimal numbers.
  unsigned radix_ = 10;
  std::uint32_t wordBits_ = 0;  // "coefficient_width"; 0: from the digits
  ZoneVector<Word> words_;
  // Shortest and longest digit count among the current block's words; OpenBlock resets both.
  std::uint32_t minDigits_ = 0;
  std::uint32_t maxDigits_ = 0;
  ZoneVector<IndexedArray> indexed_;
  // The first comment line that held a digit, and how many such lines there were.
  std::uint32_t commentNumbersLine_ = 0;
  std::uint32_t commentNumbersCount_ = 0;
  // The first line starting with a word that held numbers.
  std::uint32_t headerNumbersLine_ = 0;
  // The first count promised by a length, taps or order key; expectedText_ views that line's text.
  std::uint32_t expectedLine_ = 0;
  std::uint64_t expectedCount_ = 0;
  std::string_view expectedText_;
  // Shared scratch buffer that each tokenising method overwrites; Expect reads the tokens that
  // Keyword left in it.
  ZoneVector<std::string_view> tokens_;
  // Backs the normalised key that Keyword views; the next keyword overwrites it.
  ZoneVector<char> key_;
};

void TextReader::Read(std::string_view text) {
  ZoneVector<TextLine> lines;
  SplitTextLines(text, lines);
  // Decided over all lines first, so that a comma means the same on every line, including the
  // lines before the evidence.
  commas_ = DecideCommas(lines);
  for (const TextLine& line : lines) Line(line);
  // The last block has no later line to close it.
  CloseBlock();
  FinishIndexed();
  reading_.source = coefficientFile_ ? TapsAutoSource::kCoefficientFile : TapsAutoSource::kText;
  if (reading_.candidates.empty()) {
    // An error already reported, such as a bad radix, stands alone; the no-values warning is added
    // only when there is none.
    if (!reading_.Failed()) {
      reading_.Add(TapsAutoSeverity::kWarning, 0,
                   lines.empty() ? "the text is empty"
                                 : "the text holds no values: its %u lines are comments, headers or keywords",
                   static_cast<unsigned>(lines.size()));
    }
    return;
  }
  if (commas_.decimal) {
    reading_.Add(TapsAutoSeverity::kNote, commas_.line, "commas are read as decimal commas, as in \"%s\"",
                 QuoteForMessage(commas_.example).CStr());
  } else if (commas_.ambiguous) {
    reading_.Add(TapsAutoSeverity::kWarning, commas_.line,
                 "\"%s\" is read as two values; with a decimal comma it would be one",
                 QuoteForMessage(commas_.example).CStr());
  }
  if (commentNumbersCount_ > 0) {
    reading_.Add(TapsAutoSeverity::kNote, commentNumbersLine_,
                 "%u comment line%s with numbers %s skipped, the first here", commentNumbersCount_,
                 commentNumbersCount_ == 1 ? "" : "s", commentNumbersCount_ == 1 ? "was" : "were");
  }
  if (headerNumbersLine_ != 0) {
    reading_.Add(TapsAutoSeverity::kNote, headerNumbersLine_,
                 "a line starting with a word was skipped as a header, with the numbers in it");
  }
  if (expectedLine_ != 0) {
    // Every candidate is checked, not only the one that will be taken. Example: "Order: 50"
    // promises 51 values, so a 51-value candidate gets no note and a 50-value one gets a warning.
    for (TapsAutoCandidate& candidate : reading_.candidates) {
      if (candidate.itemCount == expectedCount_) continue;
      candidate.Note(TapsAutoSeverity::kWarning, expectedLine_, "\"%s\" promises %lu values, but %lu were read",
                     QuoteForMessage(expectedText_).CStr(), expectedCount_,
                     static_cast<std::uint64_t>(candidate.itemCount));
    }
  }
}

void TextReader::Line(const TextLine& line) {
  std::string_view text = line.text;
  if (inComment_) {
    const std::size_t end = text.find("*/");
    if (end == std::string_view::npos) return;
    inComment_ = false;
    text.remove_prefix(end + 2);
  }
  text = TrimLineBlanks(text);
  if (mode_ == Mode::kVector) {
    const std::size_t close = text.find(']');
    // Only the text before "]" is read as values; anything after the "]" on that line is not read.
    // Without a "]" the whole line is values and the vector stays open.
    Values(text.substr(0, close), line, false);
    if (close != std::string_view::npos) {
      mode_ = Mode::kLines;
      CloseBlock();
    }
    return;
  }
  if (mode_ == Mode::kCoefficients) {
    const std::size_t end = text.find(';');
    CoefficientWords(text.substr(0, end), line);
    if (end != std::string_view::npos) {
      mode_ = Mode::kLines;
      CloseBlock();
    }
    return;
  }
  if (text.substr(0, 2) == "/*") {
    const std::size_t end = text.find("*/", 2);
    if (HasDigit(text.substr(0, end))) {
      // Post-increment: only the first such comment records its line.
      if (commentNumbersCount_++ == 0) commentNumbersLine_ = line.number;
    }
    if (end == std::string_view::npos) {
      inComment_ = true;
      return;
    }
    text = TrimLineBlanks(text.substr(end + 2));
  }
  if (text.empty()) return;
  if (IsCommentLine(text)) {
    if (HasDigit(text) && commentNumbersCount_++ == 0) commentNumbersLine_ = line.number;
    return;
  }
  std::string_view key;
  std::string_view value;
  std::size_t bracket = 0;
  // Tried before SplitKeyword, because "b = [" also parses as a keyword. Only here does an
  // unclosed "[" switch to vector mode, so the following lines join the same block.
  if (FindVectorOpening(text, key, bracket)) {
    // "b = [0.1 0.2 ...", "taps = np.array([...", "{\"fs\": 8000, \"taps\": [..."
    pendingHeader_ = {};
    OpenBlock(key, "vector", line, true);
    // A vector is one list: its lines never become table rows or columns.
    block_.rows = false;
    const std::string_view rest = text.substr(bracket + 1);
    const std::size_t close = rest.find(']');
    Values(rest.substr(0, close), line, false);
    if (close == std::string_view::npos) {
      mode_ = Mode::kVector;
    } else {
      CloseBlock();
    }
    return;
  }
  if (SplitKeyword(text, key, value)) {
    Keyword(key, value, line);
    return;
  }
  SplitTextTokens(text, commas_.decimal, tokens_);
  if (tokens_.empty()) return;
  // A line is data when its first token is a number, and a later non-number becomes the block's
  // error. Example: "0.1 0.2 x" is an error, while "gain 0.1" is a word line.
  if (ParseTextNumber(tokens_[0], commas_.decimal).valid) {
    Values(text, line, true);
  } else {
    WordLine(text, tokens_, line);
  }
}

// Tries, in order: a spreadsheet separator line, coefficient-file keys, an indexed entry, a key
// with its values on the lines below, and a key with numbers on its own line. A single number
// after a key not in kDataKeys goes to Expect as a possible count.
void TextReader::Keyword(std::string_view key, std::string_view value, const TextLine& line) {
  NormaliseKey(key, key_);
  const std::string_view name(key_.data(), key_.size());
  // Any keyword line stands between a header and the values below it, so they are not joined.
  pendingHeader_ = {};
  if (name == "sep") return;  // a spreadsheet's "sep=;" line
  if (name == "radix" || name == "memory_initialization_radix" || name == "coefficient_radix") {
    coefficientFile_ = true;
    SplitTextTokens(value, false, tokens_);
    const TextNumber number = tokens_.empty() ? TextNumber() : ParseTextNumber(tokens_[0], false);
    const double radix = number.valid ? number.value : 0.0;
    // Only 2, 8, 10 and 16 pass; any other value, or a token that is not a number, leaves 0 and
    // the error below.
    radix_ = radix == 2 || radix == 8 || radix == 10 || radix == 16 ? static_cast<unsigned>(radix) : 0;
    if (radix_ == 0) {
      reading_.Add(TapsAutoSeverity::kError, line.number, "the radix \"%s\" is none of 2, 8, 10 and 16",
                   QuoteForMessage(value).CStr());
      // Reading goes on as decimal after the error, so the later values are still checked.
      radix_ = 10;
    }
    return;
  }
  if (name == "coefficient_width" || name == "coef_width") {
    SplitTextTokens(value, false, tokens_);
    const TextNumber number = tokens_.empty() ? TextNumber() : ParseTextNumber(tokens_[0], false);
    // A width outside 1 to 64 is ignored without a message, and the width then comes from the
    // digits.
    if (number.valid && number.value >= 1 && number.value <= kMaxWordBits) {
      wordBits_ = static_cast<std::uint32_t>(number.value);
    }
    return;
  }
  if (name == "coefdata" || name == "memory_initialization_vector") {
    coefficientFile_ = true;
    OpenBlock(key, "vector", line, true);
    block_.rows = false;
    mode_ = Mode::kCoefficients;
    const std::size_t end = value.find(';');
    // Words may start on the keyword's line: the words up to ";" are read now, and any rest on
    // later lines in kCoefficients mode.
    CoefficientWords(value.substr(0, end), line);
    if (end != std::string_view::npos) {
      mode_ = Mode::kLines;
      CloseBlock();
    }
    return;
  }
  if (Indexed(key, value, line)) return;
  SplitTextTokens(value, commas_.decimal, tokens_);
  if (tokens_.empty()) {
    // The open block names the value lines that follow. A word line right after it does not close
    // it; see WordLine.
    OpenBlock(key, "block", line, true);  // "Numerator:" with the values below
    return;
  }
  const bool numbers = std::all_of(tokens_.begin(), tokens_.end(), [this](std::string_view token) {
    return ParseTextNumber(token, commas_.decimal).valid;
  });
  if (!numbers) return;  // "Filter Structure : Direct-Form FIR"
  // Example: "Taps: 31" is one number under a key not in kDataKeys, so it goes to Expect. "b = 1"
  // and "Gain: 1 2" open a block.
  if (tokens_.size() >= 2 || IsOneOf(name, kDataKeys)) {
    OpenBlock(key, "block", line, true);
    Values(value, line, true);
    return;
  }
  Expect(name, line);
}

// "Filter Length : 51", "Number of taps = 51", "Order: 50": how many values
// the file says it holds.
void TextReader::Expect(std::string_view key, const TextLine& line) {
  // Only the first promise counts.
  if (expectedLine_ != 0) return;
  const TextNumber number = ParseTextNumber(tokens_[0], false);
  // A fraction, a negative number or a value above 1e15 is not taken as a count.
  if (!number.valid || number.isFloat || number.value < 0 || number.value > 1e15) return;
  // Matched against the normalised key: "Filter Order : 50" gives "filter_order", which holds
  // "order", so 51 values are expected.
  const bool count = key.find("length") != std::string_view::npos || key.find("taps") != std::string_view::npos;
  const bool order = key.find("order") != std::string_view::npos;
  if (!count && !order) return;
  expectedLine_ = line.number;
  expectedCount_ = static_cast<std::uint64_t>(number.value) + (order ? 1 : 0);
  expectedText_ = TrimLineBlanks(line.text);
}

// "h(0) = 0.1", "h[0] = 0.1", "b0 = 0.1": one value of a named array.
bool TextReader::Indexed(std::string_view key, std::string_view value, const TextLine& line) {
  std::size_t nameEnd = 0;
  while (nameEnd < key.size() && (IsLetter(key[nameEnd]) || key[nameEnd] == '_')) ++nameEnd;
  std::string_view name = key.substr(0, nameEnd);
  std::string_view index = key.substr(nameEnd);
  if (name.empty()) return false;
  if (!index.empty() && (index.front() == '(' || index.front() == '[')) {
    const char close = index.front() == '(' ? ')' : ']';
    if (index.back() != close) return false;
    index = TrimLineBlanks(index.substr(1, index.size() - 2));
  } else if (!IsOneOf(name, kIndexedNames)) {
    return false;
  }
  if (index.empty() || !std::all_of(index.begin(), index.end(), [](char byte) { return byte >= '0' && byte <= '9'; })) {
    return false;
  }
  SplitTextTokens(value, commas_.decimal, tokens_);
  // Exactly one value is required; "h(0) = 0.1 0.2" goes on as an ordinary keyword.
  if (tokens_.size() != 1) return false;
  const TextNumber number = ParseTextNumber(tokens_[0], commas_.decimal);
  // An index of more than 8 digits is rejected before conversion, so the position cannot overflow;
  // kMaxIndex then bounds it further.
  if (!number.valid || number.tooLarge || index.size() > 8) return false;
  std::uint64_t position = 0;
  for (const char digit : index) position = position * 10 + static_cast<std::uint64_t>(digit - '0');
  if (position >= kMaxIndex) return false;
  pendingHeader_ = {};
  // Names are compared exactly, so "h" and "H" are separate arrays.
  auto found = std::find_if(indexed_.begin(), indexed_.end(),
                            [name](const IndexedArray& array) { return array.name.View() == name; });
  if (found == indexed_.end()) {
    indexed_.push_back({TextString(name), {}});
    found = indexed_.end() - 1;
  }
  found->entries.push_back({position, number.value, line.number, number.isFloat});
  return true;
}

void TextReader::WordLine(std::string_view text, const ZoneVector<std::string_view>& tokens, const TextLine& line) {
  const bool hasNumbers = std::any_of(tokens.begin(), tokens.end(), [this](std::string_view token) {
    return ParseTextNumber(token, commas_.decimal).valid;
  });
  // The numbers on a word line are not read; only the first such line is reported.
  if (hasNumbers && headerNumbersLine_ == 0) headerNumbersLine_ = line.number;
  // A word line after values ends their block; right after a keyword it is
  // decoration ("Numerator:" then "----------").
  if (blockOpen_ && !block_.values.empty()) CloseBlock();
  if (blockOpen_) return;
  // Kept as the header of the next unnamed block; a later word line replaces it, so only the line
  // right above the values counts.
  pendingHeader_ = text;
  pendingWords_.assign(tokens.begin(), tokens.end());
}

// Keeps only the first error of a block, with its line.
void TextReader::BlockError(const TextLine& line, const char* format, std::string_view token) {
  if (!block_.error.Empty()) return;
  block_.error = Formatted(format, QuoteForMessage(token).CStr());
  block_.errorLine = line.number;
}

void TextReader::Values(std::string_view text, const TextLine& line, bool newRow) {
  // Opens an unnamed block when none is open; the pending header becomes its name and its possible
  // column names.
  if (!blockOpen_) {
    OpenBlock({}, "block", line, false);
    block_.header = pendingHeader_;
    block_.headerWords = pendingWords_;
    pendingHeader_ = {};
  }
  block_.lastLine = line.number;
  // The row starts even when this line then hits an error; AddCandidates sees the error and keeps
  // the block as one list.
  if (newRow) block_.rowStarts.push_back(static_cast<std::uint32_t>(block_.values.size()));
  SplitTextTokens(text, commas_.decimal, tokens_);
  for (const std::string_view token : tokens_) {
    if (token == "...") continue;  // MATLAB's line continuation
    const TextNumber number = ParseTextNumber(token, commas_.decimal);
    if (!number.valid) {
      BlockError(line, "\"%s\" is not a number", token);
      // The rest of this line is dropped, but later lines still add values; the error keeps the
      // candidate unusable.
      return;
    }
    if (number.tooLarge) {
      BlockError(line, "\"%s\" is too large", token);
      return;
    }
    block_.values.push_back(number.value);
    block_.written.push_back(number.isFloat ? 1 : 0);
  }
}

// Radix-10 words are plain numbers. For other radixes the bits are built digit by digit and a word
// fails on a digit beyond the radix or on overflow of 64 bits. Example: in radix 16, "FFF6" gives
// 65526 with 4 digits.
void TextReader::CoefficientWords(std::string_view text, const TextLine& line) {
  block_.lastLine = line.number;
  SplitTextTokens(text, false, tokens_);
  for (std::string_view token : tokens_) {
    if (radix_ == 10) {
      const TextNumber number = ParseTextNumber(token, false);
      if (!number.valid || number.tooLarge) {
        BlockError(line, number.valid ? "\"%s\" is too large" : "\"%s\" is not a number", token);
        return;
      }
      block_.values.push_back(number.value);
      block_.written.push_back(number.isFloat ? 1 : 0);
      continue;
    }
    const bool negative = !token.empty() && token[0] == '-';
    const std::string_view digits = negative ? token.substr(1) : token;
    std::uint64_t bits = 0;
    bool ok = !digits.empty();
    for (const char byte : digits) {
      // 99 marks a byte that is a digit in no radix, so the radix test rejects it.
      unsigned digit = 99;
      if (byte >= '0' && byte <= '9') digit = static_cast<unsigned>(byte - '0');
      if (byte >= 'a' && byte <= 'f') digit = static_cast<unsigned>(byte - 'a' + 10);
      if (byte >= 'A' && byte <= 'F') digit = static_cast<unsigned>(byte - 'A' + 10);
      // The multiplication is checked before the digit is added, so bits never wraps.
      if (digit >= radix_ || __builtin_mul_overflow(bits, static_cast<std::uint64_t>(radix_), &bits)) {
        ok = false;
        break;
      }
      bits += digit;
    }
    if (!ok) {
      if (block_.error.Empty()) {
        block_.error = Formatted("\"%s\" is not a number of radix %u", QuoteForMessage(token).CStr(), radix_);
        block_.errorLine = line.number;
      }
      return;
    }
    const auto count = static_cast<std::uint32_t>(digits.size());
    // The first word sets the minimum directly, because minDigits_ starts at 0.
    minDigits_ = words_.empty() ? count : std::min(minDigits_, count);
    maxDigits_ = std::max(maxDigits_, count);
    words_.push_back({bits, negative});
  }
}

void TextReader::OpenBlock(std::string_view name, const char* kind, const TextLine& line, bool named) {
  // Any open block is closed first, so its candidates are added before the new block's.
  CloseBlock();
  block_ = Block();
  block_.name = TextString(Shortened(name));
  block_.kind = kind;
  block_.named = named;
  block_.firstLine = line.number;
  block_.lastLine = line.number;
  blockOpen_ = true;
  // Word state belongs to one block; clearing it keeps the digits of an earlier block from setting
  // this block's width.
  words_.clear();
  minDigits_ = 0;
  maxDigits_ = 0;
}

// Words of radix 2, 8 or 16 are two's complement of their width: the
// "coefficient_width" given, else what their longest word spans.
void TextReader::FinishCoefficientWords() {
  if (words_.empty()) return;
  // Taken once: the block closes now.
  ZoneVector<Word> words;
  words.swap(words_);
  // Example: radix-16 words of 4 digits are 16 bits wide; "FFF6" has its top bit set and reads
  // 65526 - 65536 = -10.
  const unsigned bitsPerDigit = radix_ == 16 ? 4 : radix_ == 8 ? 3 : 1;
  const std::uint32_t width = wordBits_ != 0 ? wordBits_ : maxDigits_ * bitsPerDigit;
  // Only a width taken from the digits can exceed this, because a given width is at most 64.
  if (width > kMaxWordBits) {
    if (block_.error.Empty()) {
      block_.error = Formatted("words of %u digits are wider than 64 bits", maxDigits_);
      block_.errorLine = block_.firstLine;
    }
    return;
  }
  for (const Word& word : words) {
    double value;
    if (word.negative) {
      value = -static_cast<double>(word.bits);
    } else if (width < 64 && (word.bits >> (width - 1)) != 0) {
      value = static_cast<double>(word.bits) - std::ldexp(1.0, static_cast<int>(width));
    } else {
      value = static_cast<double>(static_cast<std::int64_t>(word.bits));
    }
    block_.values.push_back(value);
    block_.written.push_back(0);
  }
  // Data formats stop at 32 bits, so wider words still suggest 32; the warning below reports the
  // difference.
  block_.dataFormat = static_cast<std::int32_t>(std::min<std::uint32_t>(width, 32));
  TapsAutoMessage note;
  note.line = block_.firstLine;
  if (wordBits_ != 0) {
    AppendFormatted(note.text, "the radix-%u words are read as %u-bit two's complement, the width given", radix_,
                    width);
  } else if (minDigits_ != maxDigits_) {
    note.severity = TapsAutoSeverity::kWarning;
    AppendFormatted(note.text, "the radix-%u words have %u to %u digits; all are read as %u-bit two's complement",
                    radix_, minDigits_, maxDigits_, width);
  } else {
    AppendFormatted(note.text, "the radix-%u words of %u digits are read as %u-bit two's complement", radix_,
                    maxDigits_, width);
  }
  block_.notes.push_back(note);
  if (width > 32) {
    TapsAutoMessage wide;
    wide.severity = TapsAutoSeverity::kWarning;
    wide.line = block_.firstLine;
    AppendFormatted(wide.text, "%u-bit words are wider than the widest data format, 32 bits", width);
    block_.notes.push_back(wide);
  }
}

void TextReader::CloseBlock() {
  if (!blockOpen_) return;
  // Cleared before the steps below, so a second call does nothing. FinishCoefficientWords must run
  // before AddCandidates, because it appends the words' values to block_.
  blockOpen_ = false;
  FinishCoefficientWords();
  mode_ = Mode::kLines;
  AddCandidates();
}

// The data format a candidate suggests, and the note saying why.
void TextReader::Suggest(TapsAutoCandidate& candidate, bool anyFloat, const char* what) {
  TextString format;
  if (block_.dataFormat >= 0) {
    candidate.suggestedDataFormat = static_cast<std::uint32_t>(block_.dataFormat);
    AppendTapsDataFormatLabel(format, candidate.suggestedDataFormat);
    candidate.Note(TapsAutoSeverity::kNote, candidate.line, "the word width suggests \"%s\"", format.CStr());
    return;
  }
  candidate.suggestedDataFormat =
      anyFloat ? 0 : SuggestedIntegerWidth(candidate.values.data(), candidate.values.size());
  AppendTapsDataFormatLabel(format, candidate.suggestedDataFormat);
  if (anyFloat) {
    candidate.Note(TapsAutoSeverity::kNote, candidate.line, "%s written with decimals: \"%s\"", what, format.CStr());
  } else {
    candidate.Note(TapsAutoSeverity::kNote, candidate.line, "%s integers; the largest needs \"%s\"", what,
                   format.CStr());
  }
}

void TextReader::AddCandidates() {
  // A keyword with nothing below it is no sequence; an empty vector is one.
  if (block_.values.empty() && block_.error.Empty() && (!block_.named || block_.rows)) return;
  const auto rows = static_cast<std::uint32_t>(block_.rowStarts.size());
  // A vector, a single row or an error keeps the block one list.
  if (!block_.rows || rows < 2 || !block_.error.Empty()) {
    AddWhole(TapsAutoSeverity::kNote, nullptr, 0);
    return;
  }
  // The column count comes from the first row. The table is regular only if every row starts at r
  // * columns and the total is rows * columns; rows of 2, 2 and 3 values fail.
  const std::uint32_t columns = block_.rowStarts[1] - block_.rowStarts[0];
  bool equal = columns >= 2 && block_.values.size() == static_cast<std::size_t>(columns) * rows;
  for (std::uint32_t r = 0; equal && r < rows; ++r) equal = block_.rowStarts[r] == r * columns;
  if (!equal) {
    AddWhole(TapsAutoSeverity::kNote, nullptr, 0);
    return;
  }
  // A first column counting 0, 1, 2 ... or 1, 2, 3 ... numbers the taps.
  bool indexColumn = rows >= 3;
  const double start = block_.values[0];
  for (std::uint32_t r = 0; indexColumn && r < rows; ++r) {
    indexColumn = block_.written[r * columns] == 0 && block_.values[r * columns] == start + r;
  }
  indexColumn = indexColumn && (start == 0 || start == 1);
  const bool header = block_.headerWords.size() == columns;
  // A counting column or a matching header offers only the columns, with no whole list.
  if (indexColumn || header) {
    AddColumns(columns, indexColumn);
    return;
  }
  // Example: 10 rows of 2 values are narrow and taller than wide, so the whole 20-value list comes
  // first with a warning, followed by both 10-value columns.
  if (columns <= kNarrowTable && rows > columns) {
    AddWhole(TapsAutoSeverity::kWarning,
             "the lines hold %u values each, which may be columns; they are read row by row as one list", columns);
    AddColumns(columns, false);
    return;
  }
  AddWhole(TapsAutoSeverity::kNote, "the lines hold %u values each; they are read row by row", columns);
}

void TextReader::AddWhole(TapsAutoSeverity severity, const char* rowNote, std::uint32_t columns) {
  TapsAutoCandidate candidate;
  // The name comes from the keyword, else from the header line, else from the line range.
  if (block_.named) {
    candidate.name = block_.name;
  } else if (!block_.header.empty()) {
    candidate.name = TextString(Shortened(block_.header));
  } else {
    candidate.name = block_.firstLine == block_.lastLine ? Formatted("line %u", block_.firstLine)
                                                         : Formatted("lines %u-%u", block_.firstLine, block_.lastLine);
    candidate.namedInText = false;
  }
  candidate.kind = block_.kind;
  candidate.line = block_.firstLine;
  candidate.lastLine = block_.lastLine;
  candidate.values = block_.values;
  // The bad value counts as one more written item, so a block stopped by it still ranks by the
  // size written.
  candidate.itemCount = block_.values.size() + (block_.error.Empty() ? 0 : 1);
  candidate.error = block_.error;
  candidate.errorLine = block_.errorLine;
  candidate.notes = block_.notes;
  const bool anyFloat = std::find(block_.written.begin(), block_.written.end(), 1) != block_.written.end();
  Suggest(candidate, anyFloat, "the values are");
  // rowNote is a format with one %u, filled with columns.
  if (rowNote) candidate.Note(severity, candidate.line, rowNote, columns);
  reading_.candidates.push_back(std::move(candidate));
}

void TextReader::AddColumns(std::uint32_t columns, bool indexColumn) {
  const auto rows = static_cast<std::uint32_t>(block_.rowStarts.size());
  const bool header = block_.headerWords.size() == columns;
  // Column c of row r sits at r * columns + c, as AddCandidates checked.
  for (std::uint32_t c = indexColumn ? 1 : 0; c < columns; ++c) {
    TapsAutoCandidate candidate;
    if (header) {
      candidate.name = TextString(Shortened(block_.headerWords[c]));
    } else {
      candidate.name = Formatted("column %u", c + 1);
      candidate.namedInText = false;
    }
    candidate.kind = "column";
    candidate.line = block_.firstLine;
    candidate.lastLine = block_.lastLine;
    candidate.itemCount = rows;
    bool anyFloat = false;
    for (std::uint32_t r = 0; r < rows; ++r) {
      candidate.values.push_back(block_.values[r * columns + c]);
      anyFloat = anyFloat || block_.written[r * columns + c] != 0;
    }
    // The block's notes, such as those on coefficient words, go on every column.
    candidate.notes = block_.notes;
    // Example: a first column counting 1 to 50 gives "from 1 to 50".
    if (indexColumn) {
      candidate.Note(TapsAutoSeverity::kNote, candidate.line,
                     "the first column counts the taps from %u to %u and is left out",
                     static_cast<unsigned>(block_.values[0]), static_cast<unsigned>(block_.values[0]) + rows - 1);
    }
    Suggest(candidate, anyFloat, "the column's values are");
    reading_.candidates.push_back(std::move(candidate));
  }
}

void TextReader::FinishIndexed() {
  // Each array becomes one candidate with its values in index order, not text order. The stable
  // sort keeps repeated indices in text order, so the error names the earlier line. Only the first
  // gap gets a warning, because notes stays empty until then. Example: h(2)=c, h(0)=a, h(1)=b are
  // read as a, b, c.
  for (IndexedArray& array : indexed_) {
    ZoneVector<IndexedEntry>& entries = array.entries;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const IndexedEntry& a, const IndexedEntry& b) { return a.index < b.index; });
    TapsAutoCandidate candidate;
    candidate.name = array.name;
    // An array exists only once an entry has been pushed, so front() is always there.
    candidate.line = entries.front().line;
    candidate.lastLine = entries.front().line;
    candidate.itemCount = entries.size();
    bool anyFloat = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const IndexedEntry& entry = entries[i];
      candidate.line = std::min(candidate.line, entry.line);
      candidate.lastLine = std::max(candidate.lastLine, entry.line);
      anyFloat = anyFloat || entry.isFloat;
      candidate.values.push_back(entry.value);
      if (i == 0) continue;
      const IndexedEntry& previous = entries[i - 1];
      if (entry.index == previous.index && candidate.error.Empty()) {
        candidate.error = Formatted("index %lu of \"%s\" is given twice, also at line %u", entry.index,
                                    array.name.CStr(), previous.line);
        candidate.errorLine = entry.line;
      } else if (entry.index != previous.index + 1 && candidate.notes.empty()) {
        candidate.Note(TapsAutoSeverity::kWarning, entry.line,
                       "the indices of \"%s\" jump from %lu to %lu; the values are taken in index order",
                       array.name.CStr(), previous.index, entry.index);
      }
    }
    // Reset so that Suggest sees no word width left over from the last block.
    block_ = Block();
    Suggest(candidate, anyFloat, "the values are");
    reading_.candidates.push_back(std::move(candidate));
  }
}

}  // namespace

void ReadTextTaps(std::string_view text, TapsAutoReading& reading) {
  // One reader per call, so no state carries over from an earlier text.
  TextReader reader(reading);
  reader.Read(text);
}

}  // namespace tapsmith
