// The change exchange commands of the window: export, import and the
// last-export dialog. The work itself is the card library's, shared with
// quillet-tool; these handlers ask for the file, show the summaries, keep
// the last export stamp in the state and show the card again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_file_commands.h"
#include "app/card_list.h"
#include "app/change_exchange.h"
#include "app/chosen_file_check.h"
#include "app/error_state.h"
#include "app/field_text.h"
#include "app/file_to_make.h"
#include "app/find.h"
#include "app/main_procedure.h"
#include "app/table_calls.h"
#include "app/unsaved_changes.h"
#include "base/fixed_text.h"
#include "cards/card_file_names.h"
#include "cards/change_exchange.h"
#include "cards/now.h"
#include "clock/standard_date.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/window_runtime.h"
#include "tables/error_codes.h"
#include "tables/file_names.h"
#include "tables/operation_codes.h"
#include "ui/date_time_picture.h"

namespace quillet::app {

namespace dialog = runtime::export_dialog;

namespace {

constexpr std::string_view kAllCategories = "ALL";
constexpr std::string_view kDialogTitle = "Set Last Export Date and Time";

cards::ExchangeFiles Files(AppState& s) { return {s.CardFile, s.QLT, s.ChangeFile, s.CHG, &s.Details}; }

// A failure of the exchange, shown as every failed file operation is.
void Report(const cards::ExchangeFailure& failure) {
  PostError(failure.code, failure.text);
  ReportFailure(failure.message);
}

// The summary box: its lines with an empty line between them.
void ShowSummary(const std::vector<std::string>& lines, std::string_view caption) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "||") + line;
  Runtime().messageBox(text, caption, runtime::MessageIcon::None, runtime::ButtonOk);
}

// The scans read other records into the card buffer: the shown card comes
// back into the buffer and the form. Edits not yet saved stay in the form
// (`before` is the buffer as it was), and so does the buffer of an empty
// list, which would otherwise keep the header.
void ShowCurrentCardAgain(const cards::CardRecord& before) {
  AppState& s = App();
  CardFileCall(tables::kGetByPointer, s.CurrentPosition);
  if (s.CardChanged == 1 || s.CardList.count() == 0) {
    s.QLT = before;
    return;
  }
  ShowSelectedCard();
}

bool ChooseChangeFile(std::string_view title, runtime::FileDialogStyle style) {
  AppState& s = App();
  // Save As leaves the card file's own name here: it is proposed as no change file.
  std::string card;
  const std::string change = CompletedFileName(clipped(s.ChangeFileName));
  if (!change.empty() &&
      tables::completeFileName(tables::splitTableName(clipped(s.CardFileName)).file, card) == 0 &&
      change == card)
    base::blankFixed(s.ChangeFileName);
  // A change file made from a name without an extension is NAME.qlt, and
  // the question before a file is replaced names that file.
  if (style == runtime::FileDialogStyle::Save) {
    if (!ChooseFileToMake(title, cards::kCardFileFilter, s.ChangeFileName,
                          [&s] { return CompletedFileName(clipped(s.ChangeFileName)); }))
      return false;
    base::assignFixed(s.ChangeFileName, cards::NameToMake(clipped(s.ChangeFileName)));
    return true;
  }
  if (!Runtime().fileDialog(title, cards::kCardFileFilter, runtime::Binding::text(s.ChangeFileName), style))
    return false;
  base::assignFixed(s.ChangeFileName, cards::NameToOpen(clipped(s.ChangeFileName)));
  return true;
}

// The stamp the card file holds, in words no order of day and month can
// misread: "Stored: 6 January 2025, 9:00".
std::string StoredStampText(std::int32_t date, std::int32_t time) {
  const std::string day = clock::dateWithMonthName(date);
  if (day.empty()) return "Stored: no date (every card is exported)";
  return "Stored: " + day + ", " + std::string(base::left(ui::formatTime(time, ui::timePicture())));
}

