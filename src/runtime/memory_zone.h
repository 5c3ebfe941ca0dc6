// Memory zones: the private allocator behind every allocation of Tapsmith's own
// code (window objects, strings, taps, pixel and FFT buffers).
//
// Zones are 32-byte aligned, carry a 32-byte header with the caller's code
// address and are checked on every walk; corruption is reported on standard
// error and stops the program with SIGTRAP. Building with
// TAPSMITH_SYSTEM_ALLOCATOR routes everything to the system allocator so that
// sanitizers and valgrind see each allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tapsmith {

// Returns `size` bytes aligned to 32, or null when size is 0 or memory is exhausted.
void* ZoneAllocate(std::size_t size);
// Null is ignored.
void ZoneFree(void* pointer);
// Resizes in place when possible; otherwise moves, copying
// min(bytesToKeep, old usable size) bytes (SIZE_MAX keeps everything, 0 nothing).
// A new size of 0 frees and returns null; a null pointer allocates. When a move
// cannot get memory, returns null and the old zone stays valid.
void* ZoneReallocate(void* pointer, std::size_t newSize, std::size_t bytesToKeep = SIZE_MAX);
// Allocates `size` bytes and copies them from `source`; null when size is 0.
void* ZoneDuplicate(const void* source, std::size_t size);
// Bytes usable in the zone of `pointer` (at least what was asked for); 0 for null.
std::size_t ZoneUsableSize(const void* pointer);

// Receives report text; `text` is not zero-terminated.
using ZoneReportSink = void (*)(void* context, const char* text, std::size_t length);
// Writes the block list and its first inconsistency, lines ending in "\r\n".
// Takes no lock: it serves the crash report, which may run while the lock is
// held, and the sink may allocate.
void WriteZoneHeapReport(ZoneReportSink sink, void* context);

// Object construction and containers cannot report exhaustion by return value
// (the code is built without exceptions): they end the program with a message.
[[noreturn]] void ZoneOutOfMemory(std::size_t size);

// Allocation for `operator new` and containers: never null.
inline void* ZoneAllocateOrDie(std::size_t size) {
  void* pointer = ZoneAllocate(size ? size : 1);
  if (!pointer) ZoneOutOfMemory(size);
  return pointer;
}

// Base of classes whose objects live in the zones.
struct ZoneObject {
  static void* operator new(std::size_t size) { return ZoneAllocateOrDie(size); }
  static void* operator new[](std::size_t size) { return ZoneAllocateOrDie(size); }
  static void operator delete(void* pointer) noexcept { ZoneFree(pointer); }
  static void operator delete[](void* pointer) noexcept { ZoneFree(pointer); }
};

// Standard-library allocator over the zones, for containers of the system's own data.
template <typename T>
struct ZoneAllocator {
  using value_type = T;
  ZoneAllocator() noexcept = default;
  template <typename U>
  ZoneAllocator(const ZoneAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) {
    if (count > SIZE_MAX / sizeof(T)) ZoneOutOfMemory(SIZE_MAX);
    return static_cast<T*>(ZoneAllocateOrDie(count * sizeof(T)));
  }
  void deallocate(T* pointer, std::size_t) noexcept { ZoneFree(pointer); }
  template <typename U>
  bool operator==(const ZoneAllocator<U>&) const noexcept { return true; }
};

template <typename T>
using ZoneVector = std::vector<T, ZoneAllocator<T>>;

}  // namespace tapsmith
