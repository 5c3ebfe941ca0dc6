/*
 * Each append sizes its space first, from the count or the measured converted length, then writes
 * straight into what AppendSpace returns. An empty result is skipped before AppendSpace runs.
 */
#include "runtime/text_string.h"

#include <cstring>

#include "runtime/utf.h"

namespace tapsmith {

void TextString::AppendRepeated(char byte, std::size_t count) {
  if (count == 0) return;
  std::memset(AppendSpace(count), static_cast<unsigned char>(byte), count);
}

void TextString::AppendWide(std::u16string_view text) {
  const UtfExtent extent = MeasureUtf16AsUtf8(text);
  if (extent.produced == 0) return;
  // The measured length equals what the conversion writes, because both replace bad input the same
  // way.
  ConvertUtf16ToUtf8(text, AppendSpace(extent.produced));
}

void WideString::AppendUtf8(std::string_view text) {
  const UtfExtent extent = MeasureUtf8AsUtf16(text);
  if (extent.produced == 0) return;
  ConvertUtf8ToUtf16(text, AppendSpace(extent.produced));
}

}  // namespace tapsmith
