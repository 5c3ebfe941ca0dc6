// Rendered glyphs of one font, keyed by code point. Code points below 256 are
// found through a direct table, the others through an open-addressing hash
// table; coverage bytes live in large blocks from the memory zones.
//
// The cache is bounded: an insertion that would pass kMaxGlyphs glyphs or
// kMaxBytes coverage bytes empties it first, so text of arbitrary code points
// cannot grow it without limit. Pointers returned by Find and Insert stay
// valid until the next Insert or Clear. Not thread-safe (one thread at a time).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/font.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

class GlyphCache {
 public:
  static constexpr std::size_t kMaxGlyphs = 8192;
  static constexpr std::size_t kMaxBytes = 8u << 20;

  GlyphCache() = default;
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;
  ~GlyphCache();

  const Glyph* Find(char32_t codePoint) const;
  // Stores the glyph with a copy of its coverage bytes (width * height),
  // which must not point into this cache; replaces an entry of the same code
  // point.
  const Glyph* Insert(char32_t codePoint, const Glyph& glyph);
  void Clear();

  std::size_t Count() const { return entries_.size(); }
  std::size_t CoverageBytes() const { return coverageBytes_; }

 private:
  struct Entry {
    char32_t codePoint;
    Glyph glyph;
  };
  struct Block {
    Block* next;
    std::size_t used;
    std::size_t capacity;
  };

  uint8_t* StoreCoverage(const uint8_t* bytes, std::size_t size);
  std::size_t Slot(char32_t codePoint) const;
  void Rehash(std::size_t slots);

  ZoneVector<Entry> entries_;
  int32_t direct_[256] = {};       // index + 1 into entries_, 0 = absent
  ZoneVector<int32_t> table_;      // index + 1 into entries_, 0 = empty; size a power of two
  Block* blocks_ = nullptr;
  std::size_t coverageBytes_ = 0;
};

}  // namespace tapsmith