// OK of the dialog: the typed stamp becomes the header's changed stamp. A
// date or time that does not read as one is refused and the dialog stays.
bool AcceptTypedStamp(AppState& s) {
  runtime::WindowRuntime& rt = Runtime();
  if (s.LastExportDate == clock::kInvalidValue || s.LastExportTime == clock::kInvalidValue) {
    rt.messageBox("Enter a real date as month/day/year, such as 12/31/2026, and a time as hours:minutes.", kDialogTitle,
                  runtime::MessageIcon::Exclamation, runtime::ButtonOk);
    rt.select(s.LastExportDate == clock::kInvalidValue ? dialog::DateEntry : dialog::TimeEntry);
    return false;
  }
  cards::SetLastExportStamp(s.CardFile, s.QLT, s.HeaderPosition, {s.LastExportDate, s.LastExportTime}, Report);
  return true;
}

// Cancel of the dialog: the stamp shown next time is the file's again.
void RestoreStampFromFile(AppState& s) {
  CardFileCall(tables::kGetByPointer, s.HeaderPosition);
  ReportFailure(cards::exchange_message::GetFirstRecord);
  if (LastError().code != 0) return;
  s.LastExportDate = s.QLT.CHANGEDDATE;
  s.LastExportTime = s.QLT.CHANGEDTIME;
}

}  // namespace

void LastExportDialog() {
  AppState& s = App();
  const cards::CardRecord before = s.QLT;
  runtime::WindowRuntime& rt = Runtime();
  if (!rt.openWindow(runtime::kWindowDescription, runtime::kExportDialog,
                     {runtime::Binding::longNumber(&s.LastExportDate), runtime::Binding::longNumber(&s.LastExportTime)}))
    return;
  rt.setCaption(dialog::StoredStampString, StoredStampText(s.LastExportDate, s.LastExportTime));
  runtime::LoopEvent event;
  while (rt.eventLoopPass(event)) {
    // Closing the dialog by its frame or Escape is its Cancel: a stamp typed
    // and left must not stay behind for the next export.
    const bool closed = event.event == runtime::event::CloseWindow;
    if (event.event != runtime::event::Accepted && !closed) continue;
    if (!closed && event.control == dialog::ExportOkButton && AcceptTypedStamp(s)) rt.endLoop();
    if (closed || event.control == dialog::ExportCancelButton) {
      RestoreStampFromFile(s);
      rt.endLoop();
    }
  }
  rt.closeWindow();
  ShowCurrentCardAgain(before);
}

void ExportChangesCommand() {
  AppState& s = App();
  if (!ChooseChangeFile("Export Quillet Changes", runtime::FileDialogStyle::Save)) return;
  const cards::CardRecord before = s.QLT;
  std::string_view current = view(s.CurrentCategory);
  // The result tab of a find is no category: its export is of every card.
  std::optional<std::string_view> category;
  if (base::clip(current) != kAllCategories && !ShowingFindResults()) category = current;
  cards::ExchangeFiles files = Files(s);
  cards::ExportResult result =
      cards::ExportChanges(files, {s.LastExportDate, s.LastExportTime}, category, cards::now(), Report);
  if (result.complete) {
    ShowSummary(cards::SummaryLines(result), "Export Complete");
    if (std::optional<cards::Stamp> moved =
            cards::MoveStampPastExport(s.CardFile, s.QLT, s.HeaderPosition, result, cards::now(), Report, &s.Details)) {
      s.LastExportDate = moved->date;
      s.LastExportTime = moved->time;
    }
  }
  ShowCurrentCardAgain(before);
}

void ImportChangesCommand() {
  AppState& s = App();
  if (!ChooseChangeFile("Import Quillet Changes", runtime::FileDialogStyle::Open)) return;
  // A damaged change file changes nothing: it is refused before the form's
  // edits are asked about, and they stay as they are.
  if (HasUnsavedChanges() && ChosenFileIsDamaged(s.ChangeFileName)) {
    PostError(tables::kFileDamaged);
    ReportFailure(cards::exchange_message::OpenImportFile);
    return;
  }
  // The import may replace the shown card, and the load after it does.
  if (!AskToSaveChanges()) return;
  cards::ExchangeFiles files = Files(s);
  cards::ImportResult result = cards::ImportChanges(files, Report);
  // A change file that could not be opened or read has changed nothing.
  if (!result.opened) return;
  ShowSummary(cards::SummaryLines(result), "Import Complete");
  CloseCardFile();
  LoadCardFile();
}

}  // namespace quillet::app
