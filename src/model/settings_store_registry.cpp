/*
 * Encodes settings for one registry-style key: integers become dword or qword values, single
 * booleans dwords, arrays and raw bytes binary values, texts UTF-16LE strings and floats decimal
 * text. Begin and End count nesting in openCount_; the first begin opens the key or, for writing,
 * creates it, and the last end closes it. Reading also accepts kinds other than the ones written
 * where a conversion exists, such as a dword read as a float or a binary value as an integer
 * array.
 */
#include "model/settings_store_registry.h"

#include <charconv>
#include <cstring>

#include "runtime/utf.h"

namespace tapsmith {

namespace {

// Texts the program keeps are UTF-8, but a file name on this platform may
// hold any bytes. A byte that is not part of valid UTF-8 is stored as the
// lone surrogate U+DC80 + byte (as POSIX file name APIs commonly do), so such
// a text comes back byte for byte instead of being cut at the first odd byte.
constexpr char16_t kEscapedByteBase = 0xDC00;

// Little-endian, low byte first: unit 0x00E9 becomes bytes E9 00.
void AppendUnit(ZoneString& data, char16_t unit) {
  data.push_back(static_cast<char>(unit & 0xFF));
  data.push_back(static_cast<char>(unit >> 8));
}

ZoneString StringBytesFromText(std::string_view text) {
  ZoneString data;
  // A UTF-8 byte never yields more than two UTF-16 bytes, so twice the length plus the terminating
  // unit always fits.
  data.reserve(2 * text.size() + 2);
  for (std::size_t position = 0; position < text.size();) {
    char32_t codePoint;
    char16_t units[2];
    if (DecodeUtf8(text, position, codePoint)) {
      std::size_t count = EncodeUtf16(codePoint, units);
      for (std::size_t i = 0; i < count; ++i) AppendUnit(data, units[i]);
    } else {
      // The byte at position is consumed here as one escaped unit: a lone 0xE9 becomes 0xDCE9.
      AppendUnit(data, static_cast<char16_t>(kEscapedByteBase | static_cast<unsigned char>(text[position++])));
    }
  }
  // A NUL unit ends the string value.
  AppendUnit(data, 0);
  return data;
}

// The UTF-8 text of string bytes (UTF-16LE, up to the first NUL unit).
// Escaped bytes come back as themselves; other unpaired surrogates, which
// no UTF-8 text can hold, are dropped.
TextString TextFromStringBytes(std::string_view data) {
  ZoneVector<char16_t> units;
  units.reserve(data.size() / 2);
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    // Bytes pair little-endian; an odd trailing byte is ignored and the first zero unit ends the
    // text.
    char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                          static_cast<unsigned char>(data[i + 1]) << 8);
    if (unit == 0) break;
    units.push_back(unit);
  }
  std::u16string_view view(units.data(), units.size());
  TextString text;
  text.Reserve(3 * view.size());
  for (std::size_t position = 0; position < view.size();) {
    char32_t codePoint;
    char bytes[4];
    if (DecodeUtf16(view, position, codePoint)) {
      text.Append(std::string_view(bytes, EncodeUtf8(codePoint, bytes)));
      continue;
    }
    char16_t unit = view[position++];
    // ASCII always decodes, so escaped units lie only in DC80-DCFF: 0xDCE9 gives byte 0xE9 back.
    if (unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF) {
      text.AppendChar(static_cast<char>(unit & 0xFF));
    }
  }
  return text;
}

// Whole elements of `size` bytes from a binary value, at most `count`.
bool CopyElements(std::string_view data, std::size_t size, uint32_t count, void* field) {
  // Takes the smaller of whole elements present and count: 10 bytes of 4-byte elements with count
  // 3 copies 2 elements (8 bytes) and leaves the third untouched; with none present it copies
  // nothing and returns false.
  std::size_t elements = data.size() / size < count ? data.size() / size : count;
  std::memcpy(field, data.data(), elements * size);
  return elements > 0;
}

// Callers check first that the value holds at least 4 bytes.
uint32_t DwordOf(std::string_view data) {
  uint32_t value;
  std::memcpy(&value, data.data(), 4);
  return value;
}

}  // namespace

