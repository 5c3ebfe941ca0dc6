// Fuzzes the Auto taps reader: the first byte picks which sequence to ask
// for (none, an index, or one of a few names) and the available taps, the
// rest is the text. Checks that every value read is finite, that the data
// formats are valid, that messages point at lines of the text, that a failed
// reading loads nothing, and that the half expansion keeps its shape.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exchange/taps_auto_reading.h"
#include "exchange/taps_load.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::uint32_t LineCount(std::string_view text) {
  std::uint32_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[] = {"", "", "h", "values", "column 2", "cfg.coeffs", "Numerator", "bank[1]"};
  const std::uint8_t choice = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  tapsmith::TapsAutoChoice ask;
  ask.arrayName = kNames[choice & 7];
  ask.arrayIndex = static_cast<std::int32_t>((choice >> 3) & 3) - 1;

  tapsmith::TapsAutoReading reading;
  tapsmith::ReadTapsAuto(text, ask, reading);
  const std::uint32_t lines = LineCount(text);
  std::uint32_t previousLine = 0;
  for (const tapsmith::TapsAutoCandidate& candidate : reading.candidates) {
    Check(candidate.line >= previousLine && candidate.line <= lines);
    previousLine = candidate.line;
    Check(candidate.suggestedDataFormat <= 32 && candidate.suggestedDataFormat != 1);
    for (const double value : candidate.values) Check(std::isfinite(value));
  }
  for (const tapsmith::TapsAutoMessage& message : reading.messages) {
    Check(message.line <= lines && !message.text.Empty());
  }
  Check(reading.chosen >= -1 && reading.chosen < static_cast<std::int32_t>(reading.candidates.size()));

  tapsmith::TapsLoad load;
  load.SetSourceText(text);
  load.SelectArray(ask.arrayName);
  load.SelectArrayIndex(ask.arrayIndex);
  const std::uint32_t available = (choice >> 5) % 3;
  load.Parse({tapsmith::kTapsSourceAuto, 0, 0, available});
  const std::uint64_t count = load.Count();
  if (load.AutoReading().Failed()) Check(count == 0);
  if (available == tapsmith::kTapsAvailableHalf) Check(count % 2 == 0);
  const auto& values = load.SourceValues();
  for (std::size_t i = 0; available != tapsmith::kTapsAvailableAll && i < count / 2; ++i) {
    Check(values[i] == values[count - 1 - i]);
  }
  Check(load.DataFormat() <= 32 && load.InternalValues().size() == count);
  return 0;
}
