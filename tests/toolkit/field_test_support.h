// Shared fixture of the entry field and spin tests: a framed top window that
// takes the keys, the repeat timer on a fake clock, and input helpers that go
// through the headless back end like real input.
#pragma once

#include <string_view>
#include <vector>

#include "fake_repeat_clock.h"
#include "platform/headless/headless_platform.h"
#include "runtime/utf.h"
#include "toolkit/zell_text_field.h"
#include "toolkit_test_support.h"

namespace tapsmith::testing {

class FieldTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    SetRepeatClock(&clock_);
    top_ = new ProbeWindow(nullptr, 100, 100, 320, 200, Zell_Window::NoQuitOnDestroy | Zell_Window::Framed);
    top_->backColour = 0x604040;
    top_->Show();
    FlushMessages();
  }
  void TearDown() override {
    delete top_;
    FlushMessages();
    StopRepeat();
    SetRepeatClock(nullptr);
    ToolkitTest::TearDown();
  }

  template <typename Field>
  Field* Make(int32_t x, int32_t y, int32_t w, int32_t h, Zell_Window* parent = nullptr) {
    auto* field = new Field(parent ? parent : top_, x, y, w, h);
    field->Show();
    FlushMessages();
    return field;
  }

  // Counts a callback's calls.
  static void Count(void* counter, Zell_Window*) { ++*static_cast<int*>(counter); }

  static void Key(uint32_t key) {
    HeadlessKey(key, true);
    HeadlessKey(key, false);
    FlushMessages();
  }
  // The key with a modifier held (kKeyShift or kKeyControl).
  static void KeyWith(uint32_t modifier, uint32_t key) {
    HeadlessKey(modifier, true);
    HeadlessKey(key, true);
    HeadlessKey(key, false);
    HeadlessKey(modifier, false);
    FlushMessages();
  }
  static void Type(std::string_view utf8) {
    size_t position = 0;
    char32_t c;
    while (DecodeUtf8(utf8, position, c)) HeadlessType(c);
    FlushMessages();
  }
  // Pointer input at a point of a window (its own coordinates).
  static void MoveTo(const Zell_Window* w, int32_t x, int32_t y) {
    w->ToScreen(x, y);
    HeadlessMovePointer(x, y);
    FlushMessages();
  }
  static void Click(const Zell_Window* w, int32_t x, int32_t y, PointerButton button = PointerButton::kLeft) {
    MoveTo(w, x, y);
    HeadlessPressButton(button);
    HeadlessReleaseButton(button);
    FlushMessages();
  }
  static void Drag(const Zell_Window* w, int32_t x0, int32_t x1, int32_t y) {
    MoveTo(w, x0, y);
    HeadlessPressButton(PointerButton::kLeft);
    FlushMessages();
    MoveTo(w, x1, y);
    HeadlessReleaseButton(PointerButton::kLeft);
    FlushMessages();
  }
  static void WheelAt(const Zell_Window* w, int32_t x, int32_t y, int32_t notches) {
    MoveTo(w, x, y);
    HeadlessWheel(notches);
    FlushMessages();
  }

  // The pixel x of character boundary `position` of a text drawn at `left`.
  static int32_t BoundaryX(Zell_Window* w, std::string_view text, uint32_t position, int32_t left) {
    return left + w->MeasureText(text, Utf8PrefixBytes(text, position));
  }

  static std::u16string ClipboardText() {
    ZoneVector<char16_t> text;
    if (GetClipboardText(text) != ClipboardResult::kOk) return u"<none>";
    return std::u16string(text.begin(), text.end());
  }

  ProbeWindow* top_ = nullptr;
  FakeRepeatClock clock_;
};

}  // namespace tapsmith::testing
