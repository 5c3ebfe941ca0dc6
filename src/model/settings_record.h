// Everything the program keeps between runs: the main window's placement,
// one option, the taps load dialog's choices and the filter specification;
// and the key tables that say which field is stored under which key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/filter_specification.h"

namespace tapsmith {

struct SettingsRecord {
  int32_t windowLeft;          // pixels
  int32_t windowTop;           // pixels
  uint32_t windowWidth;        // pixels
  uint32_t windowHeight;       // pixels
  uint32_t windowStatus;       // the window's state bits at closing; 0x40: maximised
  uint32_t placementValid;     // non-zero once a placement was stored
  uint32_t exponentialFormat;  // non-zero: "Exponential floating-point format" is on
  FilterSpecification filter;
  char tapsLoadSource[16];
  char tapsLoadFileName[1024];
  char tapsLoadFormat[16];
  char tapsLoadSeparator[16];
  char tapsLoadDecimalPoint[16];
  char tapsLoadTapCount[16];
};

inline constexpr uint32_t kWindowStatusMaximised = 0x40;

inline constexpr SettingsRecord DefaultSettingsRecord = {
    0, 0, 0, 0, 0, 0, 0, DefaultFilterSpecification, "File", "", "Text", ";", ".", ""};

// Value types of a key table entry, numbered as the tables store them.
enum class SettingsValueType : uint32_t {
  Bytes = 0,       // unsigned 8-bit elements
  Boolean = 1,     // 8-bit elements, zero or not
  Text = 2,        // UTF-8 in a fixed buffer of count + 1 bytes
  TextObject = 3,  // a TextString
  Int32 = 4,
  Int64 = 5,
  UInt32 = 6,
  UInt64 = 7,
  Float32 = 8,
  Float64 = 9,
};

// Bytes of one element in a record (0 for a text object).
std::size_t SettingsElementSize(SettingsValueType type);

// One stored key: the field at byte offset `field` of the table's record
// holds `count` elements of `type` (for a text, count is its size limit).
struct SettingsKey {
  const char* key;  // null ends a table
  uint32_t count;
  std::size_t field;
  SettingsValueType type;
};

// A key table over one record type.
template <typename Record>
struct SettingsKeyTable {
  const SettingsKey* entries;
};

// The window placement, the option and the taps load choices (13 keys).
extern const SettingsKeyTable<SettingsRecord> ApplicationKeyTable;
// The ten fields of a filter specification, in the order files list them.
extern const SettingsKeyTable<FilterSpecification> FilterKeyTable;

// Copies the fields a table names from one record to another: a text up to
// count - 1 bytes and a NUL, other types count elements.
void CopyTableFields(const SettingsKey* table, const void* from, void* to);
template <typename Record>
void CopyTableFields(SettingsKeyTable<Record> table, const Record& from, Record& to) {
  CopyTableFields(table.entries, &from, &to);
}

}  // namespace tapsmith
