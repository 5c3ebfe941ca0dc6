// The message pump and modal runs. Everything runs on the GUI thread.
#pragma once

#include "toolkit/zell_window.h"

namespace tapsmith {

// With wait, waits for one message, else takes one if any. 0 on the quit
// message, on an error or when there is none; otherwise the message is
// dispatched and the result is nonzero.
int PumpMessage(bool wait);
// Dispatches messages until none is left. A pending quit message stops it and
// stays queued for the main loop.
void FlushMessages();

// Told when a modal run starts waiting for its result (tools and tests drive
// dialogs through it); null for none.
using ModalRunObserver = void (*)(void* context, Zell_Window* window);
void SetModalRunObserver(ModalRunObserver observer, void* context);

}  // namespace tapsmith
