#include "app/taps_load_controller.h"

#include <mutex>

#include "platform/platform.h"
#include "runtime/utf.h"
#include "toolkit/gui_thread.h"
#include "toolkit/zell_window.h"

namespace tapsmith {

namespace {

// Copies a text into a fixed settings buffer, cut to fit at a character boundary.
template <std::size_t N>
void StoreText(char (&buffer)[N], std::string_view text) {
  std::size_t length = text.size();
  if (length > N - 1) {
    length = N - 1;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  text.copy(buffer, length);
  buffer[length] = '\0';
}

std::string_view ZeroTerminated(const char* text, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity && text[length]) ++length;
  return {text, length};
}

template <std::size_t N>
std::string_view StoredText(const char (&buffer)[N]) {
  return ZeroTerminated(buffer, N);
}

}  // namespace

// The job and what its thread may know of the controller. While the job
// runs, its thread owns the link. When the job ends, the thread posts the
// link to the dialog window, whose task then frees it; but when the
// controller let go of a running job first (a newer reading superseded it,
// or the dialog closed), the thread frees the link itself.
struct TapsLoadController::JobLink : ZoneObject {
  enum class State { kRunning, kPosted, kAbandoned };

  std::mutex mutex;
  State state = State::kRunning;
  TapsReadJob* job = nullptr;
  Zell_Window* target = nullptr;
  TapsLoadController* owner = nullptr;  // null once abandoned while running
  bool report = false;
  bool readsSource = false;  // a reading of the file or clipboard, not a parse of the text kept

