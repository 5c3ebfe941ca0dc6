// Feeds arbitrary bytes to the registry file reader and writer: nothing may
// crash, and a rewrite must keep every value of the key and read back clean.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "storage/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tapsmith;
  constexpr const char* kSection = "HKEY_CURRENT_USER\\Software\\Veltrano\\Tapsmith";
  FuzzedDataProvider provider(data, size);
  uint32_t kind = provider.ConsumeIntegralInRange<uint32_t>(0, 12);
  std::string bytes = provider.ConsumeRandomLengthString(40);
  std::string text = provider.ConsumeRemainingBytesAsString();

  RegistryKeyContent before;
  before.Parse(text, kSection);
  before.CreateKey();
  if (!before.SetValue("Fuzz", kind, bytes)) std::abort();
  MemoryByteSink sink;
  if (!before.WriteTo(sink)) std::abort();

  RegistryKeyContent after;
  after.Parse(sink.text, kSection);
  if (!after.HasKey() || after.WouldLoseText()) std::abort();
  if (after.Values().size() != before.Values().size()) std::abort();
  for (const RegistryValue& value : before.Values()) {
    const RegistryValue* again = after.FindValue(value.name);
    if (!again || again->kind != value.kind || again->data != value.data) std::abort();
  }
  return 0;
}
