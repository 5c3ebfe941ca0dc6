/*
 * Finds the numeric initialiser lists of a C or C++ text and turns each into a TapsAutoCandidate
 * in reading.candidates. CReader::Read tokenizes the text, registers single-valued "#define"s as
 * constants, then ScanScope walks the code statement by statement. OpenBrace sorts each "{" into
 * an initialiser, an enum, a namespace, a type body or a block, while FinishDeclarator turns
 * typedefs, struct members and "name = expr" declarations into symbols_ entries that later lists
 * evaluate through expression_. Code constants, enumerators and typedefs are registered as the
 * scan meets them, so a list sees only those written before it. "#define" lists are read after the
 * code, and a bare comma-separated file only when nothing else was found.
 */
#include "exchange/taps_auto_c_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "exchange/taps_auto_c_expression.h"
#include "exchange/taps_auto_c_lexer.h"
#include "exchange/taps_auto_literal.h"
#include "exchange/taps_parser.h"

namespace tapsmith {
namespace {

// Nesting of blocks and of initialiser lists that is followed; deeper ones
// are skipped whole, so that no text can exhaust the stack.
constexpr int kMaxScopeDepth = 64;
constexpr int kMaxListDepth = 32;
// A designated index ("[5] = x") beyond this is refused rather than
// allocated.
constexpr std::uint64_t kMaxDesignatedIndex = 1u << 24;

// Words of a declaration that are not part of the element type's name.
constexpr std::string_view kQualifierWords[] = {
    "static",   "const",      "volatile", "constexpr", "extern", "register", "inline", "thread_local", "typedef",
    "restrict", "__restrict", "mutable",  "struct",    "union",  "class",    "std",    "array",        "vector",
};
// Attribute words that may stand between a declaration's name and its "=".
constexpr std::string_view kAttributeWords[] = {
    "PROGMEM", "__attribute__", "__declspec", "alignas", "_Alignas", "__align",
    "ALIGN",   "__ALIGNED",     "__flash",    "__far",   "__near",   "__packed",
};
// Words after which a "{" opens a block, not an initialiser.
constexpr std::string_view kBlockWords[] = {"else", "do", "try", "return", "case", "default", "namespace"};

template <std::size_t Count>
bool IsOneOf(std::string_view word, const std::string_view (&words)[Count]) {
  for (const std::string_view candidate : words) {
    if (candidate == word) return true;
  }
  return false;
}

// std::to_chars without a format writes the shortest text that reads back to the same double, so
// notes show 0.1 rather than a long expansion.
void AppendShortest(TextString& out, double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.Append({text, static_cast<std::size_t>(result.ptr - text)});
}

// What Declare learns from the tokens before a declarator's "=" or "{".
struct Declaration {
  std::string_view name;
  std::uint32_t line = 0;
  CNumberType type;
  // The type words without qualifiers or attributes, so "std::array<float, 3>" gives "float";
  // empty when the type is not numeric.
  TextString typeName;
  std::int64_t declaredSize = -1;  // first dimension when written as a constant
  // A "[" came after the declarator's start.
  bool isArray = false;
};

// The declaration being read, from its first word to its ";".
struct Statement {
  std::uint32_t start = 0;
  std::uint32_t declaratorStart = 0;  // after the last "," between declarators
  std::int64_t equals = -1;           // the declarator's "=", -1 when none
  std::int64_t typeEnd = -1;          // where the first declarator's name stands
  // Open parentheses and brackets. While either is open, ";", "," and "=" do not belong to the
  // statement, and a "{" is skipped whole.
  int paren = 0;
  int bracket = 0;
  // Template brackets opened after an identifier; a "," inside them separates template arguments,
  // not declarators.
  int angle = 0;
  // The current declarator got a brace list, so its closing ";" or "," registers no constant.
  bool braceInitialised = false;

  // Moves start and declaratorStart to `at` and returns every other field to its default.
  void Reset(std::uint32_t at) { *this = Statement{at, at}; }
};

// One initialiser list as it is read.
struct ListBuilder {
  TapsAutoCandidate candidate;
  // Items that are not nested lists, whether they evaluated or not.
  std::uint64_t scalarItems = 0;
  // Items that failed to evaluate or did not fit the type; when this equals scalarItems, the list
  // is rejected.
  std::uint64_t failedItems = 0;
  // A nested "{" was met; such a list is never emitted itself, only its children are.
  bool nested = false;
  bool anyFloat = false;
  // A value landed past the end, leaving zero-filled slots.
  bool gap = false;
  // Each of these flags lets its note appear at most once per list.
  bool wrapNoted = false;
  bool truncationNoted = false;
  bool rangeNoted = false;
  bool castNoted = false;
};

class CReader {
 public:
  // tokens_ and symbols_ are declared before expression_, so they are constructed before it takes
  // them.
  explicit CReader(TapsAutoReading& reading) : expression_(tokens_, symbols_), reading_(reading) {}

  bool Read(std::string_view text);

 private:
  // kStruct marks a type body, where declarations become members instead of constants.
  enum class Scope { kBlock, kStruct };

