#include "toolkit/message_box.h"

#include <algorithm>

namespace tapsmith {

namespace {

constexpr const char* kButtonTexts[] = {"", "OK", "Yes", "No", "Cancel", "Abort", "Retry", "Ignore"};
constexpr int32_t kButtonWidth = 50;
constexpr int32_t kButtonHeight = 18;
constexpr int32_t kButtonPitch = 54;

}  // namespace

Zell_MessageBox::Zell_MessageBox(Zell_Window* parent, std::string_view caption, std::string_view message,
                                 uint32_t buttonCode)
    // A box with an owner is still a window of its own, kept above the owner.
    : Zell_FrameWindow(parent, 0, 0, 10, 10, NoQuitOnDestroy | Framed | (parent ? static_cast<uint32_t>(OwnWindow) : 0u)),
      message_(message),
      buttonCode_(buttonCode ? buttonCode : kBoxOk) {
  SetText(caption);
  if (parent) {
    if (auto* owner = dynamic_cast<Zell_FrameWindow*>(parent->NativeOf())) SetIcon(owner->icon);
  }
  SetStyleBits(0, Closable | MaximiseBox | MinimiseBox);
  SetFont("Tahoma", 11, 0);
  for (int field = 0; field < kMaxButtons; ++field) {
    uint32_t kind = (buttonCode_ >> (4 * field)) & 0xF;
    if (kind == 0) continue;
    const char* label = kind < std::size(kButtonTexts) ? kButtonTexts[kind] : "";
    auto* button = new Zell_TextButton(this, 0, 0, kButtonWidth, kButtonHeight, label);
    button->onAction.Set(OnButton, this);
    button->tabIndex = buttonCount_ + 1;
    button->SetOptions(Focusable);
    button->Show();
    kinds_[buttonCount_] = kind;
    buttons_[buttonCount_++] = button;
  }
  // Sized and placed before it is first shown, so that it never appears in
  // its first size at the corner.
  Layout();
}

int32_t Zell_MessageBox::WantedWidth() {
  int32_t textWidth = 0;
  std::string_view text = message_.View();
  for (size_t start = 0;;) {
    size_t end = std::min(text.find('\n', start), text.size());
    textWidth = std::max(textWidth, MeasureText(text.substr(start, end - start)));
    if (end >= text.size()) break;
    start = end + 1;
  }
  int32_t wanted = textWidth + 16;
  if (buttonCount_ * kButtonPitch + 12 > wanted) wanted = buttonCount_ * kButtonPitch + 16;
  return wanted;
}

int32_t Zell_MessageBox::WantedHeight() { return MeasureTextBlock(message_.View()) + 42; }

bool Zell_MessageBox::Layout() {
  int32_t wantedWidth = WantedWidth();
  int32_t wantedHeight = WantedHeight();
  if (wantedWidth == width && wantedHeight == height) return false;
  // Keep the centre where it was (halves rounded down).
  int32_t newX = x - ((wantedWidth - width) >> 1);
  int32_t newY = y - ((wantedHeight - height) >> 1);
  SetBounds(newX, newY, wantedWidth, wantedHeight);
  // The first size is centred on the owner's monitor (or the desktop): the
  // box is created at the corner before its text is measured.
  if (!placed_ && Root() == this) Center();
  int32_t first = (width - buttonCount_ * kButtonPitch + 4) / 2;
  for (int i = 0; i < buttonCount_; ++i) {
    buttons_[i]->SetBounds(first + i * kButtonPitch, height - 26, kButtonWidth, kButtonHeight);
  }
  placed_ = true;
  return true;
}

void Zell_MessageBox::Paint() {
  Zell_Window::Paint();
  if (Layout()) return;  // the new size brings another paint
  SelectTextColour(kTextColour);
  PaintTextBox(message_.View(), TextFlags::kLeft | TextFlags::kTop, PlatformRect{8, 8, width - 8, height - 8});
}

void Zell_MessageBox::Finish(uint32_t kind) {
  if (kind == 0) return;
  EndModal(static_cast<int32_t>(kind));
}

void Zell_MessageBox::OnButton(void* context, Zell_Window* sender) {
  auto* box = static_cast<Zell_MessageBox*>(context);
  for (int i = 0; i < box->buttonCount_; ++i) {
    if (box->buttons_[i] == sender) box->Finish(box->kinds_[i]);
  }
}

bool Zell_MessageBox::OnKey(KeyKind kind, uint32_t key) {
  if (kind == KeyKind::kDown && key == kKeyEnter) {
    // Enter presses the focused button, else the first one.
    int chosen = 0;
    for (int i = 0; i < buttonCount_; ++i) {
      if (buttons_[i]->HasFocus()) chosen = i;
    }
    if (buttonCount_ > 0) Finish(kinds_[chosen]);
    return true;
  }
  if (kind == KeyKind::kDown && key == kKeyEscape) {
    // Escape is the Cancel button, where there is one.
    for (int i = 0; i < buttonCount_; ++i) {
      if (kinds_[i] == kBoxCancel) Finish(kBoxCancel);
    }
    return true;
  }
  return Zell_Window::OnKey(kind, key);
}

int32_t ShowMessageBox(Zell_Window* parent, std::string_view caption, std::string_view message,
                       uint32_t buttonCode) {
  auto* box = new Zell_MessageBox(parent, caption, message, buttonCode);
  return box->RunModal();
}

}  // namespace tapsmith
