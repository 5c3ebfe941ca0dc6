/*
 * Stores a font's rendered glyphs: entries_ holds every glyph in insertion order, while direct_
 * (code points below 256) and the open-addressing table_ (all others) hold index + 1 into it.
 * Coverage bytes are copied by StoreCoverage into a chain of zone blocks, each filled front to
 * back. Insert copies the coverage, then replaces the glyph of a known code point or appends and
 * indexes a new entry; Find only reads the indexes. Clear frees every block and resets all
 * indexes, which also happens inside Insert whenever a bound would be passed, so pointers handed
 * out earlier die with it.
 */
#include "platform/glyph_cache.h"

#include <cstring>

namespace tapsmith {
namespace {

// Coverage blocks are this large unless a single glyph needs more.
constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

GlyphCache::~GlyphCache() { Clear(); }

// Frees blocks newest first through their next links; afterwards Find returns null for every code
// point.
void GlyphCache::Clear() {
  while (blocks_) {
    Block* next = blocks_->next;
    ZoneFree(blocks_);
    blocks_ = next;
  }
  entries_.clear();
  table_.clear();
  std::memset(direct_, 0, sizeof direct_);
  coverageBytes_ = 0;
}

std::size_t GlyphCache::Slot(char32_t codePoint) const {
  // Fibonacci hashing spreads consecutive code points over the table.
  uint32_t hash = static_cast<uint32_t>(codePoint) * 2654435769u;
  // Keeps bits 8 and up of the product and masks with size - 1, which needs a power-of-two table;
  // Rehash only ever uses 64 and doublings of it.
  return (hash >> 8) & (table_.size() - 1);
}

const Glyph* GlyphCache::Find(char32_t codePoint) const {
  if (codePoint < 256) {
    int32_t index = direct_[codePoint];
    return index ? &entries_[static_cast<std::size_t>(index - 1)].glyph : nullptr;
  }
  if (table_.empty()) return nullptr;
  // Linear probing stops at the first empty slot; there always is one, because Insert keeps the
  // table at most half full.
  for (std::size_t slot = Slot(codePoint);; slot = (slot + 1) & (table_.size() - 1)) {
    int32_t index = table_[slot];
    if (index == 0) return nullptr;
    const Entry& entry = entries_[static_cast<std::size_t>(index - 1)];
    if (entry.codePoint == codePoint) return &entry.glyph;
  }
}

void GlyphCache::Rehash(std::size_t slots) {
  table_.assign(slots, 0);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Code points below 256 are found through direct_, so only the others take slots.
    if (entries_[i].codePoint < 256) continue;
    std::size_t slot = Slot(entries_[i].codePoint);
    while (table_[slot] != 0) slot = (slot + 1) & (slots - 1);
    table_[slot] = static_cast<int32_t>(i + 1);
  }
}

uint8_t* GlyphCache::StoreCoverage(const uint8_t* bytes, std::size_t size) {
  if (size == 0) return nullptr;
  // Only the newest block is tried, so space left at the end of older blocks is not reused; a
  // glyph larger than 64 KiB gets a block of exactly its own size.
  if (!blocks_ || blocks_->capacity - blocks_->used < size) {
    std::size_t capacity = size > kBlockBytes ? size : kBlockBytes;
    Block* block = static_cast<Block*>(ZoneAllocate(sizeof(Block) + capacity));
    if (!block) return nullptr;
    block->next = blocks_;
    block->used = 0;
    block->capacity = capacity;
    blocks_ = block;
  }
  // Coverage starts right after the Block header in the same allocation.
  uint8_t* out = reinterpret_cast<uint8_t*>(blocks_ + 1) + blocks_->used;
  std::memcpy(out, bytes, size);
  blocks_->used += size;
  coverageBytes_ += size;
  return out;
}

const Glyph* GlyphCache::Insert(char32_t codePoint, const Glyph& glyph) {
  std::size_t size = static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height);
  // Emptying first keeps both bounds: with 100 bytes below 8 MiB in use, a 10 x 20 glyph (200
  // bytes) clears the cache and is then stored alone.
  if (entries_.size() >= kMaxGlyphs || coverageBytes_ + size > kMaxBytes) Clear();
  Entry entry{codePoint, glyph};
  if (size != 0) {
    entry.glyph.coverage = StoreCoverage(glyph.coverage, size);
    if (!entry.glyph.coverage) {  // out of memory: keep the advance, draw nothing
      entry.glyph.width = 0;
      entry.glyph.height = 0;
    }
  } else {
    entry.glyph.coverage = nullptr;
  }

  // A replaced entry keeps its index; its old coverage bytes stay in their block and still count
  // in coverageBytes_ until Clear.
  if (const Glyph* existing = Find(codePoint)) {
    Glyph& slot = const_cast<Glyph&>(*existing);
    slot = entry.glyph;
    return &slot;
  }
  entries_.push_back(entry);
  // One past the new entry's position, since 0 marks an absent entry in both indexes.
  int32_t index = static_cast<int32_t>(entries_.size());
  if (codePoint < 256) {
    direct_[codePoint] = index;
  } else {
    // Keep the table at most half full.
    if (table_.size() < 2 * entries_.size()) Rehash(table_.empty() ? 64 : table_.size() * 2);
    else {
      std::size_t slot = Slot(codePoint);
      while (table_[slot] != 0) slot = (slot + 1) & (table_.size() - 1);
      table_[slot] = index;
    }
  }
  return &entries_.back().glyph;
}

}  // namespace tapsmith
