// Zell_FrameWindow: the framed native window that dialogs and message boxes
// are built on. It handles the close command, counts nested disabling so that
// nested modal runs disable and re-enable it in balance, and centres itself
// when shown off every monitor.
#pragma once

#include "toolkit/zell_window.h"

namespace tapsmith {

// A window's icon, one picture per size (see SetWindowIcon), owned by
// whoever set it.
struct WindowIcon {
  const IconImage* images = nullptr;
  int count = 0;
};

class Zell_FrameWindow : public Zell_Window {
 public:
  Zell_FrameWindow(Zell_Window* parent, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
  ~Zell_FrameWindow() override;

  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void SetEnabled(bool enable) override;
  void Show() override;

  void SetIcon(const WindowIcon* newIcon);

  int32_t disableCount = 0;
  const WindowIcon* icon = nullptr;
  // Returns true to keep the window open.
  bool (*onCloseRequest)(void* context, Zell_Window* sender) = nullptr;
  void* closeRequestContext = nullptr;
};

}  // namespace tapsmith
