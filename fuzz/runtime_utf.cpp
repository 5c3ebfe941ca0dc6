// Fuzzes the UTF-8 and UTF-16 decoders (clipboard text and typed characters
// come from outside): the valid prefix must convert to the other form and
// back to the same units, and the text strings must agree with the module.
#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/text_string.h"
#include "runtime/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const tapsmith::UtfExtent utf8 = tapsmith::MeasureUtf8AsUtf16(bytes);
  tapsmith::WideString wide;
  wide.AppendUtf8(bytes);
  if (wide.Length() != utf8.produced) __builtin_trap();
  tapsmith::TextString back;
  back.AppendWide(wide.View());
  if (back.View() != bytes.substr(0, utf8.consumed)) __builtin_trap();

  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  const tapsmith::UtfExtent utf16 = tapsmith::MeasureUtf16AsUtf8(units);
  tapsmith::TextString narrow;
  narrow.AppendWide(units);
  if (narrow.Length() != utf16.produced) __builtin_trap();
  tapsmith::WideString again;
  again.AppendUtf8(narrow.View());
  if (again.View() != std::u16string_view(units).substr(0, utf16.consumed)) __builtin_trap();
  return 0;
}
