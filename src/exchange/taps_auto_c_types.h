// The numeric types of C coefficient tables and what C does to a value
// converted to one of them: the standard types, the fixed-width integers and
// the names DSP libraries and code generators give them (q15_t, Int16,
// int16_T, fract16, Word16, float32_t ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tapsmith {

enum class CNumberKind : std::uint8_t { kNone, kFloat, kDouble, kSigned, kUnsigned };

struct CNumberType {
  CNumberKind kind = CNumberKind::kNone;
  std::uint8_t bits = 0;  // integers: 8, 16, 32 or 64
  // The width is the same on every target ("int16_t", "short", "q15_t"), not
  // the compiler's choice ("int", "long"), so it can say what format the
  // values are written in.
  bool fixedWidth = false;
  bool IsInteger() const { return kind == CNumberKind::kSigned || kind == CNumberKind::kUnsigned; }
  bool IsNumeric() const { return kind != CNumberKind::kNone; }
};

// A constant as C computes it: an integer or a floating value.
struct CValue {
  bool isFloat = false;
  std::int64_t integer = 0;
  double real = 0.0;
  bool fromBitPattern = false;  // written in hex, octal or binary
  double AsDouble() const { return isFloat ? real : static_cast<double>(integer); }
};

// The type named by one word ("int16_t", "q15_t", "float"), or kNone.
CNumberType NamedNumberType(std::string_view word);

// The type named by a run of declaration words ("static const unsigned
// short", "const float32_t"): keywords combine as C combines them, a known
// name counts on its own, other words (qualifiers, attributes) are ignored.
// `typedefs` resolves names the text defined itself; may be null.
class CTypedefs {
 public:
  virtual ~CTypedefs() = default;
  virtual const CNumberType* Find(std::string_view name) const = 0;
};
CNumberType NumberTypeOfWords(const std::string_view* words, std::size_t count, const CTypedefs* typedefs);

// True for the words that can only be part of a type name (keywords such as
// "unsigned" or "const" and the known names), so "(q15_t)" is read as a cast.
bool IsTypeKeyword(std::string_view word);

// `value` as a single-precision float; false when it lies beyond the float
// range (where C leaves the conversion undefined).
bool RoundToFloat(double value, double& rounded);

// How a conversion changed a value.
enum class CConversion : std::uint8_t { kExact, kRounded, kTruncated, kWrapped, kOutOfRange };

// Converts `value` to `type` as a C cast or initialisation does: to float
// rounds to single precision, to an integer truncates toward zero and keeps
// the low bits as two's complement. An unknown type leaves the value alone.
// kOutOfRange: a floating value beyond 64-bit integers (C leaves it undefined).
CConversion ConvertToNumberType(CValue& value, const CNumberType& type);

}  // namespace tapsmith
