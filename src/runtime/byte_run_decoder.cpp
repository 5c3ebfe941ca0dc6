#include "runtime/byte_run_decoder.h"

#include <cstring>

#include "runtime/memory_zone.h"

namespace tapsmith {
namespace {

// Output buffer in zone memory, grown in whole steps of 1024 bytes: one
// step for small outputs, half the capacity at a time for large ones so that
// long data is not copied over and over.
class ByteRunOutput {
 public:
  explicit ByteRunOutput(std::size_t limit) : limit_(limit) {}
  ~ByteRunOutput() { ZoneFree(data_); }
  ByteRunOutput(const ByteRunOutput&) = delete;
  ByteRunOutput& operator=(const ByteRunOutput&) = delete;

  // Room for `count` more bytes; false past the limit or without memory.
  bool Reserve(std::size_t count) {
    if (count > limit_ - length_) return false;
    std::size_t needed = length_ + count;
    if (needed <= capacity_) return true;
    std::size_t wanted = capacity_ + (capacity_ / 2 > kStep ? capacity_ / 2 : kStep);
    if (wanted < needed) wanted = needed;
    wanted = (wanted + kStep - 1) / kStep * kStep;
    auto* grown = static_cast<uint8_t*>(ZoneReallocate(data_, wanted, length_));
    if (!grown) return false;
    data_ = grown;
    capacity_ = wanted;
    return true;
  }
  void Fill(uint8_t value, std::size_t count) {
    std::memset(data_ + length_, value, count);
    length_ += count;
  }
  void Copy(const uint8_t* source, std::size_t count) {
    std::memcpy(data_ + length_, source, count);
    length_ += count;
  }
  ByteRunResult Release() {
    ByteRunResult result;
    result.ok = true;
    if (length_ == 0) return result;  // nothing decoded: no buffer to hand out
    // Shrinking happens in place, so this cannot fail.
    result.data = static_cast<uint8_t*>(ZoneReallocate(data_, length_, length_));
    result.length = length_;
    data_ = nullptr;
    return result;
  }

 private:
  static constexpr std::size_t kStep = 1024;
  uint8_t* data_ = nullptr;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
  std::size_t limit_;
};

uint32_t ReadLittleEndian(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

bool DecodeMarkers(const uint8_t* input, std::size_t length, ByteRunOutput& output) {
  const uint8_t markers[3] = {input[0], input[1], input[2]};
  constexpr int kCountBytes[3] = {1, 2, 4};
  std::size_t at = 3;
  while (at < length) {
    uint8_t byte = input[at];
    int kind = byte == markers[0] ? 0 : byte == markers[1] ? 1 : byte == markers[2] ? 2 : -1;
    if (kind < 0) {
      // A stretch of literal bytes up to the next marker.
      std::size_t end = at + 1;
      while (end < length && input[end] != markers[0] && input[end] != markers[1] && input[end] != markers[2])
        ++end;
      if (!output.Reserve(end - at)) return false;
      output.Copy(input + at, end - at);
      at = end;
      continue;
    }
    std::size_t countBytes = static_cast<std::size_t>(kCountBytes[kind]);
    if (length - at < 1 + countBytes + 1) return false;  // run cut short
    uint32_t count = ReadLittleEndian(input + at + 1, kCountBytes[kind]);
    uint8_t value = input[at + 1 + countBytes];
    at += 1 + countBytes + 1;
    if (count == 0) continue;
    if (!output.Reserve(count)) return false;
    output.Fill(value, count);
  }
  return true;
}

bool DecodeControls(const uint8_t* input, std::size_t length, ByteRunOutput& output) {
  std::size_t at = 2;
  while (at < length) {
    uint8_t control = input[at++];
    if (control & 0x80) {
      std::size_t count = (control & 0x7Fu) + 1;
      if (length - at < count) return false;
      if (!output.Reserve(count)) return false;
      output.Copy(input + at, count);
      at += count;
    } else {
      if (at >= length) return false;
      std::size_t count = control + 2u;
      if (!output.Reserve(count)) return false;
      output.Fill(input[at++], count);
    }
  }
  return true;
}

}  // namespace

ByteRunResult DecodeByteRuns(const uint8_t* input, std::size_t length, std::size_t outputLimit) {
  ByteRunOutput output(outputLimit);
  bool decoded = false;
  if (input && length >= 2 && input[0] == 0 && input[1] == 0) {
    decoded = DecodeControls(input, length, output);
  } else if (input && length >= 3 && input[0] != input[1] && input[0] != input[2] && input[1] != input[2]) {
    decoded = DecodeMarkers(input, length, output);
  }
  if (!decoded) return {};
  return output.Release();
}

}  // namespace tapsmith
