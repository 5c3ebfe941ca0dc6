// The X resource text of the root window (RESOURCE_MANAGER): "name: value"
// lines as xrdb writes them. Only the font resolution is read from it.
#include <charconv>
#include <cmath>

#include "platform/platform.h"

namespace tapsmith {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

double XftDpiFromResources(std::string_view resources) {
  double dpi = 0.0;
  while (!resources.empty()) {
    size_t end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
    std::string_view value = Trimmed(line.substr(colon + 1));
    double parsed = 0.0;
    auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // A later line overrides an earlier one, as in the resource database;
    // a malformed one leaves no value.
    bool valid = error == std::errc() && rest == value.data() + value.size() && std::isfinite(parsed) && parsed > 0;
    dpi = valid ? parsed : 0.0;
  }
  return dpi;
}

}  // namespace tapsmith
