// The settings store over one section of an INI file, as filter
// configuration files use it. Integers are written as decimal text, texts
// unchanged, floats, 64-bit values and arrays in the checksummed struct
// encoding. Values written between the first begin and the last end reach
// the file together, in one atomic replacement.
#pragma once

#include <string_view>

#include "model/settings_store.h"
#include "runtime/text_string.h"
#include "storage/ini_file.h"

namespace tapsmith {

class IniSettingsStore final : public SettingsStore {
 public:
  // The section is `sectionName`, or "<sectionName> - <subName>" when a
  // sub-name is given.
  IniSettingsStore(std::string_view filePath, std::string_view sectionName, std::string_view subName = {});

  // Reading always succeeds: a missing or unreadable file reads as one
  // without keys (FileStatus tells which it was).
  bool BeginReading() override;
  bool EndReading() override;
  // Creates the folders of the path; fails when they cannot be created or
  // when the file exists but cannot be read (it would be overwritten blind).
  bool BeginWriting() override;
  bool EndWriting() override;

  // How the file was found by the first begin.
  MappedFile::Status FileStatus() const { return status_; }
  bool HasSection() const { return file_.HasSection(effectiveSection_.View()); }

 protected:
  bool ReadOpenValue(const char* key, uint32_t count, void* field, SettingsValueType type) override;
  bool WriteOpenValue(const char* key, uint32_t count, const void* field, SettingsValueType type) override;

 private:
  void Open();
  bool End();

  TextString subName_;
  TextString sectionName_;
  uint32_t openCount_ = 0;
  TextString effectiveSection_;
  TextString path_;
  bool writing_ = false;
  MappedFile::Status status_ = MappedFile::Status::Missing;
  IniFile file_;
};

}  // namespace tapsmith
