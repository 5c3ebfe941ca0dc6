/*
 * Opens fonts by asking fontconfig for the best installed match and loading it with FreeType, and
 * renders each glyph once into an 8-bit coverage map kept in the font's cache. A process-wide
 * FontRegistry holds every open font under one mutex: OpenFont returns an existing font when face,
 * height, bold and italic equal an earlier request, or else loads a new one. FontRef counts
 * references, and when the last one goes the font stays idle for reuse until more than
 * kMaxIdleFonts are idle. Bold or italic that the matched file lacks is synthesised per glyph.
 */
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/glyph_cache.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

// Per-font FreeType state behind Font: the face, its glyph cache and synthesis flags, plus the
// request key that Open compares; requestFace is a zone copy that Font's destructor frees.
struct Font::Internals : ZoneObject {
  FT_Face face = nullptr;
  GlyphCache cache;
  bool embolden = false;  // synthesise bold
  bool slant = false;     // synthesise italic
  // The request this font answers (what OpenFont compares).
  char* requestFace = nullptr;
  int32_t requestHeight = 0;
  bool requestBold = false;
  bool requestItalic = false;
  uint64_t releasedAt = 0;  // when the last reference went, for evicting idle fonts
};

namespace {

// Idle fonts (no references) kept with their glyphs for reuse.
constexpr std::size_t kMaxIdleFonts = 16;

// Returns a NUL-terminated zone copy for C APIs, or null when allocation fails; the caller frees
// it with ZoneFree.
char* DuplicateText(std::string_view text) {
  char* copy = static_cast<char*>(ZoneAllocate(text.size() + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// An installed face whose character widths come close to `face`'s, or null.
const char* WidthCompatibleFace(std::string_view face) {
  // Only one six-letter face name qualifies, compared ignoring ASCII case by setting bit 0x20 of
  // each byte.
  if (face.size() != 6) return nullptr;
  static constexpr char kTahoma[] = "tahoma";
  for (std::size_t i = 0; i < face.size(); ++i) {
    if ((face[i] | 0x20) != kTahoma[i]) return nullptr;
  }
  return "Liberation Sans";
}

struct FontMatch {
  char* file = nullptr;
  char* family = nullptr;
  int index = 0;
  bool embolden = false;
  bool slant = false;
};

// Asks fontconfig for the best installed font; the face is followed by
// "sans-serif" so an unknown face falls back to the system's sans face.
bool MatchFont(std::string_view face, int32_t pixelHeight, bool bold, bool italic, FontMatch& out) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  if (!face.empty()) {
    // Copied because a string_view need not end in NUL; if allocation fails, the requested family
    // is skipped.
    char* name = DuplicateText(face);
    if (name) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    ZoneFree(name);
    // The layouts are drawn for this face's widths; the sans faces of a Linux
    // desktop run wider (DejaVu Sans by about a tenth) and would clip labels
    // sized for it, so its width-compatible stand-in comes first.
    if (const char* standIn = WidthCompatibleFace(face)) {
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(standIn));
    }
  }
  // Families are tried in the order added, so the generic sans face comes last.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelHeight);
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Lets the configuration and defaults fill in what the pattern leaves open before matching.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;

  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (found) {
    out.file = DuplicateText(reinterpret_cast<const char*>(file));
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch || !family)
      family = reinterpret_cast<FcChar8*>(const_cast<char*>(""));
    out.family = DuplicateText(reinterpret_cast<const char*>(family));
    if (FcPatternGetInteger(match, FC_INDEX, 0, &out.index) != FcResultMatch) out.index = 0;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // Synthesis covers only what the file lacks: bold requested with a weight below demibold, or
    // italic requested from an upright face.
    out.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
    out.slant = italic && slant == FC_SLANT_ROMAN;
    // found also fails when either copy could not be allocated; Load frees whatever was copied.
    found = out.file && out.family;
  }
  FcPatternDestroy(match);
  return found;
}

// Converts font units to pixels, rounded: 1854 units at 16 px with 2048 units per em give 14.48,
// so 14.
int32_t RoundScaled(long units, int32_t pixelHeight, int unitsPerEm) {
  return static_cast<int32_t>(std::lround(static_cast<double>(units) * pixelHeight / unitsPerEm));
}

// Fills the metrics from the loaded face at its selected size.
FontMetrics ReadMetrics(FT_Face face, int32_t pixelHeight) {
  FontMetrics metrics;
  metrics.pixelHeight = pixelHeight;
  if (FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
    long ascent = face->ascender;
    long descent = -face->descender;
    // The OS/2 win values replace the face's ascender and descender unless the table's version is
    // 0xFFFF or they sum to zero.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The Windows ascent/descent bound every glyph, so text cells never cut ink.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      ascent = os2->usWinAscent;
      descent = os2->usWinDescent;
    }
    metrics.ascent = RoundScaled(ascent, pixelHeight, face->units_per_EM);
    metrics.descent = RoundScaled(descent, pixelHeight, face->units_per_EM);
  } else if (face->size) {
    // Size metrics are 26.6 fixed point; adding 32 before the shift rounds, so 832 gives 13 px.
    metrics.ascent = static_cast<int32_t>((face->size->metrics.ascender + 32) >> 6);
    metrics.descent = static_cast<int32_t>((-face->size->metrics.descender + 32) >> 6);
  }
  // At least 1 px of ascent keeps the height positive.
  if (metrics.ascent < 1) metrics.ascent = 1;
  if (metrics.descent < 0) metrics.descent = 0;
  metrics.height = metrics.ascent + metrics.descent;
  return metrics;
}

}  // namespace

