/*
 * Builds the taps-loading window from toolkit controls and relays between them and a
 * TapsLoadController. Edits on the radios, lists, file field and buttons become controller calls.
 * The controller answers through the view methods, which refresh the controls. The constructor
 * builds every group, sets the tab order, shows the tree and only then opens the controller, so
 * those callbacks find every control made. The table holds no text: each cell is painted on demand
 * from the controller's values. OK, Cancel, Escape and the close box all end through End, which
 * tells the controller the result before the modal run stops.
 */
#include "app/taps_load_dialog.h"

#include "app/help.h"
#include "toolkit/file_dialog.h"
#include "toolkit/message_box.h"
#include "toolkit/zell_button.h"
#include "toolkit/zell_drop_down.h"
#include "toolkit/zell_grid.h"
#include "toolkit/zell_group_frame.h"
#include "toolkit/zell_label.h"
#include "toolkit/zell_list_box.h"
#include "toolkit/zell_text_field.h"

namespace tapsmith {

namespace {

constexpr const char* kFace = "Tahoma";
constexpr int32_t kRow = 18;  // height of every control
// One width per table column; BuildTapsGroup sets columns 0 to 5 from this array, so it must keep
// six entries.
constexpr int32_t kTableColumnWidths[] = {35, 92, 92, 35, 92, 92};
constexpr uint32_t kSourceRadioGroup = 1;
constexpr std::size_t kFileNameLimit = 1023;
// The "Auto" group: the array row, then three whole lines of the reading
// (in the list's one-pixel frame).
constexpr int32_t kTapsTop = 136;
constexpr int32_t kReadingLineHeight = 15;
// Three 15-pixel lines plus 2 for the frame: 47 pixels.
constexpr int32_t kReadingHeight = 3 * kReadingLineHeight + 2;
// The reading list sits 40 below the group's top (BuildAutoGroup), then 47 for the list and 4
// below it: 91.
constexpr int32_t kAutoGroupHeight = 40 + kReadingHeight + 4;

// Shows a window and everything inside it (controls start hidden).
void ShowTree(Zell_Window* window) {
  // Depth first, so every level under the window is shown, children before their parent.
  for (Zell_Window* child = window->FirstChild(); child; child = child->NextSibling()) ShowTree(child);
  window->Show();
}

// One message of the reading as the list shows it: "Line 12: took ...",
// "Line 7, warning: ...", "Warning: ..." for the whole text.
TextString ReadingMessageText(const TapsAutoMessage& message) {
  // Indexed by the severity's integer value; the empty entry at 0 gives a plain message no
  // severity word.
  static constexpr const char* kSeverities[] = {"", "warning", "error"};
  const char* severity = kSeverities[static_cast<int>(message.severity)];
  TextString out;
  if (message.line > 0) {
    AppendFormatted(out, "Line %u%s%s: ", message.line, *severity ? ", " : "", severity);
  } else if (*severity) {
    // With no line number, the severity is capitalised by shifting its first lowercase letter:
    // "warning" becomes "Warning: ".
    AppendFormatted(out, "%c%s: ", severity[0] - 'a' + 'A', severity + 1);
  }
  std::string_view text = message.text.View();
  // Only a text with nothing before it gets its first lowercase letter raised, so each entry
  // starts like a sentence.
  if (out.Empty() && !text.empty() && text[0] >= 'a' && text[0] <= 'z') {
    out.AppendChar(static_cast<char>(text[0] - 'a' + 'A'));
    text.remove_prefix(1);
  }
  out.Append(text);
  return out;
}

// Breaks `text` at spaces into lines at most `limit` pixels wide in the
// window's font (a word wider than that stands alone); continuation lines
// are indented.
void AppendWrapped(Zell_Window& window, std::string_view text, int32_t limit, ZoneVector<TextString>& lines) {
  constexpr std::string_view kIndent = "    ";
  TextString line;
  bool hasWord = false;
  std::size_t start = 0;
  while (start < text.size()) {
    // Words are runs between single spaces, so two spaces in a row give an empty word, which is
    // kept.
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    // The line's length before this word, so the line can be cut back to it if the word overflows.
    const std::size_t before = line.View().size();
    if (hasWord) line.AppendChar(' ');
    line.Append(word);
    // The first word never breaks a line, and after a break hasWord stays true. A word wider than
    // the limit therefore ends up alone on its own indented line.
    if (hasWord && window.MeasureText(line.View()) > limit) {
      lines.emplace_back(line.View().substr(0, before));
      line = TextString(kIndent);
      line.Append(word);
    }
    hasWord = true;
    start = end + 1;
  }
  // Keeps the last partial line; an empty text adds no line.
  if (!line.Empty()) lines.push_back(std::move(line));
}

}  // namespace

TapsLoadDialog::TapsLoadDialog(Zell_Window* owner, FilterSession& session, SettingsRecord& settings)
    : Zell_FrameWindow(owner, 0, 0, kWidth, kHeight,
                       NoQuitOnDestroy | Framed | (owner ? static_cast<uint32_t>(OwnWindow) : 0u)),
      session_(session),
      controller_(session, settings, *this, this) {
  SetText("FIR Filter Taps Load");
  if (owner) {
    // The owner's native window lends its icon only when it is a frame window.
    if (auto* frame = dynamic_cast<Zell_FrameWindow*>(owner->NativeOf())) SetIcon(frame->icon);
  }
  SetStyleBits(Closable, MaximiseBox | MinimiseBox | Resizable);
  SetFont(kFace, 11, 0);
  // The close box is routed to OnCloseRequest, with this dialog as its context.
  onCloseRequest = OnCloseRequest;
  closeRequestContext = this;
  BuildSourceGroup();
  BuildFormatGroup();
  BuildAutoGroup();
  BuildTapsGroup();
  BuildButtons();
  SetTabOrder();
  // Later children are drawn over earlier ones (and take the presses first).
  for (int i = 0; i < groupCount_; ++i) MoveChildToIndex(groups_[i], 0);
  // Everything is shown here; LayOutForFormat later hides the Auto group when the format is not
  // Auto.
  for (Zell_Window* child = FirstChild(); child; child = child->NextSibling()) ShowTree(child);
  Center();
  opened_ = true;
  // Runs only once every control exists, because the view methods it may reach use the controls
  // without checks.
  controller_.Open();
  // Starts equal to the field's name, so leaving the field unchanged commits nothing.
  committedName_ = TextString(controller_.FileName());
}

TapsLoadDialog::~TapsLoadDialog() = default;

// The controls are the dialog's own children, placed inside their group's
// frame, so that TAB walks through all of them in one order. The frames go to
// the front of the child list once everything is made: drawn first, under
// the controls, they take no press meant for them, and the modal run starts
// the focus after them, in the file name when the file is the source.
Zell_GroupFrame* TapsLoadDialog::MakeGroup(int32_t x, int32_t y, int32_t groupWidth, int32_t groupHeight,
                                           std::string_view title) {
  auto* group = new Zell_GroupFrame(this, x, y, groupWidth, groupHeight, title);
  // groups_ has room for four frames, the number of MakeGroup calls the Build methods make.
  groups_[groupCount_++] = group;
  return group;
}

void TapsLoadDialog::BuildSourceGroup() {
  constexpr int32_t gx = 4, gy = 4;
  auto* group = MakeGroup(gx, gy, width - 8, 62, "Source");
  const int32_t groupWidth = group->width;
  fileRadio_ = new Zell_TextButton(this, gx + 4, gy + 18, 60, kRow, "File");
  clipboardRadio_ = new Zell_TextButton(this, gx + 4, gy + 40, 60, kRow, "Clipboard");
  for (Zell_TextButton* radio : {fileRadio_, clipboardRadio_}) {
    radio->SetKind(ButtonKind::kRadio);
    radio->group = kSourceRadioGroup;
    radio->onAction.Set(OnSourceRadio, this);
  }
  // The field runs from gx+68 to gx+groupWidth-22, exactly where the 18-wide browse button starts;
  // the button ends 4 pixels inside the frame.
  fileName_ = new Zell_TextField(this, gx + 68, gy + 18, groupWidth - 90, kRow);
  fileName_->SetOptions(kFieldTypesText);
  fileName_->SetMaxLength(kFileNameLimit);
  fileName_->onEnter.Set(OnFileNameEnter, this);
  fileName_->onFocusChange.Set(OnFileNameFocus, this);
  browse_ = new Zell_TextButton(this, gx + groupWidth - 22, gy + 18, 18, kRow, "...");
  browse_->onAction.Set(OnBrowse, this);
  // Refresh sits on the Clipboard row, against the group's right edge.
  refresh_ = new Zell_TextButton(this, gx + groupWidth - 64, gy + 40, 60, kRow, "Refresh");
  refresh_->onAction.Set(OnRefresh, this);
}

Zell_DropDown* TapsLoadDialog::MakeList(int32_t x, int32_t y, int32_t listWidth, const char* const* labels,
                                        std::size_t count) {
  auto* list = new Zell_DropDown(this, x, y, listWidth, kRow);
  // Items are added in label order, so an item's index is the value OnListChange hands to the
  // controller and ChoicesChanged selects. Label arrays must follow the order of those values.
  for (std::size_t i = 0; i < count; ++i) list->AddItem(labels[i]);
  list->onChange.Set(OnListChange, this);
  return list;
}

void TapsLoadDialog::BuildFormatGroup() {
  // 70 is the Source group's 4 + 62 plus a 4-pixel gap.
  constexpr int32_t gx = 4, gy = 70;
  auto* group = MakeGroup(gx, gy, width - 8, 62, "Format");
  const int32_t groupWidth = group->width;
  new Zell_Label(this, gx + 4, gy + 18, 74, kRow, "Source format");
  sourceFormat_ = MakeList(gx + 82, gy + 18, 70, kTapsSourceFormatWithAutoLabels,
                           std::size(kTapsSourceFormatWithAutoLabels));
  new Zell_Label(this, gx + groupWidth - 170, gy + 18, 62, kRow, "Data format");
  const char* formats[kDataFormatCount];
  // Item i is labelled from data format i, so ValuesChanged can select by the controller's format
  // number.
  for (uint32_t i = 0; i < kDataFormatCount; ++i) formats[i] = DataFormatLabel(i);
  dataFormat_ = MakeList(gx + groupWidth - 104, gy + 18, 100, formats, kDataFormatCount);
  new Zell_Label(this, gx + 4, gy + 40, 74, kRow, "Available taps");
  available_ = MakeList(gx + 82, gy + 40, 70, kTapsAvailableLabels, std::size(kTapsAvailableLabels));
  // These are kept as members so ChoicesChanged can enable or disable the separator and
  // decimal-point controls together with their labels.
  separatorLabel_ = new Zell_Label(this, gx + groupWidth - 237, gy + 40, 51, kRow, "Separator");
  separator_ = MakeList(gx + groupWidth - 182, gy + 40, 69, kTapsSeparatorLabels, std::size(kTapsSeparatorLabels));
  decimalPointLabel_ = new Zell_Label(this, gx + groupWidth - 109, gy + 40, 71, kRow, "Decimal point");
  decimalPoint_ = MakeList(gx + groupWidth - 34, gy + 40, 30, kTapsDecimalPointLabels, std::size(kTapsDecimalPointLabels));
}

void TapsLoadDialog::BuildAutoGroup() {
  // Auto and Taps both start at kTapsTop (70 + 62 + 4 = 136); LayOutForFormat moves Taps below
  // Auto while Auto shows.
  constexpr int32_t gx = 4, gy = kTapsTop;
  autoGroup_ = MakeGroup(gx, gy, width - 8, kAutoGroupHeight, "Auto reading");
  const int32_t groupWidth = autoGroup_->width;
  arrayLabel_ = new Zell_Label(this, gx + 4, gy + 18, 74, kRow, "Array");
  // Made directly rather than through MakeList, because its items come from the reading in
  // ReadingChanged.
  array_ = new Zell_DropDown(this, gx + 82, gy + 18, groupWidth - 86, kRow);
  array_->onChange.Set(OnListChange, this);
  reading_ = new Zell_ListBox(this, gx + 4, gy + 40, groupWidth - 8, kReadingHeight);
  // The item height matches kReadingLineHeight, so three whole items fill the list inside its
  // frame.
  reading_->SetItemHeight(kReadingLineHeight);
}

void TapsLoadDialog::BuildTapsGroup() {
  constexpr int32_t gx = 4, gy = kTapsTop;
  // Fills down to 26 pixels above the bottom, leaving the button row at height-22; at kHeight 400
  // that is 400 - 26 - 136 = 238.
  auto* group = MakeGroup(gx, gy, width - 8, height - 26 - gy, "Taps");
  tapsGroup_ = group;
  table_ = new Zell_Grid(this, gx + 4, gy + 18, group->width - 8, group->height - 22, 6, 1);
  for (int32_t column = 0; column < 6; ++column) table_->SetColumnWidth(column, kTableColumnWidths[column]);
  // Row 0 stays in place while the values scroll, and OnCellPaint paints it as the header.
  table_->SetFrozenRows(1);
  table_->onCellPaint.Set(OnCellPaint, this);
  table_->SetOptions(Focusable);
}

void TapsLoadDialog::BuildButtons() {
  // Help sits at the left and OK and Cancel at the right; Paint writes the status line in the gap
  // between them.
  help_ = new Zell_TextButton(this, 4, height - 22, 60, kRow, "Help");
  ok_ = new Zell_TextButton(this, width - 128, height - 22, 60, kRow, "OK");
  cancel_ = new Zell_TextButton(this, width - 64, height - 22, 60, kRow, "Cancel");
  help_->onAction.Set(OnHelp, this);
  ok_->onAction.Set(OnOk, this);
  cancel_->onAction.Set(OnCancel, this);
}

void TapsLoadDialog::SetTabOrder() {
  // Indexes count from 1 in the listed order, so TAB goes from the file name through the lists and
  // table to the buttons.
  int32_t tab = 1;
  for (Zell_Window* control : std::initializer_list<Zell_Window*>{
           fileName_, browse_, fileRadio_, clipboardRadio_, refresh_, sourceFormat_, dataFormat_, available_,
           separator_, decimalPoint_, array_, reading_, table_, ok_, cancel_, help_}) {
    control->tabIndex = tab++;
    control->SetOptions(Focusable);
  }
}

std::string_view TapsLoadDialog::StatusLine() const {
  // When the controller is idle, its own text is returned as it is. Only progress is formatted,
  // into the mutable statusLine_, whose view stays valid until the next call; for example, 457
  // permille shows "45 %".
  if (!controller_.Busy()) return controller_.StatusText();
  statusLine_.Clear();
  AppendFormatted(statusLine_, "Reading the taps... %u %%", controller_.ProgressPermille() / 10);
  return statusLine_.View();
}

bool TapsLoadDialog::OnKey(KeyKind kind, uint32_t key) {
  // Keys no control took: Escape cancels, as the close box does.
  if (kind == KeyKind::kDown && key == kKeyEscape) {
    // The same result as Cancel and the close box.
    End(kTapsLoadCancel);
    return true;
  }
  return Zell_FrameWindow::OnKey(kind, key);
}

void TapsLoadDialog::Paint() {
  Zell_FrameWindow::Paint();
  std::string_view status = StatusLine();
  // An empty status draws nothing over the frame.
  if (status.empty()) return;
  SelectTextColour(0x00C0FF);
  // From x 68, just past Help (4 to 64), to width-132, just before OK at width-128, on the button
  // row.
  PlatformRect line{68, height - 22, width - 132, height - 4};
  PaintTextBox(status, TextFlags::kLeft | TextFlags::kMiddle, line);
}

// ---- What the controller shows ----------------------------------------------

void TapsLoadDialog::ShowFailure(const char* title, const char* text) { ShowMessageBox(this, title, text, kBoxOk); }

void TapsLoadDialog::ValuesChanged() {
  const uint64_t rows = controller_.Values().TableRows();
  // Clamped because the grid counts rows in int32_t, while the controller counts them in 64 bits.
  table_->SetRowCount(static_cast<int32_t>(std::min<uint64_t>(rows, INT32_MAX)));
  table_->Invalidate();
  // Keeps the list in step with the controller's data format after each load.
  dataFormat_->SelectItem(static_cast<int32_t>(controller_.DataFormat()));
}

void TapsLoadDialog::ChoicesChanged() {
  const TapsParseSettings& settings = controller_.Settings();
  const bool file = controller_.Source() == TapsLoadSource::kFile;
  fileRadio_->SetChecked(file);
  clipboardRadio_->SetChecked(!file);
  fileName_->SetEnabled(file);
  browse_->SetEnabled(file);
  // A name being typed is not overwritten while the field has focus.
  if (!fileName_->HasFocus()) fileName_->SetText(controller_.FileName());
  sourceFormat_->SelectItem(static_cast<int32_t>(settings.sourceFormat));
  available_->SelectItem(static_cast<int32_t>(settings.available));
  separator_->SelectItem(static_cast<int32_t>(settings.separator));
  decimalPoint_->SelectItem(static_cast<int32_t>(settings.decimalPoint));
  // A C/C++ initialiser fixes both: "," between values, "." in them.
  const bool text = settings.sourceFormat == kTapsSourceText;
  for (Zell_Window* control : std::initializer_list<Zell_Window*>{separatorLabel_, separator_, decimalPointLabel_,
                                                                  decimalPoint_}) {
    control->SetEnabled(text);
  }
  // Runs on every choice change; LayOutForFormat returns early when nothing needs to move.
  LayOutForFormat();
}

void TapsLoadDialog::LayOutForFormat() {
  const bool autoFormat = controller_.Settings().sourceFormat == kTapsSourceAuto;
  // With Auto, the table starts at 136 + 91 + 4 = 231; otherwise it starts at 136.
  const int32_t top = autoFormat ? kTapsTop + kAutoGroupHeight + 4 : kTapsTop;
  // Already laid out for this format: skipping here avoids a full repaint.
  if (autoFormat == autoGroup_->IsVisible() && tapsGroup_->y == top) return;
  for (Zell_Window* control : std::initializer_list<Zell_Window*>{autoGroup_, arrayLabel_, array_, reading_}) {
    if (autoFormat) {
      control->Show();
    } else {
      control->Hide();
    }
  }
  // The Taps group keeps its bottom edge and only its top moves; at kHeight it is 400 - 26 - 231 =
  // 143 high with Auto.
  tapsGroup_->SetBounds(4, top, width - 8, height - 26 - top);
  // x 8 is the group's 4 plus the 4-pixel inset used in BuildTapsGroup.
  table_->SetBounds(8, top + 18, tapsGroup_->width - 8, tapsGroup_->height - 22);
  Invalidate(true);
}

// The status is painted by the dialog itself in Paint, so a repaint is all it needs.
void TapsLoadDialog::StatusChanged() { Invalidate(); }

void TapsLoadDialog::ReadingChanged() {
  const TapsAutoReading& reading = controller_.AutoReading();
  ZoneVector<TextString> texts;
  for (const TapsAutoCandidate& candidate : reading.candidates) {
    TextString& item = texts.emplace_back(candidate.name.View());
    AppendFormatted(item, " (%lu value%s, line %u%s)", static_cast<uint64_t>(candidate.itemCount),
                    candidate.itemCount == 1 ? "" : "s", candidate.line, candidate.Usable() ? "" : ", not all numbers");
  }
  ZoneVector<std::string_view> views;
  // The views point into texts, which stays unchanged until array_ has been given them.
  for (const TextString& text : texts) views.push_back(text.View());
  array_->SetItems(views);
  array_->SelectItem(reading.chosen);
  // One sequence is no choice; it is still shown, as what was taken.
  const bool choice = reading.candidates.size() > 1;
  arrayLabel_->SetEnabled(choice);
  array_->SetEnabled(choice);

  texts.clear();
  // The text width left once padding, the scroll bar and a 4-pixel margin are taken off, so
  // wrapped lines fit even when the scroll bar shows.
  const int32_t limit = reading_->ItemArea().Width() - reading_->ItemPadding() - Zell_ListBox::kScrollBarWidth - 4;
  // Why nothing was loaded comes first, in view; then the rest in order.
  for (const bool errors : {true, false}) {
    for (const TapsAutoMessage& message : reading.messages) {
      if ((message.severity == TapsAutoSeverity::kError) != errors) continue;
      AppendWrapped(*reading_, ReadingMessageText(message).View(), limit, texts);
    }
  }
  views.clear();
  for (const TextString& text : texts) views.push_back(text.View());
  reading_->SetItems(views);
  // Nothing is selected and the list is scrolled to the top, so the first line, an error when
  // there is one, is in view.
  reading_->SelectItem(-1);
  reading_->SetTopItem(0);
}

// ---- Control callbacks --------------------------------------------------------

void TapsLoadDialog::OnSourceRadio(void* context, Zell_Window* sender) {
  auto* dialog = static_cast<TapsLoadDialog*>(context);
  // Any sender other than the file radio counts as Clipboard.
  dialog->controller_.SelectSource(sender == dialog->fileRadio_ ? TapsLoadSource::kFile : TapsLoadSource::kClipboard);
}

void TapsLoadDialog::CommitFileName() {
  // Stored before the controller call, so the focus-leave comparison in OnFileNameFocus sees the
  // new name.
  committedName_ = TextString(fileName_->Text());
  controller_.CommitFileName(committedName_.View());
}

void TapsLoadDialog::OnFileNameEnter(void* context, Zell_Window*) {
  static_cast<TapsLoadDialog*>(context)->CommitFileName();
}

void TapsLoadDialog::OnFileNameFocus(void* context, Zell_Window* sender) {
  auto* dialog = static_cast<TapsLoadDialog*>(context);
  // Leaving the field commits a name that was changed in it.
  if (!sender->HasFocus() && sender->Text() != dialog->committedName_.View()) dialog->CommitFileName();
}

void TapsLoadDialog::OnBrowse(void* context, Zell_Window*) {
  auto* dialog = static_cast<TapsLoadDialog*>(context);
  FileRequest request;
  request.title = TextString("Select the File with Taps Values");
  request.filterTitles.push_back(TextString("All files (*.*)"));
  request.filterPatterns.push_back(TextString("*.*"));
  // The field's current text is offered as the starting name.
  request.fileNames.push_back(TextString(dialog->fileName_->Text()));
  request.flags = kFilePathMustExist | kFileNoChangeDir;
  WindowWatch watch(dialog);
  // The watch tells whether the dialog survived the nested file dialog; if it did not, or the
  // dialog was cancelled or gave no name, nothing is touched.
  if (!ShowFileDialog(request, dialog, false) || !watch.Alive() || request.fileNames.empty()) return;
  dialog->fileName_->SetText(request.fileNames[0].View());
  // A browsed name is committed at once, without waiting for Enter or a focus change.
  dialog->CommitFileName();
}

void TapsLoadDialog::OnRefresh(void* context, Zell_Window*) { static_cast<TapsLoadDialog*>(context)->controller_.Refresh(); }

void TapsLoadDialog::OnListChange(void* context, Zell_Window* sender) {
  auto* dialog = static_cast<TapsLoadDialog*>(context);
  TapsLoadController& controller = dialog->controller_;
  // The selected item's index; by MakeList's ordering it is the choice's value.
  const auto index = static_cast<uint32_t>(static_cast<Zell_DropDown*>(sender)->Selected());
  if (sender == dialog->sourceFormat_) {
    controller.SelectSourceFormat(index);
  } else if (sender == dialog->dataFormat_) {
    controller.SelectDataFormat(index);
  } else if (sender == dialog->available_) {
    controller.SelectAvailable(index);
  } else if (sender == dialog->separator_) {
    controller.SelectSeparator(index);
  } else if (sender == dialog->decimalPoint_) {
    controller.SelectDecimalPoint(index);
  } else if (sender == dialog->array_) {
    // The array choice goes back to a signed index.
    controller.SelectArray(static_cast<int32_t>(index));
  }
}

void TapsLoadDialog::OnCellPaint(void* context, Zell_Window* sender, GridCell cell, const PlatformRect& box) {
  auto* dialog = static_cast<TapsLoadDialog*>(context);
  auto* grid = static_cast<Zell_Grid*>(sender);
  TextString text;
  // The text is built afresh for each paint, from the controller's values in the session's number
  // format.
  dialog->controller_.Values().AppendTableCell(text, static_cast<uint64_t>(cell.row), static_cast<uint32_t>(cell.column),
                                               dialog->session_.NumberFormat());
  // Empty cells draw nothing.
  if (text.Empty()) return;
  const bool header = cell.row == 0;
  grid->SelectTextColour(header ? kHeaderTextColour : kValueTextColour);
  // Headers centred, numbers right-aligned a little off the line; a text
  // wider than its cell keeps its start in view.
  PlatformRect inner{box.left + 2, box.top, box.right - 3, box.bottom};
  TextFlags alignment = header ? TextFlags::kCentre : TextFlags::kRight;
  // For example, a 100-pixel number in an 87-pixel inner box is drawn from the left, so its start
  // stays visible.
  if (grid->MeasureText(text.View()) > inner.Width()) alignment = TextFlags::kLeft;
  grid->PaintTextBox(text.View(), alignment | TextFlags::kMiddle, inner);
}

void TapsLoadDialog::OnHelp(void*, Zell_Window*) { OpenHelpTopic(kTapsLoadHelpTopic); }

void TapsLoadDialog::End(int32_t result) {
  // The controller learns the result before the modal loop ends.
  controller_.Finish(result);
  EndModal(result);
}

void TapsLoadDialog::OnOk(void* context, Zell_Window*) { static_cast<TapsLoadDialog*>(context)->End(kTapsLoadOk); }

void TapsLoadDialog::OnCancel(void* context, Zell_Window*) {
  static_cast<TapsLoadDialog*>(context)->End(kTapsLoadCancel);
}

bool TapsLoadDialog::OnCloseRequest(void* context, Zell_Window*) {
  static_cast<TapsLoadDialog*>(context)->End(kTapsLoadCancel);
  return true;  // the run is over; RunModal takes the window away
}

int32_t ShowTapsLoadDialog(Zell_Window* owner, FilterSession& session, SettingsRecord& settings) {
  // The window is not deleted here; as OnCloseRequest notes, RunModal takes it away when the run
  // ends.
  return (new TapsLoadDialog(owner, session, settings))->RunModal();
}

}  // namespace tapsmith
