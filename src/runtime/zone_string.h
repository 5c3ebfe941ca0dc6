// The storage shared by TextString and WideString: zero-terminated text units
// with length and capacity, allocated from the memory zones and growing in
// multiples of `kStep` units (the step counts the terminator's room too).
// Instantiated in zone_string.cpp for the two unit types in use.
#pragma once

#include <cstddef>
#include <string_view>

namespace tapsmith {

template <typename Unit, std::size_t kStep>
class ZoneUnitString {
 public:
  using UnitView = std::basic_string_view<Unit>;

  ZoneUnitString() noexcept = default;
  ZoneUnitString(const ZoneUnitString& other);
  ZoneUnitString(ZoneUnitString&& other) noexcept;
  ZoneUnitString& operator=(const ZoneUnitString& other);
  ZoneUnitString& operator=(ZoneUnitString&& other) noexcept;
  ~ZoneUnitString();

  // Always zero-terminated; empty text for an empty string.
  const Unit* CStr() const noexcept { return data_ ? data_ : kEmpty; }
  Unit* Data() noexcept { return data_; }
  std::size_t Length() const noexcept { return length_; }
  std::size_t Capacity() const noexcept { return capacity_; }
  bool Empty() const noexcept { return length_ == 0; }
  UnitView View() const noexcept { return {CStr(), length_}; }

  void Clear() noexcept;
  // Makes room for `units` units plus the terminator, in whole steps.
  void Reserve(std::size_t units);
  // Cuts the text to `length` units (no effect when it is shorter).
  void Truncate(std::size_t length) noexcept;

  void AppendUnit(Unit unit);
  // `units` may lie inside this string.
  void Append(UnitView units);
  // Lengthens the text by `units` and returns where they start, for the
  // caller to fill (the terminator is already in place after them).
  Unit* AppendSpace(std::size_t units);

 private:
  static constexpr Unit kEmpty[1] = {};

  Unit* data_ = nullptr;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
};

extern template class ZoneUnitString<char, 32>;
extern template class ZoneUnitString<char16_t, 16>;

}  // namespace tapsmith
