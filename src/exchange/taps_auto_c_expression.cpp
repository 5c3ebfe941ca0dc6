/*
 * Evaluates the constant expressions of C coefficient tables by recursive descent into a CValue
 * that holds either an int64_t or a double. CSymbols keeps the names the text defines; a constant
 * is stored as an unevaluated token range and CExpression::Name evaluates it on first use, caching
 * the value or the error in its state. Evaluate resets the error target and depth, EvaluateNested
 * runs Binary, which descends six precedence levels to Unary, Primary, Number, Name and Cast, and
 * Apply combines each pair of operands with C's rules and overflow checks. One depth counter
 * bounds unary nesting, parentheses and chains of names alike, and EvaluateNested saves range_ and
 * position_ so that a definition can be parsed in the middle of another expression.
 */
#include "exchange/taps_auto_c_expression.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "exchange/taps_auto_literal.h"
#include "exchange/taps_auto_reading.h"

namespace tapsmith {
namespace {

// Nesting of parentheses, unary operators and names defined by names; far
// beyond any real table, and it keeps the recursion's stack small.
constexpr int kMaxDepth = 96;

// The levels run from loosest to tightest binding, in C's order for these operators. Any other
// token, such as "&&" or "==", gives -1, ends the binary run and is then reported by
// EvaluateNested as unexpected.
int LevelOf(std::string_view op) {
  if (op == "|") return 0;
  if (op == "^") return 1;
  if (op == "&") return 2;
  if (op == "<<" || op == ">>") return 3;
  if (op == "+" || op == "-") return 4;
  if (op == "*" || op == "/" || op == "%") return 5;
  return -1;
}
// Binary starts at kTopLevel and reaches Unary once it passes kBottomLevel.
constexpr int kTopLevel = 0;
constexpr int kBottomLevel = 5;

bool IsCppCast(std::string_view word) {
  return word == "static_cast" || word == "reinterpret_cast" || word == "const_cast";
}

}  // namespace

// The constant stays kPending until Name first reads it. emplace keeps the first definition of a
// duplicate name and ignores later ones; every map is keyed by string_view, so the characters of
// `name` must outlive the symbols.
void CSymbols::DefineConstant(std::string_view name, CTokenRange range, CNumberType type) {
  Constant constant;
  constant.range = range;
  constant.type = type;
  constants_.emplace(name, constant);
}

// A value known in advance is stored as kDone, so Name returns it without parsing anything.
void CSymbols::DefineValue(std::string_view name, const CValue& value) {
  Constant constant;
  constant.state = State::kDone;
  constant.value = value;
  constants_.emplace(name, constant);
}

void CSymbols::DefineTypedef(std::string_view name, CNumberType type) { typedefs_.emplace(name, type); }

void CSymbols::DefineMember(std::string_view name, CNumberType type, std::string_view spelling) {
  members_.emplace(name, Member{type, TextString(spelling)});
}

// Answers typedefs only, not constants or members; returns null when the name is absent.
const CNumberType* CSymbols::Find(std::string_view name) const {
  const auto found = typedefs_.find(name);
  return found == typedefs_.end() ? nullptr : &found->second;
}

const CNumberType* CSymbols::FindMember(std::string_view name, std::string_view* spelling) const {
  const auto found = members_.find(name);
  if (found == members_.end()) return nullptr;
  if (spelling) *spelling = found->second.spelling.View();
  return &found->second.type;
}

// Returns a mutable entry so that Name can update its state and cached value in place.
CSymbols::Constant* CSymbols::FindConstant(std::string_view name) {
  const auto found = constants_.find(name);
  return found == constants_.end() ? nullptr : &found->second;
}

// With an empty range there is no token to blame, so the line comes from the token at begin, from
// the list's last token when begin lies past it, or 0 for an empty list. Example: begin 5 and end
// 5 over a 3-token list take the line of token 2.
bool CExpression::Evaluate(CTokenRange range, CValue& value, CError& error) {
  error_ = &error;
  depth_ = 0;
  if (range.begin >= range.end) {
    const ZoneVector<CToken>& list = *range.tokens;
    error.line = list.empty() ? 0 : list[range.begin < list.size() ? range.begin : list.size() - 1].line;
    error.text = TextString("a value is missing");
    return false;
  }
  return EvaluateNested(range, value);
}

// After parsing, any token left in the range is an error: "1 2" stops after 1 and reports "2".
bool CExpression::EvaluateNested(CTokenRange range, CValue& value) {
  const CTokenRange savedRange = range_;
  const std::uint32_t savedPosition = position_;
  range_ = range;
  position_ = range.begin;
  bool ok = Binary(kTopLevel, value);
  if (ok && position_ < range_.end) {
    ok = Fail(*Peek(), "unexpected \"%s\" after a value (a comma missing?)", tokens_.Text(*Peek()));
  }
  range_ = savedRange;
  position_ = savedPosition;
  return ok;
}

bool CExpression::PeekIs(std::string_view spelling) const {
  const CToken* token = Peek();
  return token && IsPunctuator(tokens_, *token, spelling);
}

// Gives the token just consumed, or the range's first token before anything is consumed, so that
// messages raised at the end of a range, where Peek is null, still have a line.
const CToken& CExpression::Last() const {
  const std::uint32_t index = position_ > range_.begin ? position_ - 1 : range_.begin;
  return (*range_.tokens)[index < range_.tokens->size() ? index : range_.tokens->size() - 1];
}

// Replaces any earlier message, and always returns false so that callers can write "return
// Fail(...)".
bool CExpression::Fail(const CToken& at, const char* format, std::string_view text) {
  error_->line = at.line;
  error_->text.Clear();
  AppendFormatted(error_->text, format, QuoteForMessage(text).CStr());
  return false;
}

// Example: in "1 + 2 * 3", level 4 reads 1 through level 5, matches "+", and takes its right
// operand from level 5, which reads "2 * 3" = 6, giving 7. The loop makes each level
// left-associative: "8 - 2 - 1" is (8 - 2) - 1 = 5.
bool CExpression::Binary(int level, CValue& value) {
  if (level > kBottomLevel) return Unary(value);
  if (!Binary(level + 1, value)) return false;
  while (const CToken* op = Peek()) {
    // A token that is not a punctuator, or an operator of another level, ends this level and is
    // left for a caller.
    if (op->kind != CTokenKind::kPunctuator || LevelOf(tokens_.Text(*op)) != level) break;
    ++position_;
    CValue right;
    if (!Binary(level + 1, right)) return false;
    if (!Apply(*op, value, right)) return false;
  }
  return true;
}

// The depth counts every unary operator and every primary, and parentheses recurse through here,
// so "- - - 1" chains and deep nesting stop at kMaxDepth instead of exhausting the stack; each
// exit path decrements it again.
bool CExpression::Unary(CValue& value) {
  const CToken* token = Peek();
  // Reached when an operand is missing, as in "1 +".
  if (!token) return Fail(Last(), "a value is missing after \"%s\"", tokens_.Text(Last()));
  if (++depth_ > kMaxDepth) {
    --depth_;
    return Fail(*token, "the value is nested too deeply at \"%s\"", tokens_.Text(*token));
  }
  bool ok;
  const std::string_view text = tokens_.Text(*token);
  if (token->kind == CTokenKind::kPunctuator && (text == "-" || text == "+" || text == "~" || text == "!")) {
    ++position_;
    ok = Unary(value);
    if (ok && text == "-") {
      if (value.isFloat) {
        value.real = -value.real;
      } else if (value.integer == std::numeric_limits<std::int64_t>::min()) {
        ok = Fail(*token, "the value overflows 64 bits at \"%s\"", text);
      } else {
        value.integer = -value.integer;
      }
    } else if (ok && (text == "~" || text == "!")) {
      if (value.isFloat && text == "~") {
        ok = Fail(*token, "\"%s\" needs an integer", text);
      } else {
        // "!" accepts floats and integers and yields 0 or 1; "~" complements integers. Examples:
        // !0.0 gives 1, ~5 gives -6.
        value.integer = text == "~" ? ~value.integer : (value.AsDouble() == 0.0 ? 1 : 0);
        value.isFloat = false;
      }
    }
    // After any unary operator the result no longer carries a hexadecimal or octal literal's
    // bit-pattern flag.
    value.fromBitPattern = false;
  } else {
    ok = Primary(value);
  }
  --depth_;
  return ok;
}

bool CExpression::Primary(CValue& value) {
  // Peek is not null here: Unary returned earlier when no token was left.
  const CToken& token = *Peek();
  const std::string_view text = tokens_.Text(token);
  switch (token.kind) {
    case CTokenKind::kNumber:
      ++position_;
      return Number(token, value);
    case CTokenKind::kIdentifier:
      ++position_;
      return Name(token, value);
    case CTokenKind::kString:
      return Fail(token, "a string (%s) is not a number", text);
    case CTokenKind::kCharacter:
      return Fail(token, "a character constant (%s) is not a number", text);
    default:
      break;
  }
  if (text != "(") return Fail(token, "\"%s\" is not a number", text);
  CNumberType type;
  bool pointer = false;
  std::uint32_t close = 0;
  if (IsCast(position_, type, pointer, close)) {
    if (pointer) return Fail(token, "a cast to a pointer is not a number");
    // The operand is read by Cast through Unary, so a cast binds tighter than any binary operator:
    // "(short)1 + 2" casts only the 1.
    position_ = close + 1;
    return Cast(type, token, value);
  }
  ++position_;
  // A grouping parenthesis starts again at the loosest level.
  if (!Binary(kTopLevel, value)) return false;
  if (!PeekIs(")"))
    return Fail(Peek() ? *Peek() : Last(), "\")\" is missing before \"%s\"", tokens_.Text(Peek() ? *Peek() : Last()));
  ++position_;
  return true;
}

bool CExpression::Number(const CToken& token, CValue& value) {
  const std::string_view text = tokens_.Text(token);
  const TapsLiteral literal = ScanTapsLiteral(text, TapsLiteralDialect::kC);
  // The literal must cover the whole token; "12ab" or any trailing character makes it invalid.
  if (!literal.valid || literal.length != text.size()) return Fail(token, "\"%s\" is not a valid number", text);
  if (literal.tooLarge) return Fail(token, "\"%s\" is too large", text);
  value = CValue();
  if (literal.isFloat) {
    value.isFloat = true;
    value.real = literal.real;
    if (literal.floatSuffix && !RoundToFloat(literal.real, value.real)) {
      return Fail(token, "\"%s\" is too large for a float", text);
    }
    return true;
  }
  // Integers are held as int64_t, so an unsigned literal above its maximum, such as
  // 0xFFFFFFFFFFFFFFFF, is rejected.
  if (literal.integer > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return Fail(token, "\"%s\" is too large", text);
  }
  value.integer = static_cast<std::int64_t>(literal.integer);
  // Only non-decimal literals set the flag; operators, casts and cached names clear it.
  value.fromBitPattern = literal.radix != 10;
  return true;
}

bool CExpression::Name(const CToken& token, CValue& value) {
  const std::string_view text = tokens_.Text(token);
  if (IsCppCast(text) && PeekIs("<")) {
    // static_cast<type>(value)
    std::string_view words[8];
    std::size_t count = 0;
    ++position_;
    // Collects up to 8 identifier words before ">"; punctuators such as "*" or "::" are skipped
    // and further words are dropped.
    while (Peek() && !PeekIs(">")) {
      if (Peek()->kind == CTokenKind::kIdentifier && count < 8) words[count++] = tokens_.Text(*Peek());
      ++position_;
    }
    if (!PeekIs(">")) return Fail(token, "\"%s\" is not closed", text);
    ++position_;
    if (!PeekIs("(")) return Fail(token, "\"%s\" needs a value in parentheses", text);
    // Position is now on "(", and Cast reads the parenthesised operand through Unary and Primary.
    return Cast(NumberTypeOfWords(words, count, &symbols_), token, value);
  }
  if (PeekIs("(")) {
    // A functional cast such as "int16_t(x)" or "float(x)"; any other name
    // before "(" calls a function.
    const CNumberType type = NumberTypeOfWords(&text, 1, &symbols_);
    if (!type.IsNumeric()) return Fail(token, "\"%s(...)\" is a function call, not a number", text);
    return Cast(type, token, value);
  }
  CSymbols::Constant* constant = symbols_.FindConstant(text);
  if (!constant) {
    return Fail(token, "\"%s\" is not a number, and the text does not define it", text);
  }
  // Cached states: kDone returns the stored value; kFailed replays the stored error, so every use
  // reports the first failure; kEvaluating means the name was reached again while its own
  // definition was being parsed, as with "#define A (B + 1)" and "#define B A".
  switch (constant->state) {
    case CSymbols::State::kDone:
      value = constant->value;
      return true;
    case CSymbols::State::kFailed:
      *error_ = constant->error;
      return false;
    case CSymbols::State::kEvaluating:
      return Fail(token, "\"%s\" is defined by itself", text);
    case CSymbols::State::kPending:
      break;
  }
  constant->state = CSymbols::State::kEvaluating;
  if (++depth_ > kMaxDepth) {
    --depth_;
    // Going back to kPending instead of kFailed lets a later use from a shallower point still
    // evaluate the name.
    constant->state = CSymbols::State::kPending;
    return Fail(token, "\"%s\" is defined through too many other names", text);
  }
  CValue defined;
  bool ok = constant->range.begin < constant->range.end ? EvaluateNested(constant->range, defined)
                                                        : Fail(token, "\"%s\" is defined without a value", text);
  --depth_;
  if (ok && ConvertToNumberType(defined, constant->type) == CConversion::kOutOfRange) {
    ok = Fail(token, "the value of \"%s\" does not fit its type", text);
  }
  // The error is cached with the name, including errors raised inside the names it uses.
  if (!ok) {
    constant->state = CSymbols::State::kFailed;
    constant->error = *error_;
    return false;
  }
  defined.fromBitPattern = false;
  constant->state = CSymbols::State::kDone;
  constant->value = defined;
  value = defined;
  return true;
}

// The operand comes from Unary, so the cast applies to the next unary expression only.
bool CExpression::Cast(const CNumberType& type, const CToken& at, CValue& value) {
  if (!Unary(value)) return false;
  if (ConvertToNumberType(value, type) == CConversion::kOutOfRange) {
    return Fail(at, "the value does not fit the type of the cast at \"%s\"", tokens_.Text(at));
  }
  value.fromBitPattern = false;
  return true;
}

// Scans identifiers, "*", "&" and "::" up to ")"; any other token makes the parentheses a grouped
// value, and so do more than 8 words.
bool CExpression::IsCast(std::uint32_t open, CNumberType& type, bool& pointer, std::uint32_t& close) {
  const ZoneVector<CToken>& list = *range_.tokens;
  std::string_view words[8];
  std::size_t count = 0;
  bool typeWord = false;
  pointer = false;
  std::uint32_t i = open + 1;
  for (; i < range_.end; ++i) {
    const CToken& token = list[i];
    const std::string_view text = tokens_.Text(token);
    if (token.kind == CTokenKind::kIdentifier) {
      if (count == 8) return false;
      words[count++] = text;
      if (IsTypeKeyword(text) || symbols_.Find(text)) typeWord = true;
    } else if (IsPunctuator(tokens_, token, "*") || IsPunctuator(tokens_, token, "&")) {
      pointer = true;
    } else if (IsPunctuator(tokens_, token, ")")) {
      break;
    } else if (!IsPunctuator(tokens_, token, "::")) {
      return false;
    }
  }
  if (i >= range_.end || count == 0) return false;
  close = i;
  // One known type word anywhere in the parentheses makes a cast, as in "(unsigned int)" or
  // "(q15_t)" with its typedef.
  if (typeWord) {
    type = NumberTypeOfWords(words, count, &symbols_);
    return true;
  }
  // One unknown name: a cast when a value follows it, as in "(q15_t)-16384";
  // a name the text defines is a parenthesised value.
  if (count != 1 || symbols_.FindConstant(words[0]) || close + 1 >= range_.end) return false;
  const CToken& next = list[close + 1];
  const std::string_view nextText = tokens_.Text(next);
  const bool operandFollows = next.kind == CTokenKind::kNumber || next.kind == CTokenKind::kIdentifier ||
                              (next.kind == CTokenKind::kPunctuator &&
                               (nextText == "(" || nextText == "-" || nextText == "+" || nextText == "~"));
  if (!operandFollows) return false;
  // The default type marks a cast to an unknown name; only the first such cast, and never a
  // pointer cast, is recorded for UnknownCast.
  type = CNumberType();
  if (!hasUnknownCast_ && !pointer) {
    unknownCast_ = list[open + 1];
    hasUnknownCast_ = true;
  }
  return true;
}

bool CExpression::Apply(const CToken& op, CValue& left, const CValue& right) {
  const std::string_view text = tokens_.Text(op);
  const bool integerOnly = text == "<<" || text == ">>" || text == "&" || text == "^" || text == "|" || text == "%";
  left.fromBitPattern = false;
  // As in C, one float operand makes both operands doubles; the integer-only operators reject
  // floats.
  if (left.isFloat || right.isFloat) {
    if (integerOnly) return Fail(op, "\"%s\" needs integers", text);
    const double a = left.AsDouble();
    const double b = right.AsDouble();
    double result = 0.0;
    // "%" was rejected above, so once "+", "-" and "*" are ruled out only "/" remains, and its
    // divisor is checked first.
    if (text == "+")
      result = a + b;
    else if (text == "-")
      result = a - b;
    else if (text == "*")
      result = a * b;
    else if (b == 0.0)
      return Fail(op, "division by zero at \"%s\"", text);
    else
      result = a / b;
    if (!std::isfinite(result)) return Fail(op, "the value at \"%s\" is beyond a double", text);
    left.isFloat = true;
    left.real = result;
    return true;
  }
  const std::int64_t a = left.integer;
  const std::int64_t b = right.integer;
  std::int64_t result = 0;
  bool overflow = false;
  if (text == "+") {
    // The builtins report int64_t overflow instead of wrapping.
    overflow = __builtin_add_overflow(a, b, &result);
  } else if (text == "-") {
    overflow = __builtin_sub_overflow(a, b, &result);
  } else if (text == "*") {
    overflow = __builtin_mul_overflow(a, b, &result);
  } else if (text == "/" || text == "%") {
    if (b == 0) return Fail(op, "division by zero at \"%s\"", text);
    // INT64_MIN / -1 has no int64_t result, and the remainder of the same pair is undefined in
    // C++, so both are reported as overflow.
    if (a == std::numeric_limits<std::int64_t>::min() && b == -1) {
      overflow = true;
    } else {
      result = text == "/" ? a / b : a % b;
    }
  } else if (text == "<<" || text == ">>") {
    // Shift counts outside 0 to 63 are undefined in C++; the message quotes Last(), the right
    // operand's last token, as in "1 << 64".
    if (b < 0 || b > 63) return Fail(op, "a shift by %s bits", tokens_.Text(Last()));
    if (text == ">>") {
      result = a >> b;
    } else {
      // Shifting the unsigned pattern avoids signed overflow, and shifting back detects lost bits:
      // 1 << 62 passes, while 1 << 63 gives INT64_MIN, which shifted back by 63 is -1, not 1, so
      // it overflows.
      result = static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << b);
      overflow = (result >> b) != a;
    }
  } else if (text == "&") {
    result = a & b;
  } else if (text == "^") {
    result = a ^ b;
  } else {
    result = a | b;
  }
  // On overflow `left` keeps its old value and the failure stops the evaluation.
  if (overflow) return Fail(op, "the value overflows 64 bits at \"%s\"", text);
  left.integer = result;
  return true;
}

}  // namespace tapsmith
