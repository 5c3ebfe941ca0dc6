/*
 * Manages memory in system blocks of whole pages, each tiled by zones of whole units, a header
 * plus payload, linked to neighbours by unit offsets from the block start. Free zones of two or
 * more units are indexed: small sizes in per-size lists flagged in a bitmap, larger ones in a
 * treap. A guard word in the payload exposes writes into freed memory. Allocate splits the
 * smallest fitting free zone, Free merges with free neighbours and returns an emptied block, and
 * Reallocate resizes in place before moving. Damage that is found is described in a ZoneFault
 * rather than followed.
 */
#include "runtime/memory_zone_heap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tapsmith {
namespace {

// The first zone starts at the first 32-byte boundary after the block header;
// blocks come 64-byte aligned from the system, so that boundary is absolute.
constexpr std::size_t kBlockAlignment = 64;
// Ceiling division rounds the block header up to whole units. No zone starts inside it, so a real
// zone never has offset 0, which lets 0 mean "no neighbour".
constexpr uint32_t kFirstZoneUnits = (sizeof(BlockHeader) + kZoneUnit - 1) / kZoneUnit;
static_assert(kFirstZoneUnits * kZoneUnit >= sizeof(BlockHeader));
// A free zone needs one unit of payload for its index links.
constexpr uint32_t kIndexedUnits = 2;
// XORed with a zone's address to make its guard; any other value in the first payload word of an
// indexed zone marks it as overwritten.
constexpr uint64_t kGuardKey = 0x5A4F4E45F4EE5A4Full;

// Index links, kept in the payload of an indexed free zone. In a size list
// `left` is the previous and `right` the next entry.
struct IndexLinks {
  uint64_t guard;  // address ^ kGuardKey: a write into freed memory breaks it
  ZoneHeader* left;
  ZoneHeader* right;
  uint32_t sequence;  // of the owning block, to order without touching it
  uint32_t priority;  // treap priority, an address hash taken at insertion
};
// The links must fit in the single unit of payload that a two-unit zone has.
static_assert(sizeof(IndexLinks) <= kZoneUnit);

inline char* Bytes(const void* pointer) { return static_cast<char*>(const_cast<void*>(pointer)); }
inline ZoneHeader* HeaderOf(const void* pointer) {
  // Inverse of Allocate returning zone + 1: the header lies just before the payload.
  return reinterpret_cast<ZoneHeader*>(Bytes(pointer) - kZoneHeaderBytes);
}
inline BlockHeader* BlockOf(const ZoneHeader* zone) {
  // ownOffset, in units, leads from any zone back to its block without a stored pointer, which is
  // why the seal covers it.
  return reinterpret_cast<BlockHeader*>(Bytes(zone) - std::size_t{zone->ownOffset} * kZoneUnit);
}
inline ZoneHeader* ZoneAt(const ZoneHeader* zone, uint32_t offset) {
  // Offset 0 means no neighbour.
  if (offset == 0) return nullptr;
  return reinterpret_cast<ZoneHeader*>(Bytes(BlockOf(zone)) + std::size_t{offset} * kZoneUnit);
}
inline ZoneHeader* NextOf(const ZoneHeader* zone) { return ZoneAt(zone, zone->nextOffset); }
inline ZoneHeader* PreviousOf(const ZoneHeader* zone) { return ZoneAt(zone, zone->previousOffset); }
inline bool IsFree(const ZoneHeader* zone) { return (zone->flags & kZoneInUse) == 0; }
inline IndexLinks& LinksOf(const ZoneHeader* zone) {
  return *reinterpret_cast<IndexLinks*>(Bytes(zone) + kZoneHeaderBytes);
}
inline uint64_t GuardFor(const ZoneHeader* zone) { return reinterpret_cast<uintptr_t>(zone) ^ kGuardKey; }
inline uint32_t HashPriority(const ZoneHeader* zone) {
  // Drops the low five address bits, multiplies by a fixed 64-bit constant and keeps the top 32
  // bits of the product, so neighbouring zones get unrelated priorities.
  return static_cast<uint32_t>(((reinterpret_cast<uintptr_t>(zone) >> 5) * 0x9E3779B97F4A7C15ull) >> 32);
}
inline uint32_t Priority(const ZoneHeader* zone) { return LinksOf(zone).priority; }

// Index order: size, then newer block first, then address.
inline bool Before(const ZoneHeader* a, const ZoneHeader* b) {
  // Example: two free 80-unit zones in blocks with sequences 3 and 7 sort the block-7 zone first,
  // so a fit search prefers the newest block. Equal sequences fall back to address, so no two
  // entries compare equal.
  if (a->sizeUnits != b->sizeUnits) return a->sizeUnits < b->sizeUnits;
  uint32_t sequenceA = LinksOf(a).sequence, sequenceB = LinksOf(b).sequence;
  if (sequenceA != sequenceB) return sequenceA > sequenceB;
  return a < b;
}

ZoneHeader* MakeZone(BlockHeader* block, uint32_t offset, uint32_t sizeUnits, uint32_t previousOffset,
                     uint32_t nextOffset) {
  void* where = Bytes(block) + std::size_t{offset} * kZoneUnit;
  // A fresh zone is free (flags 0) with no caller; its seal is bound to its address and offset.
  auto* zone = new (where) ZoneHeader{nextOffset, previousOffset, offset, sizeUnits, 0, 0, {}, 0};
  zone->seal = ZoneSeal(zone, offset);
  return zone;
}

void AppendDecimal(char* buffer, std::size_t& length, uint64_t value) {
  char digits[24];
  int count = 0;
  do {
    // Digits come out least significant first and are reversed when copied; the do loop writes "0"
    // for zero.
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (count) buffer[length++] = digits[--count];
}

void AppendHexDigits(char* buffer, std::size_t& length, uint64_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Always 16 digits with leading zeros, high nibble first.
  for (int shift = 60; shift >= 0; shift -= 4) buffer[length++] = kDigits[(value >> shift) & 15];
}

// One report line at a time; each part is short and fixed.
class ReportLine {
 public:
  ReportLine& Text(const char* text) {
    std::size_t size = std::strlen(text);
    std::memcpy(buffer_ + length_, text, size);
    length_ += size;
    return *this;
  }
  ReportLine& Hex(const void* pointer) {
    AppendHexDigits(buffer_, length_, reinterpret_cast<uintptr_t>(pointer));
    return *this;
  }
  ReportLine& Decimal(uint64_t value) {
    AppendDecimal(buffer_, length_, value);
    return *this;
  }
  // Hands the line to the sink and empties the buffer, so the same object builds the next line.
  void Write(ZoneReportSink sink, void* context) {
    sink(context, buffer_, length_);
    length_ = 0;
  }

 private:
  char buffer_[160];
  std::size_t length_ = 0;
};

}  // namespace

void ZoneFault::Append(const char* part) {
  std::size_t size = std::strlen(part);
  // Text that does not fit is cut, always leaving room for the terminating zero.
  if (size > sizeof(text) - 1 - length) size = sizeof(text) - 1 - length;
  std::memcpy(text + length, part, size);
  length += size;
  text[length] = '\0';
}

void ZoneFault::AppendHex(uint64_t value) {
  char digits[16];
  std::size_t count = 0;
  AppendHexDigits(digits, count, value);
  // A number that does not fit is dropped whole rather than cut, so a partial address never
  // appears.
  if (length + count >= sizeof(text)) return;
  std::memcpy(text + length, digits, count);
  length += count;
  text[length] = '\0';
}

// ---------------------------------------------------------------------------
// Free-zone index: size lists for small zones, a treap for the others.

void ZoneHeap::IndexInsert(ZoneHeader* zone) {
  uint32_t size = zone->sizeUnits;
  // Sizes from kListedSizes up go to the treap; smaller ones are pushed on the front of the list
  // for their exact size and flagged in listMap_.
  if (size >= kListedSizes) {
    TreeInsert(zone);
    return;
  }
  ZoneHeader* first = lists_[size];
  // List entries leave sequence and priority at zero; only the treap reads them.
  new (Bytes(zone) + kZoneHeaderBytes) IndexLinks{GuardFor(zone), nullptr, first, 0, 0};
  if (first) LinksOf(first).left = zone;
  lists_[size] = zone;
  listMap_ |= uint64_t{1} << size;
}

void ZoneHeap::IndexErase(ZoneHeader* zone) {
  uint32_t size = zone->sizeUnits;
  if (size >= kListedSizes) {
    TreeErase(zone);
    return;
  }
  // A damaged entry or neighbour stays linked and is only recorded in damaged_, so the operation
  // can stop with a report instead of following bad pointers.
  if (!Intact(zone)) return;
  IndexLinks& links = LinksOf(zone);
  if ((links.left && !Intact(links.left)) || (links.right && !Intact(links.right))) return;
  if (links.left)
    LinksOf(links.left).right = links.right;
  else
    lists_[size] = links.right;
  if (links.right) LinksOf(links.right).left = links.left;
  if (!lists_[size]) listMap_ &= ~(uint64_t{1} << size);
  // A zeroed guard makes later Intact checks on this zone fail while it is unlinked or in use.
  links.guard = 0;
}

ZoneHeader* ZoneHeap::IndexFindFit(uint32_t needUnits, ZoneHeader**& treeLink) {
  treeLink = nullptr;
  if (needUnits < kListedSizes) {
    // Keeps the bits of every non-empty list of at least needUnits units, and the lowest of them
    // is the smallest fitting size. Needing 3 with lists of 2 and 5 gives bit 5 and the head of
    // lists_[5].
    uint64_t candidates = listMap_ & (~uint64_t{0} << needUnits);
    if (candidates) {
      ZoneHeader* zone = lists_[__builtin_ctzll(candidates)];
      // Only the list head is checked; a damaged head yields null with damaged_ set, which
      // Allocate reports.
      return Intact(zone) ? zone : nullptr;
    }
  }
  // Large requests, and small ones with no fitting list, search the treap. treeLink stays null for
  // list hits, so only treap hits can keep their place.
  return TreeFindFit(needUnits, treeLink);
}

// The treap: ordered by Before(), heap-ordered by an address hash.

bool ZoneHeap::Intact(const ZoneHeader* zone) const {
  // An indexed zone must carry its guard, be marked free and have room for links. The first zone
  // failing this stays in damaged_, which const walks can set, until ReportDamage.
  if (LinksOf(zone).guard == GuardFor(zone) && IsFree(zone) && zone->sizeUnits >= kIndexedUnits) return true;
  if (!damaged_) damaged_ = zone;
  return false;
}

void ZoneHeap::TreeInsert(ZoneHeader* zone) {
  IndexLinks& links = *new (Bytes(zone) + kZoneHeaderBytes)
      IndexLinks{GuardFor(zone), nullptr, nullptr, static_cast<uint32_t>(BlockOf(zone)->sequence),
                 HashPriority(zone)};
  uint32_t priority = links.priority;
  ZoneHeader** link = &indexRoot_;
  // Descends by index order until reaching a node of lower priority than the new one; the new node
  // takes that place, which keeps the max-heap on priority.
  while (*link && Intact(*link) && Priority(*link) >= priority)
    link = Before(zone, *link) ? &LinksOf(*link).left : &LinksOf(*link).right;
  // Split the subtree at *link around the new node.
  ZoneHeader* rest = *link;
  ZoneHeader** lower = &links.left;
  ZoneHeader** upper = &links.right;
  // Splits the displaced subtree: entries before the new zone chain down its left side and later
  // ones down its right side. Each step continues on the side that may still hold entries of the
  // other kind.
  while (rest && Intact(rest)) {
    if (Before(rest, zone)) {
      *lower = rest;
      lower = &LinksOf(rest).right;
      rest = *lower;
    } else {
      *upper = rest;
      upper = &LinksOf(rest).left;
      rest = *upper;
    }
  }
  *lower = nullptr;
  *upper = nullptr;
  *link = zone;
}

void ZoneHeap::TreeErase(ZoneHeader* zone) {
  // A damaged zone is left in place; damaged_ holds it for the report.
  if (!Intact(zone)) return;
  ZoneHeader** link = &indexRoot_;
  // Searches in the order used for insertion; reaching null means the zone was never found in the
  // treap.
  while (*link != zone) {
    if (!*link) {
      if (!damaged_) damaged_ = zone;  // not in the index: the index is damaged
      return;
    }
    if (!Intact(*link)) return;
    link = Before(zone, *link) ? &LinksOf(*link).left : &LinksOf(*link).right;
  }
  // Merge the two subtrees in place of the node.
  ZoneHeader* lower = LinksOf(zone).left;
  ZoneHeader* upper = LinksOf(zone).right;
  // Merges the two subtrees by priority. Every left entry precedes every right entry, so the
  // higher-priority root moves up and the walk continues on its inner side.
  while (lower && upper) {
    if (!Intact(lower) || !Intact(upper)) return;
    if (Priority(lower) >= Priority(upper)) {
      *link = lower;
      link = &LinksOf(lower).right;
      lower = *link;
    } else {
      *link = upper;
      link = &LinksOf(upper).left;
      upper = *link;
    }
  }
  *link = lower ? lower : upper;
  LinksOf(zone).guard = 0;
}

ZoneHeader* ZoneHeap::TreeFindFit(uint32_t needUnits, ZoneHeader**& bestLink) {
  ZoneHeader* best = nullptr;
  ZoneHeader** link = &indexRoot_;
  // Finds the least entry in index order with enough units: a fitting node is remembered and the
  // search goes left for a smaller one, otherwise right. The result has the smallest fitting size,
  // taken from the newest block among equal sizes.
  while (*link && Intact(*link)) {
    if ((*link)->sizeUnits >= needUnits) {
      best = *link;
      bestLink = link;
      link = &LinksOf(best).left;
    } else {
      link = &LinksOf(*link).right;
    }
  }
  return best;
}

bool ZoneHeap::ReportDamage(const char* operation, ZoneFault& fault) const {
  // Turns damage noted by Intact or TreeErase into two lines naming the operation and the damaged
  // zone's caller. It then clears the mark, so the next operation starts clean.
  if (!damaged_) return false;
  fault.Append(operation);
  fault.Append(" - Free memory zone overwritten\n");
  fault.Append(operation);
  fault.Append(" - Current memory zone allocated in call from ");
  fault.AppendHex(damaged_->caller);
  fault.Append("\n");
  damaged_ = nullptr;
  return true;
}

// ---------------------------------------------------------------------------
// Link checks.

namespace {

inline bool SealIntact(const ZoneHeader* zone) {
  // No zone starts before kFirstZoneUnits, so a smaller ownOffset is rejected even when the seal
  // matches.
  return zone->seal == ZoneSeal(zone, zone->ownOffset) && zone->ownOffset >= kFirstZoneUnits;
}

// Whether a zone with an intact seal lies inside its block and its links
// name places inside it: the size reaches at most the block end (exactly, for
// the last zone, as zones tile the block), the next zone starts where this
// one ends, the previous one before it.
bool LinksFit(const BlockHeader* block, const ZoneHeader* zone) {
  const uint64_t units = block->size / kZoneUnit;
  const uint64_t end = uint64_t{zone->ownOffset} + zone->sizeUnits;
  if (zone->sizeUnits == 0 || end > units) return false;
  // A zone at offset 10 of 20 units ends at 30. In a 128-unit block its next offset must be 30, or
  // 0 only if 30 were 128. A next offset at the block end is rejected because no header fits
  // there.
  if (zone->nextOffset == 0 ? end != units : zone->nextOffset != end || end >= units) return false;
  // Only the first zone may lack a previous one.
  if (zone->previousOffset == 0) return zone->ownOffset == kFirstZoneUnits;
  return zone->previousOffset >= kFirstZoneUnits && zone->previousOffset < zone->ownOffset;
}

// The zone that ends where `zone` starts, found from the block's first zone
// by sizes alone (the damaged zone's links are not needed); null when a zone
// on the way is damaged too.
const ZoneHeader* ZoneBefore(const BlockHeader* block, const ZoneHeader* zone) {
  const uint64_t units = block->size / kZoneUnit;
  const ZoneHeader* before = nullptr;
  uint64_t offset = kFirstZoneUnits;
  // Walks forward by sizes alone until reaching or passing the target offset; passing it means the
  // sizes do not tile up to the target.
  while (offset < zone->ownOffset) {
    auto* current = reinterpret_cast<const ZoneHeader*>(Bytes(block) + offset * kZoneUnit);
    if (current->ownOffset != offset || !SealIntact(current) || current->sizeUnits == 0 ||
        offset + current->sizeUnits > units) {
      return nullptr;
    }
    before = current;
    offset += current->sizeUnits;
  }
  return offset == zone->ownOffset ? before : nullptr;
}

void AppendCaller(ZoneFault& fault, const char* operation, const char* which, uint64_t caller) {
  fault.Append(operation);
  fault.Append(which);
  fault.AppendHex(caller);
  fault.Append("\n");
}

}  // namespace

// The checks run on every operation: their fast part stays small and
// inline, the description of a fault is built out of line.

namespace {

inline bool OwnHeaderFits(const ZoneHeader* zone) {
  if (!SealIntact(zone)) return false;
  const BlockHeader* block = BlockOf(zone);
  // Finding the block's firstZone pointer at its fixed place confirms that BlockOf reached a real
  // block header.
  return block->firstZone == reinterpret_cast<const ZoneHeader*>(Bytes(block) + kFirstZoneUnits * kZoneUnit) &&
         LinksFit(block, zone);
}

[[gnu::cold, gnu::noinline]] void DescribeDamagedHeader(const ZoneHeader* zone, const char* operation,
                                                         ZoneFault& fault) {
  fault.Append(operation);
  fault.Append(" - Invalid header of the memory zone\n");
  // Without its seal the block cannot be found: nothing outside the header
  // is read. Else the zone before it most likely wrote past its end.
  const ZoneHeader* before = SealIntact(zone) ? ZoneBefore(BlockOf(zone), zone) : nullptr;
  if (before) {
    AppendCaller(fault, operation, " - Previous memory zone allocated in call from ", before->caller);
  } else {
    AppendCaller(fault, operation, " - Current memory zone allocated in call from ", zone->caller);
  }
}

[[gnu::cold, gnu::noinline]] void DescribeDamagedLink(const ZoneHeader* zone, const char* operation,
                                                       const char* what, bool withCaller, ZoneFault& fault) {
  fault.Append(operation);
  fault.Append(what);
  if (withCaller) AppendCaller(fault, operation, " - Current memory zone allocated in call from ", zone->caller);
}

}  // namespace

inline bool ZoneHeap::CheckOwnHeader(const ZoneHeader* zone, const char* operation, ZoneFault& fault) const {
  if (__builtin_expect(OwnHeaderFits(zone), 1)) return true;
  DescribeDamagedHeader(zone, operation, fault);
  return false;
}

inline bool ZoneHeap::CheckNext(const ZoneHeader* zone, const char* operation, bool withCaller,
                                ZoneFault& fault) const {
  // The last zone of a block has no next zone to check.
  if (zone->nextOffset == 0) return true;
  const BlockHeader* block = BlockOf(zone);
  // The next offset must equal this zone's end, and the next header must lie wholly inside the
  // block before it is read.
  if (__builtin_expect(uint64_t{zone->ownOffset} + zone->sizeUnits != zone->nextOffset ||
                           (uint64_t{zone->nextOffset} + 1) * kZoneUnit > block->size,
                       0)) {
    DescribeDamagedLink(zone, operation, " - Invalid pointer to next memory zone\n", false, fault);
    return false;
  }
  // Its own offset agreeing with where it lies stands for its seal; its links
  // are followed when it is merged.
  const ZoneHeader* next = NextOf(zone);
  if (__builtin_expect(
          next->previousOffset != zone->ownOffset || next->ownOffset != zone->nextOffset || !LinksFit(block, next),
          0)) {
    DescribeDamagedLink(zone, operation, " - Invalid header of the next memory zone\n", withCaller, fault);
    return false;
  }
  return true;
}

inline bool ZoneHeap::CheckPrevious(const ZoneHeader* zone, const char* operation, ZoneFault& fault) const {
  // The previous offset was checked against the block (CheckOwnHeader); a
  // previous zone that names this one as its next, from where it lies, is
  // whole as far as a merge uses it.
  const ZoneHeader* previous = PreviousOf(zone);
  if (!previous) return true;
  // The previous zone must point forward to this one, lie where this zone says it does, and end
  // exactly at its start.
  if (__builtin_expect(previous->nextOffset != zone->ownOffset || previous->ownOffset != zone->previousOffset ||
                           uint64_t{previous->ownOffset} + previous->sizeUnits != zone->ownOffset,
                       0)) {
    DescribeDamagedLink(zone, operation, " - Invalid pointer to previous memory zone\n", true, fault);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Blocks.

bool ZoneHeap::TakeNewBlock(std::size_t need, uint64_t caller, ZoneHeader*& zone, ZoneFault& fault) {
  // Rounds need plus a margin to whole 4096-byte pages, a size aligned_alloc accepts with 64-byte
  // alignment: need 5000 gives 9146, which becomes 8192.
  std::size_t blockSize = (need + 4146) & ~std::size_t{4095};
  void* memory = std::aligned_alloc(kBlockAlignment, blockSize);
  if (!memory) {
    fault.Append("InternalMemoryAlloc - Could not obtain a new memory block\n");
    fault.breaks = false;  // exhaustion: the caller gets null
    return false;
  }
  // New blocks go to the head of the list with an increasing sequence, which Before uses to put
  // newer blocks first.
  auto* block = new (memory) BlockHeader{head_, nullptr, nullptr, blockSize, 0, nextSequence_++};
  if (head_) head_->previous = block;
  head_ = block;
  ++blockCount_;

  // The new zone spans need bytes right after the block header and is in use at once.
  auto needUnits = static_cast<uint32_t>(need / kZoneUnit);
  zone = MakeZone(block, kFirstZoneUnits, needUnits, 0, 0);
  block->firstZone = zone;
  zone->flags = kZoneInUse;
  zone->caller = caller;
  std::size_t rest = blockSize - kFirstZoneUnits * kZoneUnit - need;
  // freeBytes counts the whole units of the rest; the allocated zone is not counted.
  block->freeBytes = rest & ~(kZoneUnit - 1);
  // A rest of at least one unit becomes a free zone, but a one-unit rest is not indexed because it
  // has no room for links.
  if (rest >= kZoneUnit) {
    uint32_t restOffset = kFirstZoneUnits + needUnits;
    MakeZone(block, restOffset, static_cast<uint32_t>(rest / kZoneUnit), kFirstZoneUnits, 0);
    zone->nextOffset = restOffset;
    ZoneHeader* restZone = NextOf(zone);
    if (restZone->sizeUnits >= kIndexedUnits) IndexInsert(restZone);
  }
  return true;
}

void ZoneHeap::ReleaseBlock(BlockHeader* block) {
  if (block->previous)
    block->previous->next = block->next;
  else
    head_ = block->next;
  if (block->next) block->next->previous = block->previous;
  // The block is returned whole: its single remaining zone was never put back in the index, and
  // its merged neighbours left the index before merging.
  std::free(block);
  --blockCount_;
  if (!head_) exists_ = false;  // the last block destroys the heap
}

void ZoneHeap::ReleaseAll() {
  // Frees every block without reading its zones, then resets the index and the damage mark so the
  // heap can start over.
  while (head_) {
    BlockHeader* next = head_->next;
    std::free(head_);
    head_ = next;
  }
  indexRoot_ = nullptr;
  for (ZoneHeader*& list : lists_) list = nullptr;
  listMap_ = 0;
  blockCount_ = 0;
  exists_ = false;
  damaged_ = nullptr;
}

// ---------------------------------------------------------------------------
// Zones.

void ZoneHeap::TakeZone(ZoneHeader* zone, std::size_t needUnits, uint64_t caller) {
  BlockHeader* block = BlockOf(zone);
  auto need = static_cast<uint32_t>(needUnits);
  // Splits only when the zone is larger; an exact fit is taken whole. The caller has already taken
  // the zone out of the index.
  if (zone->sizeUnits > need) {
    uint32_t restOffset = zone->ownOffset + need;
    ZoneHeader* rest = MakeZone(block, restOffset, zone->sizeUnits - need, zone->ownOffset, zone->nextOffset);
    // The zone after the rest gets its back link updated before this zone's offsets change.
    if (ZoneHeader* next = NextOf(zone)) next->previousOffset = restOffset;
    zone->nextOffset = restOffset;
    zone->sizeUnits = need;
    if (rest->sizeUnits >= kIndexedUnits) IndexInsert(rest);
  }
  zone->flags = kZoneInUse;
  zone->caller = caller;
  // Only the taken units leave freeBytes; the rest was already counted free.
  block->freeBytes -= std::size_t{need} * kZoneUnit;
}

void ZoneHeap::TakeZoneKeepingTreePlace(ZoneHeader* zone, uint32_t needUnits, uint64_t caller,
                                        ZoneHeader** treeLink) {
  BlockHeader* block = BlockOf(zone);
  // The links are copied out before MakeZone builds the rest's header, since this zone's payload,
  // where the links lie, is about to be reused.
  IndexLinks links = LinksOf(zone);
  uint32_t restOffset = zone->ownOffset + needUnits;
  ZoneHeader* rest = MakeZone(block, restOffset, zone->sizeUnits - needUnits, zone->ownOffset, zone->nextOffset);
  if (ZoneHeader* next = NextOf(zone)) next->previousOffset = restOffset;
  zone->nextOffset = restOffset;
  zone->sizeUnits = needUnits;
  zone->flags = kZoneInUse;
  zone->caller = caller;
  // The rest takes over the node's children, sequence and priority unchanged, with a guard for its
  // own address. *treeLink then names it in place of the zone.
  links.guard = GuardFor(rest);
  new (Bytes(rest) + kZoneHeaderBytes) IndexLinks(links);
  *treeLink = rest;
  block->freeBytes -= std::size_t{needUnits} * kZoneUnit;
}

// Joins a zone that just became free with free neighbours, then returns its
// block to the system when it is the only zone left, or indexes it.
void ZoneHeap::MergeAndIndex(ZoneHeader* zone) {
  BlockHeader* block = BlockOf(zone);
  ZoneHeader* previous = PreviousOf(zone);
  // A free previous zone absorbs this one. It leaves the index first, because its size is part of
  // the index key.
  if (previous && IsFree(previous)) {
    if (previous->sizeUnits >= kIndexedUnits) IndexErase(previous);
    previous->sizeUnits += zone->sizeUnits;
    previous->nextOffset = zone->nextOffset;
    if (ZoneHeader* next = NextOf(zone)) next->previousOffset = previous->ownOffset;
    zone = previous;
  }
  ZoneHeader* next = NextOf(zone);
  // A free next zone is absorbed the same way, so no two free zones stay adjacent, as Check
  // requires.
  if (next && IsFree(next)) {
    if (next->sizeUnits >= kIndexedUnits) IndexErase(next);
    zone->sizeUnits += next->sizeUnits;
    zone->nextOffset = next->nextOffset;
    if (ZoneHeader* after = NextOf(zone)) after->previousOffset = zone->ownOffset;
  }
  // No neighbour on either side means the zone now covers the whole block.
  if (zone->previousOffset == 0 && zone->nextOffset == 0) {
    ReleaseBlock(block);
    return;
  }
  if (zone->sizeUnits >= kIndexedUnits) IndexInsert(zone);
}

void* ZoneHeap::Allocate(std::size_t size, uint64_t caller, ZoneFault& fault) {
  // Zero or oversized requests return null without a fault.
  if (size == 0 || size > kMaxRequest) return nullptr;
  // exists_ marks that the heap holds, or is about to take, blocks; WriteReport and Check read it.
  exists_ = true;
  std::size_t need = ZoneBytesFor(size);
  auto needUnits = static_cast<uint32_t>(need / kZoneUnit);
  ZoneHeader** treeLink = nullptr;
  ZoneHeader* zone = IndexFindFit(needUnits, treeLink);
  // A damaged index entry seen during the search ends the call before any zone changes.
  if (ReportDamage("InternalMemoryAlloc", fault)) return nullptr;
  if (zone) {
    if (!CheckOwnHeader(zone, "InternalMemoryAlloc", fault) || !CheckNext(zone, "InternalMemoryAlloc", true, fault))
      return nullptr;
    uint32_t restUnits = zone->sizeUnits - needUnits;
    // Example: a 100-unit treap zone serving a 10-unit request leaves a 90-unit rest. That rest
    // still sorts after every entry under 10 units and before every entry of 100. The rest must
    // also stay at kListedSizes or more to remain a treap entry.
    if (treeLink && restUnits >= kListedSizes && restUnits >= needUnits) {
      // The rest keeps the zone's place in the treap: every entry before the
      // zone is smaller than the request, every entry after it larger than
      // the zone.
      TakeZoneKeepingTreePlace(zone, needUnits, caller, treeLink);
      // The caller's pointer is the byte after the header.
      return zone + 1;
    }
    IndexErase(zone);
    if (ReportDamage("InternalMemoryAlloc", fault)) return nullptr;
    TakeZone(zone, needUnits, caller);
    if (ReportDamage("InternalMemoryAlloc", fault)) return nullptr;
    return zone + 1;
  }
  // No fitting free zone: a new block is taken, with this zone at its start.
  if (!TakeNewBlock(need, caller, zone, fault)) {
    // On failure, exists_ falls back to whether any block remains.
    exists_ = head_ != nullptr;
    return nullptr;
  }
  if (ReportDamage("InternalMemoryAlloc", fault)) return nullptr;
  return zone + 1;
}

void ZoneHeap::Free(void* pointer, ZoneFault& fault) {
  if (!pointer) return;
  ZoneHeader* zone = HeaderOf(pointer);
  // A zone with a valid seal but no in-use flag was freed already; nothing is changed.
  if (SealIntact(zone) && IsFree(zone)) {
    fault.Append("InternalMemoryFree - Memory zone already free\n");
    return;
  }
  // All three headers are checked before any is modified, since MergeAndIndex follows both links.
  if (!CheckOwnHeader(zone, "InternalMemoryFree", fault) || !CheckPrevious(zone, "InternalMemoryFree", fault) ||
      !CheckNext(zone, "InternalMemoryFree", true, fault))
    return;
  zone->flags &= static_cast<uint8_t>(~kZoneInUse);
  // freeBytes grows before the merge; merging moves units between zones without changing the
  // block's free total.
  BlockOf(zone)->freeBytes += std::size_t{zone->sizeUnits} * kZoneUnit;
  MergeAndIndex(zone);
  // Damage found while merging is reported after the zone is already free.
  ReportDamage("InternalMemoryFree", fault);
}

void* ZoneHeap::Reallocate(void* pointer, std::size_t newSize, std::size_t bytesToKeep, uint64_t caller,
                           ZoneFault& fault) {
  if (!pointer) return Allocate(newSize, caller, fault);
  if (newSize == 0) {
    Free(pointer, fault);
    return nullptr;
  }
  ZoneHeader* zone = HeaderOf(pointer);
  if (SealIntact(zone) && IsFree(zone)) {
    fault.Append("MemoryReAlloc - Memory zone already free\n");
    return nullptr;
  }
  if (!CheckOwnHeader(zone, "MemoryReAlloc", fault)) return nullptr;
  // Oversized requests fail without a fault and leave the zone as it was.
  if (newSize > kMaxRequest) return nullptr;
  auto need = static_cast<uint32_t>(ZoneBytesFor(newSize) / kZoneUnit);
  uint32_t current = zone->sizeUnits;
  // The unit count already matches, so the pointer stays; growing within the zone's rounding costs
  // nothing.
  if (need == current) return pointer;
  if (!CheckNext(zone, "MemoryReAlloc", false, fault)) return nullptr;
  BlockHeader* block = BlockOf(zone);

  // Shrinking: the cut-off tail becomes a free zone, which MergeAndIndex joins with a free next
  // zone or indexes.
  if (need < current) {
    uint32_t restOffset = zone->ownOffset + need;
    ZoneHeader* rest = MakeZone(block, restOffset, current - need, zone->ownOffset, zone->nextOffset);
    if (ZoneHeader* next = NextOf(zone)) next->previousOffset = restOffset;
    zone->nextOffset = restOffset;
    zone->sizeUnits = need;
    block->freeBytes += std::size_t{current - need} * kZoneUnit;
    MergeAndIndex(rest);
    return ReportDamage("MemoryReAlloc", fault) ? nullptr : pointer;
  }

  ZoneHeader* next = NextOf(zone);
  // Growing in place needs a free next zone that, together with this one, reaches need. For
  // example, 4 units plus a free 6 with a need of 7 leaves a 3-unit rest, and freeBytes drops by 3
  // units.
  if (next && IsFree(next) && uint64_t{current} + next->sizeUnits >= need) {
    // The next zone's forward link is checked too, because its successor's back link is about to
    // be rewritten.
    if (!CheckNext(next, "MemoryReAlloc", false, fault)) return nullptr;
    if (next->sizeUnits >= kIndexedUnits) IndexErase(next);
    if (ReportDamage("MemoryReAlloc", fault)) return nullptr;
    uint32_t nextSize = next->sizeUnits;
    uint32_t afterOffset = next->nextOffset;
    // An exact fit absorbs the whole neighbour; otherwise the unused tail becomes a new free zone.
    if (current + nextSize == need) {
      zone->nextOffset = afterOffset;
      if (ZoneHeader* after = NextOf(zone)) after->previousOffset = zone->ownOffset;
    } else {
      uint32_t restOffset = zone->ownOffset + need;
      ZoneHeader* rest = MakeZone(block, restOffset, current + nextSize - need, zone->ownOffset, afterOffset);
      if (ZoneHeader* after = NextOf(rest)) after->previousOffset = restOffset;
      zone->nextOffset = restOffset;
      if (rest->sizeUnits >= kIndexedUnits) IndexInsert(rest);
    }
    zone->sizeUnits = need;
    block->freeBytes -= std::size_t{need - current} * kZoneUnit;
    return ReportDamage("MemoryReAlloc", fault) ? nullptr : pointer;
  }
  // No room in place, so the data moves to a new zone.
  return Move(pointer, zone, newSize, bytesToKeep, caller, fault);
}

void* ZoneHeap::Move(void* pointer, ZoneHeader* zone, std::size_t newSize, std::size_t bytesToKeep,
                     uint64_t caller, ZoneFault& fault) {
  void* moved = Allocate(newSize, caller, fault);
  if (!moved) return nullptr;  // the old zone stays valid
  // The old usable size caps the copy, so a bytesToKeep of SIZE_MAX keeps every old byte.
  std::size_t oldUsable = std::size_t{zone->sizeUnits} * kZoneUnit - kZoneHeaderBytes;
  std::size_t keep = bytesToKeep < oldUsable ? bytesToKeep : oldUsable;
  if (keep) std::memcpy(moved, pointer, keep);
  // The old zone is freed only after copying; a fault while freeing still returns the new zone.
  Free(pointer, fault);
  return moved;
}

// The pointer must come from this heap: its header is read without any check.
std::size_t ZoneHeap::UsableSize(const void* pointer) {
  if (!pointer) return 0;
  return std::size_t{HeaderOf(pointer)->sizeUnits} * kZoneUnit - kZoneHeaderBytes;
}

uint64_t ZoneHeap::Caller(const void* pointer) { return pointer ? HeaderOf(pointer)->caller : 0; }

// ---------------------------------------------------------------------------
// Report and full check.

void ZoneHeap::WriteReport(ZoneReportSink sink, void* context) const {
  ReportLine line;
  // No block was ever taken, or the last one has been released.
  if (!exists_) {
    line.Text("No memory in use\r\n").Write(sink, context);
    return;
  }
  const BlockHeader* expectedPrevious = nullptr;
  // Walks blocks only, never zones, and stops at the first inconsistent block, since links beyond
  // it cannot be followed.
  for (const BlockHeader* block = head_; block; block = block->next) {
    line.Text("Memory block ").Hex(block).Text("\r\n").Write(sink, context);
    auto start = reinterpret_cast<uintptr_t>(block);
    auto next = reinterpret_cast<uintptr_t>(block->next);
    if (block->previous != expectedPrevious) {
      line.Text("  Pointer to previous memory block corrupted - ")
          .Hex(block->previous)
          .Text(" instead of ")
          .Hex(expectedPrevious)
          .Text("\r\n")
          .Write(sink, context);
      return;
    }
    // A start plus size that wraps below start marks an impossible size.
    if (start + block->size < start) {
      line.Text("  Invalid block size - ").Decimal(block->size).Text("\r\n").Write(sink, context);
      return;
    }
    if (block->next == block) {
      line.Text("  Block loop\r\n").Write(sink, context);
      return;
    }
    // A next block starting inside this one would mean the blocks overlap.
    if (next > start && next < start + block->size) {
      line.Text("  Invalid pointer to next memory block - ").Hex(block->next).Text("\r\n").Write(sink, context);
      return;
    }
    expectedPrevious = block;
  }
}

namespace {

// Counts treap nodes and checks their order and guards; false on a fault.
bool CheckTreeNode(const ZoneHeader* node, const ZoneHeader* low, const ZoneHeader* high, std::size_t& count,
                   int depth) {
  if (!node) return true;
  // The depth limit stops the recursion on a looped or degenerate tree.
  if (depth > 256 || LinksOf(node).guard != GuardFor(node) || !IsFree(node)) return false;
  // low and high bound each subtree in index order: everything left of a node must sort before it,
  // and everything right of it after it.
  if ((low && !Before(low, node)) || (high && !Before(node, high))) return false;
  ++count;
  return CheckTreeNode(LinksOf(node).left, low, node, count, depth + 1) &&
         CheckTreeNode(LinksOf(node).right, node, high, count, depth + 1);
}

}  // namespace

bool ZoneHeap::CheckIndex(std::size_t& indexed) const {
  if (!CheckTreeNode(indexRoot_, nullptr, nullptr, indexed, 0)) return false;
  for (uint32_t size = 0; size < kListedSizes; ++size) {
    // Each bit of listMap_ must be set exactly when its list is non-empty.
    if (((listMap_ >> size) & 1) != (lists_[size] != nullptr)) return false;
    const ZoneHeader* previous = nullptr;
    for (const ZoneHeader* zone = lists_[size]; zone; zone = LinksOf(zone).right) {
      // Each list entry must be guarded, free, of the list's size and back-linked to its
      // predecessor.
      if (LinksOf(zone).guard != GuardFor(zone) || !IsFree(zone) || zone->sizeUnits != size ||
          LinksOf(zone).left != previous)
        return false;
      previous = zone;
      ++indexed;
    }
  }
  return true;
}

ZoneHeapCheck ZoneHeap::Check() const {
  ZoneHeapCheck result;
  std::size_t indexable = 0;
  const BlockHeader* expectedPrevious = nullptr;
  // The walk stops at the first inconsistency. A count beyond blockCount_ also ends a walk that
  // would otherwise loop.
  for (const BlockHeader* block = head_; block && result.consistent; block = block->next) {
    ++result.blockCount;
    if (block->previous != expectedPrevious || result.blockCount > blockCount_) {
      result.consistent = false;
      break;
    }
    expectedPrevious = block;
    std::size_t blockFree = 0;
    uint32_t expectedOffset = kFirstZoneUnits;
    uint32_t previousOffset = 0;
    bool previousFree = false;
    const ZoneHeader* zone = block->firstZone;
    if (zone != reinterpret_cast<const ZoneHeader*>(Bytes(block) + kFirstZoneUnits * kZoneUnit)) {
      result.consistent = false;
      break;
    }
    while (zone) {
      std::size_t end = (std::size_t{zone->ownOffset} + zone->sizeUnits) * kZoneUnit;
      // Zones must tile the block from the first zone on, each with its seal and with back and
      // forward links matching its neighbours. No two free zones may be adjacent, since freeing
      // merges them.
      if (zone->ownOffset != expectedOffset || !SealIntact(zone) || zone->previousOffset != previousOffset ||
          zone->sizeUnits < 1 ||
          end > block->size || (zone->nextOffset && zone->nextOffset != zone->ownOffset + zone->sizeUnits) ||
          (previousFree && IsFree(zone))) {
        result.consistent = false;
        break;
      }
      std::size_t bytes = std::size_t{zone->sizeUnits} * kZoneUnit;
      if (IsFree(zone)) {
        ++result.freeZones;
        result.freeBytes += bytes;
        blockFree += bytes;
        // Every free zone of at least two units must be in the index; the counts are compared
        // below.
        if (zone->sizeUnits >= kIndexedUnits) ++indexable;
      } else {
        ++result.usedZones;
        result.usedBytes += bytes;
      }
      previousFree = IsFree(zone);
      previousOffset = zone->ownOffset;
      expectedOffset = zone->ownOffset + zone->sizeUnits;
      zone = NextOf(zone);
    }
    // The block's freeBytes must equal the free units actually found.
    if (blockFree != block->freeBytes) result.consistent = false;
  }
  // exists_ must agree with whether any block remains.
  if (result.blockCount != blockCount_ || exists_ != (head_ != nullptr)) result.consistent = false;
  std::size_t indexed = 0;
  if (!CheckIndex(indexed) || indexed != indexable) result.consistent = false;
  return result;
}

}  // namespace tapsmith
