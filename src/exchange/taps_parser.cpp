/*
 * Turns a block of text into tap values, and converts the parse settings to and from their
 * selector labels. ParseTaps may first cut a C/C++ declaration down to its initialiser. It then
 * walks the text field by field: it skips to a byte that can start a number, takes the field up to
 * the next separator, and hands it to ConvertTapsNumber, which reads only the field's leading
 * number. After the walk it suggests a data format from the values and mirrors them for
 * half-filter input; TapsScaleFactor and ScaleTaps later bring the written values to the filter's
 * full scale.
 */
#include "exchange/taps_parser.h"

#include <cmath>

#include "exchange/taps_number.h"

namespace tapsmith {
namespace {

// Length of the UTF-8 character starting at text[position]; a malformed
// sequence counts as one character per byte, so a walk never skips a byte
// that could be an ASCII delimiter.
std::size_t Utf8CharacterLength(std::string_view text, std::size_t position) {
  // Lead bytes 0xF0–0xF4 announce 4 bytes, 0xE0–0xEF 3 and 0xC2–0xDF 2; any other byte,
  // continuation bytes and 0xF5–0xFF included, stands alone. For example, 0xE2 followed by two
  // bytes of the form 10xxxxxx gives 3.
  const auto lead = static_cast<unsigned char>(text[position]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else if (lead >= 0xE0) length = lead <= 0xEF ? 3 : 1;
  else if (lead >= 0xC2) length = 2;
  // The caller keeps position inside the view, so the subtraction is at least 1; a sequence cut
  // short by the view's end counts as one byte instead of reading beyond it.
  if (length > text.size() - position) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    // A following byte not of the form 10xxxxxx makes the whole sequence count as one byte.
    if ((static_cast<unsigned char>(text[position + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// Byte position of the first character equal to `delimiter`, walking by whole
// characters; text.size() when there is none.
std::size_t FindCharacter(std::string_view text, char delimiter) {
  std::size_t position = 0;
  while (position < text.size()) {
    if (text[position] == delimiter) return position;
    // Stepping by whole characters means the search lands only on lead bytes or ASCII bytes.
    position += Utf8CharacterLength(text, position);
  }
  return text.size();
}

// An index outside the table falls to the default and splits on ";". The line choice matches
// either byte, so a CRLF pair is two separators, which the skip after each field absorbs.
bool IsSeparator(std::uint32_t separator, char byte) {
  switch (separator) {
    case kTapsSeparatorComma: return byte == ',';
    case kTapsSeparatorSpace: return byte == ' ';
    case kTapsSeparatorTab: return byte == '\t';
    case kTapsSeparatorLine: return byte == '\r' || byte == '\n';
    default: return byte == ';';
  }
}

// Only '-' and digits open a field, so a leading '+' or '.' is skipped: ".5" starts its field at
// the '5' and gives 5.
bool StartsNumber(char byte) { return byte == '-' || (byte >= '0' && byte <= '9'); }

// Index of the highest set bit of the low 32 bits of round(|v|), halves up;
// 0 for zero. Exact for every double, infinities giving 0.
unsigned HighestBitOfRounded(double value) {
  // Worked case: -5.5 rounds to 6, binary 110, giving 2; 0.4 rounds to 0, giving 0.
  const double rounded = std::floor(std::fabs(value) + 0.5);
  if (!std::isfinite(rounded)) return 0;
  // The remainder modulo 2^32 always fits the cast; 2^32 + 3 keeps 3 and gives bit 1.
  const auto low = static_cast<std::uint32_t>(std::fmod(rounded, 4294967296.0));
  unsigned bit = 0;
  // Shifting from low >> 1 counts only the positions above bit 0, so both 0 and 1 give 0.
  for (std::uint32_t rest = low >> 1; rest != 0; rest >>= 1) ++bit;
  return bit;
}

// Compares whole texts exactly, case included; a text naming no entry gives 0.
template <std::size_t Count>
std::uint32_t ResolveChoice(const char* const (&labels)[Count], std::string_view text) {
  for (std::uint32_t i = 0; i < Count; ++i) {
    if (text == labels[i]) return i;
  }
  return 0;
}

template <std::size_t Count>
std::string_view LabelOfChoice(const char* const (&labels)[Count], std::uint32_t index) {
  return labels[index < Count ? index : 0];
}

}  // namespace

// The source format resolves through the table that includes "Auto", so "Auto" becomes 2 and
// survives a round trip through the store.
TapsParseSettings TapsParseSettingsFromLabels(const TapsParseLabels& labels) {
  return {ResolveChoice(kTapsSourceFormatWithAutoLabels, labels.sourceFormat),
          ResolveChoice(kTapsSeparatorLabels, labels.separator),
          ResolveChoice(kTapsDecimalPointLabels, labels.decimalPoint),
          ResolveChoice(kTapsAvailableLabels, labels.available)};
}

TapsParseLabels TapsParseLabelsOf(const TapsParseSettings& settings) {
  return {LabelOfChoice(kTapsSourceFormatWithAutoLabels, settings.sourceFormat),
          LabelOfChoice(kTapsSeparatorLabels, settings.separator),
          LabelOfChoice(kTapsDecimalPointLabels, settings.decimalPoint),
          LabelOfChoice(kTapsAvailableLabels, settings.available)};
}

// Trace: "const double h[] = { 1, 2 };" loses everything up to "=", then everything up to "{",
// then everything from "}" on, leaving " 1, 2 ". A missing "=" or "{" leaves the text as it was
// for the next step; a missing "}" keeps the rest.
std::string_view StripCppDeclaration(std::string_view text) {
  for (const char delimiter : {'=', '{'}) {
    const std::size_t found = FindCharacter(text, delimiter);
    if (found < text.size()) text.remove_prefix(found + 1);
  }
  return text.substr(0, FindCharacter(text, '}'));
}

void ParseTaps(std::string_view text, const TapsParseSettings& settings, TapsParseResult& result) {
  std::uint32_t separator = settings.separator;
  // Any decimal setting other than the comma entry means '.'.
  char decimalPoint = settings.decimalPoint == kTapsDecimalComma ? ',' : '.';
  // Only the "C/C++" index strips the declaration; "Auto" and any other value parse as plain text.
  if (settings.sourceFormat == kTapsSourceCpp) {
    text = StripCppDeclaration(text);
    separator = kTapsSeparatorComma;
    decimalPoint = '.';
  }

  ZoneVector<double>& values = result.sourceValues;
  // The result object is reused, so earlier values are dropped first.
  values.clear();
  bool decimalPointSeen = false;
  std::size_t position = 0;
  const std::size_t size = text.size();
  // Each round first skips to a byte that can start a number; reaching the end there ends the
  // parse.
  while (true) {
    while (position < size && !StartsNumber(text[position])) ++position;
    if (position == size) break;

    // The field runs to the next separator byte and may hold trailing text, of which the
    // conversion reads only the leading number. The chosen decimal point appearing in any field
    // marks all values as floating point.
    std::size_t fieldEnd = position;
    while (fieldEnd < size && !IsSeparator(separator, text[fieldEnd])) {
      if (text[fieldEnd] == decimalPoint) decimalPointSeen = true;
      ++fieldEnd;
    }
    // The conversion takes both "." and ",", so the chosen decimal point needs
    // no rewriting; it must only stay inside its field.
    const TapsNumber number = ConvertTapsNumber(text.substr(position, fieldEnd - position));
    // A field whose start converts to nothing ends the parse; the values found so far are kept.
    if (number.consumed == 0) break;
    values.push_back(number.value);

    // Runs of separators are skipped together, so "1;;2" gives 1 and 2 with no empty value between
    // them.
    position = fieldEnd;
    while (position < size && IsSeparator(separator, text[position])) ++position;
    if (position == size) break;
  }

  // Worked case with the ";" separator: "1.5;2" contains '.', giving format 0; "3;-100" has 100 as
  // its largest magnitude, highest bit 6, giving width 8. The suggestion is taken before the
  // mirroring, which only copies values and so leaves the largest magnitude unchanged.
  result.suggestedDataFormat = decimalPointSeen ? 0 : SuggestedIntegerWidth(values.data(), values.size());

  ExpandHalfTaps(values, settings.available);
}

// The +2 adds one because a bit index is one less than a bit count, and one more for the sign.
// Example: 127 has bit 6 and gives 8 bits (holding -128..127); 128 has bit 7 and gives 9. With no
// values, highestBit stays 0 and the result is 2.
std::uint32_t SuggestedIntegerWidth(const double* values, std::size_t count) {
  unsigned highestBit = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned bit = HighestBitOfRounded(values[i]);
    if (bit > highestBit) highestBit = bit;
  }
  return highestBit + 2 > 32 ? 32 : highestBit + 2;
}

void ExpandHalfTaps(ZoneVector<double>& values, std::uint32_t available) {
  const std::size_t count = values.size();
  if (count == 0) return;
  if (available == kTapsAvailableHalf) {
    // The final size is reserved before the loop because each push_back reads an element of the
    // same vector.
    values.reserve(2 * count);
    // Trace with a, b, c: "Half" gives a b c c b a.
    for (std::size_t i = count; i-- > 0;) values.push_back(values[i]);
  } else if (available == kTapsAvailableHalfPlusOne) {
    values.reserve(2 * count - 1);
    // Starting one position lower leaves the last value out of the mirror, so a b c gives a b c b
    // a, and a single value gets nothing appended.
    for (std::size_t i = count - 1; i-- > 0;) values.push_back(values[i]);
  }
}

double TapsScaleFactor(std::uint32_t dataFormat) {
  // Example: k = 16 gives 2^-15, so 16384 maps to 0.5 and 32767 to just under 1.0; k = 1 gives 1.
  return dataFormat == 0 ? 1.0 : std::ldexp(1.0, -static_cast<int>(dataFormat - 1));
}

void ScaleTaps(const ZoneVector<double>& source, std::uint32_t dataFormat, ZoneVector<double>& internal) {
  const double factor = TapsScaleFactor(dataFormat);
  // internal is resized to the source's length, so whatever it held before is replaced.
  internal.resize(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) internal[i] = source[i] * factor;
}

}  // namespace tapsmith
