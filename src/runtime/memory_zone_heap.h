// The zone heap behind ZoneAllocate and friends: blocks taken from the system,
// each cut into 32-byte-aligned zones with 32-byte headers.
//
// A ZoneHeap does no locking and never stops the program: a detected
// inconsistency is described in a ZoneFault and the operation gives up. The
// process-wide heap (memory_zone.cpp) adds the global spin lock, the caller
// address and the break into the debugger; tests use private instances.
//
// Layout. A block starts with a BlockHeader; its first zone is the first
// 32-byte boundary after the header. Zones tile the block in address order.
// A zone header stores its links as 32-bit counts of 32-byte units from the
// start of its block (0 means none: no zone starts at the block start), so the
// header stays 32 bytes with a full 64-bit caller address.
//
// Free zones of 64 bytes or more are indexed by size in their own memory:
// zones below 2 KiB in one list per size (the most recently freed first),
// larger ones in a treap ordered by (size, block, address) with blocks newest
// first. A request takes the smallest free zone that fits: an exact fit when
// there is one, otherwise the next larger size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/memory_zone.h"

namespace tapsmith {

// Sizes and offsets inside a block are counted in these units.
inline constexpr std::size_t kZoneUnit = 32;
inline constexpr std::size_t kZoneHeaderBytes = 32;
inline constexpr uint8_t kZoneInUse = 1;

struct ZoneHeader {
  uint32_t nextOffset;      // units from the block start; 0 for the last zone
  uint32_t previousOffset;  // units from the block start; 0 for the first zone
  uint32_t ownOffset;       // units from the block start to this zone
  uint32_t sizeUnits;       // zone size with its header, in units
  uint64_t caller;          // code address of the call that last took the zone
  uint8_t flags;            // kZoneInUse while allocated
  uint8_t reserved[3];
  uint32_t seal;            // ownOffset sealed with the zone's address (ZoneSeal)
};
static_assert(sizeof(ZoneHeader) == kZoneHeaderBytes, "zone header must stay 32 bytes");

// A zone header's own offset is sealed with its address, so that a damaged
// offset (or a pointer that was never a zone's) is recognised before the
// block it names is read.
inline uint32_t ZoneSeal(const ZoneHeader* zone, uint32_t ownOffset) {
  return ownOffset ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(zone) >> 5) ^ 0x5A0E5EA1u;
}

struct BlockHeader {
  BlockHeader* next;      // older block, null for the last
  BlockHeader* previous;  // newer block, null for the head
  ZoneHeader* firstZone;
  std::size_t size;       // bytes obtained from the system for this block
  std::size_t freeBytes;  // sum of the sizes of the block's free zones
  uint64_t sequence;      // creation order; newer blocks have larger numbers
};

// Message text of a detected inconsistency (empty when none); lines end in "\n".
struct ZoneFault {
  ZoneFault() { text[0] = '\0'; }  // the rest stays unwritten: faults are rare, calls are not
  char text[256];
  std::size_t length = 0;
  bool breaks = true;  // false for a message that is only informative
  void Append(const char* part);
  void AppendHex(uint64_t value);  // 16 upper-case hexadecimal digits
  bool Empty() const { return length == 0; }
};

// Counts over the whole heap, from a full walk that also checks every link.
struct ZoneHeapCheck {
  bool consistent = true;
  std::size_t blockCount = 0;
  std::size_t usedZones = 0;
  std::size_t freeZones = 0;
  std::size_t usedBytes = 0;  // zone sizes, headers included
  std::size_t freeBytes = 0;
};

class ZoneHeap {
 public:
  constexpr ZoneHeap() = default;
  ZoneHeap(const ZoneHeap&) = delete;
  ZoneHeap& operator=(const ZoneHeap&) = delete;

  // Largest request served; larger ones fail like exhaustion.
  static constexpr std::size_t kMaxRequest = std::size_t{1} << 36;

  // Zone size (header included) that a request of `size` bytes takes.
  static constexpr std::size_t ZoneBytesFor(std::size_t size) { return (size + 63) & ~std::size_t{31}; }

  void* Allocate(std::size_t size, uint64_t caller, ZoneFault& fault);
  void Free(void* pointer, ZoneFault& fault);
  void* Reallocate(void* pointer, std::size_t newSize, std::size_t bytesToKeep, uint64_t caller,
                   ZoneFault& fault);
  // Bytes the caller may use in the zone of `pointer`.
  static std::size_t UsableSize(const void* pointer);
  static uint64_t Caller(const void* pointer);

  // The block list check of the crash report.
  void WriteReport(ZoneReportSink sink, void* context) const;
  // Walks every block and zone and checks all links and counters.
  ZoneHeapCheck Check() const;
  bool Exists() const { return exists_; }
  const BlockHeader* Head() const { return head_; }

  // Frees every block at once (tests); pointers into the heap become invalid.
  void ReleaseAll();

 private:
  bool TakeNewBlock(std::size_t need, uint64_t caller, ZoneHeader*& zone, ZoneFault& fault);
  void ReleaseBlock(BlockHeader* block);
  void TakeZone(ZoneHeader* zone, std::size_t needUnits, uint64_t caller);
  // Every offset of a header is checked against its block before it is
  // followed: an overrun of one zone damages the header of the next, and a
  // wild offset would crash under the global lock instead of being reported.
  bool CheckOwnHeader(const ZoneHeader* zone, const char* operation, ZoneFault& fault) const;
  bool CheckNext(const ZoneHeader* zone, const char* operation, bool withCaller, ZoneFault& fault) const;
  bool CheckPrevious(const ZoneHeader* zone, const char* operation, ZoneFault& fault) const;
  void MergeAndIndex(ZoneHeader* zone);
  void* Move(void* pointer, ZoneHeader* zone, std::size_t newSize, std::size_t bytesToKeep, uint64_t caller,
             ZoneFault& fault);

  // Free-zone index. A node whose guard or header is damaged (a write into
  // freed memory) stops the walk and is remembered in damaged_.
  bool Intact(const ZoneHeader* zone) const;
  void IndexInsert(ZoneHeader* zone);
  void IndexErase(ZoneHeader* zone);
  // The smallest free zone of at least needUnits; treeLink is the link that
  // points to it when it lies in the treap, else null.
  ZoneHeader* IndexFindFit(uint32_t needUnits, ZoneHeader**& treeLink);
  void TreeInsert(ZoneHeader* zone);
  void TreeErase(ZoneHeader* zone);
  ZoneHeader* TreeFindFit(uint32_t needUnits, ZoneHeader**& bestLink);
  void TakeZoneKeepingTreePlace(ZoneHeader* zone, uint32_t needUnits, uint64_t caller, ZoneHeader** treeLink);
  bool CheckIndex(std::size_t& indexed) const;
  bool ReportDamage(const char* operation, ZoneFault& fault) const;

  // Sizes in units below this have a list of their own.
  static constexpr uint32_t kListedSizes = 64;

  BlockHeader* head_ = nullptr;
  ZoneHeader* indexRoot_ = nullptr;
  ZoneHeader* lists_[kListedSizes] = {};
  uint64_t listMap_ = 0;  // bit n set while the list of size n is not empty
  uint64_t nextSequence_ = 1;
  std::size_t blockCount_ = 0;
  bool exists_ = false;
  mutable const ZoneHeader* damaged_ = nullptr;
};

#if !TAPSMITH_SYSTEM_ALLOCATOR
// Full check of the process-wide heap, under its lock (tests and diagnostics).
ZoneHeapCheck CheckGlobalZoneHeap();
#endif

}  // namespace tapsmith