  std::string_view Text(const CToken& token) const { return tokens_.Text(token); }
  bool Is(const CToken& token, std::string_view spelling) const { return IsPunctuator(tokens_, token, spelling); }
  const ZoneVector<CToken>& Code() const { return tokens_.tokens; }
  std::uint32_t CodeSize() const { return static_cast<std::uint32_t>(tokens_.tokens.size()); }

  void RegisterDefines();
  void ReadDefineLists();
  bool ReadBareList();
  bool LooksLikeC() const;

  void ScanScope(std::uint32_t& position, Scope scope, int depth);
  void OpenBrace(std::uint32_t& position, Statement& statement, int depth);
  void EnterScope(std::uint32_t& position, Scope scope, int depth);
  void FinishDeclarator(Statement& statement, std::uint32_t end, Scope scope);
  Declaration Declare(Statement& statement, std::uint32_t end);
  bool StatementHas(const Statement& statement, std::uint32_t end, std::string_view word) const;
  std::uint32_t StatementWords(const Statement& statement, std::uint32_t end) const;
  bool OpensTypeBody(const Statement& statement, std::uint32_t brace) const;
  void ParseEnum(std::uint32_t& position);
  void SkipBalanced(const ZoneVector<CToken>& list, std::uint32_t& position, std::uint32_t end) const;

  void ParseList(const ZoneVector<CToken>& list, std::uint32_t& position, std::uint32_t end, bool braced,
                 const TextString& name, const CNumberType& type, std::string_view typeName, int depth,
                 const Declaration* declaration);
  std::uint32_t ItemEnd(const ZoneVector<CToken>& list, std::uint32_t position, std::uint32_t end) const;
  void AddValue(ListBuilder& list, std::uint64_t index, CValue value, const CNumberType& type,
                std::string_view typeName, std::string_view written, std::uint32_t line);
  void Emit(ListBuilder& list, const CNumberType& type, std::string_view typeName, const Declaration* declaration);

