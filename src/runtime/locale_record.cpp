/*
 * Builds a LocaleRecord by starting from English defaults and overwriting each field that the
 * named locale's LC_NUMERIC or LC_TIME data supplies, converted to UTF-8. Each category is opened
 * as its own locale_t through newlocale and freed after reading, so the process locale is left
 * alone. A process-wide record, with the single decimal byte derived from it, is read from the
 * environment on first use. InstallLocaleRecord can replace it and recomputes that byte.
 */
#include "runtime/locale_record.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string_view>

#include "runtime/utf.h"

namespace tapsmith {

namespace {

// English defaults in record order: index 0 is January here and Monday in the day tables.
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kDayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr const char* kDayAbbreviations[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// langinfo items in record order: Monday first (the platform counts from Sunday).
constexpr nl_item kMonthItems[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                     MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
constexpr nl_item kMonthAbbreviationItems[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                                 ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
constexpr nl_item kDayItems[7] = {DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7, DAY_1};
constexpr nl_item kDayAbbreviationItems[7] = {ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7, ABDAY_1};

// The character set a category's texts are stored in (which may differ from
// LC_CTYPE's when the categories name different locales).
#if defined(__GLIBC__)
constexpr nl_item kNumericCodeset = _NL_NUMERIC_CODESET;
constexpr nl_item kTimeCodeset = _NL_TIME_CODESET;
#else
// Without the glibc per-category items, both categories take the general CODESET of their locale
// object.
constexpr nl_item kNumericCodeset = CODESET;
constexpr nl_item kTimeCodeset = CODESET;
#endif

bool IsAscii(std::string_view text) {
  for (unsigned char byte : text) {
    if (byte >= 0x80) return false;
  }
  return true;
}

// Valid when measuring it as UTF-16 needed no replacement characters.
bool IsValidUtf8(std::string_view text) { return MeasureUtf8AsUtf16(text).replaced == 0; }

bool IsUtf8Codeset(const char* codeset) {
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Converts text of the locale's character set to UTF-8; false when it cannot.
bool ConvertToUtf8(std::string_view text, const char* codeset, TextString& out) {
  // ASCII text is copied as is whatever the codeset; text claimed as UTF-8 is copied only after it
  // validates.
  if (IsAscii(text) || (IsUtf8Codeset(codeset) && IsValidUtf8(text))) {
    out = TextString(text);
    return true;
  }
  // A UTF-8 codeset that reaches here held invalid bytes, so iconv is not tried; a missing or
  // empty codeset cannot be converted either.
  if (!codeset || !*codeset || IsUtf8Codeset(codeset)) return false;
  iconv_t converter = iconv_open("UTF-8", codeset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // The converted text must fit 256 bytes: longer output makes iconv fail or leave input unread,
  // and the field keeps its old text.
  char buffer[256];
  char* input = const_cast<char*>(text.data());
  std::size_t inputLeft = text.size();
  char* output = buffer;
  std::size_t outputLeft = sizeof buffer;
  // Conversion counts only when iconv reports no error and consumed all input; an incomplete
  // sequence at the end leaves inputLeft above zero.
  const bool converted = iconv(converter, &input, &inputLeft, &output, &outputLeft) != static_cast<std::size_t>(-1) &&
                         inputLeft == 0;
  iconv_close(converter);
  const std::string_view result(buffer, sizeof buffer - outputLeft);
  // out is written only on success, so any failure leaves the caller's default in place.
  if (!converted || !IsValidUtf8(result)) return false;
  out = TextString(result);
  return true;
}

void ReadItem(locale_t locale, nl_item item, const char* codeset, TextString& field) {
  const char* text = nl_langinfo_l(item, locale);
  // Null or empty text means the locale has no value for the item; the default stays.
  if (!text || !*text) return;
  ConvertToUtf8(text, codeset, field);
}

// The literal text between the first two conversions of a date or time
// format ("%d.%m.%Y" gives "."); empty when there is none.
std::string_view SeparatorOfFormat(const char* format) {
  const char* p = format;
  bool seenConversion = false;
  while (*p) {
    if (*p == '%') {
      ++p;
      // Flags, field width and the E/O modifiers of the conversion.
      while (*p && std::strchr("_-0^#EO", *p)) ++p;
      while (*p >= '0' && *p <= '9') ++p;
      // A lone '%' at the very end ends the scan with no separator.
      if (!*p) break;
      ++p;
      seenConversion = true;
      continue;
    }
    // Literal text before the first conversion is skipped, so a leading word is never taken as a
    // separator.
    if (!seenConversion) {
      ++p;
      continue;
    }
    // For "%H:%M:%S" the scan passes %H, starts at ':' and returns ":" at the '%' of %M; a format
    // with a single conversion, such as "%D", yields empty.
    const char* start = p;
    while (*p && *p != '%') ++p;
    if (!*p) break;  // trailing text is not a separator
    return std::string_view(start, static_cast<std::size_t>(p - start));
  }
  return {};
}

void ReadSeparatorOfFormat(locale_t locale, nl_item item, const char* codeset, TextString& field) {
  const char* format = nl_langinfo_l(item, locale);
  if (!format) return;
  const std::string_view separator = SeparatorOfFormat(format);
  // An empty separator leaves the field untouched.
  if (!separator.empty()) ConvertToUtf8(separator, codeset, field);
}

char DecimalByteOf(const TextString& separator) {
  const unsigned char first = static_cast<unsigned char>(separator.CStr()[0]);
  // Only a printable non-space ASCII byte is used: "," gives ',', while the lead byte of a
  // multi-byte separator (0x80 or above) gives '.'.
  return first > 0x20 && first < 0x7F ? static_cast<char>(first) : '.';
}

struct LocaleState {
  LocaleRecord record;
  char decimalByte;
};

LocaleState& State() {
  // The lambda runs once, on the first call, as a function-local static; the environment is read
  // at that moment.
  static LocaleState state = [] {
    LocaleState initial{ReadLocaleRecord(""), '.'};
    initial.decimalByte = DecimalByteOf(initial.record.decimalSeparator);
    return initial;
  }();
  return state;
}

}  // namespace

LocaleRecord DefaultLocaleRecord() {
  LocaleRecord record;
  record.dateSeparator = TextString("/");
  record.decimalSeparator = TextString(".");
  record.listSeparator = TextString(",");
  record.timeSeparator = TextString(":");
  for (int i = 0; i < 12; ++i) {
    record.monthNames[i] = TextString(kMonthNames[i]);
    record.monthAbbreviations[i] = TextString(kMonthAbbreviations[i]);
  }
  for (int i = 0; i < 7; ++i) {
    record.dayNames[i] = TextString(kDayNames[i]);
    record.dayAbbreviations[i] = TextString(kDayAbbreviations[i]);
  }
  return record;
}

LocaleRecord ReadLocaleRecord(const char* localeName) {
  // Every field starts at its default, so items that cannot be read need no separate handling.
  LocaleRecord record = DefaultLocaleRecord();
  // newlocale fails for an unknown name; the category is then skipped and its fields keep their
  // defaults. Only the masked category is taken from the name.
  if (locale_t numeric = newlocale(LC_NUMERIC_MASK, localeName, static_cast<locale_t>(0))) {
    const char* codeset = nl_langinfo_l(kNumericCodeset, numeric);
    ReadItem(numeric, RADIXCHAR, codeset, record.decimalSeparator);
    freelocale(numeric);
  }
  // The platform has no list separator of its own; a comma-decimal locale
  // separates lists with semicolons, as spreadsheets there expect.
  if (record.decimalSeparator == ",") record.listSeparator = TextString(";");
  if (locale_t time = newlocale(LC_TIME_MASK, localeName, static_cast<locale_t>(0))) {
    // LC_TIME texts are converted from LC_TIME's own codeset, read before any item.
    const char* codeset = nl_langinfo_l(kTimeCodeset, time);
    ReadSeparatorOfFormat(time, D_FMT, codeset, record.dateSeparator);
    ReadSeparatorOfFormat(time, T_FMT, codeset, record.timeSeparator);
    for (int i = 0; i < 12; ++i) {
      ReadItem(time, kMonthItems[i], codeset, record.monthNames[i]);
      ReadItem(time, kMonthAbbreviationItems[i], codeset, record.monthAbbreviations[i]);
    }
    for (int i = 0; i < 7; ++i) {
      ReadItem(time, kDayItems[i], codeset, record.dayNames[i]);
      ReadItem(time, kDayAbbreviationItems[i], codeset, record.dayAbbreviations[i]);
    }
    freelocale(time);
  }
  return record;
}

// Triggers the first read of the environment when no record has been installed yet.
const LocaleRecord& GetLocaleRecord() { return State().record; }

void InstallLocaleRecord(const LocaleRecord& record) {
  LocaleState& state = State();
  state.record = record;
  // The byte is recomputed with the record, so LocaleDecimalSeparatorByte never reports a byte
  // taken from an earlier record.
  state.decimalByte = DecimalByteOf(record.decimalSeparator);
}

char LocaleDecimalSeparatorByte() { return State().decimalByte; }

}  // namespace tapsmith
