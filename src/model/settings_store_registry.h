// The settings store over the current user's registry key
// "<company key>\<product name>" (kept by the registry stand-in in a file
// per product key). Integers are stored as dword/qword values, texts as
// strings, floats as text with six decimals.
#pragma once

#include <string_view>

#include "model/settings_store.h"
#include "runtime/text_string.h"
#include "storage/registry_file.h"

namespace tapsmith {

// The program's own key: Software\Veltrano\Tapsmith.
inline constexpr const char* kSettingsCompanyKey = "Software\\Veltrano";
inline constexpr const char* kSettingsProductName = "Tapsmith";

class RegistrySettingsStore final : public SettingsStore {
 public:
  // `configFolder` overrides the folder of the registry files (empty: the
  // user's configuration folder).
  RegistrySettingsStore(std::string_view companyKey, std::string_view productName,
                        std::string_view configFolder = {});

  bool BeginReading() override;
  bool EndReading() override;
  bool BeginWriting() override;
  bool EndWriting() override;

  // errno of the last save's failed attempt to keep a damaged settings file
  // aside as BackupPath() (the settings were saved all the same, so the user
  // should hear of it); 0 when none was needed or it was kept.
  int BackupError() const { return key_.BackupError(); }
  ZoneString BackupPath() const { return key_.BackupPath(); }

 protected:
  bool ReadOpenValue(const char* key, uint32_t count, void* field, SettingsValueType type) override;
  bool WriteOpenValue(const char* key, uint32_t count, const void* field, SettingsValueType type) override;

 private:
  bool Begin(bool create);
  bool End();
  TextString KeyPath() const;

  TextString productName_;
  TextString companyKey_;
  TextString configFolder_;
  RegistryKey key_;
  uint32_t openCount_ = 0;
};

// Reads up to `count` numbers from text: blanks and tabs skipped, an
// optional sign, decimal digits, optionally "." or "," and more digits.
// Returns how many were stored; elements beyond them are untouched.
uint32_t ParseFloatsFromText(std::string_view text, uint32_t count, void* field, bool single);

}  // namespace tapsmith