uint32_t ParseFloatsFromText(std::string_view text, uint32_t count, void* field, bool single) {
  unsigned char* target = static_cast<unsigned char*>(field);
  uint32_t stored = 0;
  std::size_t i = 0;
  ZoneString number;
  // Advances i past the decimal digits from start and returns them.
  auto digitsFrom = [&](std::size_t start) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return text.substr(start, i - start);
  };
  while (stored < count && i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    number.clear();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
      // A '+' is dropped because from_chars accepts no leading plus sign.
      if (text[i] == '-') number.push_back('-');
      ++i;
    }
    std::string_view integer = digitsFrom(i);
    // A sign or other text with no digits after it ends the reading.
    if (integer.empty()) break;
    number.append(integer);
    // The separator may be the locale's: the values were written with it.
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
      ++i;
      // Either separator becomes '.', which from_chars expects: "1,5 -2" with count 3 stores 1.5
      // and -2 and returns 2.
      number.push_back('.');
      number.append(digitsFrom(i));
    }
    // Correctly rounded and independent of the process locale.
    // A number beyond the type's range ends the reading like any non-number.
    const char* end = number.data() + number.size();
    if (single) {
      float value = 0;
      if (std::from_chars(number.data(), end, value).ec != std::errc()) break;
      std::memcpy(target + 4 * stored, &value, 4);
    } else {
      double value = 0;
      if (std::from_chars(number.data(), end, value).ec != std::errc()) break;
      std::memcpy(target + 8 * stored, &value, 8);
    }
    ++stored;
  }
  return stored;
}

RegistrySettingsStore::RegistrySettingsStore(std::string_view companyKey, std::string_view productName,
                                             std::string_view configFolder)
    : productName_(productName), companyKey_(companyKey), configFolder_(configFolder) {}

TextString RegistrySettingsStore::KeyPath() const {
  TextString path(companyKey_.View());
  path.AppendChar('\\');
  path.Append(productName_.View());
  return path;
}

bool RegistrySettingsStore::Begin(bool create) {
  if (openCount_ == 0) {
    TextString path = KeyPath();
    // Only the first begin touches the key: writing creates it when absent, reading fails when it
    // cannot be opened, and a failed begin leaves the count at zero.
    bool opened = create ? key_.Create(configFolder_.View(), path.View())
                         : key_.Open(configFolder_.View(), path.View());
    if (!opened) return false;
  }
  ++openCount_;
  return true;
}

bool RegistrySettingsStore::End() {
  if (openCount_ == 0) return false;
  if (--openCount_ > 0) return true;
  // The last end closes the key, and that result is what EndReading and EndWriting report.
  return key_.Close();
}

bool RegistrySettingsStore::BeginReading() { return Begin(false); }
bool RegistrySettingsStore::EndReading() { return End(); }
bool RegistrySettingsStore::BeginWriting() { return Begin(true); }
bool RegistrySettingsStore::EndWriting() { return End(); }

