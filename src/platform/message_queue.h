// The program's one message queue: posted and input messages in arrival order,
// paint requests kept apart (one per window) and handed out only when nothing
// else is queued, and a wake-up descriptor that a waiting GUI thread polls.
// Posting and paint requests may come from any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/platform.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

class MessageQueue : public ZoneObject {
 public:
  MessageQueue();
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // False only when the wake-up descriptor could not be made.
  bool Valid() const { return wakeDescriptor_ >= 0; }

  void Post(const Message& message);
  // Marks the window for painting; repeated requests before the paint is
  // handed out make one paint.
  void RequestPaint(NativeWindow window);
  // Forgets the window's paint request and its queued messages.
  void Forget(NativeWindow window);

  // The oldest posted message (removed when `remove`); false when none.
  bool TakePosted(Message& out, bool remove);
  // The oldest paint request (removed when `remove`); false when none.
  bool TakePaint(NativeWindow& out, bool remove);

  // Readable while a wake-up is pending; Drain clears it.
  int WakeDescriptor() const { return wakeDescriptor_; }
  void Wake();
  void Drain();

  void Clear();

 private:
  std::mutex mutex_;
  std::deque<Message, ZoneAllocator<Message>> posted_;
  std::deque<NativeWindow, ZoneAllocator<NativeWindow>> paints_;
  int wakeDescriptor_ = -1;
};

}  // namespace tapsmith
