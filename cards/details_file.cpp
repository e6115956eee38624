/*
 * Stores encoded card details, address-book state and marks as rows of numbered parts, and puts
 * them together again. Reads go through readRow and eachPart, which look up part after part by
 * key; writes go through writeParts, which first has prepareWrite see that the file is open. All
 * of this shares the one buffer record_, to which declaration_ is bound, so a call replaces what
 * the one before left there. The object must be given a name and then opened for writing, or
 * created, before rows can be written.
 */
#include "cards/details_file.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "cards/card_file_names.h"
#include "cards/details_codec.h"
#include "cards/exchange_steps.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/file_names.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "tables/table_state.h"
#include "tables/transactions.h"

namespace quillet::cards {

namespace {

bool absent(const Outcome& out) {
  return out.code == tables::kRecordNotFound || out.code == tables::kRecordNotAvailable;
}

// A row whose text is no encoding: the file holds what this program did
// not write.
Outcome damaged(tables::TableDeclaration& table) {
  tables::postError(tables::kFileDamaged, &table, ": a details row does not decode");
  return {tables::kFileDamaged, 0};
}

}  // namespace

DetailsFile::DetailsFile() { name({}); }

DetailsFile::DetailsFile(const tables::TableDeclaration& cardFile) { attach(cardFile); }

DetailsFile::~DetailsFile() { release(); }

// Only what stands before the table separator is completed to a full path; the table name is then
// put back, so that DetailsFileName sees it too. Where completion fails the name is used as given,
// and a name that clips to nothing leaves the object naming no file.
void DetailsFile::attach(const tables::TableDeclaration& cardFile) {
  const std::string_view card =
      tables::clipName(std::string_view(cardFile.nameVariable.data(), cardFile.nameVariable.size()));
  if (card.empty()) return name({});
  const std::optional<std::string> physical = exchange::PhysicalPath(cardFile);
  const std::size_t table = card.find(tables::kTableSeparator);
  std::string full = physical ? *physical : std::string(card.substr(0, table));
  if (table != std::string_view::npos) full += card.substr(table);
  name(DetailsFileName(full));
}

void DetailsFile::attachPath(const std::string& path) { name(path); }

Outcome DetailsFile::create() {
  release();
  writable_ = true;
  if (Outcome made = runOperation(declaration_, tables::kCreateTable); !made.ok()) return made;
  return runOperation(declaration_, tables::kOpenTable, tables::kModeOpenDenyWrite);
}

// release comes first, because the table state is found through the declaration about to be
// replaced. The declaration is built after the resize, which may move the bytes it refers to. The
// added 1 keeps a blank behind a path that fills kNameLength or more.
void DetailsFile::name(const std::string& path) {
  release();
  path_ = path;
  name_ = path_;
  name_.resize(std::max<std::size_t>(CardFile::kNameLength, path_.size() + 1), ' ');
  record_.clear();
  declaration_ = DetailsFileDeclaration(name_, record_);
  writable_ = false;
}

Outcome DetailsFile::open(bool writable) {
  return openWith(writable, writable ? tables::kModeOpenDenyWrite : tables::kModeReadDenyWrite);
}

Outcome DetailsFile::openShared() { return openWith(false, tables::kModeReadDenyNone); }

// A file not found counts as success with the table left closed: reads then find nothing, and
// writable_, set before the attempt, later lets prepareWrite make the file. An object that names
// no file opens the same way, but its writes are refused.
Outcome DetailsFile::openWith(bool writable, std::uint16_t mode) {
  release();
  writable_ = writable;
  if (path_.empty()) return {};
  Outcome out = runOperation(declaration_, tables::kOpenTable, mode);
  if (out.code == tables::kFileNotFound) {
    tables::clearPostedError();
    return {};
  }
  return out;
}

bool DetailsFile::isOpen() const {
  const tables::TableState* state = tables::findTableState(declaration_);
  return state != nullptr && state->isOpen();
}

void DetailsFile::release() {
  const tables::TableState* state = tables::findTableState(declaration_);
  if (state == nullptr) return;
  if (state->isOpen()) tables::tableOperation(tables::kCloseTable, declaration_);
  tables::discardTableState(declaration_);
}

void DetailsFile::select(DetailsRowKind kind, Stamp created, std::int32_t part) {
  record_.ROWKIND = static_cast<unsigned char>(kind);
  record_.CREATEDDATE = created.date;
  record_.CREATEDTIME = created.time;
  record_.PART = part;
}

// Each part is looked up by its own key, not by position, so visit may erase the record it was
// called for. An outcome of visit that is not ok ends the walk and is passed on.
Outcome DetailsFile::eachPart(DetailsRowKind kind, Stamp created, std::int32_t from,
                              const std::function<Outcome()>& visit, bool untilShort) {
  for (std::int32_t part = from;; ++part) {
    select(kind, created, part);
    Outcome out = runOperation(declaration_, tables::kGetByKey);
    if (absent(out)) {
      tables::clearPostedError();
      return {};
    }
    if (!out.ok()) return out;
    // Only a row's last part is short: a part that is ends the row.
    const bool last = untilShort && record_.LENGTH < static_cast<std::int32_t>(kPartText);
    if (Outcome visited = visit(); !visited.ok() || last) return visited;
  }
}

Outcome DetailsFile::readRow(DetailsRowKind kind, Stamp created, std::string& text, bool& found) {
  std::int32_t parts = 0;
  const Outcome out = readRow(kind, created, text, parts);
  found = parts > 0;
  return out;
}

// For example, 512 bytes fill part 0, so part 1 is looked up and its absence ends the row; 600
// bytes are parts of 512 and 88, and the short second one ends it without another lookup. A closed
// file gives 0 parts and success.
Outcome DetailsFile::readRow(DetailsRowKind kind, Stamp created, std::string& text, std::int32_t& parts) {
  text.clear();
  parts = 0;
  if (!isOpen()) return {};
  return eachPart(
      kind, created, 0,
      [&] {
        ++parts;
        text += record_.text();
        return Outcome{};
      },
      true);
}

Outcome DetailsFile::eraseParts(DetailsRowKind kind, Stamp created, std::int32_t from) {
  return eachPart(kind, created, from, [this] { return runOperation(declaration_, tables::kEraseRecord); });
}

// A closed file is made only if it was opened for writing; otherwise the write is denied and no
// file is left behind. The join follows the open, and is skipped once the file belongs to the
// transaction, since every row written comes through here.
Outcome DetailsFile::prepareWrite() {
  if (path_.empty()) {
    tables::postError(tables::kInvalidFilename, &declaration_);
    return {tables::kInvalidFilename, 0};
  }
  if (!isOpen()) {
    if (!writable_) {
      tables::postError(tables::kAccessDenied, &declaration_);
      return {tables::kAccessDenied, 0};
    }
    if (Outcome made = runOperation(declaration_, tables::kCreateTable); !made.ok()) return made;
    Outcome opened = runOperation(declaration_, tables::kOpenTable, tables::kModeOpenDenyWrite);
    if (!opened.ok()) return opened;
  }
  if (tables::transactionActive() && !tables::joinedToTransaction(declaration_)) {
    tables::joinActiveTransaction(kLockSeconds, declaration_);
    if (tables::errorCode() != 0) return {tables::errorCode(), 0};
  }
  return {};
}

Outcome DetailsFile::writeRow(DetailsRowKind kind, Stamp created, std::string_view text) {
  std::string stored;
  std::int32_t storedParts = 0;
  if (Outcome out = readRow(kind, created, stored, storedParts); !out.ok()) return out;
  // Both the part count and the text are compared. No row and an empty text agree, so no file is
  // made for them, while a stored part of length 0 still counts as 1 part and is erased.
  if ((storedParts > 0) == !text.empty() && stored == text) return {};
  return writeParts(kind, created, text, storedParts);
}

Outcome DetailsFile::writeParts(DetailsRowKind kind, Stamp created, std::string_view text, std::int32_t storedParts) {
  if (Outcome out = prepareWrite(); !out.ok()) return out;
  // Part by part: a part that is there is rewritten, the rest added, and
  // the parts beyond the new text's last erased.
  std::int32_t part = 0;
  // For example, 600 bytes over a row of 3 parts rewrite part 0 with 512 bytes and part 1 with 88,
  // leave `part` at 2 and erase part 2. With 1100 bytes over 2 parts, both are rewritten and a
  // part 2 of 76 bytes is added.
  for (std::size_t at = 0; at < text.size(); at += kPartText, ++part) {
    const std::string_view piece = text.substr(at, kPartText);
    const bool there = part < storedParts;
    // The lookup fills record_ with the stored part, so the new text and length must be set after
    // it.
    if (there) {
      select(kind, created, part);
      if (Outcome current = runOperation(declaration_, tables::kGetByKey); !current.ok()) return current;
    }
    std::memset(record_.TEXT, ' ', kPartText);
    std::memcpy(record_.TEXT, piece.data(), piece.size());
    record_.LENGTH = static_cast<std::int32_t>(piece.size());
    select(kind, created, part);
    Outcome written = runOperation(declaration_, there ? tables::kPutRecord : tables::kAddRecord);
    if (!written.ok()) return written;
  }
  return part < storedParts ? eraseParts(kind, created, part) : Outcome{};
}

Outcome DetailsFile::read(Stamp created, CardDetails& details) {
  details = {};
  std::string text;
  bool found = false;
  if (Outcome out = readRow(DetailsRowKind::Card, created, text, found); !out.ok()) return out;
  if (found && !DecodeDetails(text, details)) return damaged(declaration_);
  return {};
}

Outcome DetailsFile::put(Stamp created, const CardDetails& details) {
  return writeRow(DetailsRowKind::Card, created, details.empty() ? std::string() : EncodeDetails(details));
}

// Passing 0 stored parts makes writeParts add each part without a lookup; the key allows no
// duplicates, so the stamp must have no row yet.
Outcome DetailsFile::putNew(Stamp created, const CardDetails& details) {
  if (details.empty()) return {};
  return writeParts(DetailsRowKind::Card, created, EncodeDetails(details), 0);
}

Outcome DetailsFile::readAddressBook(AddressBookState& state) {
  state = {};
  std::string text;
  bool found = false;
  if (Outcome out = readRow(DetailsRowKind::AddressBook, {}, text, found); !out.ok()) return out;
  if (found && !DecodeAddressBook(text, state)) return damaged(declaration_);
  return {};
}

Outcome DetailsFile::putAddressBook(const AddressBookState& state) {
  return writeRow(DetailsRowKind::AddressBook, {}, EncodeAddressBook(state));
}

// Part 0 stands for its row, so a row of many parts gives one stamp. The sort gives stamp order
// whatever order walkCards goes in.
Outcome DetailsFile::rowStamps(DetailsRowKind kind, std::vector<Stamp>& stamps) {
  stamps.clear();
  if (!isOpen()) return {};
  Outcome out = walkCards(declaration_, [&](bool) {
    if (record_.ROWKIND == static_cast<unsigned char>(kind) && record_.PART == 0) stamps.push_back(record_.created());
  });
  std::sort(stamps.begin(), stamps.end());
  return out;
}

// The presence of the row is the answer; its text is not looked at, and a closed file answers
// false.
Outcome DetailsFile::pairedWith(Stamp changeFile, bool& paired) {
  std::string text;
  return readRow(DetailsRowKind::Pairing, changeFile, text, paired);
}

// The stamps are gathered first, so that no row is erased under the walk that finds it.
Outcome DetailsFile::clearCarried() {
  std::vector<Stamp> stamps;
  if (Outcome out = carried(stamps); !out.ok()) return out;
  for (const Stamp& stamp : stamps)
    if (Outcome out = writeRow(DetailsRowKind::Carry, stamp, {}); !out.ok()) return out;
  return {};
}

Outcome DetailsFile::eachCard(const CardRowVisit& visit) {
  if (!isOpen()) return {};
  // In key order a row's parts come one after another, the rows by stamp.
  std::optional<Stamp> row;
  std::string text;
  // A row is known to be complete only at the next part 0 or at the end, so visit can run while
  // record_ already holds the next row's first part. It must not read or write rows through this
  // object, which would overwrite that part before it is added to `text`.
  auto finish = [&]() -> Outcome {
    if (!row) return {};
    CardDetails details;
    if (!DecodeDetails(text, details)) return damaged(declaration_);
    visit(*row, std::move(details));
    row.reset();
    text.clear();
    return {};
  };
  if (Outcome order = runOperation(declaration_, tables::kSetKeyOrder); !order.ok()) return order;
  for (;;) {
    Outcome next = runOperation(declaration_, tables::kNextRecord);
    if (next.code == tables::kRecordNotAvailable) {
      tables::clearPostedError();
      return finish();
    }
    if (!next.ok()) return next;
    if (record_.ROWKIND != static_cast<unsigned char>(DetailsRowKind::Card)) continue;
    if (record_.PART == 0)
      if (Outcome done = finish(); !done.ok()) return done;
    if (!row) row = record_.created();
    text += record_.text();
  }
}

}  // namespace quillet::cards
