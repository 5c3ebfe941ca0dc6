// Text helpers shared by the settings file formats (INI and registry export):
// blanks are spaces, tabs and stray carriage returns; names compare without
// regard to ASCII case.
#pragma once

#include <cstddef>
#include <string_view>

namespace tapsmith {

// ASCII upper-case letters to lower case; every other byte unchanged.
inline char FoldAsciiCase(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` without leading and trailing blanks.
std::string_view TrimBlanks(std::string_view text) noexcept;
// Equal names up to ASCII case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) noexcept;
// The value of a hexadecimal digit of either case; -1 for any other byte.
int HexDigit(char c) noexcept;
// 3 when `text` starts with the UTF-8 byte order mark, otherwise 0.
std::size_t ByteOrderMarkLength(std::string_view text) noexcept;

}  // namespace tapsmith
