#include "app/chosen_file_check.h"

#include <string>
#include <vector>

#include "app/app_runtime.h"
#include "cards/card_declarations.h"
#include "cards/records.h"
#include "runtime/window_runtime.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"
#include "tables/table_declaration.h"
#include "tables/table_operation.h"

namespace quillet::app {

bool ChosenFileIsDamaged(std::span<const char> nameVariable) {
  std::vector<char> name(nameVariable.begin(), nameVariable.end());
  cards::CardRecord record;
  cards::ClearRecord(record);
  tables::TableDeclaration probe = cards::CardFileDeclaration(name, record);
  // A command posts nothing when it succeeds: nothing earlier may be taken
  // for its outcome.
  tables::clearPostedError();
  tables::pushText("VALIDATEFILE");
  tables::tableOperation(tables::kSendCommand, probe);
  const bool damaged = tables::errorCode() == tables::kFileDamaged;
  if (tables::findTableState(probe)) tables::discardTableState(probe);
  // Nor does the check leave anything posted for the next such operation
  // (a record count) to seem to fail with.
  tables::clearPostedError();
  return damaged;
}

void ShowDamagedFile(std::string_view name) {
  Runtime().messageBox(std::string(name) + ": the file is damaged.|Nothing was read from it or written to it.",
                       "Can't Open Quillet File", runtime::MessageIcon::Exclamation, runtime::ButtonOk);
}

}  // namespace quillet::app
