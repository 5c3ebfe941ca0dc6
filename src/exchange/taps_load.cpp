#include "exchange/taps_load.h"

#include <utility>

#include "exchange/taps_table.h"

namespace tapsmith {

void TapsLoad::SetSourceText(std::string_view bytes) {
  // A selected index names a sequence of the text it was chosen in.
  if (bytes == SourceText()) return;
  arrayIndex_ = -1;
  ZoneVector<char> copy(bytes.begin(), bytes.end());  // `bytes` may lie in the old text
  sourceText_.swap(copy);
}

void TapsLoad::Parse(const TapsParseSettings& settings) {
  if (settings.sourceFormat == kTapsSourceAuto) {
    ReadTapsAuto(SourceText(), {arrayName_.View(), arrayIndex_}, autoReading_);
    const TapsAutoCandidate* chosen = autoReading_.Chosen();
    result_.sourceValues.clear();
    result_.suggestedDataFormat = 2;
    if (chosen && !autoReading_.Failed()) {
      result_.sourceValues = chosen->values;
      result_.suggestedDataFormat = chosen->suggestedDataFormat;
    }
    ExpandHalfTaps(result_.sourceValues, settings.available);
  } else {
    autoReading_.Clear();
    // The parser works on a view of the source text; a C/C++ declaration is
    // narrowed without touching the bytes kept for the next parse.
    ParseTaps(SourceText(), settings, result_);
  }
  SelectDataFormat(result_.suggestedDataFormat);
}

void TapsLoad::TakeSourceText(ZoneVector<char>&& bytes) {
  if (std::string_view(bytes.data(), bytes.size()) != SourceText()) arrayIndex_ = -1;
  sourceText_ = std::move(bytes);
}

void TapsLoad::SelectArray(std::string_view name) { arrayName_ = TextString(name); }

void TapsLoad::SelectArrayIndex(std::int32_t index) { arrayIndex_ = index < 0 ? -1 : index; }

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
