// Fuzzes the taps text parser: the first byte picks the four parse choices,
// the rest is the text. Checks that no NaN comes out, that the half expansion
// keeps its shape and that scaling works on whatever was read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exchange/taps_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  tapsmith::TapsParseSettings settings;
  settings.sourceFormat = choice & 1;
  settings.separator = (choice >> 1) % 5;
  settings.decimalPoint = (choice >> 4) & 1;
  settings.available = (choice >> 5) % 3;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  tapsmith::TapsParseResult result;
  tapsmith::ParseTaps(text, settings, result);
  if (result.suggestedDataFormat > 32 || result.suggestedDataFormat == 1) std::abort();
  const auto& values = result.sourceValues;
  for (const double value : values) {
    if (std::isnan(value)) std::abort();
  }
  const std::size_t n = values.size();
  if (settings.available == tapsmith::kTapsAvailableHalf && n % 2 != 0) std::abort();
  if (settings.available != tapsmith::kTapsAvailableAll) {
    for (std::size_t i = 0; i < n / 2; ++i) {
      if (values[i] != values[n - 1 - i] && !(std::isinf(values[i]) && values[i] == values[n - 1 - i])) std::abort();
    }
  }
  tapsmith::ZoneVector<double> internal;
  tapsmith::ScaleTaps(values, choice % 33, internal);
  if (internal.size() != n) std::abort();
  return 0;
}
