// The change import: the live records of a change file merged into the
// card file by their created stamp, the later changed version winning.
#include <algorithm>
#include <optional>

#include "cards/change_exchange.h"
#include "cards/exchange_steps.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "ui/fixed_text.h"

namespace quillet::cards {

namespace {

using exchange::Run;
namespace message = exchange_message;

// Reads the change file through once, so that a damaged one is refused
// as it is opened, before the card file is touched.
bool ReadThrough(tables::TableDeclaration& changeFile, const ExchangeReport& report) {
  if (!Run(changeFile, tables::kSetRecordOrder, message::OpenImportFile, report).ok()) return false;
  while (true) {
    exchange::Outcome next =
        Run(changeFile, tables::kNextRecord, message::OpenImportFile, report, 0, exchange::kEndOfScan);
    if (next.code == exchange::kEndOfScan) return true;
    if (!next.ok()) return false;
  }
}

// Record position of the card file's header, the first record in record
// order; 0 when there is none.
std::int32_t HeaderPosition(tables::TableDeclaration& cardFile) {
  exchange::RunQuietly(cardFile, tables::kSetRecordOrder);
  if (!exchange::RunQuietly(cardFile, tables::kNextRecord).ok()) return 0;
  return exchange::RunQuietly(cardFile, tables::kRecordPointer).value;
}

// True when the record in the card buffer is the card file's header; looked
// up once, and only for a record as blank as a header.
bool IsHeader(ExchangeFiles& f, std::optional<std::int32_t>& headerPosition) {
  const CardRecord& r = f.card;
  if (!ui::isBlank(ui::textOf(r.LASTNAME)) || !ui::isBlank(ui::textOf(r.COMPANY)) || r.LISTBYCOMPANY != 0)
    return false;
  const std::int32_t position = exchange::RunQuietly(f.cardFile, tables::kRecordPointer).value;
  if (!headerPosition) {
    headerPosition = HeaderPosition(f.cardFile);
    // The found record is the current one again, for its rewrite.
    exchange::RunQuietly(f.cardFile, tables::kGetByPointer, position);
  }
  return position == *headerPosition;
}

// Reads the live version of the change record's card into the card buffer.
// The header is never one, though it has the key of a card created in the
// same hundredth of a second as the file: the key's next entry is looked at
// instead (the header, added first, comes first among equal keys).
exchange::Outcome FindLiveVersion(ExchangeFiles& f, std::optional<std::int32_t>& headerPosition,
                                  const ExchangeReport& report) {
  f.card.setCreated(f.change.created());
  f.card.DELETED = 0;
  exchange::Outcome found =
      Run(f.cardFile, tables::kGetByKey, message::GetMatchingCard, report, 0, tables::kRecordNotFound);
  if (!found.ok() || !IsHeader(f, headerPosition)) return found;
  f.card.setCreated(f.change.created());
  f.card.DELETED = 0;
  Run(f.cardFile, tables::kSetKeyOrderFromValue, message::GetMatchingCard, report);
  for (int entry = 0; entry < 2; ++entry) {
    found = Run(f.cardFile, tables::kNextRecord, message::GetMatchingCard, report, 0, exchange::kEndOfScan);
    if (!found.ok()) break;
  }
  const bool sameCard = found.ok() && f.card.created() == f.change.created() && f.card.DELETED == 0;
  if (found.code == exchange::kEndOfScan || (found.ok() && !sameCard)) found.code = tables::kRecordNotFound;
  return found;
}

// Stopped: a write failed or the card file is damaged; the scan ends.
enum class Merge { Imported, Kept, PassedOver, Stopped };

// Merges the change record in the change buffer.
Merge MergeRecord(ExchangeFiles& f, std::optional<std::int32_t>& headerPosition, exchange::WriteBatches& batches,
                  const ExchangeReport& report) {
  // The live version of the same card, if there is one.
  exchange::Outcome found = FindLiveVersion(f, headerPosition, report);
  // A damaged card file fails every later read the same way.
  if (found.code == tables::kFileDamaged) return Merge::Stopped;
  if (found.code != tables::kRecordNotFound && !found.ok()) return Merge::PassedOver;
  if (found.ok() && !(f.change.changed() > f.card.changed())) return Merge::Kept;
  if (!batches.beforeWrite()) return Merge::Stopped;
  // A new card is added; an older version is overwritten in place, not kept
  // as a deleted version.
  const bool added = found.code == tables::kRecordNotFound;
  f.card = f.change;
  bool written = added ? Run(f.cardFile, tables::kAddRecord, message::AddImportRecord, report).ok()
                       : Run(f.cardFile, tables::kPutRecord, message::UpdateImportRecord, report).ok();
  if (written) return Merge::Imported;
  batches.abandon();
  return Merge::Stopped;
}

// The merge scan; ends early at a failed read of the change file or a
// failed write, which the following writes would meet as well. False when
// it ended so. Counts the cards imported in the batches committed.
bool MergeAll(ExchangeFiles& f, std::size_t batchRecords, ImportResult& result, const ExchangeReport& report) {
  if (!Run(f.changeFile, tables::kSetRecordOrder, message::GetImportRecord, report).ok()) return false;
  std::optional<std::int32_t> headerPosition;  // looked up when first needed
  exchange::WriteBatches batches(f.cardFile, batchRecords, message::WriteImportedCards, report);
  bool ok = true;
  for (bool header = true; ok; header = false) {
    exchange::Outcome next =
        Run(f.changeFile, tables::kNextRecord, message::GetImportRecord, report, 0, exchange::kEndOfScan);
    if (next.code == exchange::kEndOfScan) break;
    ok = next.ok();
    if (!ok || header || f.change.DELETED != 0) continue;
    switch (MergeRecord(f, headerPosition, batches, report)) {
      case Merge::Imported:
      case Merge::Kept: break;
      case Merge::PassedOver: ++result.passedOver; break;
      case Merge::Stopped: ok = false; break;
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
  // The count posts nothing when it succeeds, so an earlier failure (a
  // refused change file) must not stay posted to be taken for its own.
  tables::clearPostedError();
  if (!Run(files.cardFile, tables::kRecordCount, message::GetMatchingCard, report).ok()) return result;
  // Read only: the import writes nothing to the file it was given.
  if (!Run(files.changeFile, tables::kOpenTable, message::OpenImportFile, report, tables::kModeReadDenyWrite).ok())
    return result;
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
