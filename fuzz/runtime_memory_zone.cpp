// Random allocate, free and reallocate sequences on a private zone heap: the
// heap must stay consistent and every live zone must keep its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/memory_zone_heap.h"

namespace {

struct Live {
  unsigned char* pointer;
  std::size_t size;
  unsigned char fill;
};

bool Holds(const Live& zone) {
  for (std::size_t i = 0; i < zone.size; ++i)
    if (zone.pointer[i] != zone.fill) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tapsmith::ZoneHeap heap;
  Live live[64];
  std::size_t count = 0;
  tapsmith::ZoneFault fault;
  for (std::size_t at = 0; at + 3 <= size; at += 3) {
    uint8_t action = data[at];
    std::size_t amount = (std::size_t{data[at + 1]} << 8 | data[at + 2]) % 9000 + 1;
    std::size_t slot = action % 64;
    if ((action & 0xC0) != 0xC0 && count < 64) {
      auto* pointer = static_cast<unsigned char*>(heap.Allocate(amount, at, fault));
      if (!pointer) std::abort();
      auto fill = static_cast<unsigned char>(at);
      std::memset(pointer, fill, amount);
      live[count++] = {pointer, amount, fill};
    } else if (count > 0) {
      Live& zone = live[slot % count];
      if (!Holds(zone)) std::abort();
      if (action & 1) {
        heap.Free(zone.pointer, fault);
        zone = live[--count];
      } else {
        auto* pointer = static_cast<unsigned char*>(heap.Reallocate(zone.pointer, amount, SIZE_MAX, at, fault));
        if (!pointer) std::abort();
        std::size_t kept = amount < zone.size ? amount : zone.size;
        for (std::size_t i = 0; i < kept; ++i)
          if (pointer[i] != zone.fill) std::abort();
        std::memset(pointer, zone.fill, amount);
        zone = {pointer, amount, zone.fill};
      }
    }
    if (!fault.Empty() || !heap.Check().consistent) std::abort();
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!Holds(live[i])) std::abort();
    heap.Free(live[i].pointer, fault);
  }
  if (!fault.Empty() || heap.Exists()) std::abort();
  return 0;
}