bool RegistrySettingsStore::ReadOpenValue(const char* key, uint32_t count, void* field,
                                          SettingsValueType type) {
  const RegistryValue* value = key_.FindValue(key);
  // Refusing count 0 here also keeps the count - 1 below from wrapping around.
  if (!value || count == 0) return false;
  std::string_view data = value->data;
  uint32_t kind = value->kind;
  // A dword or qword shorter than its width counts as no match for the typed branches below.
  bool dword = kind == kRegistryDword && data.size() >= 4;
  bool qword = kind == kRegistryQword && data.size() >= 8;
  bool binary = kind == kRegistryBinary;
  bool string = kind == kRegistryString;
  unsigned char* bytes = static_cast<unsigned char*>(field);
  switch (type) {
    case SettingsValueType::Bytes:
      return binary && CopyElements(data, 1, count, field);
    case SettingsValueType::Boolean:
      if (dword) {
        bytes[0] = static_cast<unsigned char>(data[0]);
        return true;
      }
      return binary && CopyElements(data, 1, count, field);
    case SettingsValueType::Text:
    case SettingsValueType::TextObject: {
      if (!string && !binary) return false;
      TextString text = TextFromStringBytes(data);
      // A TextObject field holds a TextString that is replaced whole; a Text field is a char
      // buffer of count bytes.
      if (type == SettingsValueType::TextObject) {
        *static_cast<TextString*>(field) = std::move(text);
        return true;
      }
      // Leaves room for the terminator: count 8 with a 10-byte text copies 7 bytes and puts the
      // NUL at index 7.
      std::size_t length = text.Length() < count - 1 ? text.Length() : count - 1;
      std::memcpy(field, text.CStr(), length);
      bytes[length] = '\0';
      return true;
    }
    case SettingsValueType::Int32:
    case SettingsValueType::UInt32:
      if (dword) {
        std::memcpy(field, data.data(), 4);
        return true;
      }
      return binary && CopyElements(data, 4, count, field);
    case SettingsValueType::Int64:
    case SettingsValueType::UInt64:
      if (qword) {
        std::memcpy(field, data.data(), 8);
        return true;
      }
      return binary && CopyElements(data, 8, count, field);
    case SettingsValueType::Float32:
    case SettingsValueType::Float64: {
      bool single = type == SettingsValueType::Float32;
      if (dword) {
        if (single) {
          // A dword converts by value, so 3 reads as 3.0, not as its bit pattern.
          float number = static_cast<float>(DwordOf(data));
          std::memcpy(field, &number, 4);
        } else {
          double number = static_cast<double>(DwordOf(data));
          std::memcpy(field, &number, 8);
        }
        return true;
      }
      // Floats are written as text, so a string value goes through the text parser; false when no
      // number was found.
      if (string) return ParseFloatsFromText(TextFromStringBytes(data).View(), count, field, single) > 0;
      // Raw IEEE elements, the natural reading of a binary value.
      return binary && CopyElements(data, single ? 4 : 8, count, field);
    }
  }
  return false;
}

bool RegistrySettingsStore::WriteOpenValue(const char* key, uint32_t count, const void* field,
                                           SettingsValueType type) {
  const char* bytes = static_cast<const char*>(field);
  // The view spans count elements of the given size, read straight from the field.
  auto raw = [&](std::size_t size) { return std::string_view(bytes, size * count); };
  switch (type) {
    case SettingsValueType::Bytes:
      return key_.SetValue(key, kRegistryBinary, raw(1));
    case SettingsValueType::Boolean:
      if (count == 1) {
        // A single boolean widens to a dword, so byte 1 gives value 1.
        uint32_t dword = static_cast<unsigned char>(bytes[0]);
        return key_.SetValue(key, kRegistryDword, std::string_view(reinterpret_cast<char*>(&dword), 4));
      }
      return key_.SetValue(key, kRegistryBinary, raw(1));
    case SettingsValueType::Text:
      return key_.SetValue(key, kRegistryString,
                           StringBytesFromText(std::string_view(bytes, strnlen(bytes, count))));
    case SettingsValueType::TextObject:
      return key_.SetValue(key, kRegistryString,
                           StringBytesFromText(static_cast<const TextString*>(field)->View()));
    case SettingsValueType::Int32:
    case SettingsValueType::UInt32:
      // One integer becomes a dword or qword; several become one binary value holding them back to
      // back.
      return key_.SetValue(key, count == 1 ? kRegistryDword : kRegistryBinary, raw(4));
    case SettingsValueType::Int64:
    case SettingsValueType::UInt64:
      return key_.SetValue(key, count == 1 ? kRegistryQword : kRegistryBinary, raw(8));
    case SettingsValueType::Float32:
    case SettingsValueType::Float64: {
      TextString text;
      for (uint32_t i = 0; i < count; ++i) {
        double value;
        if (type == SettingsValueType::Float32) {
          float single;
          std::memcpy(&single, bytes + 4 * i, 4);
          value = single;
        } else {
          std::memcpy(&value, bytes + 8 * i, 8);
        }
        // Floats widen to double and print with six decimals, space-separated: 1.5f and 2 give
        // "1.500000 2.000000", which ParseFloatsFromText reads back.
        AppendFormatted(text, i == 0 ? "%lf" : " %lf", value);
      }
      return key_.SetValue(key, kRegistryString, StringBytesFromText(text.View()));
    }
  }
  return false;
}

}  // namespace tapsmith