// Owns FreeType, fontconfig's initialisation and every open font. Its mutex
// serialises opening and closing faces (FreeType requires it per library).
class FontRegistry {
 public:
  // Never destroyed: references held by objects that outlive static
  // destruction (globals of other files) must still find it at exit.
  static FontRegistry& Instance() {
    static FontRegistry* registry = new FontRegistry;
    return *registry;
  }

  FontRef Open(std::string_view face, int32_t pixelHeight, bool bold, bool italic) {
    // Heights are clamped to 1-1024, so requests for 0 and 2000 share the fonts of 1 and 1024.
    if (pixelHeight < 1) pixelHeight = 1;
    if (pixelHeight > 1024) pixelHeight = 1024;
    std::lock_guard<std::mutex> lock(mutex_);
    // The cache key is the request, not the matched family, so a font reached through fallback
    // serves the same request again; a hit on an idle font (count 0) revives it.
    for (Font* font : fonts_) {
      const Font::Internals& in = *font->internals_;
      if (in.requestHeight == pixelHeight && in.requestBold == bold && in.requestItalic == italic &&
          face == std::string_view(in.requestFace)) {
        font->references_.fetch_add(1, std::memory_order_relaxed);
        return FontRef(font);
      }
    }
    if (!Start()) return FontRef();
    Font* font = Load(face, pixelHeight, bold, italic);
    if (!font && face != "sans-serif") font = Load("sans-serif", pixelHeight, bold, italic);
    if (!font) return FontRef();
    // The original face is recorded; if that copy fails, the new font is deleted and an empty
    // reference returned.
    font->internals_->requestFace = DuplicateText(face);
    if (!font->internals_->requestFace) {
      delete font;
      return FontRef();
    }
    font->internals_->requestHeight = pixelHeight;
    font->internals_->requestBold = bold;
    font->internals_->requestItalic = italic;
    // The returned FontRef adopts this first reference without adding one.
    font->references_.store(1, std::memory_order_relaxed);
    fonts_.push_back(font);
    return FontRef(font);
  }

  // Called when a reference count reached zero.
  void Released(Font* font) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (font->references_.load(std::memory_order_acquire) != 0) return;  // taken again meanwhile
    // releasedAt comes from a counter bumped on each release, so it gives an order, not a time.
    font->internals_->releasedAt = ++clock_;
    std::size_t idle = 0;
    for (Font* f : fonts_) idle += f->references_.load(std::memory_order_acquire) == 0;
    // While more than kMaxIdleFonts are idle, the idle font with the smallest releasedAt is
    // deleted: with 17 idle, the one released first goes.
    while (idle > kMaxIdleFonts) {
      std::size_t oldest = fonts_.size();
      for (std::size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i]->references_.load(std::memory_order_acquire) != 0) continue;
        if (oldest == fonts_.size() || fonts_[i]->internals_->releasedAt < fonts_[oldest]->internals_->releasedAt)
          oldest = i;
      }
      delete fonts_[oldest];
      fonts_.erase(fonts_.begin() + static_cast<std::ptrdiff_t>(oldest));
      --idle;
    }
  }

 private:
  FontRegistry() = default;

  bool Start() {
    // Initialisation is lazy and runs under Open's lock; if FreeType fails, fontconfig stays
    // started and the next Open retries only FreeType.
    if (library_) return true;
    if (!fontconfigStarted_) {
      if (!FcInit()) return false;
      fontconfigStarted_ = true;
      // Fontconfig's own configuration is released at exit so that leak
      // checkers see a clean end; fonts and FreeType live until the process ends.
      std::atexit([] { FcFini(); });
    }
    return FT_Init_FreeType(&library_) == 0;
  }

  Font* Load(std::string_view face, int32_t pixelHeight, bool bold, bool italic) {
    FontMatch match;
    Font* font = nullptr;
    if (MatchFont(face, pixelHeight, bold, italic, match)) {
      FT_Face ftFace = nullptr;
      if (FT_New_Face(library_, match.file, match.index, &ftFace) == 0) {
        if (SelectSize(ftFace, pixelHeight)) {
          font = new Font;
          font->internals_ = new Font::Internals;
          font->internals_->face = ftFace;
          font->internals_->embolden = match.embolden;
          font->internals_->slant = match.slant;
          // Ownership of both strings moves to the font; nulling them keeps the frees below from
          // releasing them.
          font->file_ = match.file;
          font->family_ = match.family;
          match.file = match.family = nullptr;
          font->bold_ = bold;
          font->italic_ = italic;
          font->metrics_ = ReadMetrics(ftFace, pixelHeight);
        } else {
          FT_Done_Face(ftFace);
        }
      }
    }
    // Reached on every path, so the strings are freed here only when no font took them.
    ZoneFree(match.file);
    ZoneFree(match.family);
    return font;
  }

  static bool SelectSize(FT_Face face, int32_t pixelHeight) {
    // Outline faces scale to the height; bitmap-only faces take the strike closest in height, the
    // earlier on a tie: strikes 12, 16 and 18 for 17 give 16.
    if (FT_IS_SCALABLE(face)) return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) == 0;
    if (face->num_fixed_sizes <= 0) return false;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
      if (std::abs(face->available_sizes[i].height - pixelHeight) <
          std::abs(face->available_sizes[best].height - pixelHeight))
        best = i;
    }
    return FT_Select_Size(face, best) == 0;
  }

  std::mutex mutex_;
  FT_Library library_ = nullptr;
  bool fontconfigStarted_ = false;
  ZoneVector<Font*> fonts_;
  uint64_t clock_ = 0;
};

