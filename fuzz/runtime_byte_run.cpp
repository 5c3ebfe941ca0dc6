// Any bytes must decode or fail cleanly, within the output limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/byte_run_decoder.h"
#include "runtime/memory_zone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::size_t kLimit = std::size_t{1} << 20;
  tapsmith::ByteRunResult result = tapsmith::DecodeByteRuns(data, size, kLimit);
  if (!result.ok && (result.data || result.length)) std::abort();
  if (result.length > kLimit || (result.length && !result.data)) std::abort();
  // Touch every byte of the output.
  uint8_t sum = 0;
  for (std::size_t i = 0; i < result.length; ++i) sum = static_cast<uint8_t>(sum + result.data[i]);
  (void)sum;
  tapsmith::ZoneFree(result.data);
  return 0;
}
