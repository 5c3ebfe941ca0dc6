// Texts of the taps load dialog's table: a header row, then the values in two
// halves side by side (taps 0 to R-1 on the left, R to n-1 on the right, with
// R = ceil(n/2)), each half with the columns "Index", "Internal" and "Source".
#pragma once

#include <cstdint>

#include "runtime/text_string.h"

namespace tapsmith {

inline constexpr std::uint32_t kTapsTableColumns = 6;

// Rows for n values: the header and ceil(n/2) data rows.
constexpr std::uint64_t TapsTableRows(std::uint64_t count) { return 1 + count / 2 + count % 2; }

// The value columns of one tap. `numberFormat` is the main window's tap value
// format ("%.8lf" or "%.6le"). The source value is printed with it for
// floating point (data format 0), else as a decimal integer after truncation
// toward zero.
void AppendTapsIndexText(TextString& out, std::uint64_t index);
void AppendTapsInternalText(TextString& out, double internal, const char* numberFormat);
void AppendTapsSourceText(TextString& out, double source, std::uint32_t dataFormat, const char* numberFormat);

// The text of one cell (row 0 is the header); nothing for an empty cell.
void AppendTapsTableCell(TextString& out, std::uint64_t row, std::uint32_t column, const double* internal,
                         const double* source, std::uint64_t count, std::uint32_t dataFormat,
                         const char* numberFormat);

}  // namespace tapsmith
