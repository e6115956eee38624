// The change export: every card version changed at or after the last
// export stamp, copied to a new change file behind its header record.
#include <algorithm>

#include "cards/change_exchange.h"
#include "cards/exchange_steps.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "ui/fixed_text.h"

namespace quillet::cards {

namespace {

using exchange::Run;
namespace message = exchange_message;

// Opens the new change file and writes its header record.
bool CreateChangeFile(ExchangeFiles& f, Stamp now, const ExchangeReport& report) {
  if (SameFile(f.changeFile, f.cardFile)) {
    exchange::RefuseSameFile(message::CreateExportFile, "export file", report);
    return false;
  }
  if (!Run(f.changeFile, tables::kCreateTable, message::CreateExportFile, report).ok()) return false;
  if (!Run(f.changeFile, tables::kOpenTable, message::CreateExportFile, report, tables::kModeOpenDenyWrite).ok())
    return false;
  exchange::RunQuietly(f.changeFile, tables::kStreamTable);  // a hint: many adds follow
  ClearRecord(f.change);
  f.change.setCreated(now);
  f.change.setChanged(now);
  return Run(f.changeFile, tables::kAddRecord, message::AddExportRecord, report).ok();
}

// Copies the wanted versions; false when a read or a write failed.
bool CopyChangedVersions(ExchangeFiles& f, Stamp lastExport, std::optional<std::string_view> category,
                         std::size_t batchRecords, ExportResult& result, const ExchangeReport& report) {
  std::string wanted;
  if (category) wanted = ui::fixedText(*category, sizeof f.card.CATEGORY);
  if (!Run(f.cardFile, tables::kSetRecordOrder, message::GetExportRecord, report).ok()) return false;
  exchange::WriteBatches batches(f.changeFile, batchRecords, message::AddExportRecord, report);
  for (bool header = true;; header = false) {
    exchange::Outcome next =
        Run(f.cardFile, tables::kNextRecord, message::GetExportRecord, report, 0, exchange::kEndOfScan);
    if (next.code == exchange::kEndOfScan) return batches.finish();
    if (!next.ok()) return false;
    if (header) continue;  // the card file's header is no card
    if (category && ui::textOf(f.card.CATEGORY) != wanted) continue;
    ++result.read;
    if (f.card.changed() < lastExport) continue;
    f.change = f.card;
    if (!batches.beforeWrite()) return false;
    if (!Run(f.changeFile, tables::kAddRecord, message::AddExportRecord, report).ok()) {
      batches.abandon();
      return false;
    }
    ++result.exported;
  }
}

}  // namespace

ExportResult ExportChanges(ExchangeFiles& files, Stamp lastExport, std::optional<std::string_view> category,
                           Stamp now, const ExchangeReport& report, std::size_t batchRecords) {
  ExportResult result;
  result.everyCard = !category.has_value();
  if (!CreateChangeFile(files, now, report)) {
    exchange::RunQuietly(files.changeFile, tables::kCloseTable);
    return result;
  }
  bool copied = CopyChangedVersions(files, lastExport, category, batchRecords, result, report);
  // The close writes what the stream held back: only then is the file whole.
  bool closed = Run(files.changeFile, tables::kCloseTable, message::AddExportRecord, report).ok();
  result.complete = copied && closed;
  return result;
}

std::optional<Stamp> MoveStampPastExport(tables::TableDeclaration& cardFile, CardRecord& card,
                                         std::int32_t headerPosition, const ExportResult& result, Stamp now,
                                         const ExchangeReport& report) {
  // A failed export is made again in full next time; a category's leaves
  // the other categories' changes to come.
  if (!result.complete || !result.everyCard) return std::nullopt;
  if (!SetLastExportStamp(cardFile, card, headerPosition, now, report)) return std::nullopt;
  return now;
}

}  // namespace quillet::cards
