// The message box: a framed window with a caption, a text of one or more
// lines and up to eight buttons; it sizes itself to its text and returns the
// kind of the button pressed.
#pragma once

#include <string_view>

#include "toolkit/frame_window.h"
#include "toolkit/zell_button.h"

namespace tapsmith {

// Button kinds of the button code (eight 4-bit fields, the lowest first; a
// field of 0 makes no button).
enum MessageBoxButton : uint32_t {
  kBoxOk = 1,
  kBoxYes = 2,
  kBoxNo = 3,
  kBoxCancel = 4,
  kBoxAbort = 5,
  kBoxRetry = 6,
  kBoxIgnore = 7,
};

class Zell_MessageBox : public Zell_FrameWindow {
 public:
  static constexpr int kMaxButtons = 8;
  static constexpr uint32_t kTextColour = 0x00C0FF;

  // A button code of 0 means a single "OK".
  Zell_MessageBox(Zell_Window* parent, std::string_view caption, std::string_view message, uint32_t buttonCode);

  void Paint() override;
  bool OnKey(KeyKind kind, uint32_t key) override;

  std::string_view Message() const { return message_.View(); }
  int ButtonCount() const { return buttonCount_; }
  Zell_TextButton* Button(int index) const { return buttons_[index]; }
  // The kind (button code field) of a made button.
  uint32_t KindOf(int index) const { return kinds_[index]; }
  int32_t WantedWidth();
  int32_t WantedHeight();

 private:
  // Gives the box its wanted size around its centre (the first time: centred
  // on the screen) and places the buttons; false when the size was right.
  bool Layout();
  static void OnButton(void* context, Zell_Window* sender);
  void Finish(uint32_t kind);

  TextString message_;
  uint32_t buttonCode_;
  int buttonCount_ = 0;
  Zell_TextButton* buttons_[kMaxButtons] = {};
  uint32_t kinds_[kMaxButtons] = {};
  bool placed_ = false;
};

// Runs a message box modally and returns the kind of the button pressed.
int32_t ShowMessageBox(Zell_Window* parent, std::string_view caption, std::string_view message,
                       uint32_t buttonCode);

}  // namespace tapsmith
