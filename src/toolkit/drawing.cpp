// Drawing operations of a window during its paint pass: pens, brushes and
// fonts shared with ancestors, rectangles, lines, bevels, shapes and text.
#include <algorithm>

#include "runtime/utf.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

namespace {


// A style outside the listed cases falls through to a default Brush.
Brush MakeBrush(BrushStyle style, ColourRef colour) {
  switch (style) {
    case BrushStyle::kSolid: return Brush::Solid(colour);
    case BrushStyle::kBackwardDiagonal: return Brush::Hatched(HatchStyle::kBackwardDiagonal, colour);
    case BrushStyle::kCross: return Brush::Hatched(HatchStyle::kCross, colour);
    case BrushStyle::kDiagonalCross: return Brush::Hatched(HatchStyle::kDiagonalCross, colour);
    case BrushStyle::kForwardDiagonal: return Brush::Hatched(HatchStyle::kForwardDiagonal, colour);
    case BrushStyle::kHorizontal: return Brush::Hatched(HatchStyle::kHorizontal, colour);
    case BrushStyle::kVertical: return Brush::Hatched(HatchStyle::kVertical, colour);
  }
  return Brush{};
}

// The ancestor search for shared drawing objects stops after the first
// OwnWindow window.
template <typename Match>
Zell_Window* FindAncestor(Zell_Window* w, Match match) {
  // The search starts at the parent, so the window's own objects are never returned. The OwnWindow
  // ancestor is still tested before the search stops.
  for (Zell_Window* a = w->Parent(); a; a = a->Parent()) {
    if (match(*a)) return a;
    if (a->HasFlag(Zell_Window::OwnWindow)) break;
  }
  return nullptr;
}

// A text without a final '\n' still ends its last line at its end.
size_t LineEnd(std::string_view text, size_t from) {
  size_t end = text.find('\n', from);
  return end == std::string_view::npos ? text.size() : end;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The device pen of a logical pen: its width scaled, one-pixel pens included.
Pen DevicePen(const DeviceMapping& map, PenStyle style, int32_t width, ColourRef colour) {
  // At scale 1 the width passes through as it is, 0 included. Otherwise a width of 0 counts as 1,
  // so every pen is at least one device pixel wide.
  if (map.Identity()) return Pen{style, width, colour};
  return Pen{style, ScaleLength(std::max(width, 1)), colour};
}

// The device pixel at the middle of a logical pixel (vertices of shapes and
// ends of slanted lines).
PixelPoint DeviceCentre(const DeviceMapping& map, int32_t x, int32_t y) {
  // Picks the upper-left of the middle pixels: at 6 quarters logical x 3 spans device 4 .. 5, and
  // 4 + (6 - 4 - 1) / 2 gives 4.
  int32_t left = map.X(x), top = map.Y(y);
  return {left + (map.X(x + 1) - left - 1) / 2, top + (map.Y(y + 1) - top - 1) / 2};
}

}  // namespace

// Multiplies each of the four bytes by num / den, truncating and capping at 255; a den of 0 leaves
// the colour as it is. Example: 0x000080FF by 7 / 10 gives 255 -> 178 (0xB2) and 128 -> 89 (0x59),
// so 0x000059B2.
uint32_t Scale(uint32_t colour, uint32_t num, uint32_t den) {
  if (den == 0) return colour;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint64_t byte = (colour >> shift) & 0xFFu;
    out |= static_cast<uint32_t>(std::min<uint64_t>(byte * num / den, 255)) << shift;
  }
  return out;
}