  ~JobLink() { delete job; }
};

TapsLoadController::TapsLoadController(FilterSession& session, SettingsRecord& settings, TapsLoadView& view,
                                       Zell_Window* taskTarget)
    : session_(session), record_(settings), view_(view), taskTarget_(taskTarget), current_(new TapsLoad) {}

TapsLoadController::~TapsLoadController() {
  AbandonJob();
  // Their tasks go with the dialog window, unrun.
  for (JobLink* link : retired_) delete link;
  delete current_;
  delete failed_;
}

void TapsLoadController::Open() {
  snapshot_ = session_.TakeLoadSnapshot();
  settings_ = TapsParseSettingsFromLabels({StoredText(record_.tapsLoadFormat), StoredText(record_.tapsLoadSeparator),
                                           StoredText(record_.tapsLoadDecimalPoint),
                                           StoredText(record_.tapsLoadTapCount)});
  source_ = StoredText(record_.tapsLoadSource) == kTapsLoadSourceLabels[0] ? TapsLoadSource::kFile
                                                                            : TapsLoadSource::kClipboard;
  fileName_ = TextString(StoredText(record_.tapsLoadFileName));
  ApplyParseChoice();
  // The empty text's suggestion, until something is read.
  current_->Parse(settings_);
  view_.ValuesChanged();
  StoreText(record_.tapsLoadSource, kTapsLoadSourceLabels[static_cast<std::uint32_t>(source_)]);
  LoadSource(false, {}, -1);
}

void TapsLoadController::ApplyParseChoice() {
  StoreText(record_.tapsLoadFormat, TapsParseLabelsOf(settings_).sourceFormat);
  // "Auto" leaves the separator and decimal point as they are: they do not
  // apply to it, and come back into force with "Text".
  if (settings_.sourceFormat == kTapsSourceCpp) {
    settings_.separator = kTapsSeparatorComma;
    settings_.decimalPoint = kTapsDecimalDot;
  }
  view_.ChoicesChanged();
}

void TapsLoadController::SelectSource(TapsLoadSource source) {
  source_ = source;
  StoreText(record_.tapsLoadSource, kTapsLoadSourceLabels[static_cast<std::uint32_t>(source_)]);
  view_.ChoicesChanged();
  LoadSource(true, {}, -1);
}

void TapsLoadController::CommitFileName(std::string_view path) {
  fileName_ = TextString(path);
  StoreText(record_.tapsLoadFileName, path);
  LoadSource(true, {}, -1);
}

void TapsLoadController::Refresh() { LoadSource(true, arrayName_.View(), arrayIndex_); }

void TapsLoadController::SelectSourceFormat(std::uint32_t format) {
  settings_.sourceFormat = format < std::size(kTapsSourceFormatWithAutoLabels) ? format : kTapsSourceText;
  ApplyParseChoice();
  Reparse();
}

void TapsLoadController::SelectSeparator(std::uint32_t separator) {
  settings_.separator = separator;
  Reparse();
}

void TapsLoadController::SelectDecimalPoint(std::uint32_t decimalPoint) {
  settings_.decimalPoint = decimalPoint;
  Reparse();
}

void TapsLoadController::SelectAvailable(std::uint32_t available) {
  settings_.available = available;
  Reparse();
}

void TapsLoadController::SelectDataFormat(std::uint32_t dataFormat) {
  current_->SelectDataFormat(dataFormat);
  const ZoneVector<double>& values = current_->SourceValues();
  if (!values.empty()) {
    session_.RescaleLoadedTaps(values.data(), static_cast<std::uint32_t>(values.size()), current_->DataFormat());
  }
  view_.ValuesChanged();
}

void TapsLoadController::SelectArray(std::int32_t index) {
  const ZoneVector<TapsAutoCandidate>& candidates = AutoReading().candidates;
  if (settings_.sourceFormat != kTapsSourceAuto || index < 0 || static_cast<std::size_t>(index) >= candidates.size()) {
    return;
  }
  // Copied: the candidates go when the result of the parse replaces them.
  TextString name = candidates[static_cast<std::size_t>(index)].name;
  ReparseWithArray(name.View(), index);
}

void TapsLoadController::Finish(int32_t result) {
  AbandonJob();
  TapsParseLabels labels = TapsParseLabelsOf(settings_);
  StoreText(record_.tapsLoadTapCount, labels.available);
  StoreText(record_.tapsLoadSeparator, labels.separator);
  StoreText(record_.tapsLoadDecimalPoint, labels.decimalPoint);
  if (result != kTapsLoadOk) session_.RestoreLoadSnapshot(snapshot_);
}

std::uint32_t TapsLoadController::ProgressPermille() const {
  return link_ ? link_->job->ProgressPermille() : 0;
}

void TapsLoadController::SetStatus(std::string_view text) {
  status_ = TextString(text);
  view_.StatusChanged();
}

void TapsLoadController::LoadSource(bool report, std::string_view arrayName, std::int32_t arrayIndex) {
  if (source_ == TapsLoadSource::kFile) {
    auto* job = new TapsReadJob(fileName_.View(), settings_);
    job->SetArrayChoice(arrayName, arrayIndex);
    StartJob(job, report, true);
    return;
  }
  ZoneVector<char16_t> wide;
  const char* failure = nullptr;
  switch (GetClipboardText(wide)) {
    case ClipboardResult::kOk: break;
    case ClipboardResult::kUnavailable: failure = kClipboardAccessError; break;
    case ClipboardResult::kNoText: failure = kClipboardFormatError; break;
    case ClipboardResult::kFailed: failure = kClipboardRetrieveError; break;
  }
  if (failure) {
    if (report) view_.ShowFailure(kClipboardErrorTitle, failure);
    return;
  }
  // UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
  std::u16string_view text(wide.data(), wide.size());
  ZoneVector<char> bytes(MeasureUtf16AsUtf8(text).produced);
  ConvertUtf16ToUtf8(text, bytes.data());
  auto* job = new TapsReadJob(std::move(bytes), settings_);
  job->SetArrayChoice(arrayName, arrayIndex);
  StartJob(job, report, true);
}

void TapsLoadController::Reparse() {
  // A reading still under way is started again with its own array; a failed
  // reading is parsed again with the array it failed on.
  if (link_ && link_->readsSource) {
    TextString name(link_->job->ArrayName());
    LoadSource(link_->report, name.View(), link_->job->ArrayIndex());
    return;
  }
  const TapsAutoCandidate* failedOn = failed_ ? failed_->AutoReading().Chosen() : nullptr;
  if (failedOn) {
    TextString name = failedOn->name;
    ReparseWithArray(name.View(), failed_->AutoReading().chosen);
    return;
  }
  ReparseWithArray(arrayName_.View(), arrayIndex_);
}

void TapsLoadController::ReparseWithArray(std::string_view arrayName, std::int32_t arrayIndex) {
  // A reading still under way has not given the text yet: read it again with
  // the new choice instead.
  if (link_ && link_->readsSource) {
    LoadSource(link_->report, arrayName, arrayIndex);
    return;
  }
  std::string_view text = Latest().SourceText();
  auto* job = new TapsReadJob(ZoneVector<char>(text.begin(), text.end()), settings_);
  job->SetArrayChoice(arrayName, arrayIndex);
  StartJob(job, false, false);
}

void TapsLoadController::StartJob(TapsReadJob* job, bool report, bool readsSource) {
  // A newer reading or choice supersedes whatever still runs.
  AbandonJob();
  if (job->ExpectedBytes() < kBackgroundTapsBytes) {
    job->Run();
    Complete(*job, report, readsSource);
    delete job;
    return;
  }
  auto* link = new JobLink;
  link->job = job;
  link->target = taskTarget_;
  link->owner = this;
  link->report = report;
  link->readsSource = readsSource;
  job->SetProgressCallback(JobProgress, link);
  if (!StartDetachedThread(RunJob, link)) {
    // No thread: the work is done here, the window waiting meanwhile.
    link->job = nullptr;
    delete link;
    job->SetProgressCallback(nullptr, nullptr);
    job->Run();
    Complete(*job, report, readsSource);
    delete job;
    return;
  }
  link_ = link;
  status_.Clear();
  view_.StatusChanged();
}

void TapsLoadController::AbandonJob() {
  JobLink* link = link_;
  if (!link) return;
  link_ = nullptr;
  std::lock_guard<std::mutex> lock(link->mutex);
  link->job->Cancel();
  if (link->state == JobLink::State::kRunning) {
    link->state = JobLink::State::kAbandoned;
    link->owner = nullptr;
  } else {
    // Its task is queued already and frees it, unless the window goes first.
    retired_.push_back(link);
  }
}

void TapsLoadController::RunJob(void* context) {
  auto* link = static_cast<JobLink*>(context);
  link->job->Run();
  std::unique_lock<std::mutex> lock(link->mutex);
  if (link->state == JobLink::State::kAbandoned) {
    lock.unlock();
    delete link;
    return;
  }
  link->state = JobLink::State::kPosted;
  // Posting fails only without the dialog's native window; the link then
  // stays with the controller, which frees it when it goes.
  (void)RunOnGuiThread(link->target, JobDone, link);
}

void TapsLoadController::JobDone(void* context, Zell_Window*) {
  auto* link = static_cast<JobLink*>(context);
  TapsLoadController* owner = link->owner;
  if (owner->link_ == link) {
    owner->link_ = nullptr;
    owner->Complete(*link->job, link->report, link->readsSource);
    owner->view_.StatusChanged();
  } else {
    std::erase(owner->retired_, link);
  }
  delete link;
}

void TapsLoadController::JobProgress(void* context) {
  auto* link = static_cast<JobLink*>(context);
  std::lock_guard<std::mutex> lock(link->mutex);
  if (link->owner) link->target->Invalidate();
}

void TapsLoadController::Complete(TapsReadJob& job, bool report, bool readsSource) {
  switch (job.Status()) {
    case TapsReadStatus::kOk: break;
    case TapsReadStatus::kCancelled: return;
    case TapsReadStatus::kOpenFailed:
      if (report) view_.ShowFailure(kFileErrorTitle, kFileOpenError);
      return;
    case TapsReadStatus::kTooLarge:
      if (report) view_.ShowFailure(kFileErrorTitle, kFileTooLargeError);
      return;
    case TapsReadStatus::kReadFailed:
      if (report) view_.ShowFailure(kFileErrorTitle, kFileReadError);
      return;
  }
  TapsLoad& result = job.Result();
  // An empty source loads nothing and says nothing; a text without a number
  // says so, as does an "Auto" reading that failed. Either way the values
  // read before stay in force. A failed "Auto" reading is kept, to be shown
  // and parsed again with other choices (another array).
  if (result.Count() == 0) {
    std::string_view status;
    if (result.AutoReading().Failed()) {
      status = kAutoFailedStatus;
    } else if (!result.SourceText().empty()) {
      status = kNoTapValuesStatus;
    }
    if (settings_.sourceFormat == kTapsSourceAuto && !result.SourceText().empty()) {
      if (!failed_) failed_ = new TapsLoad;
      *failed_ = std::move(result);
    } else if (readsSource) {
      ForgetFailed();
    }
    view_.ReadingChanged();
    SetStatus(status);
    return;
  }
  ForgetFailed();
  *current_ = std::move(result);
  KeepArrayPick(job.ArrayName());
  const ZoneVector<double>& values = current_->SourceValues();
  session_.LoadTaps(values.data(), static_cast<std::uint32_t>(std::min<std::uint64_t>(values.size(), UINT32_MAX)),
                    current_->DataFormat());
  TextString status;
  std::uint32_t used = session_.Module().TapCount();
  if (values.size() > used) {
    AppendFormatted(status, "%lu values read; the filter takes the first %u.",
                    static_cast<std::uint64_t>(values.size()), used);
  }
  status_ = status;
  view_.ValuesChanged();
  view_.ReadingChanged();
  view_.StatusChanged();
}

void TapsLoadController::ForgetFailed() {
  delete failed_;
  failed_ = nullptr;
}

void TapsLoadController::KeepArrayPick(std::string_view asked) {
  // A reading without a pick (another source or file) forgets it; an "Auto"
  // parse keeps it where the text still has the array, at its new index.
  const TapsAutoCandidate* chosen = current_->AutoReading().Chosen();
  if (asked.empty() || (settings_.sourceFormat == kTapsSourceAuto && !(chosen && chosen->name.View() == asked))) {
    arrayName_.Clear();
    arrayIndex_ = -1;
  } else if (settings_.sourceFormat == kTapsSourceAuto) {
    arrayName_ = TextString(asked);
    arrayIndex_ = current_->AutoReading().chosen;
  }
}

}  // namespace tapsmith
