// Fuzzes the UTF-8 and UTF-16 decoders (clipboard text and typed characters
// come from outside): conversion must produce exactly the measured length and
// only valid text; valid input must convert to the other form and back to the
// same units, and converted text must survive a second round trip unchanged.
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
  if (tapsmith::MeasureUtf16AsUtf8(wide.View()).replaced != 0) __builtin_trap();
  tapsmith::TextString back;
  back.AppendWide(wide.View());
  if (utf8.replaced == 0 && back.View() != bytes) __builtin_trap();
  tapsmith::WideString wideAgain;
  wideAgain.AppendUtf8(back.View());
  if (wideAgain.View() != wide.View()) __builtin_trap();

  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  const tapsmith::UtfExtent utf16 = tapsmith::MeasureUtf16AsUtf8(units);
  tapsmith::TextString narrow;
  narrow.AppendWide(units);
  if (narrow.Length() != utf16.produced) __builtin_trap();
  if (tapsmith::MeasureUtf8AsUtf16(narrow.View()).replaced != 0) __builtin_trap();
  tapsmith::WideString again;
  again.AppendUtf8(narrow.View());
  if (utf16.replaced == 0 && again.View() != std::u16string_view(units)) __builtin_trap();
  tapsmith::TextString narrowAgain;
  narrowAgain.AppendWide(again.View());
  if (narrowAgain.View() != narrow.View()) __builtin_trap();
  return 0;
}
