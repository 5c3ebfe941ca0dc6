// The named values of the toolkit's interface: input kinds, frame and text
// styles, cursor shapes, and the bit operators of the flag sets among them.
// Enumerators carry the numbers that windows store and compare.
#pragma once

#include <cstdint>
#include <type_traits>

namespace tapsmith {

// Opts an enum class into the bit operators below: it is a set of flags.
template <typename E>
struct IsFlagSet : std::false_type {};

template <typename E>
concept FlagSet = IsFlagSet<E>::value;

template <FlagSet E>
constexpr E operator|(E a, E b) {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<U>(a) | static_cast<U>(b));
}
template <FlagSet E>
constexpr E operator&(E a, E b) {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<U>(a) & static_cast<U>(b));
}
template <FlagSet E>
constexpr E operator~(E a) {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(~static_cast<U>(a));
}
template <FlagSet E>
constexpr E& operator|=(E& a, E b) {
  return a = a | b;
}
template <FlagSet E>
constexpr E& operator&=(E& a, E b) {
  return a = a & b;
}
// True when any flag of `wanted` is in `set`.
template <FlagSet E>
constexpr bool HasAny(E set, E wanted) {
  return static_cast<std::underlying_type_t<E>>(set & wanted) != 0;
}

// What OnKey receives.
enum class KeyKind : int {
  kCharacter = 0,  // key is a Unicode code point
  kDown = 1,       // key is a VirtualKey code
  kUp = 2,
};

// What OnMouse receives.
enum class MouseKind : int {
  kMove = 0,
  kWheel = 1,  // x and y relative to the native window; wheelDelta ±120 a notch
  kLeftDown = 2,
  kLeftUp = 3,
  kLeftDouble = 4,
  kMiddleDown = 5,
  kMiddleUp = 6,
  kMiddleDouble = 7,
  kRightDown = 8,
  kRightUp = 9,
  kRightDouble = 10,
};

// Presses move the focus (left, middle, right down and left double click).
constexpr bool IsFocusingPress(MouseKind kind) {
  return kind == MouseKind::kLeftDown || kind == MouseKind::kLeftDouble || kind == MouseKind::kMiddleDown ||
         kind == MouseKind::kRightDown;
}

// The bevelled frame of a window (`frameStyle`) and of PaintBevel.
enum class BevelStyle : uint32_t {
  kNone = 0,
  kSunken = 1,
  kRaised = 2,
  kGroove = 3,  // sunken outside, raised inside
  kRidge = 4,   // raised outside, sunken inside
};

// Brush looks (`brushStyle`): solid, or one of six hatch patterns.
enum class BrushStyle : uint32_t {
  kSolid = 0,
  kBackwardDiagonal = 2,
  kCross = 3,
  kDiagonalCross = 4,
  kForwardDiagonal = 5,
  kHorizontal = 6,
  kVertical = 7,
};

// Layout of PaintTextBox: one horizontal and one vertical placement, and
// path shortening of lines too wide for the box.
enum class TextFlags : uint32_t {
  kLeft = 0,
  kCentre = 1,  // horizontally
  kRight = 2,
  kTop = 0,
  kMiddle = 4,  // vertically
  kBottom = 8,
  kCentred = 5,       // both ways
  kShortenPath = 16,  // "..." replaces middle elements of a too wide path
};
template <>
struct IsFlagSet<TextFlags> : std::true_type {};

// Cursor shapes of SetCursorShape.
enum class CursorShape : uint32_t {
  kNone = 0,
  kSplitDown = 1,  // toolkit image, hot spot (16, 27)
  kSplitUp = 2,    // toolkit image, hot spot (16, 4)
  kNotAllowed = 3,
  kCross = 4,      // toolkit image, hot spot (16, 15)
  kSplitSide = 5,  // toolkit image, hot spot (15, 16)
  kSizeNwse = 6,
  kSizeNesw = 7,
  kHand = 8,
  kMove = 9,
  kSizeNs = 10,
  kSizeWe = 11,
  kArrow = 12,
  kTextBeam = 13,
};
inline constexpr uint32_t kCursorShapeCount = 14;

}  // namespace tapsmith
