#include "exchange/taps_load.h"

#include "exchange/taps_table.h"

namespace tapsmith {

void TapsLoad::SetSourceText(std::string_view bytes) { sourceText_.assign(bytes.begin(), bytes.end()); }

void TapsLoad::Parse(const TapsParseSettings& settings) {
  // The parser works on a view of the source text; a C/C++ declaration is
  // narrowed without touching the bytes kept for the next parse.
  ParseTaps(SourceText(), settings, result_);
  SelectDataFormat(result_.suggestedDataFormat);
}

void TapsLoad::SelectDataFormat(std::uint32_t dataFormat) {
  dataFormat_ = dataFormat <= 32 ? dataFormat : 0;
  ScaleTaps(result_.sourceValues, dataFormat_, internal_);
}

std::uint64_t TapsLoad::TableRows() const { return TapsTableRows(Count()); }

void TapsLoad::AppendTableCell(TextString& out, std::uint64_t row, std::uint32_t column,
                               const char* numberFormat) const {
  AppendTapsTableCell(out, row, column, internal_.data(), result_.sourceValues.data(), Count(), dataFormat_,
                      numberFormat);
}

}  // namespace tapsmith
