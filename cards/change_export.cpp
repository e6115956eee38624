// The change export: every card version changed at or after the last
// export stamp, copied to a new change file behind its header record.
//
// The change file is written under a hidden name beside its target and
// renamed over the target only after its last commit (cards/staged_file.h);
// the exported cards' details with it, beside it.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/fixed_text.h"
#include "cards/card_declarations.h"
#include "cards/card_file_names.h"
#include "cards/change_exchange.h"
#include "cards/details_file.h"
#include "cards/exchange_steps.h"
#include "cards/staged_file.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/file_names.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_declaration.h"
#include "tables/table_operation.h"

namespace quillet::cards {

namespace {

using exchange::Run;
namespace message = exchange_message;

// Opens the new change file and writes its header record.
bool CreateChangeFile(ExchangeFiles& f, Stamp now, const ExchangeReport& report) {
  if (!Run(f.changeFile, tables::kCreateTable, message::CreateExportFile, report).ok()) return false;
  if (!Run(f.changeFile, tables::kOpenTable, message::CreateExportFile, report, tables::kModeOpenDenyWrite).ok())
    return false;
  exchange::RunQuietly(f.changeFile, tables::kStreamTable);  // a hint: many adds follow
  ClearRecord(f.change);
  f.change.setCreated(now);
  f.change.setChanged(now);
  return Run(f.changeFile, tables::kAddRecord, message::AddExportRecord, report).ok();
}

// The record position of the card file's header, the first record in
// record order; empty in a file without records. False when a read failed.
bool FindHeader(ExchangeFiles& f, std::optional<std::int32_t>& position, const ExchangeReport& report) {
  if (!Run(f.cardFile, tables::kSetRecordOrder, message::GetExportRecord, report).ok()) return false;
  exchange::Outcome first =
      Run(f.cardFile, tables::kNextRecord, message::GetExportRecord, report, 0, tables::kRecordNotAvailable);
  if (first.code == tables::kRecordNotAvailable) return true;
  if (!first.ok()) return false;
  exchange::Outcome pointer = Run(f.cardFile, tables::kRecordPointer, message::GetExportRecord, report);
  if (pointer.ok()) position = pointer.value;
  return pointer.ok();
}

// The versions of one card to be copied, with their record positions.
using CardVersions = std::vector<std::pair<std::int32_t, CardRecord>>;

// Copies the versions of one card in their record order (the key puts the
// live one first), notes the card's stamp in `exported` and empties the
// list; false when a write failed.
bool CopyVersions(ExchangeFiles& f, CardVersions& versions, exchange::WriteBatches& batches, ExportResult& result,
                  std::vector<Stamp>& exported, const ExchangeReport& report) {
  std::sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (!versions.empty()) exported.push_back(versions.front().second.created());
  for (const auto& version : versions) {
    f.change = version.second;
    if (!batches.beforeWrite()) return false;
    if (!Run(f.changeFile, tables::kAddRecord, message::AddExportRecord, report).ok()) {
      batches.abandon();
      return false;
    }
    ++result.exported;
  }
  versions.clear();
  return true;
}

// What one export copies: the versions changed since `lastExport`, those
// of the `carried` cards (sorted) whatever their changed stamp; the
// stamps of the cards it copied go to `exported`, in key order.
struct ExportPlan {
  Stamp lastExport;
  std::optional<std::string_view> category;
  std::vector<Stamp> carried;
  std::vector<Stamp> exported;
};

// Copies the wanted versions; false when a read or a write failed. Cards
// are read in created-key order, so the change file's records and its index
// both grow at their ends: each batch writes new pages and rewrites little
// of what the batches before it wrote.
bool CopyChangedVersions(ExchangeFiles& f, ExportPlan& plan, std::size_t batchRecords, ExportResult& result,
                         const ExchangeReport& report) {
  const std::optional<std::string_view> category = plan.category;
  std::string wanted;
  if (category) wanted = base::fixedText(*category, sizeof f.card.CATEGORY);
  std::optional<std::int32_t> header;
  if (!FindHeader(f, header, report)) return false;
  if (!Run(f.cardFile, tables::kSetKeyOrder, message::GetExportRecord, report).ok()) return false;
  exchange::WriteBatches batches(f.changeFile, batchRecords, message::AddExportRecord, report);
  CardVersions versions;
  while (true) {
    exchange::Outcome next =
        Run(f.cardFile, tables::kNextRecord, message::GetExportRecord, report, 0, tables::kRecordNotAvailable);
    if (next.code == tables::kRecordNotAvailable)
      return CopyVersions(f, versions, batches, result, plan.exported, report) && batches.finish();
    if (!next.ok()) return false;
    const std::int32_t position = exchange::RunQuietly(f.cardFile, tables::kRecordPointer).value;
    if (position == header) continue;  // the card file's header is no card
    if (category && base::textOf(f.card.CATEGORY) != wanted) continue;
    ++result.read;
    if (f.card.changed() < plan.lastExport &&
        !std::binary_search(plan.carried.begin(), plan.carried.end(), f.card.created()))
      continue;
    if (!versions.empty() && versions.front().second.created() != f.card.created() &&
        !CopyVersions(f, versions, batches, result, plan.exported, report))
      return false;
    versions.emplace_back(position, f.card);
  }
}

// Writes the change file through `staged`, whose change file is the hidden
// one; true when it holds every wanted version.
bool WriteChangeFile(ExchangeFiles& staged, ExportPlan& plan, Stamp now, std::size_t batchRecords,
                     ExportResult& result, const ExchangeReport& report) {
  if (!CreateChangeFile(staged, now, report)) {
    exchange::RunQuietly(staged.changeFile, tables::kCloseTable);
    return false;
  }
  bool copied = CopyChangedVersions(staged, plan, batchRecords, result, report);
  // The close writes what the stream held back: only then is the file whole.
  bool closed = Run(staged.changeFile, tables::kCloseTable, message::AddExportRecord, report).ok();
  return copied && closed;
}

// Writes the details of the exported cards to the hidden file `hiddenName`,
// paired with the change file stamped `now`: what the cards are (UID) and
// hold beyond their fields; what the server sync knows stays with the copy.
bool WriteChangeDetails(DetailsFile& from, const std::string& hiddenName, const ExportPlan& plan, Stamp now,
                        const ExchangeReport& report) {
  DetailsFile to;
  to.attachPath(hiddenName);
  auto failed = [&](std::string_view message) {
    report({message, tables::errorCode(), tables::errorText()});
    return false;
  };
  if (!to.create().ok()) return failed(message::CreateExportFile);
  exchange::RunQuietly(to.declaration(), tables::kStreamTable);  // a hint: many adds follow
  if (!to.markPairedWith(now).ok()) return failed(message::AddExportRecord);
  for (const Stamp& created : plan.exported) {
    CardDetails details;
    if (!from.read(created, details).ok()) return failed(message::ReadCardDetails);
    CardDetails carried;
    carried.uid = std::move(details.uid);
    carried.properties = std::move(details.properties);
    if (!to.put(created, carried).ok()) return failed(message::AddExportRecord);
  }
  // The close writes what the stream held back.
  const bool closed = exchange::Run(to.declaration(), tables::kCloseTable, message::AddExportRecord, report).ok();
  to.release();
  return closed;
}

}  // namespace

ExportResult ExportChanges(ExchangeFiles& files, Stamp lastExport, std::optional<std::string_view> category,
                           Stamp now, const ExchangeReport& report, std::size_t batchRecords) {
  ExportResult result;
  result.everyCard = !category.has_value();
  if (SameFile(files.changeFile, files.cardFile)) {
    exchange::RefuseSameFile(message::CreateExportFile, "export file", report);
    return result;
  }
  // A change file is a file of its own, replaced whole: a name of a table
  // inside another file would take that file's other tables with it.
  const std::span<const char> name = files.changeFile.nameVariable;
  if (tables::hasTableSeparator(tables::clipName(std::string_view(name.data(), name.size())))) {
    report({message::CreateExportFile, tables::kInvalidFilename, "A change file is a file of its own, not a table in one"});
    return result;
  }
  std::optional<std::string> target = exchange::PhysicalPath(files.changeFile);
  if (!target) {
    // The table layer names what is wrong with the name.
    Run(files.changeFile, tables::kCreateTable, message::CreateExportFile, report);
    return result;
  }
  ExportPlan plan{lastExport, category, {}, {}};
  if (files.details && !files.details->carried(plan.carried).ok()) {
    report({message::ReadCardDetails, tables::errorCode(), tables::errorText()});
    return result;
  }
  // The same record buffer under a declaration of the hidden file.
  std::vector<StagedFile> staged{{*target, [&](const std::string& hiddenName) {
                                    std::string name = hiddenName;
                                    tables::TableDeclaration hidden = ChangeFileDeclaration(name, files.change);
                                    ExchangeFiles into{files.cardFile, files.card, hidden, files.change};
                                    const bool written = WriteChangeFile(into, plan, now, batchRecords, result, report);
                                    tables::discardTableState(hidden);
                                    return written;
                                  }}};
  if (files.details)
    staged.push_back({DetailsFileName(*target), [&](const std::string& hiddenName) {
                        return WriteChangeDetails(*files.details, hiddenName, plan, now, report);
                      }});
  if (!WriteStagedFiles(staged, message::CreateExportFile, message::WriteExportFile, report)) return result;
  result.complete = true;
  return result;
}

std::optional<Stamp> MoveStampPastExport(tables::TableDeclaration& cardFile, CardRecord& card,
                                         std::int32_t headerPosition, const ExportResult& result, Stamp now,
                                         const ExchangeReport& report, DetailsFile* details) {
  // A failed export is made again in full next time; a category's leaves
  // the other categories' changes to come.
  if (!result.complete || !result.everyCard) return std::nullopt;
  if (!SetLastExportStamp(cardFile, card, headerPosition, now, report)) return std::nullopt;
  // Left behind, a mark only carries its card once more.
  if (details && !details->clearCarried().ok())
    report({message::WriteCardDetails, tables::errorCode(), tables::errorText()});
  return now;
}

}  // namespace quillet::cards
