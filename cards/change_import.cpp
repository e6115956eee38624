// The change import: the live records of a change file merged into the
// card file by their created stamp, the later changed version winning, the
// cards' details with them when the change file's details are beside it.
#include <algorithm>
#include <optional>
#include <vector>

#include "base/fixed_text.h"
#include "cards/card_file_names.h"
#include "cards/change_exchange.h"
#include "cards/details_file.h"
#include "cards/exchange_steps.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace quillet::cards {

namespace {

using exchange::Run;
namespace message = exchange_message;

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
  if (!base::isBlank(base::textOf(r.LASTNAME)) || !base::isBlank(base::textOf(r.COMPANY)) || r.LISTBYCOMPANY != 0)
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
    found = Run(f.cardFile, tables::kNextRecord, message::GetMatchingCard, report, 0, tables::kRecordNotAvailable);
    if (!found.ok()) break;
  }
  const bool sameCard = found.ok() && f.card.created() == f.change.created() && f.card.DELETED == 0;
  if (found.code == tables::kRecordNotAvailable || (found.ok() && !sameCard)) found.code = tables::kRecordNotFound;
  return found;
}

// The change file's details beside it, when they are its pair: each card
// taken from the change file takes its UID and kept properties with it
// (what the server sync knows of a card stays the copy's own).
class IncomingDetails {
 public:
  // Opens the change file's details, read only, and keeps them when they
  // name the change file's header stamp (the change file is open).
  void open(ExchangeFiles& f) {
    if (f.details == nullptr) return;
    const std::optional<std::string> changePath = exchange::PhysicalPath(f.changeFile);
    if (!changePath) return;
    if (!exchange::RunQuietly(f.changeFile, tables::kSetRecordOrder).ok() ||
        !exchange::RunQuietly(f.changeFile, tables::kNextRecord).ok())
      return;
    const Stamp stamp = f.change.created();
    file_.attachPath(DetailsFileName(*changePath));
    bool paired = false;
    if (file_.open(false).ok() && file_.pairedWith(stamp, paired).ok() && paired) target_ = f.details;
    if (!target_) file_.release();
    tables::clearPostedError();  // none beside it, or not its pair: the cards come alone
  }

  // After the card created at `created` was written from the change file.
  bool carry(Stamp created, const ExchangeReport& report) {
    if (target_ == nullptr) return true;
    CardDetails incoming, kept;
    if (!file_.read(created, incoming).ok() || !target_->read(created, kept).ok()) {
      report({exchange_message::ReadCardDetails, tables::errorCode(), tables::errorText()});
      return false;
    }
    if (!incoming.uid.empty()) kept.uid = std::move(incoming.uid);
    kept.properties = std::move(incoming.properties);
    if (target_->put(created, kept).ok()) return true;
    report({exchange_message::WriteCardDetails, tables::errorCode(), tables::errorText()});
    return false;
  }

 private:
  DetailsFile file_;
  DetailsFile* target_ = nullptr;
};

// Stopped: a write failed or the card file is damaged; the scan ends.
enum class Merge { Imported, Kept, PassedOver, Stopped };

// Merges the change record in the change buffer.
Merge MergeRecord(ExchangeFiles& f, std::optional<std::int32_t>& headerPosition, exchange::WriteBatches& batches,
                  IncomingDetails& details, const ExchangeReport& report) {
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
  if (written && details.carry(f.change.created(), report)) return Merge::Imported;
  batches.abandon();
  return Merge::Stopped;
}

// A write the merge will make: the change record at `changePosition` added
// as a new card, or put over the live version at `cardPosition`.
struct PlannedWrite {
  Stamp created;
  std::int32_t changePosition = 0;
  std::int32_t cardPosition = 0;  // 0 for an add
};

enum class Planned { Done, Failed, TwoLiveVersions };

// The first scan of the merge: each live change record matched here and its
// write planned, nothing written. A change file with two live versions of
// one card is merged record by record instead, since the later's outcome
// depends on the earlier's write.
Planned PlanMerge(ExchangeFiles& f, std::vector<PlannedWrite>& puts, std::vector<PlannedWrite>& adds,
                  ImportResult& result, const ExchangeReport& report) {
  // Its reads of the change file are the import's reading through: a
  // damaged file is refused as it is opened, before the card file is touched.
  if (!Run(f.changeFile, tables::kSetRecordOrder, message::OpenImportFile, report).ok()) return Planned::Failed;
  std::optional<std::int32_t> headerPosition;  // looked up when first needed
  for (bool header = true;; header = false) {
    exchange::Outcome next =
        Run(f.changeFile, tables::kNextRecord, message::OpenImportFile, report, 0, tables::kRecordNotAvailable);
    if (next.code == tables::kRecordNotAvailable) break;
    if (!next.ok()) return Planned::Failed;
    if (header || f.change.DELETED != 0) continue;
    const std::int32_t changePosition = exchange::RunQuietly(f.changeFile, tables::kRecordPointer).value;
    exchange::Outcome found = FindLiveVersion(f, headerPosition, report);
    // A damaged card file fails every later read the same way.
    if (found.code == tables::kFileDamaged) return Planned::Failed;
    if (found.code == tables::kRecordNotFound) {
      adds.push_back({f.change.created(), changePosition, 0});
    } else if (!found.ok()) {
      ++result.passedOver;
    } else if (f.change.changed() > f.card.changed()) {
      puts.push_back({f.change.created(), changePosition,
                      exchange::RunQuietly(f.cardFile, tables::kRecordPointer).value});
    }
  }
  // Adds in created-key order, so the card file's index takes them in order.
  auto byCreated = [](const PlannedWrite& a, const PlannedWrite& b) {
    return a.created < b.created || (a.created == b.created && a.changePosition < b.changePosition);
  };
  std::sort(adds.begin(), adds.end(), byCreated);
  std::vector<Stamp> written;
  written.reserve(adds.size() + puts.size());
  for (const auto* list : {&adds, &puts})
    for (const PlannedWrite& w : *list) written.push_back(w.created);
  std::sort(written.begin(), written.end());
  if (std::adjacent_find(written.begin(), written.end()) != written.end()) return Planned::TwoLiveVersions;
  // Puts in record order, so that each batch rewrites neighbouring pages.
  std::sort(puts.begin(), puts.end(),
            [](const PlannedWrite& a, const PlannedWrite& b) { return a.cardPosition < b.cardPosition; });
  return Planned::Done;
}

