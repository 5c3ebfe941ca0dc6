// Software drawing surface: a 32-bit pixel buffer with pens, brushes, text,
// shapes, copies, constant-alpha blends and area-averaging stretches. Every
// control of the toolkit paints through it.
//
// Pixel layout: one uint32_t per pixel, 0x00RRGGBB (blue in the low byte; on a
// little-endian machine the bytes in memory are B, G, R, 0), rows top to
// bottom, `Stride()` pixels apart. The top byte is written as 0 and ignored
// when read. This is the order of 32-bit device-independent pixel images and
// of what the back ends present and the PNG writer saves.
//
// Colours given to and returned by the API are colour values 0x00BBGGRR (red
// in the low byte), as the rest of the program stores them; conversion happens
// at the API.
//
// Conventions:
// - Rectangles are right/bottom exclusive; a rectangle with right <= left or
//   bottom <= top is empty and draws nothing.
// - A line from (x0, y0) to (x1, y1) sets the pixels of (x0, y0) up to, not
//   including, (x1, y1); a polyline therefore draws each vertex once.
// - Coordinates are logical: logical (0, 0) is the pixel at `Origin()`. The
//   clip rectangle is kept in pixels and always lies inside the buffer;
//   nothing is ever written outside it.
// - Hatch patterns repeat every 8 pixels and are aligned to the buffer's own
//   pixel (0, 0), so adjacent windows painted into one buffer line up.
//
// Threads: a surface belongs to one thread at a time; it has no locks.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/font.h"
#include "platform/platform.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

// Colour value 0x00BBGGRR.
using ColourRef = uint32_t;

