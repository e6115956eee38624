#include "app/main_procedure.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_runtime.h"
#include "app/address_books.h"
#include "app/app_state.h"
#include "app/chosen_file_check.h"
#include "app/dispatch.h"
#include "app/error_state.h"
#include "app/field_text.h"
#include "app/handlers.h"
#include "base/fixed_text.h"
#include "cards/card_file_names.h"
#include "cards/profile_entry.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/window_runtime.h"

namespace quillet::app {

using runtime::Binding;
namespace control = runtime::control;

namespace {

constexpr const char* kHelpFile = "Quillet.hlp";
constexpr const char* kProgramIcon = "~Quillet.ico";

// The main window's bound variables, in the order of its layout.
std::vector<Binding> MainWindowBindings(AppState& s) {
  // The bindings point into AppState, so that object must outlive the window.
  return {Binding::shortNumber(&s.TabSheetValue), Binding::longNumber(&s.LetterChoice),
          Binding::list(&s.CardList),             Binding::text(s.QLT.LASTNAME),
          Binding::text(s.QLT.FIRSTNAME),         Binding::text(s.QLT.COMPANY),
          Binding::byte(&s.QLT.LISTBYCOMPANY),     Binding::text(s.QLT.CATEGORY),
          Binding::list(&s.CategoryList),         Binding::text(s.QLT.CONTENTS),
          Binding::text(s.QLT.PHONES)};
}

}  // namespace

void MainProcedure(std::string_view startFile) {
  runtime::WindowRuntime& rt = Runtime();
  // An address book named at the start is offered for import into the
  // card file the program goes on with.
  const bool addressBook = IsAddressBookName(startFile);
  const std::string_view cardFile = addressBook ? std::string_view() : startFile;
  AppState& s = App();
  if (!rt.openWindow(runtime::kWindowDescription, runtime::kMainWindow, MainWindowBindings(s))) return;
  rt.setHelpFile(kHelpFile);
  rt.setWindowIcon(kProgramIcon);
  rt.disable(control::UndoButton);
  rt.disable(control::UndoItem);
  rt.select(control::AllTab);
  const std::string remembered = rt.readProfile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey, "");
  base::assignFixed(s.CardFileName, cardFile.empty() ? remembered : cards::NameToOpen(cardFile));
  // A card file named at the start that cannot be loaded is named in a
  // box (the desktop shows no standard error), and the program goes on
  // with the one it remembers.
  if (!cardFile.empty()) {
    if (std::uint16_t problem = ChosenCardFileProblem(s.CardFileName)) {
      ShowOpenFailure(clipped(s.CardFileName), problem);
      base::assignFixed(s.CardFileName, remembered);
    }
  }
  LoadCardFile();
  if (addressBook) OfferAddressBookImport(std::string(startFile));

  runtime::LoopEvent event;
  while (rt.eventLoopPass(event)) Dispatch(event);

  CloseCardFile();
  rt.closeWindow();
}

void ReportFailure(std::string_view message) {
  const PostedError& error = LastError();
  // Code 0 means success, so a caller may call this without testing first.
  if (error.code == 0) return;
  Runtime().messageBox("          " + error.text, message, runtime::MessageIcon::Information, runtime::ButtonOk);
}

}  // namespace quillet::app
