/*
 * Keeps one INI file loaded in memory from the first begin to the matching end and maps each value
 * type onto the section's text entries. Begins raise openCount_ and only the first loads the file;
 * End lowers the count and, at zero, saves when any begin was for writing and the content changed,
 * then empties the memory copy. Values touch disk only at that last end.
 */
#include "model/settings_store_ini.h"

#include <cstring>

#include "runtime/file_object.h"

namespace tapsmith {

IniSettingsStore::IniSettingsStore(std::string_view filePath, std::string_view sectionName,
                                   std::string_view subName)
    : subName_(subName), sectionName_(sectionName), path_(filePath) {}

// Runs only at the first begin; the section is rebuilt each time, so section "Filter" with
// sub-name "Low" gives "Filter - Low".
void IniSettingsStore::Open() {
  effectiveSection_ = sectionName_;
  if (!subName_.Empty()) {
    effectiveSection_.Append(" - ");
    effectiveSection_.Append(subName_.View());
  }
  status_ = file_.Load(path_.CStr());
}

bool IniSettingsStore::BeginReading() {
  if (openCount_++ == 0) Open();
  return true;
}

bool IniSettingsStore::BeginWriting() {
  // Folders are made only by the begin that starts writing; a write begin nested in a write
  // session skips it.
  if (!writing_ && !MakeDirectories(path_.CStr(), true)) return false;
  if (openCount_ == 0) Open();
  // An unreadable file refuses writing; when this begin did the loading, the loaded content is
  // dropped again, since the count was never raised and no end will follow.
  if (status_ == MappedFile::Status::Unreadable) {
    if (openCount_ == 0) file_.LoadText({});
    return false;
  }
  ++openCount_;
  writing_ = true;
  return true;
}

bool IniSettingsStore::End() {
  if (openCount_ == 0) return false;
  if (--openCount_ > 0) return true;
  // A read-only session or an unchanged file saves nothing and counts as success.
  bool saved = !writing_ || !file_.Modified() || file_.Save(path_.CStr());
  writing_ = false;
  file_.LoadText({});
  return saved;
}

bool IniSettingsStore::EndReading() { return End(); }
bool IniSettingsStore::EndWriting() { return End(); }

bool IniSettingsStore::ReadOpenValue(const char* key, uint32_t count, void* field, SettingsValueType type) {
  std::string_view section = effectiveSection_.View();
  unsigned char* bytes = static_cast<unsigned char*>(field);
  std::string_view present;
  // found carries presence for the single text-based values, whose read helpers return a default
  // instead of a success flag.
  bool found = file_.FindValue(section, key, present);
  switch (type) {
    case SettingsValueType::Bytes:
      return IniReadStruct(file_, section, key, field, count);
    case SettingsValueType::Boolean:
      if (count == 1) {
        // Any nonzero integer stores 1; zero, or a missing key read as the default 0, stores 0.
        bytes[0] = IniReadInteger(file_, section, key, 0) != 0;
        return found;
      }
      return IniReadStruct(file_, section, key, field, count);
    case SettingsValueType::Text:
      IniReadString(file_, section, key, "", static_cast<char*>(field), count);
      return found;
    case SettingsValueType::TextObject:
      return false;
    case SettingsValueType::Int32:
    case SettingsValueType::UInt32:
      if (count == 1) {
        uint32_t value = IniReadInteger(file_, section, key, 0);
        std::memcpy(field, &value, 4);
        return found;
      }
      // Arrays use the struct encoding, with the byte size widened to size_t before multiplying: 3
      // elements give 12 bytes.
      return IniReadStruct(file_, section, key, field, 4 * std::size_t{count});
    case SettingsValueType::Float32:
      return IniReadStruct(file_, section, key, field, 4 * std::size_t{count});
    case SettingsValueType::Int64:
    case SettingsValueType::UInt64:
    case SettingsValueType::Float64:
      return IniReadStruct(file_, section, key, field, 8 * std::size_t{count});
  }
  return false;
}

bool IniSettingsStore::WriteOpenValue(const char* key, uint32_t count, const void* field,
                                      SettingsValueType type) {
  std::string_view section = effectiveSection_.View();
  const unsigned char* bytes = static_cast<const unsigned char*>(field);
  switch (type) {
    case SettingsValueType::Bytes:
      return IniWriteStruct(file_, section, key, field, count);
    case SettingsValueType::Boolean:
      if (count == 1) return file_.SetValue(section, key, bytes[0] ? "1" : "0");
      return IniWriteStruct(file_, section, key, field, count);
    case SettingsValueType::Text: {
      const char* text = static_cast<const char*>(field);
      // strnlen stops at count bytes when the buffer holds no terminator.
      return file_.SetValue(section, key, std::string_view(text, strnlen(text, count)));
    }
    case SettingsValueType::TextObject:
      return true;  // configuration files hold no text objects
    case SettingsValueType::Int32:
    case SettingsValueType::UInt32:
      if (count == 1) {
        int32_t value;
        std::memcpy(&value, field, 4);
        TextString text;
        // Int32 prints signed and UInt32 unsigned, so the same bits read as -1 or as 4294967295.
        AppendFormatted(text, type == SettingsValueType::Int32 ? "%d" : "%u", value);
        return file_.SetValue(section, key, text.View());
      }
      return IniWriteStruct(file_, section, key, field, 4 * std::size_t{count});
    case SettingsValueType::Float32:
      return IniWriteStruct(file_, section, key, field, 4 * std::size_t{count});
    case SettingsValueType::Int64:
    case SettingsValueType::UInt64:
    case SettingsValueType::Float64:
      return IniWriteStruct(file_, section, key, field, 8 * std::size_t{count});
  }
  return false;
}

}  // namespace tapsmith
