/*
 * Makes or copies the details file that stands beside a card file. Both functions send failures to
 * the caller's report and answer with a bool, and a copy that finds no source file falls back on
 * making an empty one.
 */
#include "cards/details_copy.h"

#include "cards/card_file_names.h"
#include "cards/details_record.h"
#include "cards/exchange_steps.h"
#include "cards/staged_file.h"
#include "storage/os/dos_codes.h"
#include "storage/os/dos_file.h"
#include "storage/os/replacement_file.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace quillet::cards {

bool MakeDetailsFile(const std::string& cardFilePath, const ExchangeReport& report) {
  // The record only gives the declaration a buffer to describe while the table is created; no row
  // is written from it, so blanks are enough.
  DetailsRecord record;
  record.clear();
  return WriteStagedFile(
      DetailsFileName(cardFilePath),
      [&record](std::span<const char> hidden) { return DetailsFileDeclaration(hidden, record); },
      [&](tables::TableDeclaration& hidden) {
        return exchange::Run(hidden, tables::kCreateTable, details_message::CreateDetails, report).ok();
      },
      details_message::CreateDetails, details_message::CreateDetails, report);
}

bool CopyDetailsFile(const std::string& fromCardFile, const std::string& toCardFile, const ExchangeReport& report) {
  const std::uint16_t code =
      storage::copyFile(storage::fileSystem(), DetailsFileName(fromCardFile), DetailsFileName(toCardFile));
  // No details file to copy: the copy's set is empty, as the source's is.
  if (code == storage::dos::kFileNotFound) return MakeDetailsFile(toCardFile, report);
  if (code != 0) {
    report({details_message::CopyDetails, tables::fileLayerFailure(code).code, tables::fileLayerFailureText(code)});
    return false;
  }
  return true;
}

}  // namespace quillet::cards
