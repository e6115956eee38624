/*
 * Reads a card file from its header record to its end, handing each record to a callback through
 * the shared record buffer, and words a table failure from the posted error state.
 */
#include "interchange/card_file_scan.h"

#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/table_operation.h"

namespace quillet::interchange {

bool scanCardFile(tables::TableDeclaration& cardFile,
                  const std::function<void(std::uint32_t, bool)>& visit, std::string& error) {
  tables::tableOperation(tables::kSetRecordOrder, cardFile);
  if (tables::errorCode() != 0) {
    error = postedFailure("Can't Read Card File");
    return false;
  }
  bool header = true;
  while (true) {
    tables::tableOperation(tables::kNextRecord, cardFile);
    // Running out of records is the normal end, so it is tested before the general failure check.
    if (tables::errorCode() == tables::kRecordNotAvailable) return true;  // past the last record
    if (tables::errorCode() != 0) {
      error = postedFailure("Can't Read Card File");
      return false;
    }
    const auto record = static_cast<std::uint32_t>(tables::tableOperation(tables::kRecordPointer, cardFile));
    visit(record, header);
    header = false;
  }
}

// Takes text and code from the shared error state, so call it before another table operation.
std::string postedFailure(std::string_view what) {
  return std::string(what) + ": " + tables::errorText() + " (" + std::to_string(tables::errorCode()) + ")";
}

}  // namespace quillet::interchange
