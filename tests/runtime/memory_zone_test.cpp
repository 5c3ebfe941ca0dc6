/*
 * Exercises ZoneHeap, which hands out 32-byte-aligned zones, each preceded by a ZoneHeader, from
 * blocks kept in a newest-first list, and which reports damaged headers through a ZoneFault
 * instead of following them. The fixture gives each test a private heap whose helpers fail on any
 * fault, while tests that expect faults call heap directly and compare fault.text. Coverage runs
 * from zone and block sizing, fit order and in-place or moving reallocation to corruption checks
 * and the text report. It ends with a random workload verified by Check and the global
 * ZoneAllocate entries, including several threads at once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/memory_zone.h"
#include "runtime/memory_zone_heap.h"

namespace tapsmith {
namespace {

// A private heap: each test starts from nothing and may corrupt it at will.
class ZoneHeapTest : public ::testing::Test {
 protected:
  // Releases whatever blocks a test left behind, including tests that stop early on a failed
  // ASSERT.
  ~ZoneHeapTest() override { heap.ReleaseAll(); }

  // The default caller tag 0x1234 is the one that appears in messages as "allocated in call from
  // 0000000000001234".
  void* Allocate(std::size_t size, uint64_t caller = 0x1234) {
    ZoneFault fault;
    void* pointer = heap.Allocate(size, caller, fault);
    EXPECT_TRUE(fault.Empty()) << fault.text;
    return pointer;
  }
  void Free(void* pointer) {
    ZoneFault fault;
    heap.Free(pointer, fault);
    EXPECT_TRUE(fault.Empty()) << fault.text;
  }
  // A keep of SIZE_MAX asks for the whole old contents on a move; every call here is tagged with
  // caller 0x5678, which the moving test reads back.
  void* Reallocate(void* pointer, std::size_t size, std::size_t keep = SIZE_MAX) {
    ZoneFault fault;
    void* result = heap.Reallocate(pointer, size, keep, 0x5678, fault);
    EXPECT_TRUE(fault.Empty()) << fault.text;
    return result;
  }
  // WriteReport emits its text in pieces through the callback; the context pointer carries the
  // string they are appended to.
  std::string Report() const {
    std::string text;
    heap.WriteReport([](void* context, const char* part, std::size_t length) {
      static_cast<std::string*>(context)->append(part, length);
    }, &text);
    return text;
  }
  // A zone's header sits directly before the pointer handed out, so stepping back one ZoneHeader
  // reaches it.
  static ZoneHeader* HeaderOf(void* pointer) { return static_cast<ZoneHeader*>(pointer) - 1; }
  static std::ptrdiff_t Distance(void* from, void* to) {
    return static_cast<char*>(to) - static_cast<char*>(from);
  }
  void ExpectConsistent() {
    ZoneHeapCheck check = heap.Check();
    EXPECT_TRUE(check.consistent);
  }

  ZoneHeap heap;
};

// Formats an address as 16 upper-case hex digits, the form the report and fault messages use.
std::string Hex16(const void* pointer) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
  return text;
}

TEST_F(ZoneHeapTest, ZoneSizeIsRequestPlusHeaderRoundedTo32) {
  struct Case {
    std::size_t request, zoneBytes;
  } cases[] = {{1, 64}, {32, 64}, {33, 96}, {64, 96}, {65, 128}, {1000, 1056}};
  for (const Case& c : cases) {
    void* first = Allocate(c.request);
    void* second = Allocate(1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 32, 0u);
    EXPECT_EQ(Distance(first, second), static_cast<std::ptrdiff_t>(c.zoneBytes)) << c.request;
    EXPECT_EQ(ZoneHeap::UsableSize(first), c.zoneBytes - 32) << c.request;
    Free(first);
    Free(second);
  }
}

TEST_F(ZoneHeapTest, ZeroBytesGivesNullAndCreatesNoHeap) {
  // A zero request allocates nothing, so the heap never comes into being and the report has only
  // its empty-heap line.
  EXPECT_EQ(Allocate(0), nullptr);
  EXPECT_FALSE(heap.Exists());
  EXPECT_EQ(Report(), "No memory in use\r\n");
}

TEST_F(ZoneHeapTest, BlockSizeAndFreeBytesOfANewBlock) {
  Allocate(1);
  ASSERT_NE(heap.Head(), nullptr);
  // need 64: (64 + 4146) rounded down to 4096; the header rounds to 64 bytes.
  EXPECT_EQ(heap.Head()->size, 4096u);
  // The block less its 64-byte header and the 64-byte zone just taken: 4096 - 64 - 64 = 3968.
  EXPECT_EQ(heap.Head()->freeBytes, 4096u - 64 - 64);
  Allocate(10000);  // need 10048 does not fit the first block: a new head
  // 10000 + 32 rounds to 10048; the new block is 12288, a multiple of 4096, and is linked in as
  // the head.
  EXPECT_EQ(heap.Head()->size, 12288u);
  EXPECT_EQ(heap.Head()->freeBytes, 12288u - 64 - 10048);
  ExpectConsistent();
}

TEST_F(ZoneHeapTest, FreeingEveryZoneDestroysTheHeapAndTheNextAllocationRecreatesIt) {
  void* a = Allocate(100);
  void* b = Allocate(5000);
  void* c = Allocate(7);
  Free(b);
  Free(a);
  EXPECT_TRUE(heap.Exists());
  // Only the free that empties the heap destroys it, whatever order the zones were freed in.
  Free(c);
  EXPECT_FALSE(heap.Exists());
  EXPECT_EQ(heap.Head(), nullptr);
  EXPECT_NE(Allocate(10), nullptr);
  EXPECT_TRUE(heap.Exists());
  ExpectConsistent();
}

TEST_F(ZoneHeapTest, ExactFitFirstThenSmallestLargerZone) {
  void* p[7];
  std::size_t sizes[7] = {10, 50, 10, 10, 10, 10, 10};  // zones 64, 96, 64 ...
  for (int i = 0; i < 7; ++i) p[i] = Allocate(sizes[i]);
  Free(p[1]);  // 96-byte hole
  Free(p[3]);  // 64-byte hole
  Free(p[5]);  // 64-byte hole
  // Exact fits before the larger hole; among small equal holes the most
  // recently freed (its memory is the most likely to be in cache).
  EXPECT_EQ(Allocate(20), p[5]);
  EXPECT_EQ(Allocate(20), p[3]);
  EXPECT_EQ(Allocate(20), p[1]);  // smallest larger zone beats the block's tail
  ExpectConsistent();
}

TEST_F(ZoneHeapTest, LargeEqualHolesInTheNewerBlockComeFirst) {
  // Zones of 2 KiB and more are ordered by block (newest first), then address.
  void* older[3] = {Allocate(10), Allocate(3000), Allocate(10)};
  Allocate(800);  // leaves 32 bytes of the first block
  // Still one block, so the next three allocations must open a second one.
  ASSERT_EQ(heap.Head()->next, nullptr);
  void* newer[3] = {Allocate(10), Allocate(3000), Allocate(10)};
  ASSERT_NE(heap.Head()->next, nullptr);
  Free(newer[1]);
  Free(older[1]);
  // The holes are the same size; the one in the newer block wins although it was freed first.
  EXPECT_EQ(Allocate(3000), newer[1]);
  EXPECT_EQ(Allocate(3000), older[1]);
  (void)older[0];
  (void)newer[0];
  ExpectConsistent();
}

TEST_F(ZoneHeapTest, ShrinkThenGrowBackKeepsTheAddressAndTheBytes) {
  auto* p = static_cast<unsigned char*>(Allocate(1000));
  // Without a live zone right after it, the space given up by shrinking could join the block's
  // free tail; here it must stay a hole that growing back reuses.
  void* after = Allocate(10);  // pins the zone after it
  for (int i = 0; i < 1000; ++i) p[i] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(Reallocate(p, 100), p);
  ExpectConsistent();
  EXPECT_EQ(Reallocate(p, 1000), p);  // grows into the hole it left
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], static_cast<unsigned char>(i * 7));
  // 1000 + 32 rounds to 1056, leaving 1024 usable.
  EXPECT_EQ(ZoneHeap::UsableSize(p), 1024u);
  ExpectConsistent();
  (void)after;
}

TEST_F(ZoneHeapTest, GrowInPlaceTakesExactOrPartOfTheFollowingFreeZone) {
  void* a = Allocate(10);
  // 100 + 32 rounds to 160.
  void* b = Allocate(100);  // 160-byte zone
  void* c = Allocate(10);
  Free(b);
  // Exact: 64 + 160 bytes = a zone for 192 bytes.
  EXPECT_EQ(Reallocate(a, 192), a);
  // a's zone is now 224 bytes, so c follows it directly.
  EXPECT_EQ(Distance(a, c), 224);
  ExpectConsistent();
  Free(a);
  // The 224-byte hole left by a is the smallest that fits, so the new zone takes a's address
  // again.
  a = Allocate(10);
  // Partial: the remaining free zone starts after the grown zone and is reused.
  EXPECT_EQ(Reallocate(a, 64), a);  // 96 of 224 bytes
  ExpectConsistent();
  EXPECT_EQ(Allocate(60), static_cast<char*>(a) + 96);  // exactly the 128 left
  ExpectConsistent();
}

TEST_F(ZoneHeapTest, MovingReallocationCopiesWhatItIsToldToKeep) {
  struct Case {
    std::size_t keep, copied;
  } cases[] = {{SIZE_MAX, 96}, {0, 0}, {5, 5}, {200, 96}};
  for (const Case& c : cases) {
    auto* p = static_cast<unsigned char*>(Allocate(90));  // 96 usable
    void* pin = Allocate(10);
    // Mark the place the zone will move to; its first 32 bytes hold free-zone links.
    auto* target = static_cast<unsigned char*>(Allocate(500));
    std::memset(target, 0xCD, 500);
    // Freed, target becomes a 544-byte hole (500 + 32 rounded), the smallest one the move can
    // pick.
    Free(target);
    std::memset(p, 0xAB, 96);
    auto* q = static_cast<unsigned char*>(Reallocate(p, 500, c.keep));
    ASSERT_EQ(q, target);
    for (std::size_t i = 0; i < 96; ++i) {
      if (i < c.copied) {
        ASSERT_EQ(q[i], 0xAB) << c.keep << " " << i;
      } else if (i >= 32) {
        ASSERT_EQ(q[i], 0xCD) << c.keep << " " << i;
      }
    }
    // A moved zone records the caller of the reallocation, not that of the first allocation.
    EXPECT_EQ(ZoneHeap::Caller(q), 0x5678u);
    Free(q);
    Free(pin);
    ExpectConsistent();
    // Every zone is freed, so each case starts from an empty heap.
    EXPECT_FALSE(heap.Exists());
  }
}

TEST_F(ZoneHeapTest, ReallocateNullAllocatesAndZeroFrees) {
  // Reallocating null behaves as Allocate; a size of zero frees, and as this was the last zone,
  // the heap is destroyed.
  void* p = Reallocate(nullptr, 40);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ZoneHeap::UsableSize(p), 64u);
  EXPECT_EQ(Reallocate(p, 0), nullptr);
  EXPECT_FALSE(heap.Exists());
}

TEST_F(ZoneHeapTest, FailedMoveKeepsTheOldZone) {
  auto* p = static_cast<char*>(Allocate(50));
  std::strcpy(p, "still here");
  Allocate(10);
  // A request over kMaxRequest returns null without a fault, and p keeps its address, bytes and
  // size.
  EXPECT_EQ(Reallocate(p, ZoneHeap::kMaxRequest + 1), nullptr);
  EXPECT_STREQ(p, "still here");
  EXPECT_EQ(ZoneHeap::UsableSize(p), 64u);
  ExpectConsistent();
}

TEST_F(ZoneHeapTest, FaultsAreDescribedWithTheirMessages) {
  void* a = Allocate(10);
  Allocate(10);  // keeps the block, so a's header stays readable
  ZoneFault fault;
  heap.Free(a, fault);
  // A clean free leaves the fault empty.
  EXPECT_TRUE(fault.Empty());
  heap.Free(Allocate(10), fault);  // takes a's zone again, frees it
  heap.Free(a, fault);
  // Each message is one line, prefixed with the name of the operation that found it.
  EXPECT_STREQ(fault.text, "InternalMemoryFree - Memory zone already free\n");

  ZoneFault reallocFault;
  // Reallocate runs the same already-free check under its own prefix.
  EXPECT_EQ(heap.Reallocate(a, 10, SIZE_MAX, 0, reallocFault), nullptr);
  EXPECT_STREQ(reallocFault.text, "MemoryReAlloc - Memory zone already free\n");
}

TEST_F(ZoneHeapTest, AllocationChecksTheLinksOfTheZoneItTakes) {
  void* a = Allocate(10);
  void* b = Allocate(10, 0xDEADBEEF);
  void* c = Allocate(10);
  (void)a;
  Free(b);
  // b is the only hole between live zones, so the next Allocate(10) takes it and first checks the
  // links around it.
  ZoneHeader* next = HeaderOf(c);
  uint32_t saved = next->previousOffset;
  // c's back link no longer matches b's position; the message names b's caller, the zone being
  // taken.
  next->previousOffset += 7;
  ZoneFault fault;
  EXPECT_EQ(heap.Allocate(10, 0, fault), nullptr);
  EXPECT_STREQ(fault.text,
               "InternalMemoryAlloc - Invalid header of the next memory zone\n"
               "InternalMemoryAlloc - Current memory zone allocated in call from 00000000DEADBEEF\n");
  next->previousOffset = saved;

  ZoneHeader* hole = HeaderOf(b);
  // A bad forward link in the hole itself is blamed on its own header, and the zone before it (a,
  // tag 0x1234) is named.
  hole->nextOffset += 1;
  ZoneFault pointerFault;
  EXPECT_EQ(heap.Allocate(10, 0, pointerFault), nullptr);
  EXPECT_STREQ(pointerFault.text,
               "InternalMemoryAlloc - Invalid header of the memory zone\n"
               "InternalMemoryAlloc - Previous memory zone allocated in call from 0000000000001234\n");
  hole->nextOffset -= 1;
  ExpectConsistent();
}

TEST_F(ZoneHeapTest, FreeChecksBothNeighbourLinksBeforeMerging) {
  void* a = Allocate(10);
  void* b = Allocate(10, 0xC0FFEE);
  void* c = Allocate(10);
  Allocate(10);
  // a's forward link no longer leads to b, so freeing b fails the check on its previous neighbour
  // before any merge.
  HeaderOf(a)->nextOffset += 1;
  ZoneFault previousFault;
  heap.Free(b, previousFault);
  EXPECT_STREQ(previousFault.text,
               "InternalMemoryFree - Invalid pointer to previous memory zone\n"
               "InternalMemoryFree - Current memory zone allocated in call from 0000000000C0FFEE\n");
  HeaderOf(a)->nextOffset -= 1;

  HeaderOf(c)->previousOffset += 1;
  ZoneFault nextFault;
  heap.Free(b, nextFault);
  EXPECT_STREQ(nextFault.text,
               "InternalMemoryFree - Invalid header of the next memory zone\n"
               "InternalMemoryFree - Current memory zone allocated in call from 0000000000C0FFEE\n");
  HeaderOf(c)->previousOffset -= 1;
  ExpectConsistent();  // nothing was changed by the refused frees
  Free(b);
  ExpectConsistent();
}

TEST_F(ZoneHeapTest, GrowingChecksTheSuccessorOfTheFreeZone) {
  void* a = Allocate(10);
  void* b = Allocate(10);
  void* c = Allocate(10);
  Free(b);
  // b is the free zone after a; growing a into it checks that b's successor agrees with b's
  // forward link, and refuses.
  HeaderOf(b)->nextOffset += 3;
  ZoneFault fault;
  EXPECT_EQ(heap.Reallocate(a, 40, SIZE_MAX, 0, fault), nullptr);
  EXPECT_STREQ(fault.text, "MemoryReAlloc - Invalid header of the next memory zone\n");
  HeaderOf(b)->nextOffset -= 3;
  (void)c;
}

// Writing past the end of a zone damages the header of the next one: freeing
// either zone reports it, naming the allocation that overran when its
// header can still say which zone that was, and follows no damaged offset
// (a wild one would crash under the global lock).
TEST_F(ZoneHeapTest, AnOverrunIntoTheNextHeaderIsReportedNotFollowed) {
  // Each fill and overrun length shows the reports depend neither on the bytes written nor on how
  // far they reach.
  for (unsigned char fill : {0x00, 0xFF, 0x41, 0x07}) {
    for (std::size_t overrun : {1, 4, 5, 8, 9, 12, 16, 20, 25, 28, 32}) {
      SCOPED_TRACE(testing::Message() << "fill " << int{fill} << ", " << overrun << " bytes");
      void* a = Allocate(64, 0xA11CE);
      void* b = Allocate(64, 0xB0B);
      void* c = Allocate(64);
      // 64 + 32 = 96, so b's header begins where a's usable bytes end and the memset lands in it.
      ASSERT_EQ(Distance(a, b), 96);
      ZoneHeader saved = *HeaderOf(b);
      std::memset(static_cast<char*>(a) + ZoneHeap::UsableSize(a), fill, overrun);

      ZoneFault freeNext;
      heap.Free(b, freeNext);
      ASSERT_FALSE(freeNext.Empty());
      EXPECT_TRUE(freeNext.breaks);
      std::string text = freeNext.text;
      // rfind with position 0 tests that the text starts with this line.
      EXPECT_EQ(text.rfind("InternalMemoryFree - Invalid header of the memory zone\n", 0), 0u) << text;
      if (overrun <= 8) {
        // Only its links were hit: the zone before it is found and named.
        EXPECT_NE(text.find("Previous memory zone allocated in call from 00000000000A11CE\n"), std::string::npos) << text;
      } else {
        // Longer overruns need only some current-zone line, whichever caller can still be named.
        EXPECT_NE(text.find("Current memory zone allocated in call from "), std::string::npos) << text;
      }
      ZoneFault freeOverrunner;
      heap.Free(a, freeOverrunner);
      EXPECT_STREQ(freeOverrunner.text,
                   "InternalMemoryFree - Invalid header of the next memory zone\n"
                   "InternalMemoryFree - Current memory zone allocated in call from 00000000000A11CE\n");
      ZoneFault growOverrunner;
      // Growing a is refused as well, and Check reports the heap as damaged.
      EXPECT_EQ(heap.Reallocate(a, 200, SIZE_MAX, 0, growOverrunner), nullptr);
      EXPECT_FALSE(growOverrunner.Empty());
      EXPECT_FALSE(heap.Check().consistent);

      *HeaderOf(b) = saved;  // repaired, everything frees normally
      ExpectConsistent();
      Free(a);
      Free(b);
      Free(c);
      EXPECT_FALSE(heap.Exists());
    }
  }
}

// A pointer that was never a zone's is refused by its header's seal before
// any offset in it is used.
TEST_F(ZoneHeapTest, FreeingAPointerIntoAZoneIsRefused) {
  // a + 64 lands inside a's filled data, whose bytes do not pass as a header.
  auto* a = static_cast<char*>(Allocate(256, 0xA11CE));
  std::memset(a, 0x66, 256);
  ZoneFault fault;
  heap.Free(a + 64, fault);
  EXPECT_EQ(std::string(fault.text).rfind("InternalMemoryFree - Invalid header of the memory zone\n", 0), 0u)
      << fault.text;
  // The refused free changed nothing.
  ExpectConsistent();
  Free(a);
}

TEST_F(ZoneHeapTest, WritingIntoAFreedZoneIsCaught) {
  void* a = Allocate(100, 0xABCDEF);
  Allocate(10);
  Free(a);
  std::memset(a, 0x55, 8);  // a use after free
  ZoneFault fault;
  // The next allocation takes a's hole, finds its contents overwritten and names a's caller.
  heap.Allocate(10, 0, fault);
  EXPECT_STREQ(fault.text,
               "InternalMemoryAlloc - Free memory zone overwritten\n"
               "InternalMemoryAlloc - Current memory zone allocated in call from 0000000000ABCDEF\n");
}

TEST_F(ZoneHeapTest, ReportListsBlocksNewestFirst) {
  Allocate(10);
  // 5000 bytes do not fit the first block, so a second block becomes the head and is listed first.
  Allocate(5000);
  const BlockHeader* newer = heap.Head();
  const BlockHeader* older = newer->next;
  EXPECT_EQ(Report(), "Memory block " + Hex16(newer) + "\r\nMemory block " + Hex16(older) + "\r\n");
}

TEST_F(ZoneHeapTest, ReportStopsAtTheFirstCorruptedBlock) {
  Allocate(10);
  Allocate(5000);
  auto* newer = const_cast<BlockHeader*>(heap.Head());
  BlockHeader* older = newer->next;
  std::string newerLine = "Memory block " + Hex16(newer) + "\r\n";
  std::string olderLine = "Memory block " + Hex16(older) + "\r\n";

  // An arbitrary address that belongs to no block.
  auto* bogus = reinterpret_cast<BlockHeader*>(uintptr_t{0x1000});
  older->previous = bogus;
  EXPECT_EQ(Report(), newerLine + olderLine + "  Pointer to previous memory block corrupted - " + Hex16(bogus) +
                          " instead of " + Hex16(newer) + "\r\n");
  older->previous = newer;

  std::size_t size = newer->size;
  // A size near SIZE_MAX is rejected, and the walk stops at that block.
  newer->size = SIZE_MAX - 8;
  EXPECT_EQ(Report(), newerLine + "  Invalid block size - " + std::to_string(SIZE_MAX - 8) + "\r\n");
  newer->size = size;

  // A block pointing at itself is reported as a loop; one pointing into a block's middle is
  // reported as an invalid next pointer.
  newer->next = newer;
  EXPECT_EQ(Report(), newerLine + "  Block loop\r\n");
  auto* inside = reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(newer) + 100);
  newer->next = inside;
  EXPECT_EQ(Report(), newerLine + "  Invalid pointer to next memory block - " + Hex16(inside) + "\r\n");
  newer->next = older;
  ExpectConsistent();
}

// Random operations against a record of what every live zone must hold.
TEST_F(ZoneHeapTest, RandomOperationsKeepTheHeapConsistent) {
  struct Live {
    unsigned char* pointer;
    std::size_t size;
    unsigned char fill;
  };
  std::vector<Live> live;
  std::mt19937 random(12345);
  // 70% of sizes are up to 200, 25% up to 3000 and 5% up to 40000, so large zones and several
  // blocks come into play.
  auto sizeOf = [&] {
    std::size_t pick = random() % 100;
    return pick < 70 ? 1 + random() % 200 : pick < 95 ? 1 + random() % 3000 : 1 + random() % 40000;
  };
  auto verify = [](const Live& zone) {
    for (std::size_t i = 0; i < zone.size; ++i)
      if (zone.pointer[i] != zone.fill) return false;
    return true;
  };
  for (int step = 0; step < 20000; ++step) {
    unsigned action = random() % 10;
    // Half the steps allocate, and any step allocates when nothing is live.
    if (action < 5 || live.empty()) {
      std::size_t size = sizeOf();
      auto* pointer = static_cast<unsigned char*>(Allocate(size));
      ASSERT_NE(pointer, nullptr);
      auto fill = static_cast<unsigned char>(random());
      std::memset(pointer, fill, size);
      live.push_back({pointer, size, fill});
    } else if (action < 8) {
      std::size_t index = random() % live.size();
      ASSERT_TRUE(verify(live[index])) << step;
      Free(live[index].pointer);
      // The last entry is moved into the freed slot, so removal does not shift the vector.
      live[index] = live.back();
      live.pop_back();
    } else {
      Live& zone = live[random() % live.size()];
      ASSERT_TRUE(verify(zone)) << step;
      std::size_t size = sizeOf();
      auto* pointer = static_cast<unsigned char*>(Reallocate(zone.pointer, size));
      ASSERT_NE(pointer, nullptr);
      // Only the smaller of the old and new sizes must survive the reallocation.
      std::size_t kept = size < zone.size ? size : zone.size;
      for (std::size_t i = 0; i < kept; ++i) ASSERT_EQ(pointer[i], zone.fill) << step;
      std::memset(pointer, zone.fill, size);
      zone.pointer = pointer;
      zone.size = size;
    }
    // Every 500 steps Check must be consistent and count exactly the zones still live.
    if (step % 500 == 0) {
      ZoneHeapCheck check = heap.Check();
      ASSERT_TRUE(check.consistent) << step;
      ASSERT_EQ(check.usedZones, live.size());
    }
  }
  for (const Live& zone : live) {
    ASSERT_TRUE(verify(zone));
    Free(zone.pointer);
  }
  EXPECT_FALSE(heap.Exists());
}

#if !TAPSMITH_SYSTEM_ALLOCATOR

// noinline and the empty asm keep a real call to ZoneAllocate inside this function, so the
// recorded caller is an address within it.
__attribute__((noinline)) void* AllocateFromHere() {
  void* pointer = ZoneAllocate(24);
  asm volatile("" ::: "memory");  // keeps the call from becoming a tail call
  return pointer;
}

TEST(MemoryZones, RecordTheCallerOfThePublicEntry) {
  void* pointer = AllocateFromHere();
  auto start = reinterpret_cast<uintptr_t>(&AllocateFromHere);
  uint64_t caller = ZoneHeap::Caller(pointer);
  EXPECT_GT(caller, start);
  // The recorded return address must lie within 256 bytes past the function's start.
  EXPECT_LT(caller, start + 256);
  ZoneFree(pointer);
}

TEST(MemoryZones, PublicEntriesRoundTo32ByteZones) {
  // The public entries size zones the same way: 1 byte gives a 64-byte zone with 32 usable, 33
  // gives 96 with 64 usable.
  EXPECT_EQ(ZoneAllocate(0), nullptr);
  void* one = ZoneAllocate(1);
  void* big = ZoneAllocate(33);
  EXPECT_EQ(ZoneUsableSize(one), 32u);
  EXPECT_EQ(ZoneUsableSize(big), 64u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 32, 0u);
  // 13 counts the terminating zero, so the copy can be read as a C string.
  auto* copy = static_cast<char*>(ZoneDuplicate("duplicate me", 13));
  EXPECT_STREQ(copy, "duplicate me");
  ZoneFree(copy);
  ZoneFree(big);
  ZoneFree(one);
  EXPECT_TRUE(CheckGlobalZoneHeap().consistent);
}

TEST(MemoryZonesDeathTest, DoubleFreeReportsAndTraps) {
  // The global free reports the double free and ends the process, so it runs in a death test that
  // matches the message.
  EXPECT_DEATH(
      {
        void* pointer = ZoneAllocate(10);
        void* keep = ZoneAllocate(10);  // keeps the block, so the zone stays readable
        ZoneFree(pointer);
        ZoneFree(pointer);
        ZoneFree(keep);
      },
      "InternalMemoryFree - Memory zone already free\n");
}

#endif

TEST(MemoryZones, ConcurrentThreadsKeepTheHeapConsistent) {
  // Each worker fills its zones with its own seed byte, so a zone also handed to another thread
  // would fail the check; each ok flag is written only by its own thread.
  auto worker = [](unsigned seed, bool* ok) {
    std::mt19937 random(seed);
    std::vector<std::pair<unsigned char*, std::size_t>> live;
    for (int step = 0; step < 40000 && *ok; ++step) {
      // At most 64 zones stay live per thread.
      if (live.size() < 64 && (live.empty() || random() % 2)) {
        std::size_t size = 1 + random() % 300;
        auto* pointer = static_cast<unsigned char*>(ZoneAllocate(size));
        std::memset(pointer, static_cast<int>(seed), size);
        live.emplace_back(pointer, size);
      } else {
        std::size_t index = random() % live.size();
        auto [pointer, size] = live[index];
        for (std::size_t i = 0; i < size; ++i)
          if (pointer[i] != static_cast<unsigned char>(seed)) *ok = false;
        if (random() % 4 == 0) {
          // Reallocations here only grow a zone or keep its size, and the whole new size is
          // refilled.
          std::size_t grown = size + random() % 200;
          pointer = static_cast<unsigned char*>(ZoneReallocate(pointer, grown));
          std::memset(pointer, static_cast<int>(seed), grown);
          live[index] = {pointer, grown};
          // continue keeps the reallocated zone live instead of freeing it.
          continue;
        }
        ZoneFree(pointer);
        live[index] = live.back();
        live.pop_back();
      }
    }
    for (auto [pointer, size] : live) ZoneFree(pointer);
  };
  bool ok[4] = {true, true, true, true};
  std::vector<std::thread> threads;
  // Seeds 101 to 104 give each thread a different fill byte and sequence.
  for (unsigned i = 0; i < 4; ++i) threads.emplace_back(worker, 101 + i, &ok[i]);
  for (std::thread& thread : threads) thread.join();
  for (bool each : ok) EXPECT_TRUE(each);
#if !TAPSMITH_SYSTEM_ALLOCATOR
  // The global heap check exists only when the zone allocator is built in.
  EXPECT_TRUE(CheckGlobalZoneHeap().consistent);
#endif
}

}  // namespace
}  // namespace tapsmith
