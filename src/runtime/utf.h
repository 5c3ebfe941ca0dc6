// UTF-8 <-> UTF-16 conversion, one code point at a time. Texts are UTF-8
// inside the program; UTF-16 appears only at the platform's wide-character
// boundaries (clipboard, typed characters, window titles).
//
// Decoding never reads past the end of its input and refuses what cannot be
// represented faithfully: a malformed or truncated UTF-8 sequence, an
// overlong form, an encoded surrogate, a value above U+10FFFF, or an unpaired
// UTF-16 surrogate. Converters put U+FFFD in place of each such place and go
// on, so one stray byte in a pasted text costs one character, not the rest.
#pragma once

#include <cstddef>
#include <string_view>

namespace tapsmith {

inline constexpr char32_t kMaxCodePoint = 0x10FFFF;
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Typed characters arrive one UTF-16 unit at a time: a high surrogate waits
// for the low one that follows it.
constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr char32_t CombineSurrogates(char16_t high, char16_t low) {
  return 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
}

// Decodes the code point starting at `position` and advances `position` past
// it. Returns false (position unchanged) at the end or at an invalid sequence.
bool DecodeUtf8(std::string_view text, std::size_t& position, char32_t& codePoint) noexcept;
bool DecodeUtf16(std::u16string_view text, std::size_t& position, char32_t& codePoint) noexcept;

// The same, but an invalid place decodes as kReplacementCharacter: in UTF-8
// its maximal part (the longest start of a well-formed sequence there, at
// least one byte), in UTF-16 one unpaired surrogate. False only at the end.
bool DecodeUtf8Replacing(std::string_view text, std::size_t& position, char32_t& codePoint) noexcept;
bool DecodeUtf16Replacing(std::u16string_view text, std::size_t& position, char32_t& codePoint) noexcept;

// Encodes a valid code point (not a surrogate, at most U+10FFFF); returns the
// number of units written (1-4 bytes, 1-2 units), 0 for an invalid value.
std::size_t EncodeUtf8(char32_t codePoint, char (&out)[4]) noexcept;
std::size_t EncodeUtf16(char32_t codePoint, char16_t (&out)[2]) noexcept;

// What converting `text` gives, each invalid place counted as U+FFFD.
struct UtfExtent {
  std::size_t produced;  // output units
  std::size_t replaced;  // invalid places (0: the text is valid)
};
UtfExtent MeasureUtf8AsUtf16(std::string_view text) noexcept;
UtfExtent MeasureUtf16AsUtf8(std::u16string_view text) noexcept;

// Converts the whole text into `out`, which must hold the `produced` count
// given by the matching Measure function; returns the units written.
std::size_t ConvertUtf8ToUtf16(std::string_view text, char16_t* out) noexcept;
std::size_t ConvertUtf16ToUtf8(std::u16string_view text, char* out) noexcept;

// Number of code points in `text`, counting every byte that does not
// continue a sequence (so a cut never falls inside a character).
std::size_t CountUtf8Characters(std::string_view text) noexcept;
// Byte length of the first `characters` characters of `text`.
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t characters) noexcept;

}  // namespace tapsmith
