/*
 * Loads tap text for parsing, with progress and cancellation. A TapsReadJob either reads a named
 * file in chunks or takes text handed to it, replaces malformed UTF-8, and parses through its
 * load_ object. Run drives these steps in order and leaves the outcome in status_, and it reports
 * progress in thousandths through a callback. The cancellation flag is checked between steps and
 * between chunks. StartDetachedThread runs an entry function with a context on a pthread that is
 * never joined.
 */
#include "app/taps_load_reader.h"

#include "runtime/crash_report.h"
#include "runtime/file_object.h"
#include "runtime/utf.h"

namespace tapsmith {

namespace {

// Reads 1 MiB at a time, so progress and cancellation are checked between chunks.
constexpr std::size_t kReadChunkBytes = 1024 * 1024;
// Reading fills progress up to 900; parsing completes it to 1000.
constexpr std::uint32_t kReadShare = 900;  // of 1000: reading, then parsing

}  // namespace

bool ReplaceMalformedUtf8(ZoneVector<char>& text) {
  std::string_view view(text.data(), text.size());
  std::size_t position = 0;
  char32_t codePoint;
  // Most texts are valid: find the first bad place before copying anything.
  while (DecodeUtf8(view, position, codePoint)) {
  }
  // Valid text is left untouched and reported as unchanged.
  if (position == view.size()) return false;
  ZoneVector<char> repaired;
  repaired.reserve(text.size() + 16);
  // The valid prefix is copied as it is; the rest is decoded with replacement and encoded again,
  // and true reports the change.
  repaired.insert(repaired.end(), view.begin(), view.begin() + static_cast<std::ptrdiff_t>(position));
  while (DecodeUtf8Replacing(view, position, codePoint)) {
    char bytes[4];
    std::size_t count = EncodeUtf8(codePoint, bytes);
    repaired.insert(repaired.end(), bytes, bytes + count);
  }
  text = std::move(repaired);
  return true;
}

TapsReadJob::TapsReadJob(std::string_view path, const TapsParseSettings& settings)
    : path_(path), settings_(settings), fromFile_(true) {
  FileObject file;
  // Only the size is taken here, for expectedBytes_; ReadFile opens the file again when the job
  // runs.
  if (file.Open(path_.CStr(), FileObject::kReadOnly)) expectedBytes_ = file.Size();
}

TapsReadJob::TapsReadJob(ZoneVector<char>&& text, const TapsParseSettings& settings)
    : text_(std::move(text)), settings_(settings), fromFile_(false), expectedBytes_(text_.size()) {}

TapsReadStatus TapsReadJob::ReadFile(ZoneVector<char>& text) {
  FileObject file;
  if (!file.Open(path_.CStr(), FileObject::kReadOnly)) return TapsReadStatus::kOpenFailed;
  const std::uint64_t size = file.Size();
  // Sizes at or over the limit are refused before any memory is sized for them.
  if (size >= kMaxTapsFileBytes) return TapsReadStatus::kTooLarge;
  text.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < text.size()) {
    // Cancellation is checked before each chunk.
    if (cancelled_.load()) return TapsReadStatus::kCancelled;
    std::size_t want = std::min(kReadChunkBytes, text.size() - done);
    std::size_t got = file.Read(text.data() + done, want);
    done += got;
    // The loop runs only for a non-empty text, so the division never sees zero. For example, 3 MiB
    // read of 10 MiB gives 900 * 3 / 10 = 270.
    SetProgress(static_cast<std::uint32_t>(kReadShare * done / text.size()));
    // A short read counts as a failure, and what was read is dropped.
    if (got < want) {
      text.clear();
      return TapsReadStatus::kReadFailed;
    }
  }
  return TapsReadStatus::kOk;
}

void TapsReadJob::SetArrayChoice(std::string_view name, std::int32_t index) {
  arrayName_ = TextString(name);
  // An empty name means no pick, stored as index -1.
  arrayIndex_ = name.empty() ? -1 : index;
}

void TapsReadJob::Parse() {
  // The first parse uses the saved index.
  load_.SelectArrayIndex(arrayIndex_);
  load_.Parse(settings_);
  // Only Auto with a picked array name needs the checks below.
  if (settings_.sourceFormat != kTapsSourceAuto || arrayName_.Empty()) return;
  const TapsAutoCandidate* chosen = load_.AutoReading().Chosen();
  if (chosen && chosen->name.View() == arrayName_.View()) return;
  // Another text than the one the array was picked in: find it by its name,
  // and when it is gone, take the largest as for a text never seen.
  load_.SelectArray(arrayName_.View());
  load_.Parse(settings_);
  if (load_.AutoReading().Chosen()) return;
  // Clears both the name and the index, so the last parse chooses as for a text never seen.
  load_.SelectArray({});
  load_.SelectArrayIndex(-1);
  load_.Parse(settings_);
}

void TapsReadJob::SetProgress(std::uint32_t permille) {
  // The callback fires only when the value actually changes; the exchange makes that test and the
  // store one atomic step.
  if (progress_.exchange(permille) != permille && progressCallback_) progressCallback_(progressContext_);
}

void TapsReadJob::Run() {
  if (fromFile_) {
    status_ = ReadFile(text_);
    if (status_ != TapsReadStatus::kOk) return;
  }
  // Cancellation between reading and parsing skips the parse.
  if (cancelled_.load()) {
    status_ = TapsReadStatus::kCancelled;
    return;
  }
  SetProgress(kReadShare);
  // Repaired first, so the parser only ever sees valid UTF-8.
  ReplaceMalformedUtf8(text_);
  // text_ is handed over to load_ and is not used again here.
  load_.TakeSourceText(std::move(text_));
  Parse();
  SetProgress(1000);
  // A cancel that arrives during the parse is still reported as cancelled.
  status_ = cancelled_.load() ? TapsReadStatus::kCancelled : TapsReadStatus::kOk;
}

namespace {

struct ThreadStart : ZoneObject {
  void (*entry)(void*);
  void* context;
};

void* RunDetached(void* start) {
  // Guards this thread's stack for crash reporting while entry runs.
  CrashGuardThreadStack signalStack;
  auto* what = static_cast<ThreadStart*>(start);
  void (*entry)(void*) = what->entry;
  void* context = what->context;
  // The entry and context are copied out before the start block is freed, so it is freed before
  // entry runs.
  delete what;
  entry(context);
  return nullptr;
}

}  // namespace

bool StartDetachedThread(void (*entry)(void* context), void* context) {
  auto* start = new ThreadStart{{}, entry, context};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    delete start;
    return false;
  }
  // Detached: the thread is never joined and its resources go when it returns.
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  bool started = pthread_create(&thread, &attributes, RunDetached, start) == 0;
  pthread_attr_destroy(&attributes);
  // If the thread never started, the start block is freed here; otherwise RunDetached frees it.
  if (!started) delete start;
  return started;
}

}  // namespace tapsmith
