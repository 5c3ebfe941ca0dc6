// A back end wrapped so that every call into it checks that it comes from the
// GUI thread: Xlib is not initialised for threads, and the window table is
// changed without locks. Debug and sanitizer builds stop at the first call
// from another thread; release builds count it and say so once.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform_state.h"

namespace tapsmith {

namespace {

#if !defined(NDEBUG) || defined(TAPSMITH_SANITIZE)
constexpr bool kStopOnOffThreadCall = true;
#else
constexpr bool kStopOnOffThreadCall = false;
#endif

// Shared by every wrapper; Check increments it and PlatformCallsOffGuiThread reads it.
std::atomic<uint32_t> gOffThreadCalls{0};

// Forwards each call to the inner back end after Check; only Kind and Inner skip the check, so
// they may be used from any thread.
class GuiThreadCheckedBackEnd final : public PlatformBackEnd {
 public:
  // The GUI thread is the one that constructs the wrapper, so it must be built on that thread.
  explicit GuiThreadCheckedBackEnd(PlatformBackEnd* inner)
      : inner_(inner), guiThread_(pthread_self()), guiThreadId_(CurrentThreadId()) {}
  // The wrapper owns the inner back end and deletes it with itself.
  ~GuiThreadCheckedBackEnd() override { delete inner_; }

  PlatformKind Kind() const override { return inner_->Kind(); }
  PlatformBackEnd* Inner() const { return inner_; }

  // Every forwarding method has this shape: Check with the method's name, which appears in the
  // message, then the arguments passed on unchanged.
  bool CreateWindow(NativeWindowRecord& window, const WindowClassRecord& windowClass) override {
    Check("CreateWindow");
    return inner_->CreateWindow(window, windowClass);
  }
  void DestroyWindow(NativeWindowRecord& window) override {
    Check("DestroyWindow");
    inner_->DestroyWindow(window);
  }
  void ApplyTitle(NativeWindowRecord& window) override {
    Check("ApplyTitle");
    inner_->ApplyTitle(window);
  }
  void ApplyIcon(NativeWindowRecord& window, const IconImage* images, int count) override {
    Check("ApplyIcon");
    inner_->ApplyIcon(window, images, count);
  }
  void ApplyStyle(NativeWindowRecord& window) override {
    Check("ApplyStyle");
    inner_->ApplyStyle(window);
  }
  void ApplySizeLimits(NativeWindowRecord& window) override {
    Check("ApplySizeLimits");
    inner_->ApplySizeLimits(window);
  }
  void ApplyTopmost(NativeWindowRecord& window) override {
    Check("ApplyTopmost");
    inner_->ApplyTopmost(window);
  }
  void ApplyEnabled(NativeWindowRecord& window) override {
    Check("ApplyEnabled");
    inner_->ApplyEnabled(window);
  }
  void Show(NativeWindowRecord& window, ShowCommand command) override {
    Check("Show");
    inner_->Show(window, command);
  }
  void Raise(NativeWindowRecord& window) override {
    Check("Raise");
    inner_->Raise(window);
  }
  void Move(NativeWindowRecord& window) override {
    Check("Move");
    inner_->Move(window);
  }
  bool Present(NativeWindowRecord& window, const uint32_t* pixels, int width, int height, int stride,
               const PlatformRect& dirty) override {
    Check("Present");
    return inner_->Present(window, pixels, width, height, stride, dirty);
  }
  void RequestFocus(NativeWindowRecord& window) override {
    Check("RequestFocus");
    inner_->RequestFocus(window);
  }
  bool Capture(NativeWindowRecord* window, bool popup) override {
    Check("Capture");
    return inner_->Capture(window, popup);
  }
  void PointerPosition(int32_t& x, int32_t& y) override {
    Check("PointerPosition");
    inner_->PointerPosition(x, y);
  }
  int MonitorCount() override {
    Check("MonitorCount");
    return inner_->MonitorCount();
  }
  bool Monitor(int index, MonitorInfo& out) override {
    Check("Monitor");
    return inner_->Monitor(index, out);
  }
  bool CreateCursor(CursorRecord& cursor) override {
    Check("CreateCursor");
    return inner_->CreateCursor(cursor);
  }
  void ApplyCursor(const CursorRecord* cursor) override {
    Check("ApplyCursor");
    inner_->ApplyCursor(cursor);
  }
  void DestroyCursor(CursorRecord& cursor) override {
    Check("DestroyCursor");
    inner_->DestroyCursor(cursor);
  }
  bool SetClipboardText(std::u16string_view text) override {
    Check("SetClipboardText");
    return inner_->SetClipboardText(text);
  }
  ClipboardResult GetClipboardText(ZoneVector<char16_t>& out) override {
    Check("GetClipboardText");
    return inner_->GetClipboardText(out);
  }
  bool SetPrimaryText(std::u16string_view text) override {
    Check("SetPrimaryText");
    return inner_->SetPrimaryText(text);
  }
  ClipboardResult GetPrimaryText(ZoneVector<char16_t>& out) override {
    Check("GetPrimaryText");
    return inner_->GetPrimaryText(out);
  }
  uint32_t DoubleClickTime() override {
    Check("DoubleClickTime");
    return inner_->DoubleClickTime();
  }
  int32_t DoubleClickDistance() override {
    Check("DoubleClickDistance");
    return inner_->DoubleClickDistance();
  }
  double DisplayDpi() override {
    Check("DisplayDpi");
    return inner_->DisplayDpi();
  }
  void CollectEvents() override {
    Check("CollectEvents");
    inner_->CollectEvents();
  }
  void WaitForEvents(int wakeDescriptor, int timeoutMilliseconds) override {
    Check("WaitForEvents");
    inner_->WaitForEvents(wakeDescriptor, timeoutMilliseconds);
  }

 private:
  void Check(const char* operation) const {
    // The usual case, a GUI-thread call, returns here without touching the counter.
    if (pthread_equal(pthread_self(), guiThread_)) return;
    // fetch_add returns the old count, so in release builds only the very first off-thread call
    // prints; later ones are only counted, and the call still goes on to the inner back end.
    if (gOffThreadCalls.fetch_add(1) == 0 || kStopOnOffThreadCall) {
      std::fprintf(stderr, "Tapsmith: the platform's %s was called from thread %u; the GUI thread is %u\n",
                   operation, CurrentThreadId(), guiThreadId_);
    }
    // In debug and sanitizer builds the off-thread call never reaches the inner back end.
    if (kStopOnOffThreadCall) std::abort();
  }

  PlatformBackEnd* inner_;
  pthread_t guiThread_;  // cheap to compare, and the same in a forked child's thread
  // A plain number for the message, since pthread_t has no portable printed form.
  uint32_t guiThreadId_;
};

}  // namespace

// A null back end stays null instead of being wrapped; otherwise the wrapper takes ownership of
// it.
PlatformBackEnd* CheckGuiThread(PlatformBackEnd* backEnd) {
  return backEnd ? new GuiThreadCheckedBackEnd(backEnd) : nullptr;
}

// The static_cast holds only while State().backEnd is the wrapper; anything else installed there
// would be misread.
PlatformBackEnd* RunningBackEnd() {
  // InitialisePlatform always installs the wrapped back end.
  auto* checked = static_cast<GuiThreadCheckedBackEnd*>(State().backEnd);
  return checked ? checked->Inner() : nullptr;
}

// Every off-thread call so far, including those that were only counted.
uint32_t PlatformCallsOffGuiThread() { return gOffThreadCalls.load(); }

}  // namespace tapsmith
