// The platform layer's process-wide state, shared by its source files.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/message_queue.h"
#include "platform/platform_back_end.h"

namespace tapsmith {

struct PlatformState : ZoneObject {
  PlatformBackEnd* backEnd = nullptr;
  MessageQueue* queue = nullptr;

  // Guards `windows` against lookups from other threads (posting, invalidating);
  // only the GUI thread changes it.
  std::recursive_mutex windowsMutex;
  ZoneVector<NativeWindowRecord*> windows;
  ZoneVector<WindowClassRecord*> classes;
  ZoneVector<CursorRecord*> cursors;
  NativeWindow nextWindowId = 1;
  uint32_t nextClassId = 1;
  CursorHandle nextCursor = 1;

  NativeWindow focus = 0;
  NativeWindow capture = 0;
  bool popupCapture = false;  // the capture grabs the pointer until released; keys go to it
  CursorHandle currentCursor = 0;

  // The last press, for double-click synthesis.
  NativeWindow clickWindow = 0;
  uint32_t clickButton = 0;
  uint32_t clickTime = 0;
  int32_t clickX = 0;
  int32_t clickY = 0;

  // Key state as of the last message handed out (VirtualKey index).
  bool keyDown[kVirtualKeyCount] = {};
};

PlatformState& State();

// Added to the clock by the headless back end's tests.
extern std::atomic<uint32_t> gClockOffset;

}  // namespace tapsmith
