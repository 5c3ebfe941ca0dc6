// UTF-8 decoding for text drawing and measuring: never fails, never reads past
// the end, and turns every byte that does not start a valid sequence into one
// replacement character.
#include "platform/font.h"

namespace tapsmith {

bool NextCodePoint(std::string_view utf8, std::size_t& position, char32_t& codePoint) {
  if (position >= utf8.size()) return false;
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(utf8[i]); };
  uint8_t lead = byte(position);
  if (lead < 0x80) {
    codePoint = lead;
    ++position;
    return true;
  }
  std::size_t length;
  char32_t value;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    length = 0, value = 0, minimum = 0;  // continuation byte, C0, C1 or F5..FF
  }
  bool valid = length != 0 && utf8.size() - position >= length;
  for (std::size_t i = 1; valid && i < length; ++i) {
    uint8_t next = byte(position + i);
    if ((next & 0xC0) != 0x80) valid = false;
    value = (value << 6) | (next & 0x3F);
  }
  if (valid && (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) valid = false;
  if (!valid) {
    codePoint = 0xFFFD;
    ++position;
    return true;
  }
  codePoint = value;
  position += length;
  return true;
}

}  // namespace tapsmith