  CTokens tokens_;
  CSymbols symbols_;
  CExpression expression_;
  TapsAutoReading& reading_;
  // The first list whose items are none of them numbers (a table of strings
  // or of names the text does not define): reported when nothing else is.
  TextString rejectedName_;
  TextString rejectedError_;
  std::uint32_t rejectedLine_ = 0;
};

bool CReader::Read(std::string_view text) {
  TokenizeC(text, tokens_);
  RegisterDefines();
  // A "}" without its "{" ends ScanScope early at depth 0, so it is stepped over and the scan
  // resumes.
  for (std::uint32_t position = 0; position < CodeSize();) {
    ScanScope(position, Scope::kBlock, 0);
    if (position < CodeSize()) ++position;  // a "}" without its "{"
  }
  ReadDefineLists();
  // Any candidate or rejected list makes this a text of C arrays. A bare list is tried only when
  // there is neither, and with nothing at all the text is not claimed.
  if (!reading_.candidates.empty() || !rejectedName_.Empty()) {
    reading_.source = TapsAutoSource::kCArrays;
  } else if (ReadBareList()) {
    reading_.source = TapsAutoSource::kCList;
  } else {
    return false;
  }
  // Every list found held no number, so the first rejected list's reason becomes the reading's
  // error.
  if (reading_.candidates.empty()) {
    reading_.Add(TapsAutoSeverity::kError, rejectedLine_, "%s, so the list \"%s\" holds no number",
                 rejectedError_.CStr(), rejectedName_.CStr());
  }
  if (tokens_.unclosedComment != 0) {
    reading_.Add(TapsAutoSeverity::kWarning, tokens_.unclosedComment,
                 "the comment opened here is never closed; the rest of the text was skipped");
  }
  return true;
}

// Makes each "#define NAME body" a constant that expressions can evaluate, unless the body cannot
// be a single value: a function-like macro, a braced list, or a body with a comma outside
// parentheses, such as "#define TAPS 1, 2, 3". The constant keeps the body as a token range of
// defineTokens and has no type.
void CReader::RegisterDefines() {
  const ZoneVector<CToken>& list = tokens_.defineTokens;
  for (const CDefine& define : tokens_.defines) {
    const std::uint32_t body = define.first + 1;
    // A function-like macro ("#define Q15(x) ...") is not a value.
    if (body < define.end && Is(list[body], "(") && !list[body].spaceBefore) continue;
    if (body < define.end && Is(list[body], "{")) continue;
    bool comma = false;
    int depth = 0;
    // A comma inside parentheses, as in "f(1, 2)", belongs to a call and does not make the body a
    // list.
    for (std::uint32_t i = body; i < define.end; ++i) {
      if (Is(list[i], "(")) ++depth;
      if (Is(list[i], ")")) --depth;
      if (depth == 0 && Is(list[i], ",")) comma = true;
    }
    if (!comma) symbols_.DefineConstant(Text(list[define.first]), {&list, body, define.end}, CNumberType());
  }
}

// Lists in "#define NAME { ... }" or "#define NAME a, b, c"; read after the
// code so that they may use its constants.
void CReader::ReadDefineLists() {
  const ZoneVector<CToken>& list = tokens_.defineTokens;
  for (const CDefine& define : tokens_.defines) {
    std::uint32_t body = define.first + 1;
    // An empty body or a function-like macro holds no list.
    if (body >= define.end || (Is(list[body], "(") && !list[body].spaceBefore)) continue;
    const bool braced = Is(list[body], "{");
    // An unbraced body whose name is already a constant, such as "#define N 8" registered by
    // RegisterDefines, is not read as a one-item list.
    if (!braced && symbols_.FindConstant(Text(list[define.first]))) continue;
    const TextString name(Text(list[define.first]));
    // Define lists carry no element type, so Emit suggests a format from the values.
    ParseList(list, body, define.end, braced, name, CNumberType(), {}, 0, nullptr);
  }
}

// Signs of C in a text without initialisers: a block comment, a cast or a
// call, a suffix or a hex or binary number.
bool CReader::LooksLikeC() const {
  if (tokens_.blockComment) return true;
  for (const CToken& token : Code()) {
    // Any "(" is taken as a cast or a call.
    if (Is(token, "(")) return true;
    if (token.kind != CTokenKind::kNumber) continue;
    const TapsLiteral literal = ScanTapsLiteral(Text(token), TapsLiteralDialect::kC);
    const char last = Text(token).back();
    if (literal.radix == 16 || literal.radix == 2 || literal.floatSuffix || literal.isUnsigned || last == 'l' ||
        last == 'L') {
      return true;
    }
  }
  return false;
}

// A file holding only "a, b, c," (written to be included into an
// initialiser) with the signs of C.
bool CReader::ReadBareList() {
  bool comma = false;
  for (const CToken& token : Code()) {
    // A brace, ";" or "=" means the text is not a bare list; initialisers are the other path's
    // job.
    if (Is(token, "{") || Is(token, "}") || Is(token, ";") || Is(token, "=")) return false;
    if (Is(token, ",")) comma = true;
  }
  if (!comma || !LooksLikeC()) return false;
  std::uint32_t position = 0;
  // The whole code is read as one unbraced list named "values". Read calls this only while
  // reading_.candidates is empty, so every candidate marked "list" comes from here.
  ParseList(Code(), position, CodeSize(), false, TextString("values"), CNumberType(), {}, 0, nullptr);
  for (TapsAutoCandidate& candidate : reading_.candidates) candidate.kind = "list";
  return true;
}

// Walks one scope's tokens until its closing "}", which it leaves at `position` for the caller, or
// until the end of the code. Only punctuators matter: "{" goes to OpenBrace, which moves position
// past whatever it handles. Outside parentheses and brackets, ";" ends the statement and "," ends
// one declarator.
void CReader::ScanScope(std::uint32_t& position, Scope scope, int depth) {
  Statement statement;
  statement.Reset(position);
  while (position < CodeSize()) {
    const CToken& token = Code()[position];
    if (token.kind != CTokenKind::kPunctuator) {
      ++position;
      continue;
    }
    const std::string_view text = Text(token);
    if (text == "{") {
      OpenBrace(position, statement, depth);
      continue;
    }
    if (text == "}") {
      // A "}" inside open parentheses or brackets is stepped over.
      if (statement.paren == 0 && statement.bracket == 0) return;
    } else if (text == "(") {
      ++statement.paren;
    } else if (text == ")") {
      if (statement.paren > 0) --statement.paren;
    } else if (text == "[") {
      ++statement.bracket;
    } else if (text == "]") {
      if (statement.bracket > 0) --statement.bracket;
    } else if (statement.paren == 0 && statement.bracket == 0) {
      if (text == ";") {
        FinishDeclarator(statement, position, scope);
        statement.Reset(position + 1);
      } else if (text == "," && statement.angle == 0) {
        FinishDeclarator(statement, position, scope);
        statement.declaratorStart = position + 1;
        statement.equals = -1;
        statement.braceInitialised = false;
      } else if (text == "=" && statement.equals < 0 && statement.angle == 0) {
        statement.equals = position;
      } else if (text == "<" && position > statement.start && Code()[position - 1].kind == CTokenKind::kIdentifier) {
        ++statement.angle;
      } else if (text == ">" && statement.angle > 0) {
        --statement.angle;
      } else if (text == ">>") {
        statement.angle = statement.angle > 2 ? statement.angle - 2 : 0;
      }
    }
    ++position;
  }
}

// Searches from the statement's start, so the type words count.
bool CReader::StatementHas(const Statement& statement, std::uint32_t end, std::string_view word) const {
  for (std::uint32_t i = statement.start; i < end; ++i) {
    if (Code()[i].kind == CTokenKind::kIdentifier && Text(Code()[i]) == word) return true;
  }
  return false;
}

std::uint32_t CReader::StatementWords(const Statement& statement, std::uint32_t end) const {
  std::uint32_t words = 0;
  for (std::uint32_t i = statement.start; i < end; ++i) {
    if (Code()[i].kind == CTokenKind::kIdentifier) ++words;
  }
  return words;
}

// "struct {", "struct tag {", "class name : public base {": a body of
// members, unlike "struct tag name {" (C++ brace initialisation).
bool CReader::OpensTypeBody(const Statement& statement, std::uint32_t brace) const {
  for (std::uint32_t i = statement.start; i < brace; ++i) {
    const CToken& token = Code()[i];
    if (token.kind != CTokenKind::kIdentifier) continue;
    const std::string_view word = Text(token);
    if (word != "struct" && word != "union" && word != "class") continue;
    // Tag word and brace adjacent, as in "struct {", or with one tag between, as in "struct tag
    // {". With more words, only a ":" base clause makes it a body.
    if (i + 1 == brace) return true;
    if (i + 2 == brace && Code()[i + 1].kind == CTokenKind::kIdentifier) return true;
    for (std::uint32_t j = i + 1; j < brace; ++j) {
      if (Is(Code()[j], ":")) return true;
    }
  }
  return false;
}

// Decides what a "{" opens, in this order: a braced expression inside parentheses or brackets, an
// initialiser after the statement's "=", an enum body, a namespace, a struct, union or class body,
// a C++ brace-initialised declarator, and otherwise a block such as a function body. Every path
// leaves position past the matching "}", or at the end of the code.
void CReader::OpenBrace(std::uint32_t& position, Statement& statement, int depth) {
  if (statement.paren > 0 || statement.bracket > 0) {
    SkipBalanced(Code(), position, CodeSize());  // a compound literal or a statement expression
    return;
  }
  const bool hasPrevious = position > statement.start;
  const CToken* previous = hasPrevious ? &Code()[position - 1] : nullptr;
  // The "=" right before must be the first top-level one ScanScope recorded for this declarator.
  if (previous && Is(*previous, "=") && statement.equals == static_cast<std::int64_t>(position) - 1) {
    const Declaration declaration = Declare(statement, position - 1);
    const TextString name =
        declaration.name.empty() ? Formatted("line %u", Code()[position].line) : TextString(declaration.name);
    ParseList(Code(), position, CodeSize(), true, name, declaration.type, declaration.typeName.View(), 0, &declaration);
    // Keeps the closing ";" from also registering the declarator as a constant.
    statement.braceInitialised = true;
    return;
  }
  if (StatementHas(statement, position, "enum")) {
    ParseEnum(position);
    return;
  }
  if (StatementHas(statement, position, "namespace")) {
    EnterScope(position, Scope::kBlock, depth);
    // A namespace body is scanned as a block, and the statement restarts after its "}".
    statement.Reset(position);
    return;
  }
  if (OpensTypeBody(statement, position)) {
    // The statement is not reset, so in "struct { ... } cfg = { ... };" cfg is still read after
    // the body; Declare skips the braces.
    EnterScope(position, Scope::kStruct, depth);
    return;
  }
  // The "{" follows "]", ">" or an identifier that is not a block word, with at least two
  // identifiers in the statement. So "float h {" is a declarator, while "x {" alone or "else {" is
  // not.
  const bool declarator =
      previous && ((previous->kind == CTokenKind::kIdentifier && !IsOneOf(Text(*previous), kBlockWords) &&
                    StatementWords(statement, position) >= 2) ||
                   Is(*previous, "]") || Is(*previous, ">"));
  if (declarator) {
    // C++ brace initialisation: "float h[] {...}", "std::array<float, 3> h{...}".
    const Declaration declaration = Declare(statement, position);
    const TextString name(declaration.name.empty() ? std::string_view("values") : declaration.name);
    ParseList(Code(), position, CodeSize(), true, name, declaration.type, declaration.typeName.View(), 0, &declaration);
    statement.braceInitialised = true;
    return;
  }
  // Anything else, such as a function or control-flow body, is scanned as a block for its own
  // declarations.
  EnterScope(position, Scope::kBlock, depth);
  statement.Reset(position);
}

void CReader::EnterScope(std::uint32_t& position, Scope scope, int depth) {
  // Beyond kMaxScopeDepth the braced part is skipped unread, which bounds the recursion.
  if (depth >= kMaxScopeDepth) {
    SkipBalanced(Code(), position, CodeSize());
    return;
  }
  ++position;
  ScanScope(position, scope, depth + 1);
  if (position < CodeSize()) ++position;
}

// Advances past the "}" that matches the first "{" at or after position, stopping at end when the
// braces are unbalanced; a "}" met before any "{" is stepped over.
void CReader::SkipBalanced(const ZoneVector<CToken>& list, std::uint32_t& position, std::uint32_t end) const {
  std::uint64_t depth = 0;
  while (position < end) {
    const CToken& token = list[position++];
    if (Is(token, "{")) ++depth;
    if (Is(token, "}") && depth > 0 && --depth == 0) return;
  }
}

// Reads an enum body from its "{" and numbers each enumerator as C does: one more than the
// previous, unless its "= expr" evaluates to an integer. For "enum { A, B = 5, C }", A is 0, B is
// 5 and C is 6. A float or failed initialiser keeps the running count, and the counter stops at
// INT64_MAX instead of overflowing.
void CReader::ParseEnum(std::uint32_t& position) {
  ++position;
  std::int64_t next = 0;
  while (position < CodeSize() && !Is(Code()[position], "}")) {
    const CToken& token = Code()[position];
    std::uint32_t end = ItemEnd(Code(), position, CodeSize());
    if (token.kind == CTokenKind::kIdentifier) {
      if (position + 1 < end && Is(Code()[position + 1], "=")) {
        CValue value;
        CError error;
        if (expression_.Evaluate({&Code(), position + 2, end}, value, error) && !value.isFloat) next = value.integer;
      }
      CValue value;
      value.integer = next;
      symbols_.DefineValue(Text(token), value);
      if (next < INT64_MAX) ++next;
    }
    position = end;
    if (position < CodeSize() && Is(Code()[position], ",")) ++position;
  }
  if (position < CodeSize()) ++position;
}

// Reads the declarator from statement.declaratorStart to `end`, its "=" or "{". The name is the
// identifier right before the first "[", or else the last identifier that is neither an attribute
// word nor followed by "(". Anything in parentheses, braces or template brackets is skipped. For
// "static const int16_t taps[N] PROGMEM" the name is taps, and N is evaluated as the declared
// size.
Declaration CReader::Declare(Statement& statement, std::uint32_t end) {
  Declaration declaration;
  std::int64_t nameIndex = -1;
  std::int64_t lastIdentifier = -1;
  std::int64_t firstBracket = -1;
  int paren = 0;
  int angle = 0;
  int brace = 0;  // a struct's body before the name: "struct { ... } cfg"
  for (std::uint32_t i = statement.declaratorStart; i < end; ++i) {
    const CToken& token = Code()[i];
    if (Is(token, "{")) ++brace;
    if (Is(token, "}") && brace > 0) --brace;
    if (Is(token, "(")) ++paren;
    if (Is(token, ")") && paren > 0) --paren;
    if (paren > 0 || brace > 0 || Is(token, "}")) continue;
    if (Is(token, "<") && i > 0 && Code()[i - 1].kind == CTokenKind::kIdentifier) ++angle;
    if (Is(token, ">") && angle > 0) --angle;
    if (angle > 0) continue;
    if (Is(token, "[")) {
      firstBracket = i;
      if (i > statement.declaratorStart && Code()[i - 1].kind == CTokenKind::kIdentifier) nameIndex = i - 1;
      break;
    }
    const bool call = i + 1 < end && Is(Code()[i + 1], "(");
    if (token.kind == CTokenKind::kIdentifier && !call && !IsOneOf(Text(token), kAttributeWords)) {
      lastIdentifier = i;
    }
  }
  if (nameIndex < 0) nameIndex = lastIdentifier;
  if (nameIndex >= 0) {
    declaration.name = Text(Code()[nameIndex]);
    declaration.line = Code()[nameIndex].line;
  }
  if (firstBracket >= 0) {
    declaration.isArray = true;
    std::uint32_t close = static_cast<std::uint32_t>(firstBracket) + 1;
    while (close < end && !Is(Code()[close], "]")) ++close;
    CValue size;
    CError error;
    if (close < end && close > firstBracket + 1 &&
        expression_.Evaluate({&Code(), static_cast<std::uint32_t>(firstBracket) + 1, close}, size, error) &&
        !size.isFloat && size.integer >= 0) {
      declaration.declaredSize = size.integer;
    }
    // Clears any unknown cast seen in the size, so it is not reported against a list item.
    expression_.ForgetUnknownCast();
  }
  // The element type: the words before the first declarator's name.
  if (statement.typeEnd < 0) statement.typeEnd = nameIndex >= 0 ? nameIndex : end;
  std::string_view words[16];
  std::size_t count = 0;
  brace = 0;
  // At most 16 identifiers are gathered. Qualifier and attribute words go to NumberTypeOfWords but
  // stay out of typeName, so "static const std::array<float, 3>" gives the typeName "float".
  for (std::uint32_t i = statement.start; i < statement.typeEnd && count < 16; ++i) {
    if (Is(Code()[i], "{")) ++brace;
    if (Is(Code()[i], "}") && brace > 0) --brace;
    if (brace > 0 || Code()[i].kind != CTokenKind::kIdentifier) continue;
    const std::string_view word = Text(Code()[i]);
    words[count++] = word;
    if (IsOneOf(word, kQualifierWords) || IsOneOf(word, kAttributeWords)) continue;
    if (!declaration.typeName.Empty()) declaration.typeName.AppendChar(' ');
    declaration.typeName.Append(word);
  }
  declaration.type = NumberTypeOfWords(words, count, &symbols_);
  if (!declaration.type.IsNumeric()) declaration.typeName.Clear();
  return declaration;
}

// Runs at each ";" or top-level "," to register what a declarator without a brace list defines: a
// numeric typedef, a numeric struct member, or, in other scopes, a non-array "name = expr"
// constant. Outside typedefs and struct bodies, a declarator without "=" registers nothing.
void CReader::FinishDeclarator(Statement& statement, std::uint32_t end, Scope scope) {
  if (statement.declaratorStart >= end || statement.braceInitialised) return;
  // Only a statement whose first word is "typedef" counts, so "typedef short q15_t;" lets later
  // declarations use q15_t as a numeric type.
  const bool typedefStatement =
      Code()[statement.start].kind == CTokenKind::kIdentifier && Text(Code()[statement.start]) == "typedef";
  if (typedefStatement) {
    const Declaration declaration = Declare(statement, end);
    if (!declaration.name.empty() && declaration.type.IsNumeric()) {
      symbols_.DefineTypedef(declaration.name, declaration.type);
    }
    return;
  }
  if (scope == Scope::kStruct) {
    // A member's default initialiser is left out of its declaration.
    const Declaration declaration = Declare(statement, statement.equals >= 0 ? statement.equals : end);
    if (!declaration.name.empty() && declaration.type.IsNumeric()) {
      symbols_.DefineMember(declaration.name, declaration.type, declaration.typeName.View());
    }
    return;
  }
  if (statement.equals < 0) return;
  const auto equals = static_cast<std::uint32_t>(statement.equals);
  const Declaration declaration = Declare(statement, equals);
  if (!declaration.name.empty() && !declaration.isArray) {
    // The constant's expression runs from after the "=" to `end`, the ";" or "," that closes the
    // declarator.
    symbols_.DefineConstant(declaration.name, {&Code(), equals + 1, end}, declaration.type);
  }
}

// Where an item of a list ends: at its "," or at the list's "}" (not at
// those inside parentheses or braces of its own).
std::uint32_t CReader::ItemEnd(const ZoneVector<CToken>& list, std::uint32_t position, std::uint32_t end) const {
  std::int64_t depth = 0;
  for (; position < end; ++position) {
    const CToken& token = list[position];
    if (token.kind != CTokenKind::kPunctuator) continue;
    const std::string_view text = Text(token);
    if (text == "(" || text == "{" || text == "[") {
      ++depth;
    } else if (text == ")" || text == "]") {
      if (depth > 0) --depth;
    } else if (text == "}") {
      if (depth == 0) return position;
      --depth;
    } else if (text == "," && depth == 0) {
      return position;
    }
  }
  return end;
}

// Reads one list from position, its "{" when braced, into a ListBuilder, stopping after the
// matching "}" or at end. Each item is optionally designated, then is either a nested list or an
// expression stored at the running index. A nested list recurses under a child name such as "h[2]"
// and adds nothing to this list. Values land at their index, so "{[2] = 5, 6}" gives 0, 0, 5, 6.
void CReader::ParseList(const ZoneVector<CToken>& list, std::uint32_t& position, std::uint32_t end, bool braced,
                        const TextString& name, const CNumberType& type, std::string_view typeName, int depth,
                        const Declaration* declaration) {
  ListBuilder builder;
  builder.candidate.name = name;
  // When braced, this is the line of the "{".
  builder.candidate.line = position < end ? list[position].line : 0;
  if (braced) ++position;
  std::uint64_t index = 0;
  while (position < end) {
    const std::uint32_t itemStart = position;
    if (braced && Is(list[position], "}")) {
      ++position;
      break;
    }
    // Designators: ".name =", "[index] =", and the old "name:".
    std::string_view field;
    if (Is(list[position], ".") && position + 1 < end && list[position + 1].kind == CTokenKind::kIdentifier) {
      field = Text(list[position + 1]);
      position += 2;
      if (position < end && Is(list[position], "=")) ++position;
    } else if (list[position].kind == CTokenKind::kIdentifier && position + 1 < end && Is(list[position + 1], ":")) {
      field = Text(list[position]);
      position += 2;
    } else if (Is(list[position], "[")) {
      std::uint32_t close = position + 1;
      while (close < end && !Is(list[close], "]") && !Is(list[close], "}")) ++close;
      CValue at;
      CError error;
      // The index must be a non-negative integer below kMaxDesignatedIndex. Otherwise nothing is
      // consumed, and the "[" is read as the start of an item.
      if (close < end && Is(list[close], "]") && expression_.Evaluate({&list, position + 1, close}, at, error) &&
          !at.isFloat && at.integer >= 0 && static_cast<std::uint64_t>(at.integer) < kMaxDesignatedIndex) {
        index = static_cast<std::uint64_t>(at.integer);
        position = close + 1;
        if (position < end && Is(list[position], "=")) ++position;
      }
    }
    if (position >= end) break;
    if (Is(list[position], "{")) {
      builder.nested = true;
      TextString child(name.View());
      std::string_view childTypeName = typeName;
      CNumberType childType = type;
      // A field designator takes the member's type from the struct bodies read so far; an unknown
      // member leaves the child untyped.
      if (!field.empty()) {
        AppendFormatted(child, ".%s", QuoteForMessage(field).CStr());
        const CNumberType* member = symbols_.FindMember(field, &childTypeName);
        childType = member ? *member : CNumberType();
        if (!member) childTypeName = {};
      } else {
        AppendFormatted(child, "[%lu]", index);
      }
      // Past kMaxListDepth the nested list is skipped unread.
      if (depth + 1 >= kMaxListDepth) {
        SkipBalanced(list, position, end);
      } else {
        ParseList(list, position, end, true, child, childType, childTypeName, depth + 1, nullptr);
      }
    } else {
      const std::uint32_t itemEnd = ItemEnd(list, position, end);
      ++builder.scalarItems;
      CValue value;
      CError error;
      if (expression_.Evaluate({&list, position, itemEnd}, value, error)) {
        const CToken& first = list[position];
        const CToken& last = list[itemEnd - 1];
        // Spans the item's source bytes from its first to its last token, comments between them
        // included. Offsets are into the whole text, even for defineTokens.
        const std::string_view written = tokens_.text.substr(first.begin, last.begin + last.length - first.begin);
        AddValue(builder, index, value, type, typeName, written, first.line);
      } else {
        ++builder.failedItems;
        // The item keeps its place, so that later ones are not seen as a gap.
        ZoneVector<double>& values = builder.candidate.values;
        if (index >= values.size()) values.resize(index + 1, 0.0);
        if (builder.candidate.error.Empty()) {
          builder.candidate.error = error.text;
          builder.candidate.errorLine = error.line;
        }
      }
      // A cast to an unknown type is noted once per list, then forgotten so it is not carried into
      // the next item.
      if (const CToken* cast = expression_.UnknownCast(); cast && !builder.castNoted) {
        builder.candidate.Note(TapsAutoSeverity::kNote, cast->line,
                               "\"(%s)\" is read as a cast to a type the text does not define, keeping the value",
                               QuoteForMessage(tokens_.Text(*cast)).CStr());
        builder.castNoted = true;
      }
      expression_.ForgetUnknownCast();
      position = itemEnd;
    }
    // The index advances after every item, nested or not, so positional items continue after a
    // designated one.
    ++index;
    if (position < end && Is(list[position], ",")) {
      ++position;
    } else if (position < end && !(braced && Is(list[position], "}"))) {
      // Something after a nested list other than "," or "}": a list of
      // lists holds no taps of its own, so only the place is found again.
      position = ItemEnd(list, position, end);
      if (position < end && Is(list[position], ",")) ++position;
    }
    if (position == itemStart) ++position;  // a stray "}" in a list without braces
  }
  // The line of the last token consumed, the "}" when there is one; Emit matches "#include" lines
  // against this span.
  builder.candidate.lastLine = position > 0 && position <= list.size() ? list[position - 1].line : 0;
  Emit(builder, type, typeName, declaration);
}

// Converts a value to the element type as C would and records at most one note of each kind per
// list. The result is stored at `index`, and any slots before it are zero-filled. A value out of
// the type's range counts as failed and is not stored.
void CReader::AddValue(ListBuilder& list, std::uint64_t index, CValue value, const CNumberType& type,
                       std::string_view typeName, std::string_view written, std::uint32_t line) {
  const CValue original = value;
  const CConversion conversion = ConvertToNumberType(value, type);
  TapsAutoCandidate& candidate = list.candidate;
  if (conversion == CConversion::kOutOfRange) {
    ++list.failedItems;
    if (candidate.error.Empty()) {
      candidate.error =
          Formatted("\"%s\" does not fit %s", QuoteForMessage(written).CStr(), QuoteForMessage(typeName).CStr());
      candidate.errorLine = line;
    }
    return;
  }
  const bool unsignedWord = type.kind == CNumberKind::kUnsigned && type.fixedWidth && type.bits <= 32;
  TextString became;
  // In an unsigned 16-bit array, 0xFFFF is the bit pattern 65535, which is at least 32768, so it
  // is read as 65535 − 65536 = −1.
  if (unsignedWord && original.fromBitPattern && value.integer >= (std::int64_t{1} << (type.bits - 1))) {
    // Hex words in an unsigned array are the bit patterns of signed taps.
    value.integer -= std::int64_t{1} << type.bits;
    if (!list.wrapNoted) {
      AppendShortest(became, value.AsDouble());
      candidate.Note(TapsAutoSeverity::kNote, line,
                     "\"%s\" is read as %s: hex words of an unsigned array are taken as two's complement",
                     QuoteForMessage(written).CStr(), became.CStr());
      list.wrapNoted = true;
    }
  } else if (conversion == CConversion::kWrapped && !list.wrapNoted) {
    AppendShortest(became, value.AsDouble());
    candidate.Note(original.fromBitPattern ? TapsAutoSeverity::kNote : TapsAutoSeverity::kWarning, line,
                   "\"%s\" is %s as %s", QuoteForMessage(written).CStr(), became.CStr(),
                   QuoteForMessage(typeName).CStr());
    list.wrapNoted = true;
  } else if (conversion == CConversion::kTruncated && !list.truncationNoted) {
    AppendShortest(became, value.AsDouble());
    candidate.Note(TapsAutoSeverity::kWarning, line, "\"%s\" becomes %s in %s, as C converts it",
                   QuoteForMessage(written).CStr(), became.CStr(), QuoteForMessage(typeName).CStr());
    list.truncationNoted = true;
  }
  const double result = value.AsDouble();
  // A value at or above 2^(bits−1) that was not a bit pattern, such as 40000 in 16 bits, cannot be
  // a signed tap; bit patterns were already brought below this limit.
  if (unsignedWord && !list.rangeNoted && result >= std::ldexp(1.0, type.bits - 1)) {
    candidate.Note(TapsAutoSeverity::kWarning, line, "\"%s\" is beyond the range of a %u-bit signed integer",
                   QuoteForMessage(written).CStr(), static_cast<unsigned>(type.bits));
    list.rangeNoted = true;
  }
  list.anyFloat = list.anyFloat || value.isFloat;
  ZoneVector<double>& values = candidate.values;
  // An index past the end means a designator skipped slots.
  if (index > values.size()) list.gap = true;
  if (index >= values.size()) values.resize(index + 1, 0.0);
  values[index] = result;
}

// Lists of lists are dropped. A list whose every scalar item failed is remembered as the first
// rejected list instead of being emitted. Any other list is appended with a suggested data format
// and notes on its type, gaps, an included body and its declared size.
void CReader::Emit(ListBuilder& list, const CNumberType& type, std::string_view typeName,
                   const Declaration* declaration) {
  if (list.nested) return;  // a list of lists, or a struct's fields beside its arrays
  TapsAutoCandidate& candidate = list.candidate;
  if (list.scalarItems > 0 && list.failedItems == list.scalarItems) {
    if (rejectedName_.Empty()) {
      rejectedName_ = candidate.name;
      rejectedError_ = candidate.error;
      rejectedLine_ = candidate.errorLine;
    }
    return;
  }
  // Designated indices can make values longer than the items written: "{[9] = 1}" has one item but
  // ten values, so itemCount is 10.
  candidate.itemCount = std::max<std::uint64_t>(list.scalarItems, candidate.values.size());
  candidate.typeName = TextString(typeName);
  TextString format;
  // Float types suggest format 0 and fixed-width integers up to 32 bits suggest their width.
  // Otherwise the values decide, with any float among them giving 0.
  if (type.kind == CNumberKind::kFloat || type.kind == CNumberKind::kDouble) {
    candidate.suggestedDataFormat = 0;
  } else if (type.IsInteger() && type.fixedWidth && type.bits <= 32) {
    candidate.suggestedDataFormat = type.bits;
  } else {
    candidate.suggestedDataFormat =
        list.anyFloat ? 0 : SuggestedIntegerWidth(candidate.values.data(), candidate.values.size());
  }
  AppendTapsDataFormatLabel(format, candidate.suggestedDataFormat);
  if (!type.IsNumeric()) {
    candidate.Note(TapsAutoSeverity::kNote, candidate.line, "no element type is given; the values suggest \"%s\"",
                   format.CStr());
  } else if (type.IsInteger() && !(type.fixedWidth && type.bits <= 32)) {
    candidate.Note(TapsAutoSeverity::kNote, candidate.line,
                   "%s has no fixed width of 8, 16 or 32 bits; the values suggest \"%s\"",
                   QuoteForMessage(typeName).CStr(), format.CStr());
  } else {
    candidate.Note(TapsAutoSeverity::kNote, candidate.line, "the element type %s suggests \"%s\"",
                   QuoteForMessage(typeName).CStr(), format.CStr());
  }
  // A list with no values whose lines enclose an "#include" takes its body from the included file;
  // only the first such include is reported.
  for (const std::uint32_t include : tokens_.includeLines) {
    if (candidate.values.empty() && include >= candidate.line && include <= candidate.lastLine) {
      candidate.Note(TapsAutoSeverity::kWarning, include,
                     "the values of \"%s\" come from a file included here; load that file instead",
                     candidate.name.CStr());
      break;
    }
  }
  if (list.gap) {
    candidate.Note(TapsAutoSeverity::kNote, candidate.line, "designated indices leave gaps, which hold zeros as in C");
  }
  // declaredSize is -1 unless the size was a constant, so only written sizes are compared.
  if (declaration && declaration->declaredSize >= 0) {
    const auto declared = static_cast<std::uint64_t>(declaration->declaredSize);
    if (candidate.itemCount < declared) {
      candidate.Note(TapsAutoSeverity::kWarning, declaration->line,
                     "\"%s\" is declared with %lu elements but lists %lu; C fills the rest with zeros, which are "
                     "not loaded",
                     candidate.name.CStr(), declared, candidate.itemCount);
    } else if (candidate.itemCount > declared) {
      candidate.Note(TapsAutoSeverity::kWarning, declaration->line,
                     "\"%s\" is declared with %lu elements but lists %lu values", candidate.name.CStr(), declared,
                     candidate.itemCount);
    }
  }
  reading_.candidates.push_back(std::move(candidate));
}

}  // namespace

bool ReadCTaps(std::string_view text, TapsAutoReading& reading) {
  // Without a brace or a comma there is no initialiser and no list of C
  // values: a column of numbers need not be tokenized as C first.
  if (text.find_first_of("{,") == std::string_view::npos) return false;
  CReader reader(reading);
  return reader.Read(text);
}

}  // namespace tapsmith