// Moves each byte of a toward b by num / den. The factor is truncated, so Blend(0x00, 0xFF, 2, 1)
// uses 32767 and gives (255 * 32767) >> 16 = 127. The clamp keeps num > den or a negative num
// inside 0 .. 255.
uint32_t Blend(uint32_t a, uint32_t b, int32_t den, int32_t num) {
  if (den == 0) return a;
  int64_t factor = static_cast<int64_t>(65535 / den) * num;  // num / den in 16-bit fixed point
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int64_t from = (a >> shift) & 0xFFu;
    int64_t to = (b >> shift) & 0xFFu;
    int64_t value = from + (((to - from) * factor) >> 16);
    out |= static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 255)) << shift;
  }
  return out;
}

void Zell_Window::SelectTools(uint32_t mask) {
  // Work happens only when the flags SetState returns lack kStatePenSelected; otherwise the pen
  // chosen earlier stays on the surface.
  if ((mask & kStatePenSelected) && !(SetState(kStatePenSelected) & kStatePenSelected)) {
    // An ancestor whose pen value has this window's style, width and colour lends that value. This
    // window then makes no PenObject, and pen stays null.
    Zell_Window* owner = FindAncestor(this, [this](Zell_Window& a) {
      return a.pen && a.pen->value.style == penStyle && a.pen->value.width == penWidth &&
             a.pen->value.colour == penColour;
    });
    Pen value;
    if (owner) {
      value = owner->pen->value;
    } else {
      // A pen made here belongs to this window and is deleted by ReleaseTools.
      pen = new PenObject();
      pen->value = DevicePen(paintMap_, penStyle, penWidth, penColour);
      value = pen->value;
    }
    if (drawSurface) drawSurface->SetPen(value);
  }
  if ((mask & kStateBrushSelected) && !(SetState(kStateBrushSelected) & kStateBrushSelected)) {
    // Brushes are matched on the ancestor's brush style and colour fields rather than on its brush
    // value.
    Zell_Window* owner = FindAncestor(this, [this](Zell_Window& a) {
      return a.brush && a.brushStyle == brushStyle && a.brushColour == brushColour;
    });
    Brush value;
    if (owner) {
      value = owner->brush->value;
    } else {
      brush = new BrushObject();
      brush->value = MakeBrush(brushStyle, brushColour);
      value = brush->value;
    }
    if (drawSurface) {
      drawSurface->SetBrush(value);
      drawSurface->SetBackgroundColour(brushColour);
    }
  }
  // The remaining bits are set as plain state; kStateChildrenChanged is removed first, so this
  // call never sets it.
  uint32_t other = mask & ~(kStatePenSelected | kStateBrushSelected | kStateChildrenChanged);
  if (other) SetState(other);
}

void Zell_Window::ReleaseTools(uint32_t mask) {
  // The pen is freed only when ClearState's returned flags held the bit. A borrowed pen leaves pen
  // null, so only the bit and the surface's pen are reset.
  if ((mask & kStatePenSelected) && (ClearState(kStatePenSelected) & kStatePenSelected)) {
    if (drawSurface) drawSurface->SetPen(Pen{});
    delete pen;
    pen = nullptr;
  }
  if ((mask & kStateBrushSelected) && (ClearState(kStateBrushSelected) & kStateBrushSelected)) {
    if (drawSurface) drawSurface->SetBrush(Brush{});
    delete brush;
    brush = nullptr;
  }
  // Unlike SelectTools, this clears kStateChildrenChanged when it is asked for.
  uint32_t other = mask & ~(kStatePenSelected | kStateBrushSelected);
  if (other) ClearState(other);
}

void Zell_Window::SetPenLook(ColourRef colour, PenStyle style, int32_t w) {
  // A new look releases the selected pen, so the next SelectTools borrows or makes one that
  // matches it.
  if (colour == penColour && style == penStyle && w == penWidth) return;
  ReleaseTools(kStatePenSelected);
  penColour = colour;
  penStyle = style;
  penWidth = w;
}

void Zell_Window::SetBrushLook(ColourRef colour, BrushStyle style) {
  if (colour == brushColour && style == brushStyle) return;
  ReleaseTools(kStateBrushSelected);
  brushColour = colour;
  brushStyle = style;
}

