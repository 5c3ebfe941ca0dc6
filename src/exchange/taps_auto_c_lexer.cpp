/*
 * Splits C or C++ source into CTokens in one forward pass. Run loops over SkipBlank, which drops
 * blanks, line splices and comments, then either hands a line-initial "#" to Directive or takes
 * one token from NextToken. A stack of Condition levels decides whether code tokens are kept. An
 * "#if" followed by a single integer literal is the only condition decided here; "#ifdef",
 * "#ifndef" and every other "#if" keep both branches. Directive sends the tokens of a "#define" in
 * taken code to CTokens::defineTokens and all other directive tokens to a scratch vector, which
 * Conditional then reads.
 */
#include "exchange/taps_auto_c_lexer.h"

#include "exchange/taps_auto_literal.h"

namespace tapsmith {
namespace {

// Bytes 0x80 and above count as identifier bytes, so multi-byte UTF-8 sequences join an identifier
// instead of becoming stray one-byte tokens.
bool IsIdentifierStart(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' || byte == '$' ||
         static_cast<unsigned char>(byte) >= 0x80;
}

bool IsIdentifierByte(char byte) { return IsIdentifierStart(byte) || (byte >= '0' && byte <= '9'); }

// These are tried in order before the one-byte default, and only they become multi-byte
// punctuators, so ">>=" is read as ">>" then "=", and "+=" as "+" then "=".
constexpr std::string_view kLongPunctuators[] = {"...", "<<", ">>", "::", "->", "&&",
                                                 "||",  "==", "!=", "<=", ">=", "##"};

// One "#if" level: whether its current branch is read, and whether an
// "#else" (or "#elif") branch would be. Both branches of a condition that
// cannot be decided here are read.
struct Condition {
  bool taking;
  bool elseTakes;
};

class Lexer {
 public:
  Lexer(std::string_view text, CTokens& out) : text_(text), out_(out) {}

  // Tokens in branches that are not taken are still lexed so that position_ advances past them,
  // and are then dropped.
  void Run() {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") position_ = 3;
    while (true) {
      const bool space = SkipBlank(false);
      if (position_ >= text_.size()) break;
      // Only a "#" that is the first token of its line starts a directive; NextToken clears
      // atLineStart_ and TakeNewline sets it again.
      if (text_[position_] == '#' && atLineStart_) {
        Directive();
        continue;
      }
      const CToken token = NextToken(space);
      if (Taking()) out_.tokens.push_back(token);
    }
  }

 private:
  bool Taking() const { return conditions_.empty() || conditions_.back().taking; }

  // A lone '\r' counts as a line break, but in "\r\n" only the '\n' does, so each pair advances
  // line_ once.
  bool AtNewline() const {
    if (position_ >= text_.size()) return false;
    const char byte = text_[position_];
    return byte == '\n' || (byte == '\r' && (position_ + 1 >= text_.size() || text_[position_ + 1] != '\n'));
  }

  void TakeNewline() {
    ++position_;
    ++line_;
    atLineStart_ = true;
  }

  // A backslash right before a line break joins the lines.
  bool AtSplice() const {
    if (position_ + 1 >= text_.size() || text_[position_] != '\\') return false;
    const char next = text_[position_ + 1];
    return next == '\n' || next == '\r';
  }

  // Steps over the backslash and one line break ("\r\n", "\n" or "\r"), counting the line but
  // leaving atLineStart_ alone, so the joined text stays on the same logical line.
  void TakeSplice() {
    ++position_;
    if (text_[position_] == '\r' && position_ + 1 < text_.size() && text_[position_ + 1] == '\n') ++position_;
    ++position_;
    ++line_;
  }

  // Skips blanks, line breaks (unless `stopAtNewline`) and comments; true
  // when anything was skipped.
  bool SkipBlank(bool stopAtNewline) {
    const std::size_t start = position_;
    while (position_ < text_.size()) {
      const char byte = text_[position_];
      if (AtNewline()) {
        if (stopAtNewline) break;
        TakeNewline();
      } else if (byte == ' ' || byte == '\t' || byte == '\v' || byte == '\f' || byte == '\r') {
        ++position_;
      } else if (AtSplice()) {
        TakeSplice();
      } else if (byte == '/' && position_ + 1 < text_.size() && text_[position_ + 1] == '/') {
        // A "//" comment ends before its line break, which is left to the caller; a splice carries
        // the comment onto the next line.
        while (position_ < text_.size() && !AtNewline()) {
          if (AtSplice()) {
            TakeSplice();
          } else {
            ++position_;
          }
        }
      } else if (byte == '/' && position_ + 1 < text_.size() && text_[position_ + 1] == '*') {
        BlockComment();
      } else {
        break;
      }
    }
    return position_ != start;
  }

  void BlockComment() {
    const std::uint32_t opened = line_;
    out_.blockComment = true;
    position_ += 2;
    while (position_ < text_.size()) {
      if (text_[position_] == '*' && position_ + 1 < text_.size() && text_[position_ + 1] == '/') {
        position_ += 2;
        return;
      }
      if (AtNewline()) {
        ++line_;  // a comment does not start a line for "#"
      }
      ++position_;
    }
    if (out_.unclosedComment == 0) out_.unclosedComment = opened;
  }

