// The message pump and the modal run.
#include "toolkit/message_pump.h"

#include "toolkit/window_registry.h"

namespace tapsmith {

namespace {

ModalRunObserver gObserver = nullptr;
void* gObserverContext = nullptr;

// Other native windows whose chain up to the first OwnWindow window is
// visible: the ones a modal run disables while it waits.
ZoneVector<Zell_Window*> WindowsBlockedBy(Zell_Window* modal) {
  WindowRegistry& registry = Registry();
  std::lock_guard<std::recursive_mutex> lock(registry.mutex);
  ZoneVector<Zell_Window*> out;
  for (Zell_Window* w : registry.natives) {
    if (w != modal && w != modal->Root() && w->IsVisibleChain()) out.push_back(w);
  }
  return out;
}

bool StillRegistered(Zell_Window* w) {
  WindowRegistry& registry = Registry();
  std::lock_guard<std::recursive_mutex> lock(registry.mutex);
  for (Zell_Window* live : registry.natives) {
    if (live == w) return true;
  }
  return false;
}

}  // namespace

void SetModalRunObserver(ModalRunObserver observer, void* context) {
  gObserver = observer;
  gObserverContext = context;
}

int PumpMessage(bool wait) {
  Message message;
  if (wait) {
    if (!GetMessage(message)) return 0;
  } else {
    if (!PeekMessage(message, true)) return 0;
    if (message.code == kMessageQuit) return 0;
  }
  DispatchMessage(message);
  return 1;
}

void FlushMessages() {
  Message message;
  while (PeekMessage(message, false)) {
    // The quit message belongs to the main loop: leave it for PumpMessage.
    if (message.code == kMessageQuit) return;
    if (!PeekMessage(message, true)) return;
    DispatchMessage(message);
  }
}

int32_t Zell_Window::RunModal() {
  if (!IsEnabled()) {
    if (nativeHandle && CurrentThreadId() == ownerThread) {
      // A frame window's nested disabling does not hold against its own run.
      Zell_Window::SetEnabled(true);
    } else {
      SetEnabled(true);
    }
  }
  Show();
  if (nativeHandle) SetOptions(Topmost);
  ZoneVector<Zell_Window*> blocked = WindowsBlockedBy(this);
  for (Zell_Window* w : blocked) w->SetEnabled(false);
  modalResult.store(0);
  FlushMessages();
  if (firstChild) firstChild->FocusNext();
  SetState(kStateModal);
  if (gObserver) gObserver(gObserverContext, this);
  // A quit message does not end the run; it is handed on to the main loop
  // once the run is over, so that the program still ends.
  bool quitPending = false;
  uintptr_t quitCode = 0;
  while (modalResult.load() == 0) {
    Message message;
    if (!GetMessage(message)) {
      if (message.code == kMessageQuit) {
        quitPending = true;
        quitCode = message.wParam;
      }
      continue;
    }
    DispatchMessage(message);
  }
  ClearState(kStateModal);
  if (quitPending) PostQuitMessage(static_cast<int>(quitCode));
  // The same windows as before, those still alive.
  for (Zell_Window* w : blocked) {
    if (StillRegistered(w)) w->SetEnabled(true);
  }
  int32_t result = modalResult.load();
  if (flags & HideOnModalEnd) {
    Hide();
  } else {
    delete this;
  }
  return result;
}

}  // namespace tapsmith
