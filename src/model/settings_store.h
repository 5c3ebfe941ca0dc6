// The settings store: reads and writes a plain record field by field, driven
// by a key table, through a back end (the registry stand-in for the
// program's own settings, INI files for filter configurations).
#pragma once

#include <cstdint>

#include "model/settings_record.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

class SettingsStore : public ZoneObject {
 public:
  virtual ~SettingsStore() = default;

  // Reads one key into `field`; false, and the field unchanged, when the key
  // cannot be read (missing, or of a kind the type does not accept). Opens
  // and closes the store itself when no begin is pending.
  virtual bool ReadValue(const char* key, uint32_t count, void* field, SettingsValueType type);
  // Begin and end are counted: the first begin opens, the end that brings
  // the count back to zero closes. Begin fails when the store cannot be
  // opened; a failed begin needs no end.
  virtual bool BeginReading() = 0;
  // False when closing had to write pending values and could not.
  virtual bool EndReading() = 0;
  // Writes one field under a key; false when it was not stored.
  virtual bool WriteValue(const char* key, uint32_t count, const void* field, SettingsValueType type);
  virtual bool BeginWriting() = 0;
  // Values written may reach the file only here: false when they could not
  // be stored, in which case the file holds what it held before.
  virtual bool EndWriting() = 0;

 protected:
  // The per-type encodings, called inside a begin.
  virtual bool ReadOpenValue(const char* key, uint32_t count, void* field, SettingsValueType type) = 0;
  virtual bool WriteOpenValue(const char* key, uint32_t count, const void* field, SettingsValueType type) = 0;
};

// Copies the table's fields from `defaults` (when given), then reads every
// entry in table order. False when the store could not be opened for
// reading, which leaves the record holding the defaults.
bool LoadTable(SettingsStore& store, const SettingsKey* table, void* record, const void* defaults);
// Writes every entry in table order. False when the store could not be
// opened or the values could not be stored.
bool SaveTable(SettingsStore& store, const SettingsKey* table, const void* record);

template <typename Record>
bool LoadTable(SettingsStore& store, SettingsKeyTable<Record> table, Record& record,
               const Record* defaults = nullptr) {
  return LoadTable(store, table.entries, &record, defaults);
}
template <typename Record>
bool SaveTable(SettingsStore& store, SettingsKeyTable<Record> table, const Record& record) {
  return SaveTable(store, table.entries, &record);
}

}  // namespace tapsmith
