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
  if (!Run(changeFile, tables::kSetRecordOrder, message::ReadImportFile, report).ok()) return false;
  while (true) {
    exchange::Outcome next =
        Run(changeFile, tables::kNextRecord, message::ReadImportFile, report, 0, exchange::kEndOfScan);
    if (next.code == exchange::kEndOfScan) return true;
    if (!next.ok()) return false;
  }
}

enum class Merge { Imported, Kept, PassedOver, WriteFailed };

// Merges the change record in the change buffer.
Merge MergeRecord(ExchangeFiles& f, const ExchangeReport& report) {
  // The live version of the same card, if there is one.
  f.card.setCreated(f.change.created());
  f.card.DELETED = 0;
  exchange::Outcome found =
      Run(f.cardFile, tables::kGetByKey, message::GetMatchingCard, report, 0, tables::kRecordNotFound);
  if (found.code == tables::kRecordNotFound) {
    f.card = f.change;
    bool added = Run(f.cardFile, tables::kAddRecord, message::AddImportRecord, report).ok();
    return added ? Merge::Imported : Merge::WriteFailed;
  }
  if (!found.ok()) return Merge::PassedOver;
  if (!(f.change.changed() > f.card.changed())) return Merge::Kept;
  // The older version is overwritten, not kept as a deleted version.
  f.card = f.change;
  bool put = Run(f.cardFile, tables::kPutRecord, message::UpdateImportRecord, report).ok();
  return put ? Merge::Imported : Merge::WriteFailed;
}

// The merge scan; ends early at a failed read of the change file or a
// failed write, which the following writes would meet as well. False when
// it ended so.
bool MergeAll(ExchangeFiles& f, ImportResult& result, const ExchangeReport& report) {
  if (!Run(f.changeFile, tables::kSetRecordOrder, message::ReadImportFile, report).ok()) return false;
  for (bool header = true;; header = false) {
    exchange::Outcome next =
        Run(f.changeFile, tables::kNextRecord, message::ReadImportFile, report, 0, exchange::kEndOfScan);
    if (next.code == exchange::kEndOfScan) return true;
    if (!next.ok()) return false;
    if (header || f.change.DELETED != 0) continue;
    switch (MergeRecord(f, report)) {
      case Merge::Imported: ++result.imported; break;
      case Merge::Kept: break;
      case Merge::PassedOver: ++result.passedOver; break;
      case Merge::WriteFailed: return false;
    }
  }
}

}  // namespace

ImportResult ImportChanges(ExchangeFiles& files, const ExchangeReport& report) {
  ImportResult result;
  if (SameFile(files.changeFile, files.cardFile)) {
    exchange::RefuseSameFile(message::OpenImportFile, "import file", report);
    return result;
  }
  if (!Run(files.changeFile, tables::kOpenTable, message::OpenImportFile, report, kFileAccess).ok()) return result;
  if (ReadThrough(files.changeFile, report)) {
    result.opened = true;
    std::int32_t count = exchange::RunQuietly(files.changeFile, tables::kRecordCount).value;
    result.read = static_cast<std::uint32_t>(std::max(count - 1, 0));
    // Writes reach the disk in batches; each batch is flushed whole, so an
    // interruption keeps the cards of the batches written before it.
    exchange::RunQuietly(files.cardFile, tables::kStreamTable);
    if (MergeAll(files, result, report))
      Run(files.cardFile, tables::kFlushTable, message::WriteImportedCards, report);
    else
      exchange::RunQuietly(files.cardFile, tables::kFlushTable);  // keeps what can be kept
  }
  exchange::RunQuietly(files.changeFile, tables::kCloseTable);
  return result;
}

}  // namespace quillet::cards
