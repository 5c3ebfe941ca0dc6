#include "runtime/text_string.h"

#include <cstdint>
#include <cstring>

#include "runtime/memory_zone.h"
#include "runtime/utf.h"

namespace tapsmith {

namespace {

// Smallest multiple of `step` greater than `units` (room for the terminator).
std::size_t RoundCapacity(std::size_t units, std::size_t step) {
  if (units >= SIZE_MAX - step) ZoneOutOfMemory(SIZE_MAX);
  return (units / step + 1) * step;
}

// Capacity for appending up to `units`: at least the exact step, and at least
// half as much again as the current capacity, so that text built piece by
// piece (exports of thousands of lines) is not copied on every step.
std::size_t GrowthCapacity(std::size_t units, std::size_t current, std::size_t step) {
  std::size_t wanted = RoundCapacity(units, step);
  if (current > 0 && current <= SIZE_MAX / 2) {
    const std::size_t grown = (current + current / 2 + step - 1) / step * step;
    if (grown > wanted) wanted = grown;
  }
  return wanted;
}

template <typename Unit>
Unit* Resize(Unit* data, std::size_t capacity, std::size_t keepUnits) {
  if (capacity > SIZE_MAX / sizeof(Unit)) ZoneOutOfMemory(SIZE_MAX);
  void* grown = ZoneReallocate(data, capacity * sizeof(Unit), keepUnits * sizeof(Unit));
  if (!grown) ZoneOutOfMemory(capacity * sizeof(Unit));
  return static_cast<Unit*>(grown);
}

constexpr std::size_t kTextStep = 32;
constexpr std::size_t kWideStep = 16;

}  // namespace

// ---- TextString ---------------------------------------------------------

TextString::TextString(std::string_view text) { Append(text); }

TextString::TextString(const TextString& other) { Append(other.View()); }

TextString::TextString(TextString&& other) noexcept
    : data_(other.data_), length_(other.length_), capacity_(other.capacity_) {
  other.data_ = nullptr;
  other.length_ = 0;
  other.capacity_ = 0;
}

TextString& TextString::operator=(const TextString& other) {
  if (this != &other) {
    Clear();
    Append(other.View());
  }
  return *this;
}

TextString& TextString::operator=(TextString&& other) noexcept {
  if (this != &other) {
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

TextString::~TextString() { ZoneFree(data_); }

const char* TextString::CStr() const noexcept { return data_ ? data_ : ""; }

void TextString::Clear() noexcept {
  length_ = 0;
  if (data_) data_[0] = '\0';
}

void TextString::Reserve(std::size_t bytes) {
  if (bytes < capacity_) return;
  const std::size_t capacity = RoundCapacity(bytes, kTextStep);
  data_ = Resize(data_, capacity, length_ + (data_ ? 1 : 0));
  capacity_ = capacity;
  data_[length_] = '\0';
}

void TextString::Truncate(std::size_t length) noexcept {
  if (length >= length_) return;
  length_ = length;
  data_[length_] = '\0';
}

char* TextString::AppendSpace(std::size_t bytes) {
  if (bytes > SIZE_MAX - length_ - 1) ZoneOutOfMemory(SIZE_MAX);
  const std::size_t needed = length_ + bytes;
  if (needed >= capacity_) {
    const std::size_t capacity = GrowthCapacity(needed, capacity_, kTextStep);
    data_ = Resize(data_, capacity, length_ + (data_ ? 1 : 0));
    capacity_ = capacity;
  }
  char* space = data_ + length_;
  length_ = needed;
  data_[length_] = '\0';
  return space;
}

void TextString::AppendChar(char byte) { *AppendSpace(1) = byte; }

void TextString::AppendRepeated(char byte, std::size_t count) {
  if (count == 0) return;
  std::memset(AppendSpace(count), static_cast<unsigned char>(byte), count);
}

void TextString::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  // The source may lie inside this string: remember its offset across growth.
  const char* before = data_;
  const bool inside = data_ && bytes.data() >= data_ && bytes.data() < data_ + capacity_;
  const std::size_t offset = inside ? static_cast<std::size_t>(bytes.data() - before) : 0;
  char* space = AppendSpace(bytes.size());
  std::memcpy(space, inside ? data_ + offset : bytes.data(), bytes.size());
}

void TextString::AppendWide(std::u16string_view text) {
  const UtfExtent extent = MeasureUtf16AsUtf8(text);
  if (extent.produced == 0) return;
  ConvertUtf16ToUtf8(text.substr(0, extent.consumed), AppendSpace(extent.produced));
}

// ---- WideString ---------------------------------------------------------

WideString::WideString(std::u16string_view text) { Append(text); }

WideString::WideString(const WideString& other) { Append(other.View()); }

WideString::WideString(WideString&& other) noexcept
    : data_(other.data_), length_(other.length_), capacity_(other.capacity_) {
  other.data_ = nullptr;
  other.length_ = 0;
  other.capacity_ = 0;
}

WideString& WideString::operator=(const WideString& other) {
  if (this != &other) {
    Clear();
    Append(other.View());
  }
  return *this;
}

WideString& WideString::operator=(WideString&& other) noexcept {
  if (this != &other) {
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

WideString::~WideString() { ZoneFree(data_); }

const char16_t* WideString::CStr() const noexcept { return data_ ? data_ : u""; }

void WideString::Clear() noexcept {
  length_ = 0;
  if (data_) data_[0] = u'\0';
}

void WideString::Reserve(std::size_t units) {
  if (units < capacity_) return;
  const std::size_t capacity = RoundCapacity(units, kWideStep);
  data_ = Resize(data_, capacity, length_ + (data_ ? 1 : 0));
  capacity_ = capacity;
  data_[length_] = u'\0';
}

void WideString::Truncate(std::size_t length) noexcept {
  if (length >= length_) return;
  length_ = length;
  data_[length_] = u'\0';
}

char16_t* WideString::AppendSpace(std::size_t units) {
  if (units > SIZE_MAX - length_ - 1) ZoneOutOfMemory(SIZE_MAX);
  const std::size_t needed = length_ + units;
  if (needed >= capacity_) {
    const std::size_t capacity = GrowthCapacity(needed, capacity_, kWideStep);
    data_ = Resize(data_, capacity, length_ + (data_ ? 1 : 0));
    capacity_ = capacity;
  }
  char16_t* space = data_ + length_;
  length_ = needed;
  data_[length_] = u'\0';
  return space;
}

void WideString::AppendUnit(char16_t unit) { *AppendSpace(1) = unit; }

void WideString::Append(std::u16string_view units) {
  if (units.empty()) return;
  const bool inside = data_ && units.data() >= data_ && units.data() < data_ + capacity_;
  const std::size_t offset = inside ? static_cast<std::size_t>(units.data() - data_) : 0;
  char16_t* space = AppendSpace(units.size());
  std::memcpy(space, inside ? data_ + offset : units.data(), units.size() * sizeof(char16_t));
}

void WideString::AppendUtf8(std::string_view text) {
  const UtfExtent extent = MeasureUtf8AsUtf16(text);
  if (extent.produced == 0) return;
  ConvertUtf8ToUtf16(text.substr(0, extent.consumed), AppendSpace(extent.produced));
}

}  // namespace tapsmith
