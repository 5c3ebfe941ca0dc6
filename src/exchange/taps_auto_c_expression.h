// Constant expressions of C coefficient tables: numbers with "+ - * / %",
// shifts and bit operations, parentheses, casts whatever the type's name
// ("(q15_t)", "(Int16)(0.5*32767)", "static_cast<short>(x)", "float(x)"), and
// the names the text itself defines ("#define", "const" scalars, "enum").
// Arithmetic follows C: integer division truncates, casts to integers
// truncate and wrap. Anything else (an unknown name, a function call, a
// string) is an error naming its line.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "exchange/taps_auto_c_lexer.h"
#include "exchange/taps_auto_c_types.h"
#include "runtime/memory_zone.h"
#include "runtime/text_string.h"

namespace tapsmith {

struct CError {
  std::uint32_t line = 0;
  TextString text;
};

// A run of tokens, in the code or in a "#define" body.
struct CTokenRange {
  const ZoneVector<CToken>* tokens = nullptr;
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

// The names a text defines: constants (evaluated on first use, in the type
// they were declared with), numeric typedefs and the types of struct members.
class CSymbols final : public CTypedefs {
 public:
  void DefineConstant(std::string_view name, CTokenRange range, CNumberType type);
  void DefineValue(std::string_view name, const CValue& value);
  void DefineTypedef(std::string_view name, CNumberType type);
  void DefineMember(std::string_view name, CNumberType type, std::string_view spelling);

  const CNumberType* Find(std::string_view name) const override;
  // The type of a struct member named `name` in any struct of the text.
  const CNumberType* FindMember(std::string_view name, std::string_view* spelling) const;

  enum class State : std::uint8_t { kPending, kEvaluating, kDone, kFailed };
  struct Constant {
    CTokenRange range;
    CNumberType type;
    State state = State::kPending;
    CValue value;
    CError error;
  };
  Constant* FindConstant(std::string_view name);

 private:
  template <typename T>
  using NameMap = std::unordered_map<std::string_view, T, std::hash<std::string_view>, std::equal_to<>,
                                     ZoneAllocator<std::pair<const std::string_view, T>>>;
  struct Member {
    CNumberType type;
    TextString spelling;
  };
  NameMap<Constant> constants_;
  NameMap<CNumberType> typedefs_;
  NameMap<Member> members_;
};

class CExpression {
 public:
  CExpression(const CTokens& tokens, CSymbols& symbols) : tokens_(tokens), symbols_(symbols) {}

  // Evaluates the whole range as one constant expression.
  bool Evaluate(CTokenRange range, CValue& value, CError& error);

  // The first cast to a name the text does not define ("(q15_t)" without
  // its typedef), which is read as a cast keeping the value; null if none.
  const CToken* UnknownCast() const { return hasUnknownCast_ ? &unknownCast_ : nullptr; }
  void ForgetUnknownCast() { hasUnknownCast_ = false; }

 private:
  // True when the parenthesised tokens from `open` (a "(") name a type, so
  // that "(q15_t)" before a value is a cast; `type` is then the type (kNone
  // for a name the text does not define), `pointer` tells a pointer cast and
  // `close` is the ")".
  bool IsCast(std::uint32_t open, CNumberType& type, bool& pointer, std::uint32_t& close);
  bool EvaluateNested(CTokenRange range, CValue& value);
  bool Binary(int level, CValue& value);
  bool Unary(CValue& value);
  bool Primary(CValue& value);
  bool Number(const CToken& token, CValue& value);
  bool Name(const CToken& token, CValue& value);
  bool Cast(const CNumberType& type, const CToken& at, CValue& value);
  bool Apply(const CToken& op, CValue& left, const CValue& right);
  bool Fail(const CToken& at, const char* format, std::string_view text = {});

  const CToken* Peek() const { return position_ < range_.end ? &(*range_.tokens)[position_] : nullptr; }
  bool PeekIs(std::string_view spelling) const;
  const CToken& Last() const;

  const CTokens& tokens_;
  CSymbols& symbols_;
  CTokenRange range_;
  std::uint32_t position_ = 0;
  int depth_ = 0;
  CError* error_ = nullptr;
  CToken unknownCast_;
  bool hasUnknownCast_ = false;
};

}  // namespace tapsmith
