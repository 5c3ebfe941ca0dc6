// Text strings: zero-terminated UTF-8 bytes with length and capacity, growing in
// 32-byte steps, allocated from the memory zones; and their UTF-16 variant
// (16-unit steps), used only at wide-character boundaries.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string_view>

#include "runtime/zone_string.h"

namespace tapsmith {

class TextString : private ZoneUnitString<char, 32> {
  using Storage = ZoneUnitString<char, 32>;

 public:
  TextString() noexcept = default;
  explicit TextString(std::string_view text) { Append(text); }
  TextString(const TextString& other) = default;
  TextString(TextString&& other) noexcept = default;
  TextString& operator=(const TextString& other) = default;
  TextString& operator=(TextString&& other) noexcept = default;
  ~TextString() = default;

  // Always zero-terminated; "" for an empty string.
  using Storage::CStr;
  using Storage::Data;
  using Storage::Length;
  using Storage::Capacity;
  using Storage::Empty;
  using Storage::View;

  using Storage::Clear;
  // Makes room for `bytes` bytes plus the terminator, in 32-byte steps.
  using Storage::Reserve;
  // Cuts the text to `length` bytes (no effect when it is shorter).
  using Storage::Truncate;

  void AppendChar(char byte) { AppendUnit(byte); }
  void AppendRepeated(char byte, std::size_t count);
  using Storage::Append;
  // Lengthens the text by `bytes` and returns where they start, for the
  // caller to fill (the terminator is already in place after them).
  using Storage::AppendSpace;
  // UTF-16 converted to UTF-8 (an unpaired surrogate becomes U+FFFD).
  void AppendWide(std::u16string_view text);

  bool operator==(std::string_view other) const noexcept { return View() == other; }
};

class WideString : private ZoneUnitString<char16_t, 16> {
  using Storage = ZoneUnitString<char16_t, 16>;

 public:
  WideString() noexcept = default;
  explicit WideString(std::u16string_view text) { Append(text); }
  WideString(const WideString& other) = default;
  WideString(WideString&& other) noexcept = default;
  WideString& operator=(const WideString& other) = default;
  WideString& operator=(WideString&& other) noexcept = default;
  ~WideString() = default;

  using Storage::CStr;
  using Storage::Length;
  using Storage::Capacity;
  using Storage::View;

  using Storage::Clear;
  using Storage::Reserve;
  // Cuts the text to `length` units (no effect when it is shorter).
  using Storage::Truncate;
  using Storage::AppendUnit;
  using Storage::Append;
  using Storage::AppendSpace;
  // UTF-8 converted to UTF-16 (each malformed sequence becomes U+FFFD).
  void AppendUtf8(std::string_view text);

  bool operator==(std::u16string_view other) const noexcept { return View() == other; }
};

// The system's own printf-like formatter (see format.cpp for its rules: fixed
// "g", three-digit exponents, the locale's decimal separator, "b" binary, "a"
// GUIDs). Appends to `out`. Arguments by conversion:
//   d i             int; with "l" a 64-bit integer (long long, std::int64_t)
//   u x X o b       unsigned int; with "l" a 64-bit unsigned value
//   f F g e E       a double, with "l" or "L" only: without them nothing is
//                   read and 0 is printed ("%.6lf", never "%.6f", for doubles)
//   p               any pointer (16 hexadecimal digits)
//   s               const char* (UTF-8); with "l" const char16_t* (UTF-16)
//   c               int (its low byte)
//   a A             pointer to a 16-byte identifier
//   "*"             int, for a width or precision
// Text arguments may point into `out` itself.
void AppendFormatted(TextString& out, const char* format, ...);
void AppendFormattedV(TextString& out, const char* format, va_list arguments);
// Convenience: a new string holding the formatted text.
TextString Formatted(const char* format, ...);

}  // namespace tapsmith