// Clipped in logical pixels before mapping. The colour becomes both the brush and the pen colour,
// each released only when it changes, so later lines also draw in it.
void Zell_Window::PaintRect(const PlatformRect& rect, ColourRef colour) {
  PlatformRect clipped = IntersectRects(rect, clipRect);
  if (clipped.Empty() || !drawSurface) return;
  if (brushColour != colour) {
    ReleaseTools(kStateBrushSelected);
    brushColour = colour;
  }
  if (penColour != colour) {
    ReleaseTools(kStatePenSelected);
    penColour = colour;
  }
  SelectTools(kStateBrushSelected);
  drawSurface->FillRect(paintMap_.Rect(clipped), brushColour);
}

void Zell_Window::PaintLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!drawSurface) return;
  SelectTools(kStatePenSelected);
  if (paintMap_.Identity()) {
    drawSurface->DrawLine(x0, y0, x1, y1);
    return;
  }
  // Slanted lines and wide pens go between the device centres of their end pixels with the scaled
  // pen. Only one-pixel lines along an axis take the run path below.
  if ((x0 != x1 && y0 != y1) || penWidth > 1) {
    PixelPoint from = DeviceCentre(paintMap_, x0, y0), to = DeviceCentre(paintMap_, x1, y1);
    drawSurface->DrawLine(from.x, from.y, to.x, to.y);
    return;
  }
  // A one-pixel line along an axis covers whole logical pixels (its end point
  // left out): each becomes its device square, the pattern laid out in
  // logical pixels, so that lines tile with rectangles and dots scale.
  const bool horizontal = y0 == y1;
  const int32_t count = horizontal ? std::abs(x1 - x0) : std::abs(y1 - y0);
  const int32_t direction = (horizontal ? x1 - x0 : y1 - y0) > 0 ? 1 : -1;
  int32_t runStart = 0;
  // The loop runs one step past the last pixel (i == count is always off) to flush the final run.
  // Example: a solid line from x 5 to x 2 has count 3 and direction -1; at i 3 the run covers 5, 4
  // and 3 as the rect from 3 to 6, leaving out the end point.
  for (int32_t i = 0; i <= count; ++i) {
    bool on = i < count && PenPatternOn(penStyle, i);
    if (on) continue;
    if (i > runStart) {
      // Pixels runStart .. i - 1 along the line.
      int32_t first = (horizontal ? x0 : y0) + direction * runStart;
      int32_t last = (horizontal ? x0 : y0) + direction * (i - 1);
      int32_t low = std::min(first, last), high = std::max(first, last) + 1;
      PlatformRect run = horizontal ? PlatformRect{low, y0, high, y0 + 1} : PlatformRect{x0, low, x0 + 1, high};
      drawSurface->FillRect(paintMap_.Rect(run), penColour);
    }
    // An off pixel starts the next run after itself.
    runStart = i + 1;
  }
}

