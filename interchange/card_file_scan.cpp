/*
 * Runs the card file walk that import and export share, and words a failed table operation from
 * the error state it left behind.
 */
#include "interchange/card_file_scan.h"

#include "cards/card_file.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"

namespace quillet::interchange {

bool scanCardFile(tables::TableDeclaration& cardFile,
                  const std::function<void(std::uint32_t, bool)>& visit, std::string& error) {
  const cards::Outcome walked = cards::walkCards(cardFile, [&](bool header) {
    // The walk passes on only the header flag, so the record's position is asked of the table
    // itself.
    visit(static_cast<std::uint32_t>(cards::runOperation(cardFile, tables::kRecordPointer).value), header);
  });
  if (walked.ok()) return true;
  error = postedFailure("Can't Read Card File");
  return false;
}

std::string postedFailure(std::string_view what) {
  return std::string(what) + ": " + tables::errorText() + " (" + std::to_string(tables::errorCode()) + ")";
}

}  // namespace quillet::interchange
