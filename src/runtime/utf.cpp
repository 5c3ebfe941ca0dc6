/*
 * Converts between UTF-8, UTF-16 and code points, and all UTF-8 validation goes through ReadUtf8.
 * The strict decoders stop at a malformed sequence. The replacing decoders turn it into U+FFFD and
 * step past it. The Measure functions step exactly as the replacing decoders do, so the count they
 * report equals the units the matching Convert function then writes. Callers size a buffer with a
 * Measure function and fill it with the Convert function.
 */
#include "runtime/utf.h"

namespace tapsmith {

namespace {

constexpr bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
constexpr bool IsSurrogate(char32_t value) { return value >= 0xD800 && value <= 0xDFFF; }

// Reads the sequence at `position`: its length when it is well formed (the
// code point in `codePoint`), otherwise 0 with `invalidLength` set to its
// maximal part. Well-formed sequences follow the table of the Unicode
// standard: the second byte's range depends on the lead byte, which rules out
// overlong forms, encoded surrogates and values above U+10FFFF at once.
std::size_t ReadUtf8(std::string_view text, std::size_t position, char32_t& codePoint,
                     std::size_t& invalidLength) noexcept {
  // Callers guarantee position < text.size(), so reading the lead byte is in range.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + position;
  const std::size_t available = text.size() - position;
  const unsigned char lead = bytes[0];
  invalidLength = 1;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t count;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3;
    // These bounds narrow the second byte. E0 needs at least A0, which excludes overlong
    // three-byte forms, and ED allows at most 9F, which excludes surrogates (ED A0 80 would be
    // U+D800). F0 needs at least 90, excluding overlong four-byte forms, and F4 allows at most 8F,
    // keeping values at or below U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;  // a continuation byte, C0, C1 or F5-FF cannot start a sequence
  }
  // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For example, E2 82
  // AC gives 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
  char32_t value = lead & (0x7F >> count);
  for (std::size_t i = 1; i < count; ++i) {
    // A sequence cut off by the end of the text is malformed, and its valid prefix becomes the
    // invalid part.
    if (i >= available) return 0;
    const unsigned char byte = bytes[i];
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return 0;
    value = (value << 6) | (byte & 0x3F);
    // Grows the maximal invalid part only after a byte passes. For example, with E2 82 41 the 41
    // fails with invalidLength 2, so a replacing decoder skips E2 82 as one U+FFFD and resumes at
    // 41.
    invalidLength = i + 1;
  }
  codePoint = value;
  return count;
}

}  // namespace

bool DecodeUtf8(std::string_view text, std::size_t& position, char32_t& codePoint) noexcept {
  if (position >= text.size()) return false;
  std::size_t invalidLength;
  char32_t value;
  const std::size_t length = ReadUtf8(text, position, value, invalidLength);
  // On a malformed sequence, position is left unchanged, so a caller tells an error from the end
  // by position < text.size().
  if (length == 0) return false;
  codePoint = value;
  position += length;
  return true;
}

bool DecodeUtf8Replacing(std::string_view text, std::size_t& position, char32_t& codePoint) noexcept {
  if (position >= text.size()) return false;
  std::size_t invalidLength;
  const std::size_t length = ReadUtf8(text, position, codePoint, invalidLength);
  if (length == 0) codePoint = kReplacementCharacter;
  // Advancing by the invalid part, which is at least 1, guarantees progress on any input.
  position += length ? length : invalidLength;
  return true;
}

bool DecodeUtf16(std::u16string_view text, std::size_t& position, char32_t& codePoint) noexcept {
  if (position >= text.size()) return false;
  const char32_t first = text[position];
  // A lone low surrogate, or a high surrogate at the end or without a low one after it, fails and
  // leaves position unchanged.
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

bool DecodeUtf16Replacing(std::u16string_view text, std::size_t& position, char32_t& codePoint) noexcept {
  if (position >= text.size()) return false;
  if (!DecodeUtf16(text, position, codePoint)) {
    codePoint = kReplacementCharacter;
    // Skips just one unit, so in a high surrogate followed by an ordinary unit, that unit is still
    // decoded next.
    ++position;
  }
  return true;
}

std::size_t EncodeUtf8(char32_t codePoint, char (&out)[4]) noexcept {
  // Returns 0 for surrogates and values above the maximum, so the caller writes nothing.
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
  // For example, U+1F600 has offset 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
  // 0xDE00.
  const char32_t offset = codePoint - 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
  return 2;
}

UtfExtent MeasureUtf8AsUtf16(std::string_view text) noexcept {
  UtfExtent extent{0, 0};
  for (std::size_t position = 0; position < text.size();) {
    char32_t codePoint;
    std::size_t invalidLength;
    std::size_t length = ReadUtf8(text, position, codePoint, invalidLength);
    if (length == 0) {
      length = invalidLength;
      codePoint = kReplacementCharacter;
      ++extent.replaced;
    }
    position += length;
    // Replacement and BMP code points take one UTF-16 unit, and those at or above U+10000 take a
    // surrogate pair.
    extent.produced += codePoint >= 0x10000 ? 2 : 1;
  }
  return extent;
}

UtfExtent MeasureUtf16AsUtf8(std::u16string_view text) noexcept {
  UtfExtent extent{0, 0};
  std::size_t position = 0;
  char32_t codePoint = 0;
  while (position < text.size()) {
    if (!DecodeUtf16(text, position, codePoint)) {
      codePoint = kReplacementCharacter;
      ++position;
      ++extent.replaced;
    }
    extent.produced += codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
  }
  return extent;
}

// `out` must hold MeasureUtf8AsUtf16(text).produced units, because nothing here checks its size.
std::size_t ConvertUtf8ToUtf16(std::string_view text, char16_t* out) noexcept {
  std::size_t position = 0;
  std::size_t written = 0;
  char32_t codePoint;
  char16_t units[2];
  while (DecodeUtf8Replacing(text, position, codePoint)) {
    const std::size_t count = EncodeUtf16(codePoint, units);
    for (std::size_t i = 0; i < count; ++i) out[written++] = units[i];
  }
  return written;
}

// `out` must hold MeasureUtf16AsUtf8(text).produced bytes, and no terminator is written.
std::size_t ConvertUtf16ToUtf8(std::u16string_view text, char* out) noexcept {
  std::size_t position = 0;
  std::size_t written = 0;
  char32_t codePoint;
  char bytes[4];
  while (DecodeUtf16Replacing(text, position, codePoint)) {
    const std::size_t count = EncodeUtf8(codePoint, bytes);
    for (std::size_t i = 0; i < count; ++i) out[written++] = bytes[i];
  }
  return written;
}

std::size_t CountUtf8Characters(std::string_view text) noexcept {
  std::size_t count = 0;
  // Counts non-continuation bytes without validating. A stray continuation byte adds nothing here,
  // while the replacing decoder turns it into one U+FFFD.
  for (unsigned char byte : text) count += IsContinuation(byte) ? 0 : 1;
  return count;
}

// Returns the byte offset where character number `characters` starts, or text.size() when there
// are fewer. For example, with "aéb" (61 C3 A9 62) and characters 2, the search passes 61 and C3,
// skips A9, and stops at 62, returning 3.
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
