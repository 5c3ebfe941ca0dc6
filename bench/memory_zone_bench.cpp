// Throughput of the memory zones against the system allocator for the small
// sizes that strings and window objects use.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "runtime/memory_zone.h"

namespace {

struct Zones {
  static void* Allocate(std::size_t size) { return tapsmith::ZoneAllocate(size); }
  static void Free(void* pointer) { tapsmith::ZoneFree(pointer); }
};
struct System {
  static void* Allocate(std::size_t size) { return std::malloc(size); }
  static void Free(void* pointer) { std::free(pointer); }
};

// One allocation and its free, with one other allocation live (as in a
// running program, where the heap always holds something).
template <typename Allocator>
void AllocateFree(benchmark::State& state) {
  auto size = static_cast<std::size_t>(state.range(0));
  void* keeper = Allocator::Allocate(16);
  for (auto _ : state) {
    void* pointer = Allocator::Allocate(size);
    benchmark::DoNotOptimize(pointer);
    Allocator::Free(pointer);
  }
  Allocator::Free(keeper);
  state.SetItemsProcessed(state.iterations());
}

// A batch of 1000 live allocations of one size, then all freed in order.
template <typename Allocator>
void Batch(benchmark::State& state) {
  auto size = static_cast<std::size_t>(state.range(0));
  std::vector<void*> pointers(1000);
  for (auto _ : state) {
    for (void*& pointer : pointers) pointer = Allocator::Allocate(size);
    benchmark::DoNotOptimize(pointers.data());
    for (void* pointer : pointers) Allocator::Free(pointer);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

// A working set of 4096 live zones of 8 to 264 bytes, one replaced at random per step.
template <typename Allocator>
void Churn(benchmark::State& state) {
  std::mt19937 random(7);
  std::vector<void*> pointers(4096);
  for (void*& pointer : pointers) pointer = Allocator::Allocate(8 + random() % 257);
  for (auto _ : state) {
    std::size_t index = random() % pointers.size();
    Allocator::Free(pointers[index]);
    pointers[index] = Allocator::Allocate(8 + random() % 257);
    benchmark::DoNotOptimize(pointers[index]);
  }
  for (void* pointer : pointers) Allocator::Free(pointer);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(AllocateFree<Zones>)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(AllocateFree<System>)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(Batch<Zones>)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(Batch<System>)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(Churn<Zones>);
BENCHMARK(Churn<System>);
BENCHMARK(Churn<Zones>)->Threads(2);
BENCHMARK(Churn<System>)->Threads(2);

}  // namespace

BENCHMARK_MAIN();