constexpr uint32_t PixelFromColour(ColourRef colour) {
  return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
constexpr ColourRef ColourFromPixel(uint32_t pixel) {
  return ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}

struct PixelPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// Intersection of two rectangles; an empty rectangle when they do not meet.
PlatformRect IntersectRects(const PlatformRect& a, const PlatformRect& b);

// Line styles. Dashed styles apply to one-pixel pens; a wider pen of a dashed
// style draws solid. Dash lengths in pixels along the line's longer axis:
// dash 18 on 6 off, dot 3 on 3 off, dash-dot 9-6-3-6, dash-dot-dot 9-3-3-3-3-3.
// The pattern runs on across the segments of a polyline or shape outline and
// restarts at each new line, polyline or shape. The numeric values (0 solid
// .. 5 null) are the conventional pen style numbers, so a style table may
// store them as integers.
enum class PenStyle : uint8_t { kSolid, kDash, kDot, kDashDot, kDashDotDot, kNull };

// Whether the pixel `step` pixels along a one-pixel line of the style is ink
// (solid: always; null: never). Lets a caller lay the pattern out at a larger
// pixel size.
bool PenPatternOn(PenStyle style, int64_t step);

// Width in pixels; 0 and 1 both mean a one-pixel line. Wider pens have round
// ends and joins, centred on the line.
struct Pen {
  PenStyle style = PenStyle::kSolid;
  int32_t width = 1;
  ColourRef colour = 0;
};

// 8x8 hatch patterns: horizontal (row 3 of each cell), vertical (column 4),
// forward diagonal (top-left to bottom-right, x == y), backward diagonal
// (bottom-left to top-right), cross (both axis lines) and diagonal cross;
// numbered 0 to 5 in that (conventional) order.
enum class HatchStyle : uint8_t { kHorizontal, kVertical, kForwardDiagonal, kBackwardDiagonal, kCross, kDiagonalCross };

enum class BrushKind : uint8_t { kNull, kSolid, kHatched };

struct Brush {
  BrushKind kind = BrushKind::kNull;
  HatchStyle hatch = HatchStyle::kHorizontal;
  ColourRef colour = 0;

  static Brush Solid(ColourRef colour) { return {BrushKind::kSolid, HatchStyle::kHorizontal, colour}; }
  static Brush Hatched(HatchStyle hatch, ColourRef colour) { return {BrushKind::kHatched, hatch, colour}; }
};

// Opaque: the gaps of hatch patterns and dashed lines and the cell behind
// text are painted in the background colour. Transparent: they are left alone.
enum class BackgroundMode : uint8_t { kOpaque, kTransparent };

// Polygon interior: alternate (even-odd) or winding (non-zero).
enum class FillRule : uint8_t { kAlternate, kWinding };

// Where the point given to DrawText lies on the text's cell: one horizontal
// flag combined with one vertical flag.
enum TextAnchor : uint32_t {
  kTextLeft = 0,
  kTextCentre = 1,
  kTextRight = 2,
  kTextTop = 0,       // top of the cell (ascent above the baseline)
  kTextBaseline = 4,  // the baseline
  kTextBottom = 8,    // bottom of the cell (descent below the baseline)
};

// Read-only pixels of another surface or a caller's image (layout as above).
struct PixelView {
  const uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // in pixels, >= width
};

class Surface : public ZoneObject {
 public:
  // Largest width or height; larger requests fail.
  static constexpr int32_t kMaxSide = 32767;
  // Tallest curved shape whose outline follows a dash pattern (the pattern
  // needs a walk round the whole outline, visible or not).
  static constexpr int64_t kMaxDashedShapeRows = 1 << 20;

  // Everything a painter may change, saved and restored as one value so that
  // a child window can paint with its own origin and clip into a parent's
  // buffer and leave the parent's settings as they were.
  struct State {
    PixelPoint origin;
    PlatformRect clip;  // in buffer pixels, inside the buffer
    Pen pen;
    Brush brush;
    ColourRef backgroundColour = 0xFFFFFF;
    BackgroundMode backgroundMode = BackgroundMode::kOpaque;
    ColourRef textColour = 0;
    uint32_t textAnchor = kTextLeft | kTextTop;
    FontRef font;
    PixelPoint position;  // current position for LineTo
  };

  Surface() noexcept = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  ~Surface();

  // Allocates width x height pixels from the memory zones, all black, and
  // resets the state. False (and an empty surface) for a size below 1 or above
  // kMaxSide, or when memory is exhausted.
  bool Create(int32_t width, int32_t height);
  // Draws into the caller's pixels (not freed by the surface). False for a
  // null pointer, a bad size or a stride below the width.
  bool Wrap(uint32_t* pixels, int32_t width, int32_t height, int32_t strideInPixels);
  // Frees owned pixels; the surface is empty (0 x 0) afterwards.
  void Reset();

  bool Valid() const { return pixels_ != nullptr; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Stride() const { return stride_; }
  uint32_t* Pixels() { return pixels_; }
  const uint32_t* Pixels() const { return pixels_; }
  PixelView View() const { return {pixels_, width_, height_, stride_}; }

  // State. Setting the state resets nothing else; the default state has the
  // origin at (0, 0), the whole buffer as clip, a black one-pixel solid pen, a
  // null brush, white opaque background, black text at the top left, no font.
  const State& GetState() const { return state_; }
  void SetState(const State& state);
  void ResetState();

  void SetOrigin(int32_t x, int32_t y) { state_.origin = {x, y}; }
  PixelPoint Origin() const { return state_.origin; }
  // Clip in logical coordinates: replaced by (SetClip) or narrowed to
  // (IntersectClip) the given rectangle, always within the buffer.
  void SetClip(const PlatformRect& rect);
  void IntersectClip(const PlatformRect& rect);
  void ResetClip();
  // The clip in logical coordinates.
  PlatformRect ClipBox() const;

  void SetPen(const Pen& pen) { state_.pen = pen; }
  const Pen& GetPen() const { return state_.pen; }
  void SetBrush(const Brush& brush) { state_.brush = brush; }
  const Brush& GetBrush() const { return state_.brush; }
  void SetBackgroundColour(ColourRef colour) { state_.backgroundColour = colour & 0xFFFFFF; }
  ColourRef BackgroundColour() const { return state_.backgroundColour; }
  void SetBackgroundMode(BackgroundMode mode) { state_.backgroundMode = mode; }
  BackgroundMode GetBackgroundMode() const { return state_.backgroundMode; }
  void SetTextColour(ColourRef colour) { state_.textColour = colour & 0xFFFFFF; }
  ColourRef TextColour() const { return state_.textColour; }
  void SetTextAnchor(uint32_t anchor) { state_.textAnchor = anchor; }
  void SetFont(const FontRef& font) { state_.font = font; }
  const FontRef& GetFont() const { return state_.font; }

  // Single pixels in logical coordinates. GetPixel answers kNoPixel outside
  // the buffer (the clip does not apply to reading); SetPixel honours the clip.
  static constexpr ColourRef kNoPixel = 0xFFFFFFFFu;
  ColourRef GetPixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, ColourRef colour);

  // Fills the rectangle (clipped) with one colour; pen and brush do not apply.
  void FillRect(const PlatformRect& rect, ColourRef colour);
  // Fills the rectangle (clipped) with the current brush.
  void FillRectWithBrush(const PlatformRect& rect);

  // Lines with the current pen; the end point is not drawn.
  void MoveTo(int32_t x, int32_t y) { state_.position = {x, y}; }
  // Draws from the current position to (x, y), which becomes the current
  // position. The dash pattern restarts at each call.
  void LineTo(int32_t x, int32_t y);
  void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Connected segments through count points (fewer than 2: nothing).
  void DrawPolyline(const PixelPoint* points, int32_t count);

  // Shapes: interior with the brush, outline with the pen.
  // Rectangle: the outline is the rectangle's outermost ring of pixels
  // (right/bottom exclusive); a wider pen is centred on that ring, with round
  // corners outside. With a null pen the brush fills one pixel less at the
  // right and bottom, as the outline would have covered them.
  void DrawRectangle(const PlatformRect& rect);
  // Ellipse inscribed in the rectangle, its outline the shape's boundary
  // pixels (a wider pen: a band of the pen's width centred on them); brush
  // and null-pen rules as DrawRectangle. A dashed pen's pattern runs
  // clockwise round the outline from the top-left end of the top row (here
  // and in DrawRoundRect); on shapes taller than kMaxDashedShapeRows the
  // outline is drawn solid.
  void DrawEllipse(const PlatformRect& rect);
  // Rectangle whose corners are quarter ellipses of cornerWidth x cornerHeight
  // (limited to the rectangle's size; 0 gives square corners).
  void DrawRoundRect(const PlatformRect& rect, int32_t cornerWidth, int32_t cornerHeight);
  // Closed polygon. A pixel is inside when its centre (x + 0.5, y + 0.5) is
  // inside the polygon whose vertices sit at the given integer coordinates; the
  // outline then runs through the vertex pixels themselves, so with a pen the
  // right and bottom vertices are covered too. Fewer than 2 points: nothing.
  void DrawPolygon(const PixelPoint* points, int32_t count, FillRule rule = FillRule::kAlternate);

  // Text in the current font and text colour at (x, y) placed by the text
  // anchor; in opaque mode the text cell (advance width x font height) is
  // filled with the background colour first. Malformed UTF-8 draws the
  // replacement glyph for each bad byte. Nothing without a font.
  void DrawText(int32_t x, int32_t y, std::string_view utf8);
  // As DrawText, additionally clipped to `clip` (logical coordinates).
  void DrawTextClipped(int32_t x, int32_t y, std::string_view utf8, const PlatformRect& clip);
  // Width in pixels of the text in the current font (0 without a font).
  int32_t MeasureText(std::string_view utf8) const;

  // Transfers from a source (another surface, possibly this one, or a caller's
  // image). Source coordinates are the source's own pixels; the part of the
  // rectangle outside the source is left out, as is the part outside the clip.
  // Copies the width x height pixels at (sx, sy) to logical (dx, dy).
  // Overlapping source and destination in one buffer are handled.
  void CopyFrom(const PixelView& source, int32_t dx, int32_t dy, int32_t width, int32_t height, int32_t sx,
                int32_t sy);
  // Like CopyFrom with a constant source alpha 0..255 (clamped):
  // dst = (src * alpha + dst * (255 - alpha) + 127) / 255 per channel, i.e. the
  // exact value rounded to nearest; alpha 255 copies, alpha 0 leaves dst.
  void BlendFrom(const PixelView& source, int32_t dx, int32_t dy, int32_t width, int32_t height, int32_t sx,
                 int32_t sy, int32_t alpha);
  // Scales the source rectangle (sx, sy, sw, sh) onto (dx, dy, dw, dh) by area
  // averaging: each destination pixel is the average of the source area it
  // covers, every source pixel weighted by the fraction of it inside, rounded
  // to nearest per channel. Equal sizes copy. Sizes below 1: nothing. The
  // source rectangle must lie inside the source (else nothing is drawn:
  // shrinking it would change the scale).
  void StretchFrom(const PixelView& source, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                   int32_t sy, int32_t sw, int32_t sh);

 private:
  friend class SurfaceRaster;

  void Release();

  uint32_t* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;
  bool ownsPixels_ = false;
  State state_;
};

}  // namespace tapsmith
