// The state behind the taps load dialog: the text last read from a file or
// the clipboard, what the parser made of it with the current choices, the
// data format the values are taken in (the parser's suggestion until the user
// picks another) and the internal values scaled to the filter's range.
//
// The source format "Auto" (kTapsSourceAuto, the third entry of
// kTapsSourceFormatWithAutoLabels) reads the text with
// ReadTapsAuto: the separator and decimal point choices do not apply, the
// available taps choice does. AutoReading() then tells what was read: the
// sequences found (for an array selector), the one taken, and the messages
// to show (notes, warnings, and an error when nothing could be loaded).
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "exchange/taps_auto_reading.h"
#include "exchange/taps_parser.h"
#include "runtime/memory_zone.h"
#include "runtime/text_string.h"

namespace tapsmith {

class TapsLoad : public ZoneObject {
 public:
  // Keeps a copy of the bytes read (clipboard text already in UTF-8). An
  // empty text is kept too; a failed read should not call this, so the
  // previous values stay.
  void SetSourceText(std::string_view bytes);
  // The same without a copy: the bytes are taken over.
  void TakeSourceText(ZoneVector<char>&& bytes);
  std::string_view SourceText() const { return {sourceText_.data(), sourceText_.size()}; }

  // Parses the source text with the four choices; the suggested data format
  // becomes the selected one and the internal values follow it.
  void Parse(const TapsParseSettings& settings);
  // The user picked another data format: only the scaling changes.
  void SelectDataFormat(std::uint32_t dataFormat);

  // Which sequence the next "Auto" parse takes: by name (empty: none), else
  // by its index among AutoReading().candidates (-1: none), else the largest.
  // A text that differs from the last one forgets the index, not the name.
  void SelectArray(std::string_view name);
  void SelectArrayIndex(std::int32_t index);
  // What the last parse in "Auto" read; cleared by a parse in another format.
  const TapsAutoReading& AutoReading() const { return autoReading_; }

  std::uint32_t DataFormat() const { return dataFormat_; }
  std::uint32_t SuggestedDataFormat() const { return result_.suggestedDataFormat; }
  const ZoneVector<double>& SourceValues() const { return result_.sourceValues; }
  const ZoneVector<double>& InternalValues() const { return internal_; }
  std::uint64_t Count() const { return result_.sourceValues.size(); }

  // The table: a header row and ceil(n/2) rows of two halves.
  std::uint64_t TableRows() const;
  void AppendTableCell(TextString& out, std::uint64_t row, std::uint32_t column, const char* numberFormat) const;

 private:
  ZoneVector<char> sourceText_;
  TapsParseResult result_;
  ZoneVector<double> internal_;
  std::uint32_t dataFormat_ = 2;  // what an empty text suggests
  TapsAutoReading autoReading_;
  TextString arrayName_;
  std::int32_t arrayIndex_ = -1;
};

}  // namespace tapsmith
