// Byte-run decompression of data stored compressed in the program (the
// toolkit's images). Two encodings, told apart by the first bytes:
//
// Marker encoding: three distinct marker bytes m1 m2 m3 open the data. Then
// m1 is followed by a 1-byte count and a value, m2 by a 2-byte count and a
// value, m3 by a 4-byte count and a value (counts little-endian; a count of 0
// gives no output), and every other byte stands for itself.
//
// Control encoding: two zero bytes open the data. Then a control byte with
// its high bit set is followed by (control & 127) + 1 literal bytes; a control
// byte below 128 is followed by one byte that is repeated control + 2 times.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tapsmith {

// Outputs larger than this are treated as damaged input.
inline constexpr std::size_t kByteRunDefaultLimit = std::size_t{64} << 20;

struct ByteRunResult {
  bool ok = false;
  uint8_t* data = nullptr;  // zone memory, release with ZoneFree; null when empty or failed
  std::size_t length = 0;
};

// Decodes `input`. Truncated or inconsistent input (no known header, a run
// cut short, more than `outputLimit` bytes of output) and exhausted memory
// fail with ok false and no output; nothing is read beyond the input.
ByteRunResult DecodeByteRuns(const uint8_t* input, std::size_t length,
                             std::size_t outputLimit = kByteRunDefaultLimit);

}  // namespace tapsmith
