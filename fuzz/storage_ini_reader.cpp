// Feeds arbitrary bytes to the INI reader and writer: nothing may crash, and
// a value written must read back while an unrelated key keeps its value.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "storage/ini_file.h"

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tapsmith;
  FuzzedDataProvider provider(data, size);
  std::string section = provider.ConsumeRandomLengthString(24);
  std::string key = provider.ConsumeRandomLengthString(24);
  std::string value = provider.ConsumeRandomLengthString(64);
  std::string text = provider.ConsumeRemainingBytesAsString();

  IniFile file;
  file.LoadText(text);
  char buffer[16];
  IniReadString(file, section, key, "default", buffer, sizeof buffer);
  IniReadInteger(file, "Main", "FIR size", 7);
  double real;
  IniReadStruct(file, "Main", "Sampling rate", &real, sizeof real);
  std::string_view probeBefore;
  bool probeFound = file.FindValue("Main", "Probe", probeBefore);
  std::string probe(probeBefore);

  if (!file.SetValue(section, key, value)) return 0;
  MemoryByteSink sink;
  if (!file.WriteTo(sink)) std::abort();
  IniFile written;
  written.LoadText(sink.text);
  std::string_view readBack;
  if (!written.FindValue(section, key, readBack) || readBack != Trimmed(value)) std::abort();
  if (!(SameFolded(section, "Main") && SameFolded(key, "Probe"))) {
    std::string_view probeAfter;
    bool found = written.FindValue("Main", "Probe", probeAfter);
    if (found != probeFound || (found && probeAfter != probe)) std::abort();
  }
  return 0;
}