FontRef OpenFont(std::string_view face, int32_t pixelHeight, bool bold, bool italic) {
  return FontRegistry::Instance().Open(face, pixelHeight, bold, italic);
}

FontRef::FontRef(const FontRef& other) noexcept : font_(other.font_) {
  if (font_) font_->references_.fetch_add(1, std::memory_order_relaxed);
}

FontRef& FontRef::operator=(const FontRef& other) noexcept {
  // Adding before dropping keeps self-assignment from freeing the font; old adopts the previous
  // reference and drops it at scope end.
  if (other.font_) other.font_->references_.fetch_add(1, std::memory_order_relaxed);
  FontRef old(font_);
  font_ = other.font_;
  return *this;
}

FontRef& FontRef::operator=(FontRef&& other) noexcept {
  if (this != &other) {
    // old takes over the previous reference and drops it when this block ends.
    FontRef old(font_);
    font_ = other.font_;
    other.font_ = nullptr;
  }
  return *this;
}

FontRef::~FontRef() {
  // fetch_sub returns the prior count, so 1 means this was the last reference; the registry
  // rechecks under its lock.
  if (font_ && font_->references_.fetch_sub(1, std::memory_order_acq_rel) == 1)
    FontRegistry::Instance().Released(font_);
}

Font::~Font() {
  if (internals_) {
    if (internals_->face) FT_Done_Face(internals_->face);
    ZoneFree(internals_->requestFace);
    delete internals_;
  }
  ZoneFree(family_);
  ZoneFree(file_);
}

// Index 0 is the missing-glyph shape, so any other index means the face covers the code point.
bool Font::HasGlyph(char32_t codePoint) const { return FT_Get_Char_Index(internals_->face, codePoint) != 0; }

const Glyph& Font::GlyphOf(char32_t codePoint) {
  GlyphCache& cache = internals_->cache;
  if (const Glyph* cached = cache.Find(codePoint)) return *cached;

  FT_Face face = internals_->face;
  Glyph glyph;
  glyph.advance = metrics_.pixelHeight / 2;  // if even the missing-glyph shape fails
  ZoneVector<uint8_t> coverage;
  // Index 0 is the font's missing-glyph shape.
  FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
    FT_GlyphSlot slot = face->glyph;
    // Synthesis runs before the advance is read, so the advance includes any change it makes.
    if (internals_->slant && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
    if (internals_->embolden) FT_GlyphSlot_Embolden(slot);
    // The 26.6 advance rounded to whole pixels: 576 gives 9.
    glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    // Bitmap slots are already rendered; outlines are rendered to gray first.
    if (slot->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bitmap = slot->bitmap;
      int32_t width = static_cast<int32_t>(bitmap.width);
      int32_t height = static_cast<int32_t>(bitmap.rows);
      // Other pixel modes leave the glyph without coverage but keep its advance.
      bool known = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO ||
                   bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
      if (known && width > 0 && height > 0 && bitmap.buffer) {
        coverage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int32_t y = 0; y < height; ++y) {
          const uint8_t* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
          uint8_t* out = &coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
          for (int32_t x = 0; x < width; ++x) {
            // Gray levels scale by 255 / (num_grays - 1), so level 2 of 5 gives 127; mono packs 8
            // pixels per byte, high bit first, so x 10 reads mask 0x20 of byte 1.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
              out[x] = static_cast<uint8_t>(row[x] * 255u / (bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u));
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
              out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else
              out[x] = row[4 * x + 3];  // colour glyphs: their alpha as coverage
          }
        }
        glyph.coverage = coverage.data();
        glyph.width = width;
        glyph.height = height;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
      }
    }
  }
  // Glyphs that failed to load or render are cached too, so each code point is loaded once.
  return *cache.Insert(codePoint, glyph);
}

int32_t Font::MeasureText(std::string_view utf8) {
  // Summed in 64 bits and clamped, so a long text cannot overflow the 32-bit result.
  int64_t width = 0;
  std::size_t position = 0;
  char32_t codePoint;
  while (NextCodePoint(utf8, position, codePoint)) width += GlyphOf(codePoint).advance;
  return width > INT32_MAX ? INT32_MAX : static_cast<int32_t>(width);
}

}  // namespace tapsmith
