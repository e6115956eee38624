// The change import: the live records of a change file merged into the
// card file by their created stamp, the later changed version winning.
#include <algorithm>

#include "cards/change_exchange.h"
#include "cards/exchange_steps.h"
#include "tables/error_codes.h"
#include "tables/operation_codes.h"

namespace quillet::cards {

namespace {

using exchange::Run;
namespace message = exchange_message;

constexpr std::uint16_t kFileAccess = 0x22;  // read and write, others may not write

// Reads the change file through once, so that a damaged one is refused
// before the card file is touched.
bool ReadThrough(tables::TableDeclaration& changeFile, const ExchangeReport& report) {
  if (!Run(changeFile, tables::kSetRecordOrder, message::GetImportRecord, report).ok()) return false;
  while (true) {
    exchange::Outcome next =
        Run(changeFile, tables::kNextRecord, message::GetImportRecord, report, 0, exchange::kEndOfScan);
    if (next.code == exchange::kEndOfScan) return true;
    if (!next.ok()) return false;
  }
}

enum class Merge { Imported, Kept, PassedOver, WriteFailed };

// Merges the change record in the change buffer.
Merge MergeRecord(ExchangeFiles& f, exchange::WriteBatches& batches, const ExchangeReport& report) {
  // The live version of the same card, if there is one.
  f.card.setCreated(f.change.created());
  f.card.DELETED = 0;
  exchange::Outcome found =
      Run(f.cardFile, tables::kGetByKey, message::GetMatchingCard, report, 0, tables::kRecordNotFound);
  if (found.code != tables::kRecordNotFound && !found.ok()) return Merge::PassedOver;
  if (found.ok() && !(f.change.changed() > f.card.changed())) return Merge::Kept;
  if (!batches.beforeWrite()) return Merge::WriteFailed;
  // A new card is added; an older version is overwritten in place, not kept
  // as a deleted version.
  const bool added = found.code == tables::kRecordNotFound;
  f.card = f.change;
  bool written = added ? Run(f.cardFile, tables::kAddRecord, message::AddImportRecord, report).ok()
                       : Run(f.cardFile, tables::kPutRecord, message::UpdateImportRecord, report).ok();
  if (written) return Merge::Imported;
  batches.abandon();
  return Merge::WriteFailed;
}

// The merge scan; ends early at a failed read of the change file or a
// failed write, which the following writes would meet as well. False when
// it ended so. Counts the cards imported in the batches committed.
bool MergeAll(ExchangeFiles& f, std::size_t batchRecords, ImportResult& result, const ExchangeReport& report) {
  if (!Run(f.changeFile, tables::kSetRecordOrder, message::GetImportRecord, report).ok()) return false;
  exchange::WriteBatches batches(f.cardFile, batchRecords, message::WriteImportedCards, report);
  bool ok = true;
  for (bool header = true; ok; header = false) {
    exchange::Outcome next =
        Run(f.changeFile, tables::kNextRecord, message::GetImportRecord, report, 0, exchange::kEndOfScan);
    if (next.code == exchange::kEndOfScan) break;
    ok = next.ok();
    if (!ok || header || f.change.DELETED != 0) continue;
    switch (MergeRecord(f, batches, report)) {
      case Merge::Imported:
      case Merge::Kept: break;
      case Merge::PassedOver: ++result.passedOver; break;
      case Merge::WriteFailed: ok = false; break;
    }
  }
  ok = batches.finish() && ok;
  result.imported = static_cast<std::uint32_t>(batches.committed());
  return ok;
}

}  // namespace

ImportResult ImportChanges(ExchangeFiles& files, const ExchangeReport& report, std::size_t batchRecords) {
  ImportResult result;
  if (SameFile(files.changeFile, files.cardFile)) {
    exchange::RefuseSameFile(message::OpenImportFile, "import file", report);
    return result;
  }
  // Without an open card file every match would fail: one report, no scan.
  if (!Run(files.cardFile, tables::kRecordCount, message::GetMatchingCard, report).ok()) return result;
  if (!Run(files.changeFile, tables::kOpenTable, message::OpenImportFile, report, kFileAccess).ok()) return result;
  if (ReadThrough(files.changeFile, report)) {
    result.opened = true;
    std::int32_t count = exchange::RunQuietly(files.changeFile, tables::kRecordCount).value;
    result.read = static_cast<std::uint32_t>(std::max(count - 1, 0));
    MergeAll(files, batchRecords, result, report);
  }
  exchange::RunQuietly(files.changeFile, tables::kCloseTable);
  return result;
}

}  // namespace quillet::cards
