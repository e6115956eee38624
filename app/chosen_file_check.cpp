#include "app/chosen_file_check.h"

#include <string>
#include <vector>

#include "app/app_runtime.h"
#include "cards/card_file.h"
#include "runtime/window_runtime.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"

namespace quillet::app {

bool ChosenFileIsDamaged(std::span<const char> nameVariable) {
  cards::CardFile probe(std::string_view(nameVariable.data(), nameVariable.size()), cards::FileKind::Card,
                        nameVariable.size());
  // A command posts nothing when it succeeds: nothing earlier may be taken
  // for its outcome.
  tables::clearPostedError();
  const bool damaged = probe.run(tables::kSendCommand, "VALIDATEFILE").code == tables::kFileDamaged;
  probe.release();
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
