// Text strings: zero-terminated UTF-8 bytes with length and capacity, growing in
// 32-byte steps, allocated from the memory zones; and their UTF-16 variant
// (16-unit steps), used only at wide-character boundaries.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string_view>

namespace tapsmith {

class TextString {
 public:
  TextString() noexcept = default;
  explicit TextString(std::string_view text);
  TextString(const TextString& other);
  TextString(TextString&& other) noexcept;
  TextString& operator=(const TextString& other);
  TextString& operator=(TextString&& other) noexcept;
  ~TextString();

  // Always zero-terminated; "" for an empty string.
  const char* CStr() const noexcept;
  char* Data() noexcept { return data_; }
  std::size_t Length() const noexcept { return length_; }
  std::size_t Capacity() const noexcept { return capacity_; }
  bool Empty() const noexcept { return length_ == 0; }
  std::string_view View() const noexcept { return {CStr(), length_}; }

  void Clear() noexcept;
  // Makes room for `bytes` bytes plus the terminator, in 32-byte steps.
  void Reserve(std::size_t bytes);
  // Cuts the text to `length` bytes (no effect when it is shorter).
  void Truncate(std::size_t length) noexcept;

  void AppendChar(char byte);
  void AppendRepeated(char byte, std::size_t count);
  void Append(std::string_view bytes);
  // Lengthens the text by `bytes` and returns where they start, for the
  // caller to fill (the terminator is already in place after them).
  char* AppendSpace(std::size_t bytes);
  // UTF-16 converted to UTF-8 (stops at an unpaired or invalid unit).
  void AppendWide(std::u16string_view text);

  bool operator==(std::string_view other) const noexcept { return View() == other; }

 private:
  char* data_ = nullptr;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
};

class WideString {
 public:
  WideString() noexcept = default;
  explicit WideString(std::u16string_view text);
  WideString(const WideString& other);
  WideString(WideString&& other) noexcept;
  WideString& operator=(const WideString& other);
  WideString& operator=(WideString&& other) noexcept;
  ~WideString();

  const char16_t* CStr() const noexcept;
  std::size_t Length() const noexcept { return length_; }
  std::size_t Capacity() const noexcept { return capacity_; }
  std::u16string_view View() const noexcept { return {CStr(), length_}; }

  void Clear() noexcept;
  void Reserve(std::size_t units);
  // Cuts the text to `length` units (no effect when it is shorter).
  void Truncate(std::size_t length) noexcept;
  void AppendUnit(char16_t unit);
  void Append(std::u16string_view units);
  char16_t* AppendSpace(std::size_t units);
  // UTF-8 converted to UTF-16 (stops at a malformed byte or above U+10FFFF).
  void AppendUtf8(std::string_view text);

  bool operator==(std::u16string_view other) const noexcept { return View() == other; }

 private:
  char16_t* data_ = nullptr;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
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
