// SI prefixes, number formatting and the parser of the number fields.
#include "toolkit/number_text.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tapsmith {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number at `p`: an optional sign, digits, '.' or ',' and fraction
// digits, copied in the C form "-123.45" into `out`. Returns where it ends;
// `digits` tells whether any digit was seen.
size_t ReadDecimal(std::string_view text, size_t p, TextString& out, bool& digits) {
  digits = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    if (text[p] == '-') out.AppendChar('-');
    ++p;
  }
  while (p < text.size() && IsDigit(text[p])) {
    out.AppendChar(text[p++]);
    digits = true;
  }
  if (p < text.size() && (text[p] == '.' || text[p] == ',')) {
    out.AppendChar('.');
    ++p;
    while (p < text.size() && IsDigit(text[p])) {
      out.AppendChar(text[p++]);
      digits = true;
    }
  }
  return p;
}

// strtod in the C locale, whatever the process's locale is.
double ToDouble(const char* text) {
  static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return cLocale ? strtod_l(text, nullptr, cLocale) : std::strtod(text, nullptr);
}

TextString WithoutLeadingSpaces(TextString text) {
  std::string_view view = text.View();
  size_t first = view.find_first_not_of(' ');
  if (first == 0) return text;
  return TextString(first == std::string_view::npos ? std::string_view() : view.substr(first));
}

}  // namespace

SiPrefix ChooseSiPrefix(double value, int32_t resolution) {
  double a = std::fabs(value);
  if (a <= 3000.0 && resolution <= 0) return {' ', 1.0, 0};
  if (a <= 3e6 && resolution <= 3) return {'k', 1e3, 3};
  if (a <= 3e9 && resolution <= 6) return {'M', 1e6, 6};
  if (a <= 3e12 && resolution <= 9) return {'G', 1e9, 9};
  return {'T', 1e12, 12};
}

bool PrefixOfLetter(uint32_t codePoint, SiPrefix& out) {
  switch (codePoint) {
    case ' ': out = {' ', 1.0, 0}; return true;
    case 'k': case 'K': out = {'k', 1e3, 3}; return true;
    case 'm': case 'M': out = {'M', 1e6, 6}; return true;
    case 'g': case 'G': out = {'G', 1e9, 9}; return true;
    case 't': case 'T': out = {'T', 1e12, 12}; return true;
    default: return false;
  }
}

TextString FormatFixed(double shown, int32_t intDigits, int32_t decimals) {
  decimals = decimals < 0 ? 0 : decimals;
  int32_t width = intDigits + decimals + (decimals != 0 ? 1 : 0);
  return WithoutLeadingSpaces(Formatted("%0*.*lf", width, decimals, shown));
}

TextString FormatExponential(double shown, int32_t intDigits) {
  return WithoutLeadingSpaces(Formatted("%0*.lg", intDigits, shown));
}

double ParseFieldNumber(std::string_view text) {
  size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  TextString number;
  bool digits = false;
  p = ReadDecimal(text, p, number, digits);
  if (!digits) return 0.0;
  double fraction = 0.0;  // of a fractional exponent, applied after the conversion
  if (p + 1 < text.size() && (text[p] == 'e' || text[p] == 'E') &&
      (IsDigit(text[p + 1]) || text[p + 1] == '+' || text[p + 1] == '-')) {
    TextString exponentText;
    bool exponentDigits = false;
    ReadDecimal(text, p + 1, exponentText, exponentDigits);
    double exponent = exponentDigits ? ToDouble(exponentText.CStr()) : 0.0;
    // The whole part goes into the conversion, which rounds once and never
    // meets infinity times zero; beyond +-99999 the result is 0 or infinite
    // anyway.
    double whole = std::fmax(-99999.0, std::fmin(99999.0, std::trunc(exponent)));
    if (std::fabs(exponent) < 99999.0) fraction = exponent - whole;
    AppendFormatted(number, "e%d", static_cast<int>(whole));
  }
  double value = ToDouble(number.CStr());
  if (fraction != 0.0 && value != 0.0) value *= std::pow(10.0, fraction);
  return value;
}

}  // namespace tapsmith
