// The process-wide memory zones: one ZoneHeap behind one global spin lock.
// Each public entry records the code address it was called from, so that a
// corrupted zone can be traced to the code that allocated it.
#include "runtime/memory_zone.h"

#if !TAPSMITH_SYSTEM_ALLOCATOR

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "runtime/memory_zone_heap.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tapsmith {
namespace {

constinit ZoneHeap gHeap;
// 0 free, 1 taken. Never taken recursively.
constinit std::atomic<uint32_t> gLock{0};

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

class ZoneLock {
 public:
  ZoneLock() {
    while (gLock.exchange(1, std::memory_order_acquire) != 0) {
      // Critical sections are short: wait a moment on the cache line before
      // giving the processor away.
      for (int spin = 0; spin < 64 && gLock.load(std::memory_order_relaxed) != 0; ++spin) CpuRelax();
      if (gLock.load(std::memory_order_relaxed) != 0) std::this_thread::yield();
    }
  }
  // A release store frees the word as an exchange with 0 would, without the
  // cost of a locked instruction.
  ~ZoneLock() { gLock.store(0, std::memory_order_release); }
  ZoneLock(const ZoneLock&) = delete;
  ZoneLock& operator=(const ZoneLock&) = delete;
};

// Called without the lock held, so that a crash report run from the trap can
// still read the heap.
void BreakIntoDebugger(const ZoneFault& fault) {
  if (fault.Empty()) return;
  ssize_t written = write(STDERR_FILENO, fault.text, fault.length);
  (void)written;
  if (fault.breaks) std::raise(SIGTRAP);
}

inline uint64_t CallerAddress(void* address) { return reinterpret_cast<uintptr_t>(address); }

// `caller` is the code address recorded in the zone's header: the public
// entry points take it from their own return address.
void* AllocateFor(std::size_t size, uint64_t caller) {
  ZoneFault fault;
  void* pointer;
  {
    ZoneLock lock;
    pointer = gHeap.Allocate(size, caller, fault);
  }
  BreakIntoDebugger(fault);
  return pointer;
}

}  // namespace

__attribute__((noinline)) void* ZoneAllocate(std::size_t size) {
  if (size == 0) return nullptr;
  return AllocateFor(size, CallerAddress(__builtin_return_address(0)));
}

__attribute__((noinline)) void ZoneFree(void* pointer) {
  if (!pointer) return;
  ZoneFault fault;
  {
    ZoneLock lock;
    gHeap.Free(pointer, fault);
  }
  BreakIntoDebugger(fault);
}

__attribute__((noinline)) void* ZoneReallocate(void* pointer, std::size_t newSize, std::size_t bytesToKeep) {
  uint64_t caller = CallerAddress(__builtin_return_address(0));
  ZoneFault fault;
  void* result;
  {
    ZoneLock lock;
    result = gHeap.Reallocate(pointer, newSize, bytesToKeep, caller, fault);
  }
  BreakIntoDebugger(fault);
  return result;
}

__attribute__((noinline)) void* ZoneDuplicate(const void* source, std::size_t size) {
  if (size == 0) return nullptr;
  void* copy = AllocateFor(size, CallerAddress(__builtin_return_address(0)));
  if (copy) std::memcpy(copy, source, size);
  return copy;
}

std::size_t ZoneUsableSize(const void* pointer) { return ZoneHeap::UsableSize(pointer); }

void WriteZoneHeapReport(ZoneReportSink sink, void* context) { gHeap.WriteReport(sink, context); }

ZoneHeapCheck CheckGlobalZoneHeap() {
  ZoneLock lock;
  return gHeap.Check();
}

void ZoneOutOfMemory(std::size_t size) {
  std::fprintf(stderr, "Out of memory allocating %zu bytes\n", size);
  std::abort();
}

}  // namespace tapsmith

#endif
