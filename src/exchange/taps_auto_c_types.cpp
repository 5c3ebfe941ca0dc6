/*
 * Maps the words of a C declaration to a numeric kind and width, and applies C's conversion rules
 * to constants held as CValue. NamedNumberType searches a fixed table of one-word type names.
 * IsTypeKeyword and NumberTypeOfWords both build on it, and NumberTypeOfWords also combines C's
 * integer keywords and falls back to a caller's typedefs. ConvertToNumberType takes the resulting
 * CNumberType and rewrites a value in place, reporting whether it was rounded, truncated, wrapped
 * or out of range.
 */
#include "exchange/taps_auto_c_types.h"

#include <cmath>
#include <limits>

namespace tapsmith {
namespace {

// One spelling of a type with its kind and width. Lookups compare names exactly, so each
// capitalisation needs its own entry.
struct NamedType {
  std::string_view name;
  CNumberKind kind;
  std::uint8_t bits;
};

// Types whose name fixes their width: the standard fixed-width integers and
// the names of DSP libraries, code generators and vendor headers.
constexpr NamedType kNamedTypes[] = {
    {"float", CNumberKind::kFloat, 32},
    {"float32_t", CNumberKind::kFloat, 32},
    {"float32", CNumberKind::kFloat, 32},
    {"Float32", CNumberKind::kFloat, 32},
    {"real32_T", CNumberKind::kFloat, 32},
    {"real32", CNumberKind::kFloat, 32},
    {"f32", CNumberKind::kFloat, 32},
    {"GLfloat", CNumberKind::kFloat, 32},
    {"double", CNumberKind::kDouble, 64},
    {"float64_t", CNumberKind::kDouble, 64},
    {"float64", CNumberKind::kDouble, 64},
    {"Float64", CNumberKind::kDouble, 64},
    {"real64_T", CNumberKind::kDouble, 64},
    {"real_T", CNumberKind::kDouble, 64},
    {"real64", CNumberKind::kDouble, 64},
    {"f64", CNumberKind::kDouble, 64},
    {"int8_t", CNumberKind::kSigned, 8},
    {"int8", CNumberKind::kSigned, 8},
    {"Int8", CNumberKind::kSigned, 8},
    {"int8_T", CNumberKind::kSigned, 8},
    {"q7_t", CNumberKind::kSigned, 8},
    {"s8", CNumberKind::kSigned, 8},
    {"sint8", CNumberKind::kSigned, 8},
    {"sint8_t", CNumberKind::kSigned, 8},
    {"INT8", CNumberKind::kSigned, 8},
    {"int_least8_t", CNumberKind::kSigned, 8},
    {"uint8_t", CNumberKind::kUnsigned, 8},
    {"uint8", CNumberKind::kUnsigned, 8},
    {"UInt8", CNumberKind::kUnsigned, 8},
    {"uint8_T", CNumberKind::kUnsigned, 8},
    {"u8", CNumberKind::kUnsigned, 8},
    {"UINT8", CNumberKind::kUnsigned, 8},
    {"int16_t", CNumberKind::kSigned, 16},
    {"int16", CNumberKind::kSigned, 16},
    {"Int16", CNumberKind::kSigned, 16},
    {"int16_T", CNumberKind::kSigned, 16},
    {"q15_t", CNumberKind::kSigned, 16},
    {"q15", CNumberKind::kSigned, 16},
    {"s16", CNumberKind::kSigned, 16},
    {"sint16", CNumberKind::kSigned, 16},
    {"sint16_t", CNumberKind::kSigned, 16},
    {"INT16", CNumberKind::kSigned, 16},
    {"int_least16_t", CNumberKind::kSigned, 16},
    {"fract16", CNumberKind::kSigned, 16},
    {"Word16", CNumberKind::kSigned, 16},
    {"uint16_t", CNumberKind::kUnsigned, 16},
    {"uint16", CNumberKind::kUnsigned, 16},
    {"UInt16", CNumberKind::kUnsigned, 16},
    {"uint16_T", CNumberKind::kUnsigned, 16},
    {"u16", CNumberKind::kUnsigned, 16},
    {"UINT16", CNumberKind::kUnsigned, 16},
    {"UWord16", CNumberKind::kUnsigned, 16},
    {"int32_t", CNumberKind::kSigned, 32},
    {"int32", CNumberKind::kSigned, 32},
    {"Int32", CNumberKind::kSigned, 32},
    {"int32_T", CNumberKind::kSigned, 32},
    {"q31_t", CNumberKind::kSigned, 32},
    {"q31", CNumberKind::kSigned, 32},
    {"s32", CNumberKind::kSigned, 32},
    {"sint32", CNumberKind::kSigned, 32},
    {"sint32_t", CNumberKind::kSigned, 32},
    {"INT32", CNumberKind::kSigned, 32},
    {"int_least32_t", CNumberKind::kSigned, 32},
    {"fract32", CNumberKind::kSigned, 32},
    {"Word32", CNumberKind::kSigned, 32},
    {"uint32_t", CNumberKind::kUnsigned, 32},
    {"uint32", CNumberKind::kUnsigned, 32},
    {"UInt32", CNumberKind::kUnsigned, 32},
    {"uint32_T", CNumberKind::kUnsigned, 32},
    {"u32", CNumberKind::kUnsigned, 32},
    {"UINT32", CNumberKind::kUnsigned, 32},
    {"UWord32", CNumberKind::kUnsigned, 32},
    {"int64_t", CNumberKind::kSigned, 64},
    {"int64", CNumberKind::kSigned, 64},
    {"Int64", CNumberKind::kSigned, 64},
    {"int64_T", CNumberKind::kSigned, 64},
    {"q63_t", CNumberKind::kSigned, 64},
    {"s64", CNumberKind::kSigned, 64},
    {"INT64", CNumberKind::kSigned, 64},
    {"uint64_t", CNumberKind::kUnsigned, 64},
    {"uint64", CNumberKind::kUnsigned, 64},
    {"UInt64", CNumberKind::kUnsigned, 64},
    {"uint64_T", CNumberKind::kUnsigned, 64},
    {"u64", CNumberKind::kUnsigned, 64},
    {"UINT64", CNumberKind::kUnsigned, 64},
};

// Words that only ever belong to a type name.
constexpr std::string_view kTypeKeywords[] = {
    "signed", "unsigned", "short", "long", "int", "char", "const", "volatile", "_Bool", "bool",
};

}  // namespace

// A linear, case-sensitive search of the table. A hit is always marked fixed-width; a miss returns
// the default type, kind kNone with zero bits.
CNumberType NamedNumberType(std::string_view word) {
  for (const NamedType& named : kNamedTypes) {
    if (named.name == word) return {named.kind, named.bits, true};
  }
  return {};
}

// Only the keyword list and the name table count, so a name the text defines with typedef is not a
// type keyword here.
bool IsTypeKeyword(std::string_view word) {
  for (const std::string_view keyword : kTypeKeywords) {
    if (keyword == word) return true;
  }
  return NamedNumberType(word).IsNumeric();
}

// Integer keywords are tallied across all the words and combined at the end. The first word that
// is a table name or a known typedef returns at once, and the words after it are not looked at.
// For example, "unsigned short" gives unsigned 16 bits fixed, "long long int" gives signed 64
// fixed, "unsigned" alone gives unsigned 32 not fixed, and "static const" gives kNone.
CNumberType NumberTypeOfWords(const std::string_view* words, std::size_t count, const CTypedefs* typedefs) {
  bool isUnsigned = false;
  bool signedGiven = false;
  bool intGiven = false;
  bool charGiven = false;
  unsigned shortCount = 0;
  unsigned longCount = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view word = words[i];
    if (word == "unsigned") {
      isUnsigned = true;
    } else if (word == "signed") {
      signedGiven = true;
    } else if (word == "short") {
      ++shortCount;
    } else if (word == "long") {
      ++longCount;
    } else if (word == "int") {
      intGiven = true;
    } else if (word == "char") {
      charGiven = true;
    } else {
      // "float" and "double" are in the table; "long double" is a double here.
      const CNumberType named = NamedNumberType(word);
      if (named.IsNumeric()) return named;
      if (typedefs) {
        if (const CNumberType* defined = typedefs->Find(word)) return *defined;
      }
    }
  }
  const CNumberKind integerKind = isUnsigned ? CNumberKind::kUnsigned : CNumberKind::kSigned;
  // When several keywords appear, char wins over short and short over long, so "unsigned char" is
  // unsigned 8 bits. A single long is taken as 64 bits but not fixed, because its width varies by
  // target.
  if (charGiven) return {integerKind, 8, true};
  if (shortCount > 0) return {integerKind, 16, true};
  if (longCount >= 2) return {integerKind, 64, true};
  if (longCount == 1) return {integerKind, 64, false};
  if (intGiven || isUnsigned || signedGiven) return {integerKind, 32, false};
  return {};
}

