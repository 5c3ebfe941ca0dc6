// INI files as the program's configuration files use them: "[section]"
// header lines and "key=value" lines, with the observable behaviour of the
// classic profile functions. Section and key names match without regard to
// ASCII case; blanks around names and values are ignored; the first of
// duplicate sections or keys wins. Writing replaces a key on its own line,
// appends a new key to the end of its section and a new section to the end
// of the file, and keeps every other byte of the file as it was (comments,
// other sections, a UTF-8 byte-order mark, CRLF line ends). The content is
// treated as bytes: text that is not UTF-8 is carried through untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/atomic_file_writer.h"

namespace tapsmith {

class IniFile {
 public:
  IniFile() = default;
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Reads a file; anything but Mapped leaves the object empty, which reads
  // as a file without sections. Recorded values are dropped.
  MappedFile::Status Load(const char* path);
  // Reads text held by the caller, which must outlive the object's use of it.
  void LoadText(std::string_view text);

  bool HasSection(std::string_view section) const;
  // The value (blanks trimmed) of the first matching key in the first
  // matching section, recorded values included; false when there is none.
  bool FindValue(std::string_view section, std::string_view key, std::string_view& value) const;

  // Records a value to be written. False, and nothing recorded, for what a
  // line cannot hold: a line break anywhere, "=" in the key or a key that
  // would read back differently, "]" in the section name.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);
  bool Modified() const { return !edits_.empty(); }

  // Writes the text with every recorded value in place.
  bool WriteTo(ByteSink& sink) const;
  // Replaces the file atomically (the old one stays whole when this fails)
  // and reads the new file afterwards.
  bool Save(const char* path);

 private:
  struct Edit {
    ZoneString section;
    ZoneString key;
    ZoneString value;
  };
  struct Range {
    std::size_t begin;
    std::size_t end;
  };
  bool FindSection(std::string_view section, Range& body) const;

  MappedFile file_;
  std::string_view text_;
  ZoneVector<Edit> edits_;
  // The last section looked up, so that reading many keys of one section of
  // a large file scans the file once.
  mutable ZoneString cachedSection_;
  mutable Range cachedBody_ = {0, 0};
  mutable bool cachedFound_ = false;
  mutable bool cacheValid_ = false;
};

// Profile string reader: the value, or `defaultText` when the key is
// missing, copied into `buffer` cut to size - 1 bytes and a NUL. Returns the
// bytes copied (0 and nothing written when size is 0).
std::size_t IniReadString(const IniFile& file, std::string_view section, std::string_view key,
                          std::string_view defaultText, char* buffer, std::size_t size);

// Profile integer reader: `defaultValue` when the key is missing or its value
// empty; else an optional sign and the leading decimal digits (none gives 0),
// taken modulo 2^32 as the classic reader does.
uint32_t IniReadInteger(const IniFile& file, std::string_view section, std::string_view key,
                        uint32_t defaultValue);

// Struct encoding: every byte as two upper-case hexadecimal digits, then one
// checksum byte, the sum of the bytes modulo 256.
void EncodeIniStruct(const void* data, std::size_t size, ZoneString& out);
// Accepts exactly 2 × size + 2 hexadecimal digits (either case) with a
// matching checksum; `data` is untouched otherwise.
bool DecodeIniStruct(std::string_view value, void* data, std::size_t size);

bool IniReadStruct(const IniFile& file, std::string_view section, std::string_view key, void* data,
                   std::size_t size);
bool IniWriteStruct(IniFile& file, std::string_view section, std::string_view key, const void* data,
                    std::size_t size);

}  // namespace tapsmith