// Draws w one-pixel rings inward and shrinks rect by w on every side, so the caller gets back the
// area inside the bevel.
void Zell_Window::PaintBevel(BevelStyle style, int32_t w, ColourRef colour, PlatformRect& rect) {
  if (w <= 0 || style == BevelStyle::kNone) return;
  // A groove is a sunken ring outside a raised one, and a ridge is the reverse. The second call
  // draws inside the rect the first call has already shrunk.
  if (style == BevelStyle::kGroove || style == BevelStyle::kRidge) {
    bool groove = style == BevelStyle::kGroove;
    PaintBevel(groove ? BevelStyle::kSunken : BevelStyle::kRaised, w, colour, rect);
    PaintBevel(groove ? BevelStyle::kRaised : BevelStyle::kSunken, w, colour, rect);
    return;
  }
  bool raised = style == BevelStyle::kRaised;
  // Edge shades are topLeft / d and bottomRight / d of the colour. For w 2 raised: d 4, k 3, so
  // the outer ring uses 7/4 (bytes capped at 255) and 1/4, and the inner ring uses 5/4 and 3/4,
  // closer to the colour.
  int32_t d = w == 1 ? 2 : w * w;
  int32_t k = 2 * w - 1;
  int32_t topLeft = raised ? d + k : d - k;
  int32_t bottomRight = raised ? d - k : d + k;
  for (int32_t ring = 0; ring < w; ++ring) {
    SetPenLook(Scale(colour, static_cast<uint32_t>(std::max(topLeft, 0)), static_cast<uint32_t>(d)), PenStyle::kSolid, 1);
    PaintLine(rect.left, rect.top, rect.left, rect.bottom);
    PaintLine(rect.left, rect.top, rect.right, rect.top);
    SetPenLook(Scale(colour, static_cast<uint32_t>(std::max(bottomRight, 0)), static_cast<uint32_t>(d)), PenStyle::kSolid,
               1);
    // rect is exclusive on the right and bottom, so these edges sit one pixel inside. On the run
    // path each line leaves out its end point and covers only the rect's pixels.
    PaintLine(rect.right - 1, rect.top, rect.right - 1, rect.bottom);
    PaintLine(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
    if (topLeft > bottomRight) {
      topLeft -= 2;
      bottomRight += 2;
    } else {
      topLeft += 2;
      bottomRight -= 2;
    }
    ++rect.left;
    ++rect.top;
    --rect.right;
    --rect.bottom;
  }
}

void Zell_Window::PaintEllipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (!drawSurface) return;
  SelectTools(kStatePenSelected | kStateBrushSelected);
  drawSurface->DrawEllipse(paintMap_.Rect({l, t, r, b}));
}

void Zell_Window::PaintRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cornerW, int32_t cornerH) {
  if (!drawSurface) return;
  SelectTools(kStatePenSelected | kStateBrushSelected);
  if (paintMap_.Identity()) {
    drawSurface->DrawRoundRect({l, t, r, b}, cornerW, cornerH);
  } else {
    // Corner sizes are lengths, so they are scaled with ScaleLength rather than mapped as
    // positions.
    drawSurface->DrawRoundRect(paintMap_.Rect({l, t, r, b}), ScaleLength(cornerW), ScaleLength(cornerH));
  }
}

void Zell_Window::PaintPolygon(const PixelPoint* points, int32_t count) {
  if (!drawSurface) return;
  SelectTools(kStatePenSelected | kStateBrushSelected);
  if (paintMap_.Identity()) {
    drawSurface->DrawPolygon(points, count);
    return;
  }
  ZoneVector<PixelPoint> device(static_cast<size_t>(std::max(count, 0)));
  // Each vertex goes to the device centre of its logical pixel, as line ends do.
  for (int32_t i = 0; i < count; ++i) device[static_cast<size_t>(i)] = DeviceCentre(paintMap_, points[i].x, points[i].y);
  drawSurface->DrawPolygon(device.data(), count);
}

void Zell_Window::PaintTextAt(int32_t px, int32_t py, std::string_view utf8) {
  if (!drawSurface) return;
  SelectTools(kStatePenSelected | kStateBrushSelected);
  // Called for its side effect of putting the window's font on the surface.
  FontOf();
  drawSurface->DrawText(paintMap_.X(px), paintMap_.Y(py), utf8);
}

