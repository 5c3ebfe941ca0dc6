/*
 * Implements the zone-allocated text buffer for char and char16_t. All growth goes through Resize,
 * which calls ZoneOutOfMemory on size overflow or a null reallocation. Every growth path sets
 * capacity to a step multiple strictly greater than the length, so `data_[length_]` can hold the
 * terminator. `data_` stays null until the first Reserve or append.
 */
#include "runtime/zone_string.h"

#include <cstdint>
#include <cstring>

#include "runtime/memory_zone.h"

namespace tapsmith {

namespace {

// Smallest multiple of `step` greater than `units` (room for the terminator).
std::size_t RoundCapacity(std::size_t units, std::size_t step) {
  // Keeps the rounding below from wrapping past SIZE_MAX.
  if (units >= SIZE_MAX - step) ZoneOutOfMemory(SIZE_MAX);
  // With step 32, units 31 gives 32 (31 units plus terminator), and units 32 gives 64.
  return (units / step + 1) * step;
}

// Capacity for appending up to `units`: at least the exact step, and at least
// half as much again as the current capacity, so that text built piece by
// piece (exports of thousands of lines) is not copied on every step.
std::size_t GrowthCapacity(std::size_t units, std::size_t current, std::size_t step) {
  std::size_t wanted = RoundCapacity(units, step);
  // Skipped on the first allocation, and where adding half again could overflow.
  if (current > 0 && current <= SIZE_MAX / 2) {
    // Half as much again, rounded up to a step. Appending one unit to a 127-unit string with
    // capacity 128 needs 160 by rounding, but 192 wins.
    const std::size_t grown = (current + current / 2 + step - 1) / step * step;
    if (grown > wanted) wanted = grown;
  }
  return wanted;
}

template <typename Unit>
Unit* Resize(Unit* data, std::size_t capacity, std::size_t keepUnits) {
  if (capacity > SIZE_MAX / sizeof(Unit)) ZoneOutOfMemory(SIZE_MAX);
  // The third argument is the byte count of old contents to keep.
  void* grown = ZoneReallocate(data, capacity * sizeof(Unit), keepUnits * sizeof(Unit));
  if (!grown) ZoneOutOfMemory(capacity * sizeof(Unit));
  return static_cast<Unit*>(grown);
}

}  // namespace

template <typename Unit, std::size_t kStep>
ZoneUnitString<Unit, kStep>::ZoneUnitString(const ZoneUnitString& other) {
  // Starts empty and appends, so the copy gets capacity for its text, not the source's capacity.
  Append(other.View());
}

template <typename Unit, std::size_t kStep>
ZoneUnitString<Unit, kStep>::ZoneUnitString(ZoneUnitString&& other) noexcept
    : data_(other.data_), length_(other.length_), capacity_(other.capacity_) {
  other.data_ = nullptr;
  other.length_ = 0;
  other.capacity_ = 0;
}

template <typename Unit, std::size_t kStep>
ZoneUnitString<Unit, kStep>& ZoneUnitString<Unit, kStep>::operator=(const ZoneUnitString& other) {
  if (this != &other) {
    Clear();
    Append(other.View());
  }
  return *this;
}

template <typename Unit, std::size_t kStep>
ZoneUnitString<Unit, kStep>& ZoneUnitString<Unit, kStep>::operator=(ZoneUnitString&& other) noexcept {
  if (this != &other) {
    // Frees this string's own buffer before taking over the other's. The source is left with no
    // buffer.
    ZoneFree(data_);
    data_ = other.data_;
    length_ = other.length_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
  }
  return *this;
}

template <typename Unit, std::size_t kStep>
ZoneUnitString<Unit, kStep>::~ZoneUnitString() {
  ZoneFree(data_);
}

template <typename Unit, std::size_t kStep>
void ZoneUnitString<Unit, kStep>::Clear() noexcept {
  length_ = 0;
  // Keeps the buffer for reuse; writes a terminator only where a buffer exists.
  if (data_) data_[0] = Unit{};
}

template <typename Unit, std::size_t kStep>
void ZoneUnitString<Unit, kStep>::Reserve(std::size_t units) {
  // Capacity already above `units` leaves room for them plus the terminator.
  if (units < capacity_) return;
  const std::size_t capacity = RoundCapacity(units, kStep);
  // Keeps the text plus its terminator, or nothing when there is no buffer yet.
  data_ = Resize(data_, capacity, length_ + (data_ ? 1 : 0));
  capacity_ = capacity;
  // Writes the terminator, which a first allocation lacks.
  data_[length_] = Unit{};
}

template <typename Unit, std::size_t kStep>
void ZoneUnitString<Unit, kStep>::Truncate(std::size_t length) noexcept {
  if (length >= length_) return;
  length_ = length;
  data_[length_] = Unit{};
}

template <typename Unit, std::size_t kStep>
Unit* ZoneUnitString<Unit, kStep>::AppendSpace(std::size_t units) {
  // Rejects a length whose sum with the terminator's room would wrap.
  if (units > SIZE_MAX - length_ - 1) ZoneOutOfMemory(SIZE_MAX);
  const std::size_t needed = length_ + units;
  if (needed >= capacity_) {
    const std::size_t capacity = GrowthCapacity(needed, capacity_, kStep);
    data_ = Resize(data_, capacity, length_ + (data_ ? 1 : 0));
    capacity_ = capacity;
  }
  Unit* space = data_ + length_;
  length_ = needed;
  data_[length_] = Unit{};
  return space;
}

template <typename Unit, std::size_t kStep>
void ZoneUnitString<Unit, kStep>::AppendUnit(Unit unit) {
  *AppendSpace(1) = unit;
}

template <typename Unit, std::size_t kStep>
void ZoneUnitString<Unit, kStep>::Append(UnitView units) {
  if (units.empty()) return;
  // The source may lie inside this string: remember its offset across growth.
  const bool inside = data_ && units.data() >= data_ && units.data() < data_ + capacity_;
  // Growth may move `data_`, so the source is rebuilt from the offset after AppendSpace.
  const std::size_t offset = inside ? static_cast<std::size_t>(units.data() - data_) : 0;
  Unit* space = AppendSpace(units.size());
  std::memcpy(space, inside ? data_ + offset : units.data(), units.size() * sizeof(Unit));
}

// UTF-8 text in 32-byte steps; UTF-16 text in 16-unit steps.
template class ZoneUnitString<char, 32>;
// These explicit instantiations pair with the header's extern declarations, so the member
// definitions compile only here.
template class ZoneUnitString<char16_t, 16>;

}  // namespace tapsmith