// Makes one planned write; false when a read of the change file or the
// write failed.
bool MakeWrite(ExchangeFiles& f, const PlannedWrite& w, exchange::WriteBatches& batches, IncomingDetails& details,
               const ExchangeReport& report) {
  if (!Run(f.changeFile, tables::kGetByPointer, message::GetImportRecord, report, w.changePosition).ok())
    return false;
  if (!batches.beforeWrite()) return false;
  // A new card is added; an older version is overwritten in place, not kept
  // as a deleted version.
  f.card = f.change;
  const bool written =
      w.cardPosition == 0
          ? Run(f.cardFile, tables::kAddRecord, message::AddImportRecord, report).ok()
          : Run(f.cardFile, tables::kPutByPointer, message::UpdateImportRecord, report, w.cardPosition).ok();
  const bool carried = written && details.carry(w.created, report);
  if (!carried) batches.abandon();
  return carried;
}

// The merge scan record by record; ends early at a failed read of the
// change file or a failed write, which the following writes would meet as
// well. False when it ended so.
bool MergeInRecordOrder(ExchangeFiles& f, exchange::WriteBatches& batches, IncomingDetails& details,
                        ImportResult& result, const ExchangeReport& report) {
  if (!Run(f.changeFile, tables::kSetRecordOrder, message::GetImportRecord, report).ok()) return false;
  std::optional<std::int32_t> headerPosition;  // looked up when first needed
  for (bool header = true;; header = false) {
    exchange::Outcome next =
        Run(f.changeFile, tables::kNextRecord, message::GetImportRecord, report, 0, tables::kRecordNotAvailable);
    if (next.code == tables::kRecordNotAvailable) return true;
    if (!next.ok()) return false;
    if (header || f.change.DELETED != 0) continue;
    switch (MergeRecord(f, headerPosition, batches, details, report)) {
      case Merge::Imported:
      case Merge::Kept: break;
      case Merge::PassedOver: ++result.passedOver; break;
      case Merge::Stopped: return false;
    }
  }
}

// The merge after its plan: the planned writes in their order, or the
// merge record by record. Ends early as MergeInRecordOrder does. Counts the
// cards imported in the batches committed.
void MergeAll(ExchangeFiles& f, std::size_t batchRecords, Planned planned, const std::vector<PlannedWrite>& puts,
              const std::vector<PlannedWrite>& adds, ImportResult& result, const ExchangeReport& report) {
  IncomingDetails details;
  details.open(f);
  exchange::WriteBatches batches(f.cardFile, batchRecords, message::WriteImportedCards, report);
  bool ok = true;
  if (planned == Planned::TwoLiveVersions) {
    ok = MergeInRecordOrder(f, batches, details, result, report);
  } else {
    for (const auto* list : {&puts, &adds})
      for (auto w = list->begin(); ok && w != list->end(); ++w) ok = MakeWrite(f, *w, batches, details, report);
  }
  batches.finish();
  result.imported = static_cast<std::uint32_t>(batches.committed());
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
  // The plan reads the change file through before anything is written, so
  // a damaged one changes nothing. Its failures are held back: a failed
  // read is the one reported, and a merge record by record meets the
  // others again.
  std::vector<PlannedWrite> puts, adds;
  std::vector<ExchangeFailure> failures;
  ImportResult planResult;
  const Planned planned = PlanMerge(files, puts, adds, planResult, [&](const ExchangeFailure& failure) {
    failures.push_back(ExchangeFailure{failure.message, failure.code, failure.text});
  });
  for (const ExchangeFailure& failure : failures)
    if (planned == Planned::Done || failure.message == message::OpenImportFile || failure.code == tables::kFileDamaged)
      report(failure);
  if (planned != Planned::Failed) {
    result.opened = true;
    std::int32_t count = exchange::RunQuietly(files.changeFile, tables::kRecordCount).value;
    result.read = static_cast<std::uint32_t>(std::max(count - 1, 0));
    if (planned == Planned::Done) result.passedOver = planResult.passedOver;
    MergeAll(files, batchRecords, planned, puts, adds, result, report);
  }
  exchange::RunQuietly(files.changeFile, tables::kCloseTable);
  return result;
}

}  // namespace quillet::cards
