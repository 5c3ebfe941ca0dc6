// UTF-8 decoding for text drawing and measuring: never fails, never reads past
// the end, and turns every byte that does not start a valid sequence into one
// replacement character.
#include "platform/font.h"
#include "runtime/utf.h"

namespace tapsmith {

bool NextCodePoint(std::string_view utf8, std::size_t& position, char32_t& codePoint) {
  if (position >= utf8.size()) return false;
  if (!DecodeUtf8(utf8, position, codePoint)) {
    codePoint = 0xFFFD;
    ++position;
  }
  return true;
}

}  // namespace tapsmith
