/*
 * Runs table operations on a card or change file and pairs each returned value with the error code
 * the table layer posted. A CardFile ties a name variable and a record buffer to one declaration,
 * which its methods hand to the free functions here. Records read arrive in that buffer, not in
 * the Outcome, so each read replaces the last. The posted code is shared state and has to be
 * picked up before another operation runs.
 */
#include "cards/card_file.h"

#include <algorithm>

#include "cards/card_declarations.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"
#include "tables/table_operation.h"
#include "tables/table_state.h"
#include "tables/transactions.h"

namespace quillet::cards {

namespace {

constexpr int kCreatedKeyNumber = 0;  // the files' one key

Outcome posted(std::int32_t value = 0) { return {tables::errorCode(), value}; }

tables::TableDeclaration declare(FileKind kind, std::span<const char> name, CardRecord& record) {
  return kind == FileKind::Change ? ChangeFileDeclaration(name, record) : CardFileDeclaration(name, record);
}

}  // namespace

Outcome runOperation(tables::TableDeclaration& table, std::uint16_t code, std::int32_t number) {
  tables::OperationArgs args;
  args.key = kCreatedKeyNumber;
  args.numbers[0] = number;
  std::int32_t value = tables::tableOperation(code, table, args);
  return posted(value);
}

Outcome runOperation(tables::TableDeclaration& table, std::uint16_t code, std::string_view text) {
  // The text travels on the evaluation stack instead of in the arguments, so it has to be pushed
  // before the operation runs.
  tables::pushText(std::string(text));
  tables::OperationArgs args;
  args.key = kCreatedKeyNumber;
  std::int32_t value = tables::tableOperation(code, table, args);
  return posted(value);
}

Outcome beginTransaction(tables::TableDeclaration& table, int seconds) {
  tables::TableDeclaration* list[] = {&table};
  tables::beginTransaction(seconds, list);
  return posted();
}

Outcome commitTransaction() {
  tables::commitTransactions();
  return posted();
}

void rollBackTransaction() { tables::rollBackTransactions(); }

Outcome walkCards(tables::TableDeclaration& table, const CardVisit& visit) {
  if (Outcome order = runOperation(table, tables::kSetRecordOrder); !order.ok()) return order;
  // A file of three records gives visit(true), visit(false), visit(false) and then the end, which
  // counts as success. An empty file succeeds without a visit.
  for (bool header = true;; header = false) {
    Outcome next = runOperation(table, tables::kNextRecord);
    if (next.code == tables::kRecordNotAvailable) return {};  // past the last record
    if (!next.ok()) return next;
    visit(header);
  }
}

CardFile::CardFile(std::string_view path, FileKind kind, std::size_t nameLength)
    : name_(std::max<std::size_t>(nameLength, 1), ' '), record_(&ownRecord_) {
  const std::size_t kept = std::min(path.size(), name_.size());
  // The replacement is as long as what it replaces, so the name keeps its full length and its
  // blank padding. The declaration is made over this buffer afterwards, so it must not be resized.
  name_.replace(0, kept, path.substr(0, kept));
  ClearRecord(ownRecord_);
  declaration_ = declare(kind, name_, ownRecord_);
}

CardFile::CardFile(std::span<const char> nameVariable, CardRecord& record, FileKind kind)
    : ownRecord_{}, record_(&record), declaration_(declare(kind, nameVariable, record)) {}

CardFile::~CardFile() { release(); }

void CardFile::release() {
  const tables::TableState* state = tables::findTableState(declaration_);
  // Without a table state there is nothing to close or drop. Otherwise the close comes first,
  // since it works through the state discarded after it.
  if (state == nullptr) return;
  if (state->isOpen()) tables::tableOperation(tables::kCloseTable, declaration_);
  tables::discardTableState(declaration_);
}

}  // namespace quillet::cards
