#include "tables/transactions.h"

#include <vector>

#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_registry.h"
#include "tables/pending_counters.h"
#include "tables/physical_file.h"
#include "tables/process_state.h"
#include "tables/table_attachment.h"
#include "tables/table_operation.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

RunTimeTransactions& runTime() { return processState().transactions; }

OpenTableEntry* findEntry(const TableDeclaration* table) {
  for (OpenTableEntry& e : runTime().open)
    if (e.table == table) return &e;
  return nullptr;
}

// The code the last operation on `table` ended with (0 for a silent skip).
uint16_t lastResult(const TableDeclaration& table) {
  const TableState* state = findTableState(table);
  return state ? state->lastError : errorCode();
}

// A failed commit stays posted: the unlocks that follow succeed and would
// otherwise clear it, and the caller must see that nothing was written.
void endJoined(uint16_t operation) {
  runTime().active = false;
  auto& open = runTime().open;
  uint16_t failure = kOk;
  PostedError failurePosted;
  for (size_t i = open.size(); i-- > 0;) {
    if (!open[i].joined) continue;
    TableDeclaration& table = *open[i].table;
    tableOperation(operation, table);
    if (failure == kOk && lastResult(table) != kOk) {
      failure = lastResult(table);
      failurePosted = postedError();
      if (failurePosted.code != failure) failurePosted = {failure, errorTextFor(failure), &table};
    }
    tableOperation(kUnlockTable, table);
    // The entry may have gone if the table's state was freed meanwhile.
    if (i < open.size()) open[i].joined = false;
  }
  if (failure != kOk && errorCode() == kOk) restorePostedError(failurePosted);
}

uint16_t joinTransaction(OperationContext& op) {
  PhysicalFile& file = physicalFile(op.state);
  file.joinTransaction();
  file.enterExclusiveMode();
  return kOk;
}

uint16_t commitTransaction(OperationContext& op) {
  writeAllPendingCounters();
  uint16_t rc = fileBackend().commitTransaction();
  op.state.control->enterSharedMode();
  // A failed commit ends the transaction too (its changes are dropped), so
  // the table leaves it and can be flushed, unlocked and closed again.
  if (rc != kOk) op.state.fileState &= ~kStateTransaction;
  return rc;
}

uint16_t rollbackTransaction(OperationContext&) {
  dropPendingCounters(nullptr);
  fileBackend().endTransaction();
  return kOk;
}

}  // namespace

void registerOpenTable(TableDeclaration& table, uint16_t mode) {
  if (OpenTableEntry* e = findEntry(&table)) {
    e->mode = mode;
    return;
  }
  runTime().open.push_back({&table, mode, false});
}

void unregisterOpenTable(const TableDeclaration& table) {
  auto& open = runTime().open;
  std::erase_if(open, [&](const OpenTableEntry& e) { return e.table == &table; });
}

namespace {

// Locks the open `table` and joins it; false (nothing held) when it could not.
bool lockAndJoin(int seconds, TableDeclaration& table) {
  OpenTableEntry* entry = findEntry(&table);
  if (entry == nullptr) return false;
  OperationArgs args;
  args.numbers[0] = seconds;
  tableOperation(kLockTableFor, table, args);
  uint16_t rc = lastResult(table);
  if (rc != kOk && rc != kUnsupportedFunction) return false;
  tableOperation(kJoinTransaction, table);
  if (lastResult(table) != kOk) {
    tableOperation(kUnlockTable, table);
    return false;
  }
  findEntry(&table)->joined = true;
  return true;
}

// Why `table` could not join: a damaged file is said as such; every other
// refusal is 48.
uint16_t joinRefusal(const TableDeclaration& table) {
  return findEntry(&table) != nullptr && lastResult(table) == kFileDamaged ? kFileDamaged : kUnableToLogTransaction;
}

}  // namespace

void beginTransaction(int seconds, std::span<TableDeclaration* const> tables) {
  if (runTime().active) {
    postError(kLogoutAlreadyActive, tables.empty() ? nullptr : tables.front());
    return;
  }
  for (TableDeclaration* table : tables) {
    if (!lockAndJoin(seconds, *table)) {
      const uint16_t code = joinRefusal(*table);
      rollBackTransactions();
      postError(code, table);
      return;
    }
  }
  runTime().active = true;
}

void joinActiveTransaction(int seconds, TableDeclaration& table) {
  if (!runTime().active) {
    postError(kUnableToLogTransaction, &table);
    return;
  }
  if (const OpenTableEntry* entry = findEntry(&table); entry != nullptr && entry->joined) {
    clearPostedError();
    return;
  }
  if (!lockAndJoin(seconds, table)) {
    postError(joinRefusal(table), &table);
    return;
  }
  clearPostedError();
}

bool joinedToTransaction(const TableDeclaration& table) {
  const OpenTableEntry* entry = findEntry(&table);
  return runTime().active && entry != nullptr && entry->joined;
}

void commitTransactions() { endJoined(kCommitTransaction); }

void rollBackTransactions() { endJoined(kRollbackTransaction); }

bool transactionActive() { return runTime().active; }

void registerTransactionOperations(HandlerTable& t) {
  t[kJoinTransaction] = joinTransaction;
  t[kCommitTransaction] = commitTransaction;
  t[kRollbackTransaction] = rollbackTransaction;
}

size_t pendingChangeMemory(const TableDeclaration& table) {
  const TableState* state = findTableState(table);
  return state && state->control ? state->control->modifiedMemory() : 0;
}

}  // namespace quillet::tables
