// Key codes of the key-down and key-up messages. The toolkit's key tables use
// the numeric values of the Windows virtual-key set, so both back ends map
// their physical keys onto these values. Letters and digits use their upper-case
// ASCII codes ('A' .. 'Z', '0' .. '9').
#pragma once

#include <cstdint>

namespace tapsmith {

enum VirtualKey : uint32_t {
  kKeyNone = 0x00,
  kKeyLeftButton = 0x01,
  kKeyRightButton = 0x02,
  kKeyMiddleButton = 0x04,
  kKeyBackspace = 0x08,
  kKeyTab = 0x09,
  kKeyClear = 0x0C,
  kKeyEnter = 0x0D,
  kKeyShift = 0x10,
  kKeyControl = 0x11,
  kKeyAlt = 0x12,
  kKeyPause = 0x13,
  kKeyCapsLock = 0x14,
  kKeyEscape = 0x1B,
  kKeySpace = 0x20,
  kKeyPageUp = 0x21,
  kKeyPageDown = 0x22,
  kKeyEnd = 0x23,
  kKeyHome = 0x24,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKeyPrintScreen = 0x2C,
  kKeyInsert = 0x2D,
  kKeyDelete = 0x2E,
  kKeyHelp = 0x2F,
  kKey0 = 0x30,  // through kKey0 + 9
  kKeyA = 0x41,  // through kKeyA + 25
  kKeyLeftSuper = 0x5B,
  kKeyRightSuper = 0x5C,
  kKeyApplication = 0x5D,
  kKeyNumpad0 = 0x60,  // through kKeyNumpad0 + 9
  kKeyMultiply = 0x6A,
  kKeyAdd = 0x6B,
  kKeySeparator = 0x6C,
  kKeySubtract = 0x6D,
  kKeyDecimal = 0x6E,
  kKeyDivide = 0x6F,
  kKeyF1 = 0x70,  // through kKeyF1 + 23 (F24)
  kKeyNumLock = 0x90,
  kKeyScrollLock = 0x91,
  kKeyLeftShift = 0xA0,
  kKeyRightShift = 0xA1,
  kKeyLeftControl = 0xA2,
  kKeyRightControl = 0xA3,
  kKeyLeftAlt = 0xA4,
  kKeyRightAlt = 0xA5,
  // Punctuation keys of a US layout, named after their unshifted character.
  kKeySemicolon = 0xBA,
  kKeyEquals = 0xBB,
  kKeyComma = 0xBC,
  kKeyMinus = 0xBD,
  kKeyPeriod = 0xBE,
  kKeySlash = 0xBF,
  kKeyGrave = 0xC0,
  kKeyLeftBracket = 0xDB,
  kKeyBackslash = 0xDC,
  kKeyRightBracket = 0xDD,
  kKeyApostrophe = 0xDE,
  kKeyLessGreater = 0xE2,  // the extra key left of Z on ISO keyboards
};

// Highest key code + 1: size of key-state tables.
inline constexpr uint32_t kVirtualKeyCount = 256;

}  // namespace tapsmith