  // Scans the token at position_ and advances past it. QuotedLength advances position_ itself, so
  // strings and character constants are not advanced a second time at the end.
  CToken NextToken(bool spaceBefore) {
    CToken token;
    token.spaceBefore = spaceBefore;
    token.line = line_;
    token.begin = static_cast<std::uint32_t>(position_);
    atLineStart_ = false;
    const std::string_view rest = text_.substr(position_);
    const char byte = rest[0];
    std::size_t length = 1;
    if (IsIdentifierStart(byte)) {
      token.kind = CTokenKind::kIdentifier;
      while (length < rest.size() && IsIdentifierByte(rest[length])) ++length;
    } else if (StartsCNumber(rest)) {
      token.kind = CTokenKind::kNumber;
      length = ScanTapsLiteral(rest, TapsLiteralDialect::kC).length;
    } else if (byte == '"' || byte == '\'') {
      token.kind = byte == '"' ? CTokenKind::kString : CTokenKind::kCharacter;
      length = QuotedLength(byte);
    } else {
      // Control bytes, DEL, '@' and '`' are kOther; any other byte is a punctuator, one byte long
      // unless a kLongPunctuators entry matches.
      token.kind =
          byte < 0x20 || byte == 0x7F || byte == '@' || byte == '`' ? CTokenKind::kOther : CTokenKind::kPunctuator;
      for (const std::string_view punctuator : kLongPunctuators) {
        if (rest.substr(0, punctuator.size()) == punctuator) {
          length = punctuator.size();
          break;
        }
      }
    }
    if (token.kind != CTokenKind::kString && token.kind != CTokenKind::kCharacter) position_ += length;
    token.length = static_cast<std::uint32_t>(position_ - token.begin);
    return token;
  }

  // Advances over a quoted string or character constant; it ends at its
  // closing quote or, unclosed, at the end of its line.
  std::size_t QuotedLength(char quote) {
    const std::size_t start = position_;
    ++position_;
    // An escaped byte is skipped together with its backslash, so \" does not close the string. The
    // splice check comes first, so a backslash before a line break continues the string onto the
    // next line.
    while (position_ < text_.size() && !AtNewline()) {
      const char byte = text_[position_];
      if (AtSplice()) {
        TakeSplice();
        continue;
      }
      ++position_;
      if (byte == quote) break;
      if (byte == '\\' && position_ < text_.size() && !AtNewline()) ++position_;
    }
    return position_ - start;
  }

  // Reads a directive's name and its tokens up to the end of its logical line; a block comment or
  // a splice can carry it across physical lines. A taken "#define" whose first token is an
  // identifier becomes a CDefine spanning [first, end) of defineTokens; without a name, its tokens
  // are removed again.
  void Directive() {
    const std::uint32_t line = line_;
    ++position_;  // '#'
    atLineStart_ = false;
    SkipBlank(true);
    std::string_view name;
    if (position_ < text_.size() && IsIdentifierStart(text_[position_])) {
      const CToken nameToken = NextToken(false);
      name = text_.substr(nameToken.begin, nameToken.length);
    }
    const bool define = name == "define" && Taking();
    ZoneVector<CToken>& into = define ? out_.defineTokens : scratch_;
    // scratch_ is cleared before every directive, so Conditional sees only the current directive's
    // tokens.
    scratch_.clear();
    const std::size_t first = into.size();
    while (true) {
      const bool space = SkipBlank(true);
      if (position_ >= text_.size() || AtNewline()) break;
      into.push_back(NextToken(space));
    }
    if (define) {
      if (into.size() > first && into[first].kind == CTokenKind::kIdentifier) {
        out_.defines.push_back({line, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(into.size())});
      } else {
        into.resize(first);
      }
    } else if (name == "include" && Taking()) {
      out_.includeLines.push_back(line);
    } else {
      Conditional(name);
    }
    atLineStart_ = true;
  }

  // "#if 0" pushes {false, parent}, so its "#else" is read, and "#if 1" pushes {parent, false}.
  // Other "#if" lines, "#ifdef" and "#ifndef" push {parent, parent}. Because parent enters both
  // fields, nothing inside an untaken level is ever read. "#elif" and "#else" switch the level to
  // elseTakes; unmatched "#else", "#elif" and "#endif" are ignored.
  void Conditional(std::string_view name) {
    const bool parent = Taking();
    if (name == "if") {
      bool zero = false;
      bool nonZero = false;
      // A float or an invalid literal leaves both zero and nonZero false, so the condition counts
      // as undecided.
      if (scratch_.size() == 1 && scratch_[0].kind == CTokenKind::kNumber) {
        const TapsLiteral literal =
            ScanTapsLiteral(text_.substr(scratch_[0].begin, scratch_[0].length), TapsLiteralDialect::kC);
        zero = literal.valid && !literal.isFloat && literal.integer == 0;
        nonZero = literal.valid && !literal.isFloat && literal.integer != 0;
      }
      conditions_.push_back({parent && !zero, parent && !nonZero});
    } else if (name == "ifdef" || name == "ifndef") {
      conditions_.push_back({parent, parent});
    } else if ((name == "elif" || name == "else") && !conditions_.empty()) {
      conditions_.back().taking = conditions_.back().elseTakes;
    } else if (name == "endif" && !conditions_.empty()) {
      conditions_.pop_back();
    }
  }

  std::string_view text_;
  CTokens& out_;
  std::size_t position_ = 0;
  // 1-based; counts physical lines, including those joined by a splice.
  std::uint32_t line_ = 1;
  bool atLineStart_ = true;
  // One Condition per open "#if", innermost last.
  ZoneVector<Condition> conditions_;
  ZoneVector<CToken> scratch_;
};

}  // namespace

// Every output field is reset before the run, so a CTokens can be reused. out.text is a view of
// the caller's text, which CTokens::Text reads through.
void TokenizeC(std::string_view text, CTokens& out) {
  out.text = text;
  out.tokens.clear();
  out.defineTokens.clear();
  out.defines.clear();
  out.includeLines.clear();
  out.blockComment = false;
  out.unclosedComment = 0;
  Lexer(text, out).Run();
}

}  // namespace tapsmith
