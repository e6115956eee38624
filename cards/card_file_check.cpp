#include "cards/card_file_check.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "cards/card_file.h"
#include "cards/details_file.h"
#include "cards/records.h"
#include "storage/file_damage.h"
#include "storage/format.h"
#include "storage/page/file_header.h"
#include "storage/storage_file.h"
#include "storage/tree/tree_check.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_check.h"
#include "tables/table_operation.h"

namespace quillet::cards {

namespace {

// Longer than the program's own name variable: a check is given real paths.
constexpr std::size_t kNameVariableLength = 4096;
constexpr std::uint16_t kEngineReadDenyNone = storage::open_mode::kReadOnly | storage::open_mode::kDenyNone;

std::string engineFault(storage::StorageFile& file, const std::string& path) {
  if (int rc = storage::openStorageFile(file, path.c_str(), "", kEngineReadDenyNone))
    return "cannot open the file for its check: " + std::to_string(rc);
  if (!storage::headerIsSound(file.header)) return "header: not sound";
  return storage::checkRecordTree(file);
}

// The engine's check of the whole file; empty when it holds. Damage it
// meets is one more fault found.
std::string engineCheck(const std::string& path) {
  storage::StorageFile file;
  storage::initStorageFile(file);
  std::string fault;
  try {
    storage::DamageGuard guard;
    fault = engineFault(file, path);
  } catch (const storage::DamageFound& damage) {
    fault = storage::damageText(damage.code);
  }
  storage::closeStorageFile(file);
  return fault;
}

std::string stampText(Stamp s) { return std::to_string(s.date) + "/" + std::to_string(s.time); }

// Versions share a created stamp; only one of them may be live. The first
// record is the header, no card. The created stamps of the live cards go
// to `live`, sorted.
void checkLiveVersions(tables::TableDeclaration& file, const CardRecord& record, std::vector<std::string>& out,
                       std::vector<Stamp>& liveCards) {
  std::map<Stamp, int> live;
  tables::tableOperation(tables::kSetRecordOrder, file);
  tables::tableOperation(tables::kNextRecord, file);
  while (tables::errorCode() == 0) {
    tables::tableOperation(tables::kNextRecord, file);
    if (tables::errorCode() != 0) break;
    if (record.DELETED == 0 && ++live[record.created()] == 2)
      out.push_back("card created " + stampText(record.created()) + ": more than one live version");
  }
  if (tables::errorCode() != tables::kRecordNotAvailable)  // not the end of the file
    out.push_back("records: read stopped with " + std::to_string(tables::errorCode()) + " " + tables::errorText());
  for (const auto& [created, versions] : live) liveCards.push_back(created);
}

std::string failed(const Outcome& out) { return std::to_string(out.code) + " " + tables::errorText(); }

// Every row of the details file read and decoded: the card rows counted as
// the load would settle them (`live` sorted), the address book's row.
void checkDetailsRows(DetailsFile& details, const std::vector<Stamp>& live, CardFileCheck& check) {
  std::vector<Stamp> rows;
  if (Outcome out = details.cardStamps(rows); !out.ok()) {
    check.problems.push_back("details: rows: read stopped with " + failed(out));
    return;
  }
  for (const Stamp& created : rows) {
    CardDetails row;
    if (Outcome out = details.read(created, row); !out.ok()) {
      check.problems.push_back("details: row of the card created " + stampText(created) + ": " + failed(out));
      tables::clearPostedError();
      continue;
    }
    if (std::binary_search(live.begin(), live.end(), created)) continue;
    ++(row.server.empty() ? check.goneRows : check.tombstones);
  }
  AddressBookState book;
  if (Outcome out = details.readAddressBook(book); !out.ok()) {
    check.problems.push_back("details: the address book's row: " + failed(out));
    tables::clearPostedError();
  }
}

// The details file at `path`, beside the card file with the `live` cards.
void checkDetails(const std::string& path, const std::vector<Stamp>& live, CardFileCheck& check) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return;
  check.hasDetails = true;
  if (std::string fault = engineCheck(path); !fault.empty()) {
    check.problems.push_back("details: " + fault);
    return;  // its rows are not to be trusted
  }
  DetailsFile details;
  details.attachPath(path);
  if (Outcome open = details.openShared(); !open.ok() || !details.isOpen()) {
    check.problems.push_back("details: cannot open the file for its check: " + failed(open));
    tables::clearPostedError();
    return;
  }
  for (const std::string& problem : tables::checkTable(details.declaration()))
    check.problems.push_back("details: " + problem);
  checkDetailsRows(details, live, check);
  details.release();
}

}  // namespace

CardFileCheck CheckCardFile(const std::string& path) {
  CardFileCheck result;
  CardFile file(path, FileKind::Card, kNameVariableLength);
  if (Outcome open = file.run(tables::kOpenTable, tables::kModeReadDenyNone); !open.ok()) {
    result.openError = open.code;
    result.openErrorText = tables::errorText();
    return result;
  }
  // The name the open resolved (a folder and extension added), asked first:
  // once damage is met, the file answers nothing but its close.
  (void)file.run(tables::kTableName);
  std::string resolved = tables::popText();
  const std::string detailsPath = DetailsFile(file.declaration()).path();
  result.problems = tables::checkTable(file.declaration());
  std::vector<Stamp> live;
  checkLiveVersions(file.declaration(), file.record(), result.problems, live);
  file.release();  // closed before the engine's own look at the file
  if (std::string fault = engineCheck(resolved); !fault.empty()) result.problems.push_back(fault);
  checkDetails(detailsPath, live, result);
  return result;
}

}  // namespace quillet::cards
