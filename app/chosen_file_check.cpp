#include "app/chosen_file_check.h"

#include <string>
#include <vector>

#include "app/app_runtime.h"
#include "cards/card_declarations.h"
#include "cards/records.h"
#include "runtime/window_runtime.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_declaration.h"
#include "tables/table_operation.h"

namespace quillet::app {
namespace {

constexpr int kCreatedKey = 0;  // the card table's one key

std::uint16_t Run(tables::TableDeclaration& table, std::uint16_t code, std::int32_t number = 0) {
  tables::OperationArgs args;
  args.key = kCreatedKey;
  args.numbers[0] = number;
  tables::tableOperation(code, table, args);
  return tables::errorCode();
}

// Reads on from the start set by `start` until the scan ends or fails.
std::uint16_t Scan(tables::TableDeclaration& table, std::uint16_t start) {
  if (std::uint16_t code = Run(table, start); code != tables::kOk) return code;
  std::uint16_t code = tables::kOk;
  while ((code = Run(table, tables::kNextRecord)) == tables::kOk) {
  }
  return code == tables::kRecordNotAvailable ? tables::kOk : code;
}

}  // namespace

bool ChosenFileIsDamaged(std::span<const char> nameVariable) {
  std::vector<char> name(nameVariable.begin(), nameVariable.end());
  cards::CardRecord record;
  cards::ClearRecord(record);
  tables::TableDeclaration probe = cards::CardFileDeclaration(name, record);
  bool damaged = false;
  if (Run(probe, tables::kOpenTable, tables::kModeReadDenyWrite) == tables::kOk) {
    damaged = Scan(probe, tables::kSetRecordOrder) == tables::kFileDamaged ||
              Scan(probe, tables::kSetKeyOrder) == tables::kFileDamaged;
    Run(probe, tables::kCloseTable);
  } else {
    damaged = tables::errorCode() == tables::kFileDamaged;
  }
  tables::discardTableState(probe);
  // The check leaves nothing posted: operations that post nothing on
  // success (a record count) would otherwise seem to fail with its error.
  tables::clearPostedError();
  return damaged;
}

void ShowDamagedFile(std::string_view name) {
  Runtime().messageBox(std::string(name) + ": the file is damaged.|Nothing was read from it or written to it.",
                       "Can't Open Quillet File", runtime::MessageIcon::Exclamation, runtime::ButtonOk);
}

}  // namespace quillet::app
