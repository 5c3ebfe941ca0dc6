// Fonts: fontconfig picks the installed font closest to a request (face name,
// pixel height, bold, italic), FreeType renders its glyphs as 8-bit coverage
// (grey-scale anti-aliasing), and each font keeps the glyphs it rendered.
//
// A face that is not installed falls back to the system's sans-serif face;
// "Tahoma", whose widths the layouts are drawn for, first tries Liberation
// Sans, which has nearly the same widths. A bold or italic request
// that the matched file cannot satisfy is synthesised (emboldened outlines,
// slanted outlines).
//
// Glyph positions are whole pixels and there is no kerning, so the width of a
// text is the sum of its characters' advances: widths of parts add up.
//
// Threads: taking and dropping references (OpenFont, FontRef copies and
// destruction) may happen on any thread. Everything else — metrics, measuring,
// glyph lookup and rendering — runs on the GUI thread only (one thread at a
// time); glyph caches and FreeType faces have no locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/memory_zone.h"

namespace tapsmith {

class Font;

// Shared reference to a font; empty when no font could be opened.
class FontRef {
 public:
  FontRef() noexcept = default;
  FontRef(const FontRef& other) noexcept;
  FontRef(FontRef&& other) noexcept : font_(other.font_) { other.font_ = nullptr; }
  FontRef& operator=(const FontRef& other) noexcept;
  FontRef& operator=(FontRef&& other) noexcept;
  ~FontRef();

  Font* Get() const { return font_; }
  Font* operator->() const { return font_; }
  explicit operator bool() const { return font_ != nullptr; }
  bool operator==(const FontRef& other) const { return font_ == other.font_; }

 private:
  friend class FontRegistry;
  explicit FontRef(Font* adopted) noexcept : font_(adopted) {}
  Font* font_ = nullptr;
};

// Opens (or shares an already open) font. `face` is a family name in UTF-8
// (empty: the sans-serif face); `pixelHeight` is the em size in pixels,
// limited to 1..1024. Equal requests share one font and its glyph cache; a
// font nobody holds stays cached for a while so that a window that creates its
// font at every paint finds its glyphs again. Empty when the machine has no
// usable font at all.
FontRef OpenFont(std::string_view face, int32_t pixelHeight, bool bold, bool italic);

// Ascent and descent are whole pixels above and below the baseline (the
// font's Windows-compatible ascent/descent where the file has them, else its
// typographic ones, scaled to the em size and rounded); height is their sum.
struct FontMetrics {
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t height = 0;
  int32_t pixelHeight = 0;  // the em size requested
};

// One rendered glyph: a coverage bitmap (0 transparent .. 255 full), `width`
// bytes per row, placed with its top-left pixel at (pen x + left, baseline -
// top); `advance` is the pen's move in whole pixels.
struct Glyph {
  const uint8_t* coverage = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t advance = 0;
};

// Decodes one code point of UTF-8 at `position` and advances past it. An
// invalid, overlong, surrogate, out-of-range or truncated sequence yields
// U+FFFD and advances by one byte, so every input makes progress and nothing
// is read past the end. Returns false only at the end of the text.
bool NextCodePoint(std::string_view utf8, std::size_t& position, char32_t& codePoint);

class Font : public ZoneObject {
 public:
  const FontMetrics& Metrics() const { return metrics_; }
  // Family and file of the matched font (for diagnostics and tests).
  const char* Family() const { return family_; }
  const char* File() const { return file_; }
  bool Bold() const { return bold_; }
  bool Italic() const { return italic_; }

  // The rendered glyph of a code point (the font's missing-glyph shape when it
  // has none). The reference stays valid until the next GlyphOf call.
  const Glyph& GlyphOf(char32_t codePoint);
  int32_t Advance(char32_t codePoint) { return GlyphOf(codePoint).advance; }
  // Sum of the advances of the decoded text.
  int32_t MeasureText(std::string_view utf8);
  // True when the font has a glyph of its own for the code point.
  bool HasGlyph(char32_t codePoint) const;

 private:
  friend class FontRegistry;
  friend class FontRef;
  struct Internals;

  Font() = default;
  ~Font();

  std::atomic<int32_t> references_{0};
  Internals* internals_ = nullptr;
  FontMetrics metrics_;
  char* family_ = nullptr;
  char* file_ = nullptr;
  bool bold_ = false;
  bool italic_ = false;
};

}  // namespace tapsmith
