// The locale record: separators and month and day names of the user's
// locale, read once at first use. The formatter takes its decimal separator
// from here; the other fields are there for dates and lists.
#pragma once

#include "runtime/text_string.h"

namespace tapsmith {

struct LocaleRecord {
  TextString dateSeparator;     // default "/"
  TextString decimalSeparator;  // default "."
  TextString listSeparator;     // default ","
  TextString timeSeparator;     // default ":"
  TextString monthNames[12];          // "January" ...
  TextString monthAbbreviations[12];  // "Jan" ...
  TextString dayNames[7];             // "Monday" ... (Monday first)
  TextString dayAbbreviations[7];     // "Mon" ...
};

// The record with every field at its default (English, "." decimals).
LocaleRecord DefaultLocaleRecord();

// Reads the numeric (LC_NUMERIC) and time (LC_TIME) conventions of the named
// locale; "" means the user's environment (LC_ALL, LC_NUMERIC, LC_TIME, LANG).
// The process locale is never changed. Fields that cannot be read, or whose
// text cannot be converted to UTF-8, keep their defaults.
LocaleRecord ReadLocaleRecord(const char* localeName);

// The process-wide record, read from the user's environment on first use.
const LocaleRecord& GetLocaleRecord();

// Replaces the process-wide record (start-up configuration and tests). Not to
// be called while other threads format text.
void InstallLocaleRecord(const LocaleRecord& record);

// The byte the formatter writes as decimal separator for "f", "g" and "e":
// the first byte of the record's separator, or "." when that byte is not a
// printable ASCII character (a multi-byte separator cut to its first byte
// would put broken UTF-8 into exported files).
char LocaleDecimalSeparatorByte();

}  // namespace tapsmith
