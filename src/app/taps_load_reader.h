// Reading taps for the taps load dialog: a file (or a text already taken
// from the clipboard) read, made valid UTF-8 and parsed into a TapsLoad, as
// one job that runs on the GUI thread for small inputs and on a thread of
// its own for large ones, reporting its progress and taking a cancel.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "exchange/taps_load.h"
#include "runtime/memory_zone.h"
#include "runtime/text_string.h"

namespace tapsmith {

// Files at least this large are refused as too large. No taps file comes
// near it (the filter takes at most 10001 taps); the bound keeps the values
// and the table of a pathological file (one digit per two bytes gives eight
// bytes of value each) within memory.
inline constexpr std::uint64_t kMaxTapsFileBytes = 32ull * 1024 * 1024;
// Inputs from this size on are read and parsed off the GUI thread: parsing
// ten megabytes takes around a tenth of a second.
inline constexpr std::uint64_t kBackgroundTapsBytes = 256 * 1024;

enum class TapsReadStatus : std::uint32_t {
  kOk,
  kOpenFailed,  // missing, unreadable, a folder or not a regular file
  kTooLarge,    // kMaxTapsFileBytes or more
  kReadFailed,  // fewer bytes arrived than the file holds, or no memory for them
  kCancelled,
};

// Makes `text` valid UTF-8: every malformed place becomes U+FFFD, nothing is
// dropped or cut. False (and `text` untouched) when it already was valid.
bool ReplaceMalformedUtf8(ZoneVector<char>& text);

class TapsReadJob : public ZoneObject {
 public:
  // A job that reads the file at `path`.
  TapsReadJob(std::string_view path, const TapsParseSettings& settings);
  // A job that parses `text` (the clipboard's, or the text read before).
  TapsReadJob(ZoneVector<char>&& text, const TapsParseSettings& settings);

  // The sequence an "Auto" parse takes when the text holds several: the one
  // at `index` when it is named `name`, else the one named `name`, else the
  // largest (the text may have changed since it was picked). An empty name
  // with index -1: the largest.
  void SetArrayChoice(std::string_view name, std::int32_t index);
  std::string_view ArrayName() const { return arrayName_.View(); }
  std::int32_t ArrayIndex() const { return arrayIndex_; }

  // Reads (for a file job), then parses. Any thread; runs once.
  void Run();
  // Asks a running job to stop at its next chunk; it then ends kCancelled.
  void Cancel() { cancelled_.store(true); }
  // Called on the job's thread each time the progress moves.
  void SetProgressCallback(void (*callback)(void* context), void* context) {
    progressCallback_ = callback;
    progressContext_ = context;
  }

  // Bytes the job will handle, known before it runs (the file's size when
  // it can be read, else 0): decides where it runs.
  std::uint64_t ExpectedBytes() const { return expectedBytes_; }
  // 0 to 1000 while it reads; parsing counts as the last tenth.
  std::uint32_t ProgressPermille() const { return progress_.load(); }
  TapsReadStatus Status() const { return status_; }
  // The result: the text read and its values (valid once Run returned kOk).
  TapsLoad& Result() { return load_; }
  bool FromFile() const { return fromFile_; }

 private:
  TapsReadStatus ReadFile(ZoneVector<char>& text);
  void Parse();
  void SetProgress(std::uint32_t permille);

  TextString path_;
  ZoneVector<char> text_;
  TapsParseSettings settings_;
  TextString arrayName_;
  std::int32_t arrayIndex_ = -1;
  bool fromFile_;
  std::uint64_t expectedBytes_ = 0;
  std::atomic<std::uint32_t> progress_{0};
  std::atomic<bool> cancelled_{false};
  void (*progressCallback_)(void* context) = nullptr;
  void* progressContext_ = nullptr;
  TapsReadStatus status_ = TapsReadStatus::kOk;
  TapsLoad load_;
};

// Runs `entry(context)` on a detached thread of its own (with an alternate
// signal stack for the crash report). False when no thread could be started.
[[nodiscard]] bool StartDetachedThread(void (*entry)(void* context), void* context);

}  // namespace tapsmith
