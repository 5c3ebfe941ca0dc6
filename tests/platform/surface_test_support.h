// Helpers for surface tests: small surfaces drawn as character maps so that a
// failure shows the picture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/surface.h"

namespace tapsmith::testing {

// One character per pixel: the key's character of the pixel's colour, '?'
// for any other colour; rows separated by '\n'.
struct ColourKey {
  ColourRef colour;
  char symbol;
};

inline std::string Picture(const Surface& surface, std::initializer_list<ColourKey> key) {
  std::string out;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      ColourRef c = ColourFromPixel(surface.Pixels()[y * surface.Stride() + x] & 0xFFFFFF);
      char symbol = '?';
      for (const ColourKey& k : key)
        if (k.colour == c) symbol = k.symbol;
      out += symbol;
    }
    out += '\n';
  }
  return out;
}

// Joins rows given as separate literals for readable expectations.
inline std::string Rows(std::initializer_list<const char*> rows) {
  std::string out;
  for (const char* row : rows) {
    out += row;
    out += '\n';
  }
  return out;
}

// A surface of the given size filled with one colour.
inline Surface Filled(int width, int height, ColourRef colour) {
  Surface surface;
  EXPECT_TRUE(surface.Create(width, height));
  surface.FillRect({0, 0, width, height}, colour);
  return surface;
}

inline ColourRef PixelColour(const Surface& surface, int x, int y) {
  return ColourFromPixel(surface.Pixels()[y * surface.Stride() + x] & 0xFFFFFF);
}

constexpr ColourRef kWhite = 0xFFFFFF;
constexpr ColourRef kBlack = 0x000000;
constexpr ColourRef kRed = 0x0000FF;    // 0x00BBGGRR
constexpr ColourRef kBlue = 0xFF0000;

}  // namespace tapsmith::testing
