// What the taps load dialog does, apart from its controls: the choices and
// where they are kept, reading the file or the clipboard, parsing once per
// reading or choice, putting every good result into the filter at once (the
// live preview), keeping the last good result when a reading fails or finds
// no number, and OK and Cancel.
//
// Large inputs are read and parsed on a thread of their own; the result
// comes back through the GUI thread's task queue of the dialog window. A job
// that is superseded (a new reading, a new choice) or whose dialog is gone
// is dropped when it ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/taps_load_reader.h"
#include "exchange/taps_load.h"
#include "model/filter_session.h"
#include "model/settings_record.h"
#include "runtime/text_string.h"

namespace tapsmith {

class Zell_Window;

// Dialog results.
inline constexpr int32_t kTapsLoadOk = 1;
inline constexpr int32_t kTapsLoadCancel = 4;

enum class TapsLoadSource : std::uint32_t { kFile = 0, kClipboard = 1 };
inline constexpr const char* kTapsLoadSourceLabels[] = {"File", "Clipboard"};

// Texts of the failures the user is told about.
inline constexpr char kFileErrorTitle[] = "Error loading file";
inline constexpr char kFileOpenError[] = "An error occurred while trying to open the specified file!";
inline constexpr char kFileTooLargeError[] = "The specified file is too large!";
inline constexpr char kFileReadError[] = "An error occurred while trying to read the\nspecified file content!";
inline constexpr char kClipboardErrorTitle[] = "Error accessing clipboard";
inline constexpr char kClipboardAccessError[] = "An error occurred while trying to access the clipboard!";
inline constexpr char kClipboardFormatError[] = "Unsupported clipboard format!";
inline constexpr char kClipboardRetrieveError[] = "Error while retrieving clipboard data!";
// Shown in the dialog's status line (about 50 characters fit).
inline constexpr char kNoTapValuesStatus[] = "No tap values in the text; the last ones are kept.";
inline constexpr char kAutoFailedStatus[] = "Nothing loaded; the last values are kept.";

// What the dialog's controls show; called on the GUI thread.
class TapsLoadView {
 public:
  virtual ~TapsLoadView() = default;
  // A reading the user asked for failed: a modal message box.
  virtual void ShowFailure(const char* title, const char* text) = 0;
  // New values: the table and the data format selector.
  virtual void ValuesChanged() = 0;
  // The separator and decimal point selectors (enabled, chosen entries).
  virtual void ChoicesChanged() = 0;
  // The status line: busy and progress, or a message.
  virtual void StatusChanged() = 0;
  // What the last "Auto" parse read: its sequences and messages.
  virtual void ReadingChanged() = 0;
};

class TapsLoadController {
 public:
  // `taskTarget` is the dialog window: results of background jobs come back
  // as tasks posted to it, and it is asked to repaint as they progress.
  TapsLoadController(FilterSession& session, SettingsRecord& settings, TapsLoadView& view, Zell_Window* taskTarget);
  ~TapsLoadController();
  TapsLoadController(const TapsLoadController&) = delete;
  TapsLoadController& operator=(const TapsLoadController&) = delete;

  // Takes the window's state for Cancel, the choices from the settings, and
  // reads the chosen source without telling of failures.
  void Open();

  // Each of these reads the source with failures reported.
  void SelectSource(TapsLoadSource source);
  // The file name field was committed, or a file was chosen with "...".
  void CommitFileName(std::string_view path);
  void Refresh();

  // Each of these parses the text read last (Latest()) again.
  void SelectSourceFormat(std::uint32_t format);
  void SelectSeparator(std::uint32_t separator);
  void SelectDecimalPoint(std::uint32_t decimalPoint);
  void SelectAvailable(std::uint32_t available);
  // Scales the values anew; no parse.
  void SelectDataFormat(std::uint32_t dataFormat);
  // "Auto": parses again taking the sequence at `index` among
  // AutoReading().candidates. The pick holds for later parses of
  // the same text and, by its name, for a new reading (Refresh); choosing
  // another source or file forgets it.
  void SelectArray(std::int32_t index);

  // Stores the choices kept at closing; Cancel (kTapsLoadCancel) puts the
  // window's shape, size, data format and earlier loaded taps back.
  void Finish(int32_t result);

  TapsLoadSource Source() const { return source_; }
  std::string_view FileName() const { return fileName_.View(); }
  const TapsParseSettings& Settings() const { return settings_; }
  // The last good result (empty until one).
  const TapsLoad& Values() const { return *current_; }
  std::uint32_t DataFormat() const { return current_->DataFormat(); }

  // A background job is running; its progress in permille.
  bool Busy() const { return link_ != nullptr; }
  std::uint32_t ProgressPermille() const;
  // The status line's message when not busy ("" for none).
  std::string_view StatusText() const { return status_.View(); }
  // What the last "Auto" parse read: the reading behind the values, or a
  // later one that loaded nothing (an error, no values), whose text the
  // choices and the array selector then parse again.
  const TapsAutoReading& AutoReading() const { return Latest().AutoReading(); }

  // For the job threads: the link between a job and its controller.
  struct JobLink;

 private:
  // Reads the chosen source; `report`: failures become message boxes. An
  // "Auto" parse takes the array `arrayName` (at `arrayIndex`), or the
  // largest for an empty name; so do the parses of ReparseWithArray.
  void LoadSource(bool report, std::string_view arrayName, std::int32_t arrayIndex);
  void Reparse();
  void ReparseWithArray(std::string_view arrayName, std::int32_t arrayIndex);
  void StartJob(TapsReadJob* job, bool report, bool readsSource);
  void AbandonJob();
  // A job ended (on the GUI thread): keeps its result when it found values.
  // `readsSource`: the job read the file or the clipboard anew.
  void Complete(TapsReadJob& job, bool report, bool readsSource);
  // The text read last: the one behind the values, or a later one kept
  // because "Auto" could not load it.
  const TapsLoad& Latest() const { return failed_ ? *failed_ : *current_; }
  void ForgetFailed();
  // After a parse that loaded values: what becomes of the array picked.
  void KeepArrayPick(std::string_view asked);
  void ApplyParseChoice();
  void SetStatus(std::string_view text);
  static void RunJob(void* link);
  static void JobDone(void* link, Zell_Window* target);
  static void JobProgress(void* link);

  FilterSession& session_;
  SettingsRecord& record_;
  TapsLoadView& view_;
  Zell_Window* taskTarget_;
  SessionLoadSnapshot snapshot_;
  TapsLoadSource source_ = TapsLoadSource::kFile;
  TextString fileName_;
  TapsParseSettings settings_;
  TapsLoad* current_;
  // The sequence picked in the array selector for current_'s text (empty
  // name: none, the largest is taken).
  TextString arrayName_;
  std::int32_t arrayIndex_ = -1;
  // An "Auto" result that loaded nothing, newer than current_; null when none.
  TapsLoad* failed_ = nullptr;
  JobLink* link_ = nullptr;
  // Links of superseded jobs whose results are queued as tasks of the dialog.
  ZoneVector<JobLink*> retired_;
  TextString status_;
};

}  // namespace tapsmith