Font* Zell_Window::FontOf() {
  // Resolved once per look: SetFont clears font, and the next call borrows a matching ancestor
  // font or opens one.
  if (!font) {
    Zell_Window* owner = FindAncestor(this, [this](Zell_Window& a) {
      return a.font && a.fontSize == fontSize && a.fontStyle == fontStyle && a.fontFace.View() == fontFace.View();
    });
    if (owner) {
      font = owner->font;
    } else {
      // Opened at the device size: text is rasterised sharp, never stretched.
      font = OpenFont(fontFace.View(), ScaleLength(std::max(fontSize, 1)), (fontStyle & 1) != 0,
                      (fontStyle & 2) != 0);
      // kStateOwnFont marks a font this window opened rather than borrowed.
      if (font) SetState(kStateOwnFont);
    }
    // The device descent, turned into a logical edge, is kept for MeasureTextBlock.
    if (font) fontDescent = EdgeToLogical(font->Metrics().descent);
  }
  // The surface font is set again only when it differs, with the left-top anchor that DrawText
  // positions assume.
  if (drawSurface && !(drawSurface->GetFont() == font)) {
    drawSurface->SetFont(font);
    drawSurface->SetTextAnchor(kTextLeft | kTextTop);
  }
  return font.Get();
}

void Zell_Window::SetFont(std::string_view face, int32_t size, uint32_t style) {
  // An unchanged look keeps the font. Otherwise the font is dropped from the surface and the
  // window, and FontOf opens or borrows it again on the next use.
  if (size == fontSize && style == fontStyle && face == fontFace.View()) return;
  if (drawSurface) drawSurface->SetFont(FontRef());
  font = FontRef();
  ClearState(kStateOwnFont);
  fontFace = TextString(face);
  fontSize = size;
  fontStyle = style;
}

void Zell_Window::CopyFont(const Zell_Window& from) { SetFont(from.fontFace.View(), from.fontSize, from.fontStyle); }

int32_t Zell_Window::MeasureText(std::string_view utf8, size_t length) {
  length = std::min(length, utf8.size());
  // Cut back to a whole character.
  while (length > 0 && length < utf8.size() && (static_cast<uint8_t>(utf8[length]) & 0xC0) == 0x80) --length;
  Font* f = FontOf();
  // The device width is rounded up to a logical edge, so the result covers the drawn text.
  return f ? EdgeToLogical(f->MeasureText(utf8.substr(0, length))) : 0;
}

int32_t Zell_Window::MeasureTextBlock(std::string_view utf8) {
  FontOf();
  int32_t lines = 1 + static_cast<int32_t>(std::count(utf8.begin(), utf8.end(), '\n'));
  // Example: 3 lines at font size 12 with a logical descent of 3 give 33.
  return lines * fontSize - fontDescent;
}

void Zell_Window::SelectTextColour(ColourRef colour) {
  // Text in a disabled chain is drawn halfway between the back colour and the colour asked for.
  if (!IsEnabledChain()) colour = Blend(backColour, colour, 2, 1);
  // The surface is told only when the colour changes.
  if (static_cast<int64_t>(colour) == textColour) return;
  textColour = colour;
  if (drawSurface) drawSurface->SetTextColour(colour);
}

// Keeps the last element from its separator on and a head up to the first colon (or the first
// byte), dropping whole middle elements and then single characters. Example: "C:\dir\sub\name.txt"
// can become "C:\dir...\name.txt" and then "C:...\name.txt".
TextString ShortenPath(std::string_view line, int32_t available, Font& font) {
  TextString out(line);
  size_t end = line.size();
  if (end > 0 && IsSeparator(line[end - 1])) --end;  // a trailing separator does not count
  size_t p = end;
  while (p > 0 && !IsSeparator(line[p - 1])) --p;
  if (p == 0) {
    // With no separator, the tail is empty or only the trailing separator, so the name itself is
    // cut.
    p = end;  // no separator: the dots go at the end of the name
  } else {
    --p;
  }
  size_t colon = line.find(':');
  // The head keeps up to and including the first colon, or else one byte, and never reaches past
  // p.
  size_t keep = colon == std::string_view::npos ? 1 : colon + 1;
  keep = std::min(keep, p);
  // head = line[0, cut) + "..." + line[p, end of line)
  std::string_view tail = line.substr(p);
  size_t cut = p;
  auto widthWith = [&](size_t headLength) {
    TextString candidate(line.substr(0, headLength));
    candidate.Append("...");
    candidate.Append(tail);
    return font.MeasureText(candidate.View());
  };
  // Whole elements first, while the line stays at least as wide as the room.
  while (cut > keep) {
    size_t start = cut;
    while (start > keep && !IsSeparator(line[start - 1])) --start;
    if (start > keep) --start;  // the separator in front of the element goes with it
    if (start == cut || widthWith(start) < available) break;
    cut = start;
  }
  // Then single characters until it fits.
  while (cut > keep && widthWith(cut) > available) {
    --cut;
    while (cut > keep && (static_cast<uint8_t>(line[cut]) & 0xC0) == 0x80) --cut;
  }
  out = TextString(line.substr(0, cut));
  out.Append("...");
  out.Append(tail);
  return out;
}

