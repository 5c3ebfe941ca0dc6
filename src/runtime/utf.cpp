#include "runtime/utf.h"

namespace tapsmith {

namespace {

constexpr bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
constexpr bool IsSurrogate(char32_t value) { return value >= 0xD800 && value <= 0xDFFF; }

}  // namespace

bool DecodeUtf8(std::string_view text, std::size_t& position, char32_t& codePoint) noexcept {
  if (position >= text.size()) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + position;
  const std::size_t available = text.size() - position;
  const unsigned char lead = bytes[0];
  std::size_t count;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    ++position;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    count = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return false;  // a continuation byte or 0xF8-0xFF cannot start a sequence
  }
  if (available < count) return false;
  for (std::size_t i = 1; i < count; ++i) {
    if (!IsContinuation(bytes[i])) return false;
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  if (value < minimum || value > kMaxCodePoint || IsSurrogate(value)) return false;
  codePoint = value;
  position += count;
  return true;
}

bool DecodeUtf16(std::u16string_view text, std::size_t& position, char32_t& codePoint) noexcept {
  if (position >= text.size()) return false;
  const char32_t first = text[position];
  if (IsLowSurrogate(first)) return false;
  if (!IsHighSurrogate(first)) {
    codePoint = first;
    ++position;
    return true;
  }
  if (position + 1 >= text.size()) return false;
  const char32_t second = text[position + 1];
  if (!IsLowSurrogate(second)) return false;
  codePoint = CombineSurrogates(static_cast<char16_t>(first), static_cast<char16_t>(second));
  position += 2;
  return true;
}

std::size_t EncodeUtf8(char32_t codePoint, char (&out)[4]) noexcept {
  if (codePoint > kMaxCodePoint || IsSurrogate(codePoint)) return 0;
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

std::size_t EncodeUtf16(char32_t codePoint, char16_t (&out)[2]) noexcept {
  if (codePoint > kMaxCodePoint || IsSurrogate(codePoint)) return 0;
  if (codePoint < 0x10000) {
    out[0] = static_cast<char16_t>(codePoint);
    return 1;
  }
  const char32_t offset = codePoint - 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
  return 2;
}

UtfExtent MeasureUtf8AsUtf16(std::string_view text) noexcept {
  UtfExtent extent{0, 0};
  char32_t codePoint;
  while (DecodeUtf8(text, extent.consumed, codePoint)) extent.produced += codePoint >= 0x10000 ? 2 : 1;
  return extent;
}

UtfExtent MeasureUtf16AsUtf8(std::u16string_view text) noexcept {
  UtfExtent extent{0, 0};
  char32_t codePoint;
  while (DecodeUtf16(text, extent.consumed, codePoint)) {
    extent.produced += codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
  }
  return extent;
}

std::size_t ConvertUtf8ToUtf16(std::string_view text, char16_t* out) noexcept {
  std::size_t position = 0;
  std::size_t written = 0;
  char32_t codePoint;
  char16_t units[2];
  while (DecodeUtf8(text, position, codePoint)) {
    const std::size_t count = EncodeUtf16(codePoint, units);
    for (std::size_t i = 0; i < count; ++i) out[written++] = units[i];
  }
  return written;
}

std::size_t ConvertUtf16ToUtf8(std::u16string_view text, char* out) noexcept {
  std::size_t position = 0;
  std::size_t written = 0;
  char32_t codePoint;
  char bytes[4];
  while (DecodeUtf16(text, position, codePoint)) {
    const std::size_t count = EncodeUtf8(codePoint, bytes);
    for (std::size_t i = 0; i < count; ++i) out[written++] = bytes[i];
  }
  return written;
}

std::size_t CountUtf8Characters(std::string_view text) noexcept {
  std::size_t count = 0;
  for (unsigned char byte : text) count += IsContinuation(byte) ? 0 : 1;
  return count;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t characters) noexcept {
  std::size_t position = 0;
  while (position < text.size()) {
    if (!IsContinuation(static_cast<unsigned char>(text[position]))) {
      if (characters == 0) break;
      --characters;
    }
    ++position;
  }
  return position;
}

}  // namespace tapsmith