bool RoundToFloat(double value, double& rounded) {
  // A magnitude above the largest finite float is refused rather than cast, since C leaves that
  // conversion undefined. Smaller values round to the nearest float and come back widened to
  // double.
  if (std::fabs(value) > std::numeric_limits<float>::max()) return false;
  rounded = static_cast<float>(value);
  return true;
}

// Works in place. Integer targets fall through the switch to the shared truncate-and-wrap path
// below it.
CConversion ConvertToNumberType(CValue& value, const CNumberType& type) {
  switch (type.kind) {
    case CNumberKind::kNone:
      return CConversion::kExact;
    case CNumberKind::kDouble:
      if (!value.isFloat) {
        value.real = static_cast<double>(value.integer);
        value.isFloat = true;
      }
      return CConversion::kExact;
    case CNumberKind::kFloat: {
      const double wide = value.AsDouble();
      double narrow = 0.0;
      if (!RoundToFloat(wide, narrow)) return CConversion::kOutOfRange;
      value.real = narrow;
      value.isFloat = true;
      // Example: 0.5 survives unchanged and gives kExact, while 0.1 becomes the nearest float and
      // gives kRounded.
      return narrow == wide ? CConversion::kExact : CConversion::kRounded;
    }
    case CNumberKind::kSigned:
    case CNumberKind::kUnsigned:
      break;
  }
  CConversion result = CConversion::kExact;
  std::int64_t integer = value.integer;
  if (value.isFloat) {
    // The test is written negated so that NaN fails too; every value that passes fits the int64
    // cast below.
    if (!(std::fabs(value.real) < 9223372036854775808.0)) return CConversion::kOutOfRange;
    integer = static_cast<std::int64_t>(value.real);  // toward zero, as C converts
    // A lost fraction is reported as kTruncated, and that result is kept even if the value also
    // wraps below.
    if (static_cast<double>(integer) != value.real) result = CConversion::kTruncated;
  }
  if (type.bits < 64) {
    // Keeps the low bits as two's complement. Converting 40000 to a 16-bit signed type masks to
    // 40000, whose bit 15 is set, so 65536 is subtracted to give -25536 and the result is
    // kWrapped. To an unsigned 16-bit type it stays 40000 and is exact.
    const std::uint64_t modulus = std::uint64_t{1} << type.bits;
    const std::uint64_t low = static_cast<std::uint64_t>(integer) & (modulus - 1);
    const bool negative = type.kind == CNumberKind::kSigned && (low >> (type.bits - 1)) != 0;
    const std::int64_t kept =
        negative ? static_cast<std::int64_t>(low) - static_cast<std::int64_t>(modulus) : static_cast<std::int64_t>(low);
    if (kept != integer && result == CConversion::kExact) result = CConversion::kWrapped;
    integer = kept;
  } else if (type.kind == CNumberKind::kUnsigned && integer < 0) {
    return CConversion::kOutOfRange;
  }
  // The converted value is left as an integer with its floating part cleared.
  value.isFloat = false;
  value.integer = integer;
  value.real = 0.0;
  return result;
}

}  // namespace tapsmith
