// Taps text parser: turns a block of text (a file's bytes or the clipboard's
// text as UTF-8) into tap values. Lenient by design: it skips whatever cannot
// start a number, takes the first number of each field and never fails; an
// unusable text simply yields fewer values. Linear in the text's length and
// safe on any bytes, NULs included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/memory_zone.h"

namespace tapsmith {

// Selector entries of the four parse choices; the index is the setting.
inline constexpr const char* kTapsSourceFormatLabels[] = {"Text", "C/C++"};
// The source formats with "Auto" as a third entry, for a selector that offers
// it: it comes after the two original formats, so a stored index or label of
// those keeps its meaning. "Auto" is read by ReadTapsAuto (through TapsLoad),
// not by ParseTaps.
inline constexpr const char* kTapsSourceFormatWithAutoLabels[] = {"Text", "C/C++", "Auto"};
inline constexpr const char* kTapsSeparatorLabels[] = {";", ",", "SPACE", "TAB", "CR or LF"};
inline constexpr const char* kTapsDecimalPointLabels[] = {".", ","};
inline constexpr const char* kTapsAvailableLabels[] = {"All", "Half", "Half+1"};

enum TapsSourceFormat : std::uint32_t { kTapsSourceText = 0, kTapsSourceCpp = 1, kTapsSourceAuto = 2 };
enum TapsSeparator : std::uint32_t {
  kTapsSeparatorSemicolon = 0,
  kTapsSeparatorComma = 1,
  kTapsSeparatorSpace = 2,
  kTapsSeparatorTab = 3,
  kTapsSeparatorLine = 4,
};
enum TapsDecimalPoint : std::uint32_t { kTapsDecimalDot = 0, kTapsDecimalComma = 1 };
enum TapsAvailable : std::uint32_t { kTapsAvailableAll = 0, kTapsAvailableHalf = 1, kTapsAvailableHalfPlusOne = 2 };

struct TapsParseSettings {
  std::uint32_t sourceFormat = kTapsSourceText;
  std::uint32_t separator = kTapsSeparatorSemicolon;
  std::uint32_t decimalPoint = kTapsDecimalDot;
  std::uint32_t available = kTapsAvailableAll;
};

struct TapsParseResult {
  // The numbers as written, in text order, after the half expansion.
  ZoneVector<double> sourceValues;
  // Data format index the values look written in: 0 floating point, else the
  // width of a signed integer (2 to 32).
  std::uint32_t suggestedDataFormat = 2;
};

// The four choices as the settings store keeps them: each as the text of its
// selector entry ("Auto" included). A text that names no entry gives entry 0,
// so an empty store gives "Text", ";", "." and "All".
struct TapsParseLabels {
  std::string_view sourceFormat;
  std::string_view separator;
  std::string_view decimalPoint;
  std::string_view available;
};
TapsParseSettings TapsParseSettingsFromLabels(const TapsParseLabels& labels);
// The entries' texts; an index beyond a table gives its entry 0.
TapsParseLabels TapsParseLabelsOf(const TapsParseSettings& settings);

// "C/C++" source: keeps the part of a declaration between the braces of its
// initialiser (after the first "=", after the first "{", before the first "}").
std::string_view StripCppDeclaration(std::string_view text);

// Parses `text` in the "Text" or "C/C++" format ("Auto" and out-of-range
// settings count as their entry 0). In "C/C++" mode the declaration is
// stripped first and the separator and decimal point are forced to "," and
// ".".
void ParseTaps(std::string_view text, const TapsParseSettings& settings, TapsParseResult& result);

// The integer width that holds every value with its sign: the highest set
// bit of round(|v|) (halves up, low 32 bits) plus 2, at most 32; 2 for none.
std::uint32_t SuggestedIntegerWidth(const double* values, std::size_t count);

// "Half": appends the values in reverse order (2n values); "Half+1": appends
// all but the last in reverse order (2n - 1 values, the last one the
// centre); "All" or no values: nothing.
void ExpandHalfTaps(ZoneVector<double>& values, std::uint32_t available);

// Scale of a source value written in data format `dataFormat` to the filter's
// range (full scale 1.0): 1 for floating point, 2^-(k-1) for a k-bit integer.
double TapsScaleFactor(std::uint32_t dataFormat);

// internal[i] = source[i] × TapsScaleFactor(dataFormat).
void ScaleTaps(const ZoneVector<double>& source, std::uint32_t dataFormat, ZoneVector<double>& internal);

}  // namespace tapsmith
