#include "cards/new_card_file.h"

#include <optional>
#include <string>
#include <vector>

#include "cards/card_declarations.h"
#include "cards/card_file_names.h"
#include "cards/details_copy.h"
#include "cards/exchange_steps.h"
#include "cards/staged_file.h"
#include "storage/os/dos_file.h"
#include "tables/file_names.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_declaration.h"
#include "tables/table_operation.h"

namespace quillet::cards {

namespace {

using exchange::Run;
namespace message = new_file_message;

// Creates the table, adds the header record and closes the file.
bool WriteNewCardFile(tables::TableDeclaration& file, CardRecord& record, Stamp now, const ExchangeReport& report) {
  if (!Run(file, tables::kCreateTable, message::CreateFile, report).ok()) return false;
  if (!Run(file, tables::kOpenTable, message::OpenNewFile, report, tables::kModeOpenDenyWrite).ok()) return false;
  ClearRecord(record);
  record.setCreated(now);
  record.setChanged(now);
  const bool added = Run(file, tables::kAddRecord, message::AddFirstRecord, report).ok();
  const bool closed = Run(file, tables::kCloseTable, message::AddFirstRecord, report).ok();
  return added && closed;
}

}  // namespace

bool MakeCardFile(std::span<const char> nameVariable, Stamp now, const ExchangeReport& report) {
  std::vector<char> name(nameVariable.begin(), nameVariable.end());
  CardRecord record;
  ClearRecord(record);
  tables::TableDeclaration file = CardFileDeclaration(name, record);
  const std::optional<std::string> target = exchange::PhysicalPath(file);
  bool made = false;
  if (!target || tables::hasTableSeparator(tables::clipName(std::string_view(name.data(), name.size())))) {
    // The table layer names what is wrong with a name it cannot complete.
    made = WriteNewCardFile(file, record, now, report);
  } else {
    made = WriteStagedFile(
        *target, [&record](std::span<const char> hidden) { return CardFileDeclaration(hidden, record); },
        [&](tables::TableDeclaration& hidden) { return WriteNewCardFile(hidden, record, now, report); },
        message::CreateFile, message::CreateFile, report);
    // The new card file's details are an empty set: the details of a file
    // it replaced must not stay beside it, or a card with an old stamp
    // would meet another card's UID.
    if (made && !MakeDetailsFile(*target, report)) (void)storage::fileSystem().remove(DetailsFileName(*target));
  }
  if (tables::findTableState(file)) tables::discardTableState(file);
  return made;
}

}  // namespace quillet::cards
