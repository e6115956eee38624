#include "app/card_file_commands.h"

#include <optional>
#include <string>
#include <string_view>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_details.h"
#include "app/card_list.h"
#include "app/chosen_file_check.h"
#include "app/command_states.h"
#include "app/error_state.h"
#include "app/field_text.h"
#include "app/file_to_make.h"
#include "app/main_procedure.h"
#include "app/table_calls.h"
#include "app/undo_list.h"
#include "app/unsaved_changes.h"
#include "base/fixed_text.h"
#include "cards/card_file_names.h"
#include "cards/details_copy.h"
#include "cards/exchange_steps.h"
#include "cards/new_card_file.h"
#include "cards/now.h"
#include "cards/profile_entry.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/window_runtime.h"
#include "tables/error_codes.h"
#include "tables/file_names.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "tables/table_state.h"

namespace quillet::app {

namespace control = runtime::control;

namespace {

constexpr std::string_view kTitle = "Quillet - A Personal Card File";
constexpr std::string_view kNewFileHint =
    "No card file yet? Cancel here, then choose File > New Quillet File... to start one.";

void ShowTitle(std::string_view name) { Runtime().setCaption(0, std::string(kTitle) + " (" + std::string(name) + ")"); }

// Opens the card file for reading and writing, others kept from writing;
// when the user may not write it, for reading only. Posts the outcome.
void OpenNamedCardFile() {
  AppState& s = App();
  s.CardFileReadOnly = false;
  CardFileCall(tables::kOpenTable, tables::kModeOpenDenyWrite);
  if (LastError().code == tables::kAccessDenied) {
    CardFileCall(tables::kOpenTable, tables::kModeReadDenyWrite);
    s.CardFileReadOnly = LastError().code == 0;
  }
}

// No card file is loaded: nothing of the one loaded before stays listed or
// in the form, and the title names none.
void ShowNoCardFile() {
  AppState& s = App();
  s.CardList.free();
  s.ShownList.free();
  ShowNoCard();
  ShowTitle("");
}

// The file dialog has put its choice into `name`. While the question about
// unsaved changes is asked and a save runs, the name is the one of the file
// in use again; it takes the choice when the command goes on.
bool settleChangesBeforeUsing(std::span<char> name, const std::string& previous) {
  const std::string chosen = clipped(name);
  base::assignFixed(name, previous);
  if (!AskToSaveChanges()) return false;
  base::assignFixed(name, chosen);
  return true;
}

}  // namespace

void LoadCardFile() {
  AppState& s = App();
  // The name of the file on disk: what the title, the profile and the
  // dialogs show from now on.
  base::assignFixed(s.CardFileName, cards::NameToOpen(clipped(s.CardFileName)));
  ForgetEditsOfLoadedFile();
  ResetListsForLoad();
  OpenNamedCardFile();
  if (!CardFileIsOpen()) {
    // The user learns why (a first start names no file: nothing to say),
    // and chooses another file next.
    const std::uint16_t code = static_cast<std::uint16_t>(LastError().code);
    ShowNoCardFile();
    if (!clipped(s.CardFileName).empty()) ShowOpenFailure(clipped(s.CardFileName), code);
    Runtime().postEvent(runtime::event::Accepted, control::OpenFileItem);
    SetCardFileCommands(false);
    return;
  }
  OpenCardDetails();
  ShowTitle(clipped(s.CardFileName));
  Runtime().writeProfile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey, clipped(s.CardFileName));
  SetCardFileCommands(true);
  BuildListsAtLoad();
}

void CloseCardFile() {
  CloseCardDetails();
  CardFileCall(tables::kCloseTable);
}

bool CardFileIsOpen() {
  const tables::TableState* state = tables::findTableState(App().CardFile);
  return state != nullptr && state->isOpen();
}

void NewCardFile() {
  AppState& s = App();
  const std::string previous = clipped(s.CardFileName);
  if (!ChooseFileToMake("Create a New Quillet File", cards::kCardFileFilter, s.CardFileName,
                        [&s] { return CompletedFileName(clipped(s.CardFileName)); }) ||
      !settleChangesBeforeUsing(s.CardFileName, previous))
    return;
  base::assignFixed(s.CardFileName, cards::NameToMake(clipped(s.CardFileName)));
  CloseCardFile();
  // The file is made under a hidden name and takes its name complete: a
  // link planted there by another user is refused, not followed.
  const bool made = cards::MakeCardFile(s.CardFileName, cards::now(), [](const cards::ExchangeFailure& f) {
    PostError(f.code, f.text);
    ReportFailure(f.message);
  });
  // A file that was not made leaves the program on the one it had.
  if (!made) base::assignFixed(s.CardFileName, previous);
  LoadCardFile();
}

void OpenCardFile() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  // A new user meets this dialog first: it says how to start a card file.
  rt.setFileDialogHint(kNewFileHint);
  const std::string previous = clipped(s.CardFileName);
  if (!rt.fileDialog("Open a Diffferent Quillet File", cards::kCardFileFilter, runtime::Binding::text(s.CardFileName),
                     runtime::FileDialogStyle::Open))
    return;
  base::assignFixed(s.CardFileName, cards::NameToOpen(clipped(s.CardFileName)));
  // A file that cannot be loaded (missing, no card file, damaged, in use) is
  // refused before the card file in use is given up (and before the form's
  // edits are asked about): the program goes on with it and with the form
  // as it was.
  if (std::uint16_t problem = ChosenCardFileProblem(s.CardFileName)) {
    ShowOpenFailure(clipped(s.CardFileName), problem);
    base::assignFixed(s.CardFileName, previous);
    if (!CardFileIsOpen()) rt.postEvent(runtime::event::Accepted, control::OpenFileItem);
    return;
  }
  if (!settleChangesBeforeUsing(s.CardFileName, previous)) return;
  CloseCardFile();
  LoadCardFile();
}

void SaveCardFileAs() {
  AppState& s = App();
  const std::string previous = clipped(s.ChangeFileName);
  if (!ChooseFileToMake("Save Quillet File As ...", cards::kCardFileFilter, s.ChangeFileName,
                        [&s] { return CompletedFileName(clipped(s.ChangeFileName)); }) ||
      !settleChangesBeforeUsing(s.ChangeFileName, previous))
    return;
  std::string target = cards::NameToMake(clipped(s.ChangeFileName));
  const std::optional<std::string> source = cards::exchange::PhysicalPath(s.CardFile);
  CloseCardDetails();
  CardFileCall(tables::kCloseTable);
  ReportFailure("Can't Close Quillet");
  TableCall(s.CardFile, tables::kCopyTable, target);
  ReportFailure("Can't Copy Quillet");
  // The copy's details beside it, whole or not at all, as the card file.
  std::string copied;
  if (LastError().code == 0 && source && !tables::hasTableSeparator(target) &&
      tables::completeFileName(target, copied) == 0)
    (void)cards::CopyDetailsFile(*source, copied, [](const cards::ExchangeFailure& f) {
      PostError(f.code, f.text);
      ReportFailure(f.message);
    });
  // A failed copy leaves the program on its source file instead of moving
  // on to a name that holds no copy.
  if (LastError().code == 0) base::assignFixed(s.CardFileName, target);
  LoadCardFile();
}

}  // namespace quillet::app
