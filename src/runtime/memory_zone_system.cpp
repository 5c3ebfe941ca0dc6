// The system-allocator route of the memory zones, for sanitizer and valgrind
// builds (TAPSMITH_SYSTEM_ALLOCATOR): every zone is one aligned system block,
// so the tools see each allocation on its own.
#include "runtime/memory_zone.h"

#if TAPSMITH_SYSTEM_ALLOCATOR

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tapsmith {

void* ZoneAllocate(std::size_t size) {
  if (size == 0) return nullptr;
  return std::aligned_alloc(32, (size + 31) / 32 * 32);
}

void ZoneFree(void* pointer) { std::free(pointer); }

void* ZoneReallocate(void* pointer, std::size_t newSize, std::size_t bytesToKeep) {
  if (!pointer) return ZoneAllocate(newSize);
  if (newSize == 0) {
    std::free(pointer);
    return nullptr;
  }
  std::size_t oldSize = malloc_usable_size(pointer);
  if (newSize <= oldSize) return pointer;
  void* moved = ZoneAllocate(newSize);
  if (!moved) return nullptr;
  std::size_t keep = bytesToKeep < oldSize ? bytesToKeep : oldSize;
  if (keep) std::memcpy(moved, pointer, keep);
  std::free(pointer);
  return moved;
}

void* ZoneDuplicate(const void* source, std::size_t size) {
  void* copy = ZoneAllocate(size);
  if (copy) std::memcpy(copy, source, size);
  return copy;
}

std::size_t ZoneUsableSize(const void* pointer) { return pointer ? malloc_usable_size(const_cast<void*>(pointer)) : 0; }

void WriteZoneHeapReport(ZoneReportSink sink, void* context) {
  static const char kText[] = "Memory zones routed to the system allocator\r\n";
  sink(context, kText, sizeof(kText) - 1);
}

void ZoneOutOfMemory(std::size_t size) {
  std::fprintf(stderr, "Out of memory allocating %zu bytes\n", size);
  std::abort();
}

}  // namespace tapsmith

#endif
