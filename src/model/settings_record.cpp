/*
 * Defines two key tables that map each stored key name to a field offset, element count and value
 * type, and copies the named fields between two records of a table's type. Each table ends with an
 * entry whose key is null, where CopyTableFields stops. The application table names
 * SettingsRecord's own fields, and the filter table names FilterSpecification's fields, so the
 * `filter` member is reached only through the second table.
 */
#include "model/settings_record.h"

#include <cstring>

#include "runtime/text_string.h"

namespace tapsmith {

namespace {

// The field is taken from offsetof on the member, so reordering a record's members needs no change
// here; the macro is undefined again after the two tables.
#define TAPSMITH_KEY(name, count, Record, member, type) \
  SettingsKey { name, count, offsetof(Record, member), SettingsValueType::type }

// Text counts are one below the buffer sizes: 15 for the 16-byte fields and 1023 for the file
// name.
constexpr SettingsKey kApplicationKeys[] = {
    TAPSMITH_KEY("Left window coordinate", 1, SettingsRecord, windowLeft, Int32),
    TAPSMITH_KEY("Top window coordinate", 1, SettingsRecord, windowTop, Int32),
    TAPSMITH_KEY("Horizontal window size", 1, SettingsRecord, windowWidth, UInt32),
    TAPSMITH_KEY("Vertical window size", 1, SettingsRecord, windowHeight, UInt32),
    TAPSMITH_KEY("Window status", 1, SettingsRecord, windowStatus, UInt32),
    TAPSMITH_KEY("Valid window coordinates", 1, SettingsRecord, placementValid, UInt32),
    TAPSMITH_KEY("Exponential floating-point", 1, SettingsRecord, exponentialFormat, UInt32),
    TAPSMITH_KEY("Taps load - Source", 15, SettingsRecord, tapsLoadSource, Text),
    TAPSMITH_KEY("Taps load - File name", 1023, SettingsRecord, tapsLoadFileName, Text),
    TAPSMITH_KEY("Taps load - Format", 15, SettingsRecord, tapsLoadFormat, Text),
    TAPSMITH_KEY("Taps load - Separator", 15, SettingsRecord, tapsLoadSeparator, Text),
    TAPSMITH_KEY("Taps load - Decimal point", 15, SettingsRecord, tapsLoadDecimalPoint, Text),
    TAPSMITH_KEY("Taps load - Taps num", 15, SettingsRecord, tapsLoadTapCount, Text),
    SettingsKey{nullptr, 0, 0, SettingsValueType::Bytes},
};

constexpr SettingsKey kFilterKeys[] = {
    TAPSMITH_KEY("Filter shape", 63, FilterSpecification, filterShape, Text),
    TAPSMITH_KEY("Window function", 31, FilterSpecification, windowFunction, Text),
    TAPSMITH_KEY("FIR size", 1, FilterSpecification, firSize, UInt32),
    TAPSMITH_KEY("CIC-like filter decimation", 1, FilterSpecification, cicDecimation, UInt32),
    TAPSMITH_KEY("Sampling rate", 1, FilterSpecification, samplingRate, Float64),
    TAPSMITH_KEY("Lower cutoff frequency", 1, FilterSpecification, lowerCutoff, Float64),
    TAPSMITH_KEY("Upper cutoff frequency", 1, FilterSpecification, upperCutoff, Float64),
    TAPSMITH_KEY("Ramp", 1, FilterSpecification, ramp, Float64),
    TAPSMITH_KEY("Filter amplitude", 1, FilterSpecification, filterAmplitude, Float64),
    TAPSMITH_KEY("Data format", 31, FilterSpecification, dataFormat, Text),
    SettingsKey{nullptr, 0, 0, SettingsValueType::Bytes},
};

#undef TAPSMITH_KEY

}  // namespace

// A text counts 1 byte per element, and a TextObject counts 0 because it is copied by assignment
// rather than by size.
std::size_t SettingsElementSize(SettingsValueType type) {
  switch (type) {
    case SettingsValueType::Bytes:
    case SettingsValueType::Boolean:
    case SettingsValueType::Text:
      return 1;
    case SettingsValueType::TextObject:
      return 0;
    case SettingsValueType::Int32:
    case SettingsValueType::UInt32:
    case SettingsValueType::Float32:
      return 4;
    case SettingsValueType::Int64:
    case SettingsValueType::UInt64:
    case SettingsValueType::Float64:
      return 8;
  }
  // Reached only for a value outside the enumerators, such as one cast from a stored number.
  return 0;
}

// Wrapping each array in SettingsKeyTable<Record> ties it to its record type, so the template
// CopyTableFields accepts only records of that type.
const SettingsKeyTable<SettingsRecord> ApplicationKeyTable = {kApplicationKeys};
const SettingsKeyTable<FilterSpecification> FilterKeyTable = {kFilterKeys};

void CopyTableFields(const SettingsKey* table, const void* from, void* to) {
  const char* source = static_cast<const char*>(from);
  char* target = static_cast<char*>(to);
  for (const SettingsKey* entry = table; entry->key; ++entry) {
    const char* field = source + entry->field;
    char* destination = target + entry->field;
    if (entry->type == SettingsValueType::Text) {
      // At most count - 1 bytes are copied: "Taps load - Source" with count 15 copies up to 14
      // bytes and puts a NUL at offset 14; a count of 0 writes only the NUL.
      std::size_t limit = entry->count > 0 ? entry->count - 1 : 0;
      std::size_t length = strnlen(field, limit);
      // memmove tolerates a source and target that overlap, for example when both records are the
      // same.
      std::memmove(destination, field, length);
      destination[length] = '\0';
    } else if (entry->type == SettingsValueType::TextObject) {
      *reinterpret_cast<TextString*>(destination) = *reinterpret_cast<const TextString*>(field);
    } else {
      // Other types copy element size times count; one Float64 is 8 bytes.
      std::memmove(destination, field, SettingsElementSize(entry->type) * entry->count);
    }
  }
}

}  // namespace tapsmith
