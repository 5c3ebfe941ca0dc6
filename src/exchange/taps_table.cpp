/*
 * Produces the cell texts of the load dialog's two-half table. AppendTapsTableCell maps a row and
 * column onto a tap index and a column kind, then hands the value to the index, internal or source
 * formatter.
 */
#include "exchange/taps_table.h"

#include <cmath>

namespace tapsmith {

void AppendTapsIndexText(TextString& out, std::uint64_t index) { AppendFormatted(out, "%lu", index); }

void AppendTapsInternalText(TextString& out, double internal, const char* numberFormat) {
  AppendFormatted(out, numberFormat, internal);
}

void AppendTapsSourceText(TextString& out, double source, std::uint32_t dataFormat, const char* numberFormat) {
  if (dataFormat == 0) {
    AppendFormatted(out, numberFormat, source);
    return;
  }
  // Truncation is toward zero: -2.7 prints "-2".
  const double whole = std::trunc(source);
  // Every value a 32-bit source can hold prints exactly through the integer
  // conversion; larger ones (the parser accepts any magnitude) through the
  // fixed-point one, without converting out of range.
  if (whole >= -2147483648.0 && whole <= 2147483647.0) {
    AppendFormatted(out, "%d", static_cast<int>(whole));
  } else {
    // Example: 3e10 lies outside int and prints "30000000000".
    AppendFormatted(out, "%.0lf", whole);
  }
}

void AppendTapsTableCell(TextString& out, std::uint64_t row, std::uint32_t column, const double* internal,
                         const double* source, std::uint64_t count, std::uint32_t dataFormat,
                         const char* numberFormat) {
  static constexpr const char* kHeaders[3] = {"Index", "Internal", "Source"};
  if (column >= kTapsTableColumns) return;
  if (row == 0) {
    // column % 3 repeats the three headers over both halves.
    out.Append(kHeaders[column % 3]);
    return;
  }
  // half is ceil(count / 2). Trace with 5 taps: half is 3, so row 1, column 3 shows tap 3, while
  // row 3, column 4 asks for tap 5, which is past the end and stays empty.
  const std::uint64_t half = count / 2 + count % 2;
  const std::uint64_t index = (row - 1) + half * (column / 3);
  if (index >= count) return;
  switch (column % 3) {
    case 0: AppendTapsIndexText(out, index); break;
    case 1: AppendTapsInternalText(out, internal[index], numberFormat); break;
    default: AppendTapsSourceText(out, source[index], dataFormat, numberFormat); break;
  }
}

}  // namespace tapsmith