void Zell_Window::PaintTextBox(std::string_view utf8, TextFlags textFlags, const PlatformRect& rect, size_t length) {
  // A length of 0 means the whole text.
  if (length != 0) utf8 = utf8.substr(0, std::min(length, utf8.size()));
  if (utf8.empty() || !drawSurface) return;
  PlatformRect clip = IntersectRects(rect, clipRect);
  if (clip.Empty()) return;
  Font* f = FontOf();
  if (!f) return;
  // Laid out in device pixels with the device font's own metrics, so that
  // text lines up with itself at any scale.
  const PlatformRect box = paintMap_.Rect(rect);
  // The line pitch is the scaled font size rather than the font's own height.
  const int32_t lineHeight = ScaleLength(fontSize);
  const int32_t descent = f->Metrics().descent;
  const int32_t lines = 1 + static_cast<int32_t>(std::count(utf8.begin(), utf8.end(), '\n'));
  const int32_t block = lines * lineHeight - descent;
  int32_t top = box.top;
  if (HasAny(textFlags, TextFlags::kBottom)) {
    top = box.bottom - block;
  } else if (HasAny(textFlags, TextFlags::kMiddle)) {
    top = (box.top + box.bottom - block) / 2;
  }
  // Example: bottom-aligned, one line, pitch 18, descent 4, box bottom 100: block 14, top 86, then
  // 82, so the line's pitch ends at the box bottom.
  top -= descent;
  // The layout was made for a face whose ascent equals its em size (its
  // internal leading then sits above the capitals). A substitute face with a
  // smaller ascent is moved down by the difference; otherwise it would sit
  // higher and lose the tops of its letters to the clip.
  top += std::max(0, lineHeight - f->Metrics().ascent);
  const PlatformRect deviceClip = paintMap_.Rect(clip);
  // The room counts both edge columns of the device box.
  int32_t room = box.right - box.left + 1;
  // A text ending in '\n' lays out one more, empty, line, which matches the line count above.
  for (size_t start = 0; start <= utf8.size();) {
    size_t end = LineEnd(utf8, start);
    std::string_view line = utf8.substr(start, end - start);
    TextString shortened;
    int32_t lineWidth = f->MeasureText(line);
    // Paths are shortened only when longer than three bytes and wider than the room, and the width
    // is measured again afterwards.
    if (HasAny(textFlags, TextFlags::kShortenPath) && line.size() > 3 && lineWidth > room) {
      shortened = ShortenPath(line, room, *f);
      line = shortened.View();
      lineWidth = f->MeasureText(line);
    }
    int32_t left = box.left;
    if (HasAny(textFlags, TextFlags::kRight)) {
      left = box.right - lineWidth;
    } else if (HasAny(textFlags, TextFlags::kCentre)) {
      left = (box.left + box.right - lineWidth) / 2;
    }
    drawSurface->DrawTextClipped(left, top, line, deviceClip);
    // Each line moves down one pitch, whatever the font's own height is.
    top += lineHeight;
    if (end >= utf8.size()) break;
    start = end + 1;
  }
}

}  // namespace tapsmith
