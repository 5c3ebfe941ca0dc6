/*
 * Implements the single-value read and write, each wrapping one encoding call in its own begin and
 * end, and the table-driven load and save, which hold one begin open across the whole key table so
 * the back end opens once and, for writing, stores every value together at the final end.
 */
#include "model/settings_store.h"

namespace tapsmith {

bool SettingsStore::ReadValue(const char* key, uint32_t count, void* field, SettingsValueType type) {
  if (!BeginReading()) return false;
  bool read = ReadOpenValue(key, count, field, type);
  EndReading();
  return read;
}

bool SettingsStore::WriteValue(const char* key, uint32_t count, const void* field, SettingsValueType type) {
  if (!BeginWriting()) return false;
  bool written = WriteOpenValue(key, count, field, type);
  return EndWriting() && written;
}

bool LoadTable(SettingsStore& store, const SettingsKey* table, void* record, const void* defaults) {
  if (defaults) CopyTableFields(table, defaults, record);
  if (!store.BeginReading()) return false;
  char* base = static_cast<char*>(record);
  for (const SettingsKey* entry = table; entry->key; ++entry) {
    // The begin inside ReadValue only raises the store's open count, so the store stays open
    // across the loop; each entry's result is not checked.
    store.ReadValue(entry->key, entry->count, base + entry->field, entry->type);
  }
  store.EndReading();
  return true;
}

bool SaveTable(SettingsStore& store, const SettingsKey* table, const void* record) {
  if (!store.BeginWriting()) return false;
  const char* base = static_cast<const char*>(record);
  bool written = true;
  for (const SettingsKey* entry = table; entry->key; ++entry) {
    // The call comes first so a failed entry does not short-circuit the writes of the entries
    // after it.
    written = store.WriteValue(entry->key, entry->count, base + entry->field, entry->type) && written;
  }
  return store.EndWriting() && written;
}

}  // namespace tapsmith
