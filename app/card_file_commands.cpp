#include "app/card_file_commands.h"

#include <string>
#include <string_view>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_list.h"
#include "app/chosen_file_check.h"
#include "app/command_states.h"
#include "app/error_state.h"
#include "app/field_text.h"
#include "app/file_to_make.h"
#include "app/main_procedure.h"
#include "app/profile_entry.h"
#include "app/table_calls.h"
#include "app/undo_list.h"
#include "app/unsaved_changes.h"
#include "cards/now.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/window_runtime.h"
#include "tables/error_codes.h"
#include "tables/file_names.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "tables/table_state.h"
#include "ui/fixed_text.h"

namespace quillet::app {

namespace control = runtime::control;

namespace {

constexpr std::string_view kTitle = "Quillet - A Personal Card File";
constexpr std::string_view kFilter = "Quillet|*.qlt|ALL|*.*";
constexpr std::string_view kNewFileHint =
    "No card file yet? Cancel here, then choose File > New Quillet File... to start one.";

// The name Save As copies to and loads next. The copy of a name without
// extension takes the card file's, so the name gets it here too: the load
// would otherwise look for the default extension and miss the copy.
std::string copyTarget(const AppState& s) {
  std::string target = clipped(s.ChangeFileName);
  std::string source;
  if (target.empty() || target.back() == '.' || tables::hasExtension(target) || tables::namesDirectory(target) ||
      tables::hasTableSeparator(target) ||
      tables::completeFileName(tables::splitTableName(clipped(s.CardFileName)).file, source) != 0)
    return target;
  std::string_view base = tables::baseName(source);
  std::size_t dot = base.rfind('.');
  return dot == std::string_view::npos ? target : target + std::string(base.substr(dot));
}

// The file dialog has put its choice into `name`. While the question about
// unsaved changes is asked and a save runs, the name is the one of the file
// in use again; it takes the choice when the command goes on.
bool settleChangesBeforeUsing(std::span<char> name, const std::string& previous) {
  const std::string chosen = clipped(name);
  ui::assignFixed(name, previous);
  if (!AskToSaveChanges()) return false;
  ui::assignFixed(name, chosen);
  return true;
}

}  // namespace

void LoadCardFile() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  rt.setCaption(0, std::string(kTitle) + " (" + clipped(s.CardFileName) + ")");
  ForgetEditsOfLoadedFile();
  ResetListsForLoad();
  CardFileCall(tables::kOpenTable, tables::kModeOpenDenyWrite);
  if (LastError().code != 0) {
    if (LastError().code == tables::kFileDamaged) ShowDamagedFile(clipped(s.CardFileName));
    // Another copy of the program (or another program) has the file open:
    // say so, or the open dialog alone would leave the user guessing.
    if (LastError().code == tables::kFileAlreadyLocked)
      rt.messageBox(clipped(s.CardFileName) + "|is in use by another copy of Quillet or by another program.|" +
                        "Close it there, or open another card file.",
                    "Can't Open Quillet File", runtime::MessageIcon::Exclamation, runtime::ButtonOk);
    rt.postEvent(runtime::event::Accepted, control::OpenFileItem);
    SetCardFileCommands(false);
    return;
  }
  rt.writeProfile(kProfileFile, kProfileSection, kProfileKey, clipped(s.CardFileName));
  SetCardFileCommands(true);
  BuildListsAtLoad();
}

void CloseCardFile() { CardFileCall(tables::kCloseTable); }

bool CardFileIsOpen() {
  const tables::TableState* state = tables::findTableState(App().CardFile);
  return state != nullptr && state->isOpen();
}

void NewCardFile() {
  AppState& s = App();
  const std::string previous = clipped(s.CardFileName);
  // The create completes the name as the table layer completes every name.
  if (!ChooseFileToMake("Create a New Quillet File", kFilter, s.CardFileName,
                        [&s] { return CompletedFileName(clipped(s.CardFileName)); }) ||
      !settleChangesBeforeUsing(s.CardFileName, previous))
    return;
  CloseCardFile();
  CardFileCall(tables::kCreateTable);
  ReportFailure("Can't Create File");
  CardFileCall(tables::kOpenTable, tables::kModeOpenDenyWrite);
  ReportFailure("Can't Open New File");
  // The header is written from the record buffer; a load that fails next
  // leaves the form as it was, so the buffer must hold the form's card.
  const cards::CardRecord form = s.QLT;
  cards::ClearRecord(s.QLT);
  cards::Stamp now = cards::now();
  s.QLT.setCreated(now);
  s.QLT.setChanged(now);
  CardFileCall(tables::kAddRecord);
  ReportFailure("Can't Add First Record");
  CloseCardFile();
  s.QLT = form;
  LoadCardFile();
}

void OpenCardFile() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  // A new user meets this dialog first: it says how to start a card file.
  rt.setFileDialogHint(kNewFileHint);
  const std::string previous = clipped(s.CardFileName);
  if (!rt.fileDialog("Open a Diffferent Quillet File", kFilter, runtime::Binding::text(s.CardFileName),
                     runtime::FileDialogStyle::Open))
    return;
  // A damaged file is refused before the card file in use is given up (and
  // before the form's edits are asked about): the program goes on with it
  // and with the form as it was.
  if (ChosenFileIsDamaged(s.CardFileName)) {
    ShowDamagedFile(clipped(s.CardFileName));
    ui::assignFixed(s.CardFileName, previous);
    return;
  }
  if (!settleChangesBeforeUsing(s.CardFileName, previous)) return;
  CloseCardFile();
  LoadCardFile();
}

void SaveCardFileAs() {
  AppState& s = App();
  const std::string previous = clipped(s.ChangeFileName);
  if (!ChooseFileToMake("Save Quillet File As ...", kFilter, s.ChangeFileName,
                        [&s] { return CompletedFileName(copyTarget(s)); }) ||
      !settleChangesBeforeUsing(s.ChangeFileName, previous))
    return;
  std::string target = copyTarget(s);
  CardFileCall(tables::kCloseTable);
  ReportFailure("Can't Close Quillet");
  TableCall(s.CardFile, tables::kCopyTable, target);
  ReportFailure("Can't Copy Quillet");
  // A failed copy leaves the program on its source file instead of moving
  // on to a name that holds no copy.
  if (LastError().code == 0) ui::assignFixed(s.CardFileName, target);
  LoadCardFile();
}

}  // namespace quillet::app
