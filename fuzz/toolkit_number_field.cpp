// Fuzzes the number fields on the headless screen. The parser reads the raw
// bytes (never NaN). Then a number field set up from the first four bytes
// (limits, resolution, unit, options) gets the rest as input: bytes below
// 0x20 are keys and modifiers, the others typed characters (two bytes above
// 0x7F make one code point). After every Enter, Esc and the final commit its
// value must lie within its limits, or with clamping off at least be finite
// (such a field shows itself empty). An integer field gets the same input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/headless/headless_platform.h"
#include "toolkit/message_pump.h"
#include "toolkit/number_text.h"
#include "toolkit/zell_integer_field.h"
#include "toolkit/zell_number_field.h"

namespace {

using tapsmith::Zell_IntegerField;
using tapsmith::Zell_NumberField;
using tapsmith::Zell_Window;

constexpr double kLimits[] = {0, 100, -10, 10, 4, 1e9, -1e15, 1e15, 0.01, 9999, -300, 290, 0, 0};
constexpr const char* kUnits[] = {"", "Hz", "dB/oct", "dB"};
// Key-down codes of the bytes 0 .. 12 (with Shift and Control held by 0x10,
// 0x11 and let go by 0x12, 0x13: Ctrl+A, C, X, V too).
constexpr uint32_t kKeys[] = {tapsmith::kKeyLeft,      tapsmith::kKeyRight,  tapsmith::kKeyHome,
                              tapsmith::kKeyEnd,       tapsmith::kKeyBackspace, tapsmith::kKeyDelete,
                              tapsmith::kKeyEnter,     tapsmith::kKeyEscape, tapsmith::kKeyInsert,
                              tapsmith::kKeyA,         tapsmith::kKeyA + 2,  tapsmith::kKeyA + 23,
                              tapsmith::kKeyA + 21};

Zell_Window* Top() {
  static Zell_Window* top = [] {
    tapsmith::InitialisePlatform(tapsmith::PlatformKind::kHeadless);
    auto* window = new Zell_Window(nullptr, 0, 0, 300, 100, Zell_Window::NoQuitOnDestroy | Zell_Window::Framed);
    window->Show();
    tapsmith::FlushMessages();
    return window;
  }();
  return top;
}

int32_t WholeNumber(double value) { return static_cast<int32_t>(std::fmax(INT32_MIN, std::fmin(INT32_MAX, value))); }

// Feeds the input to the focused field; `check` runs after each key that
// commits or reverts, and the field takes the focus back.
template <typename Check>
void Drive(Zell_Window* field, const uint8_t* data, size_t size, Check check) {
  field->Focus();
  tapsmith::FlushMessages();
  for (size_t i = 0; i < size; ++i) {
    uint8_t byte = data[i];
    if (byte < 0x20) {
      uint32_t key = byte < std::size(kKeys) ? kKeys[byte] : 0;
      if (byte == 0x10 || byte == 0x11) {
        tapsmith::HeadlessKey(byte == 0x10 ? tapsmith::kKeyShift : tapsmith::kKeyControl, true);
      } else if (byte == 0x12 || byte == 0x13) {
        tapsmith::HeadlessKey(byte == 0x12 ? tapsmith::kKeyShift : tapsmith::kKeyControl, false);
      } else if (key) {
        tapsmith::HeadlessKey(key, true);
        tapsmith::HeadlessKey(key, false);
      } else {
        tapsmith::HeadlessType(byte);
      }
      tapsmith::FlushMessages();
      if (key == tapsmith::kKeyEnter || key == tapsmith::kKeyEscape) {
        check();
        field->Focus();
        tapsmith::FlushMessages();
      }
      continue;
    }
    uint32_t codePoint = byte;
    if (byte >= 0x80 && i + 1 < size) codePoint = 0x80 + ((byte & 0x7F) << 8 | data[++i]);
    tapsmith::HeadlessType(codePoint);
    tapsmith::FlushMessages();
  }
  tapsmith::HeadlessKey(tapsmith::kKeyShift, false);
  tapsmith::HeadlessKey(tapsmith::kKeyControl, false);
  tapsmith::FlushMessages();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (std::isnan(tapsmith::ParseFieldNumber(std::string_view(reinterpret_cast<const char*>(data), size)))) {
    std::abort();
  }
  if (size < 4) return 0;
  Zell_Window* top = Top();
  const uint8_t limits = data[0] % (std::size(kLimits) / 2);
  const double minValue = kLimits[2 * limits];
  const double maxValue = kLimits[2 * limits + 1];
  const int32_t resolution = static_cast<int8_t>(data[1]) % 16;
  const uint8_t choice = data[2];
  const uint32_t options = static_cast<uint32_t>(data[3]) << 10;  // 0x400 (no clamp) .. 0x20000
  data += 4;
  size -= 4;

  auto* number = new Zell_NumberField(top, 4, 4, 150, 18);
  number->SetUnit(kUnits[choice % std::size(kUnits)]);
  number->SetLimits(minValue, maxValue);
  number->SetResolution(resolution);
  number->SetFieldOptions(options);
  number->Show();
  auto numberInRange = [&] {
    double value = number->Value();
    bool inLimits = value >= number->MinValue() && value <= number->MaxValue();
    if (!std::isfinite(value) || (!number->HasOption(tapsmith::kFieldNoClamp) && !inLimits)) std::abort();
  };
  Drive(number, data, size, numberInRange);
  number->Commit();
  numberInRange();
  delete number;

  auto* integer = new Zell_IntegerField(top, 4, 30, 80, 18);
  integer->SetLimits(WholeNumber(minValue), WholeNumber(maxValue));
  integer->SetFieldOptions(options & ~static_cast<uint32_t>(tapsmith::kFieldIntegerSpin));
  integer->Show();
  auto integerInRange = [&] {
    int32_t value = integer->Value();
    if (!integer->HasOption(tapsmith::kFieldNoClamp) && (value < integer->MinValue() || value > integer->MaxValue())) {
      std::abort();
    }
  };
  Drive(integer, data, size, integerInRange);
  integer->Commit();
  integerInRange();
  delete integer;
  tapsmith::FlushMessages();
  return 0;
}
