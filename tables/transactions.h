// The run time's transaction statements and the list of open tables they
// work on. A transaction joins each listed table's physical file to the
// process's transaction after locking the table; commit and roll back end
// it for every joined table, last first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tables/open_tables.h"

namespace quillet::tables {

struct TableDeclaration;

// Kept by openTable and closeTable.
void registerOpenTable(TableDeclaration& table, uint16_t mode);
void unregisterOpenTable(const TableDeclaration& table);

// Begin transaction: locks each table (waiting at most `seconds`) and joins
// it. Posts 56 when a transaction is active, 48 (after rolling back what was
// joined) when a table is not open, cannot be locked in time or cannot join.
void beginTransaction(int seconds, std::span<TableDeclaration* const> tables);
// Joins one more open table to the active transaction (a table whose first
// change comes late in it), locking it as beginTransaction does; a table
// already joined stays. Posts 48 when no transaction is active or the table
// cannot join; the transaction then goes on without it.
void joinActiveTransaction(int seconds, TableDeclaration& table);
bool joinedToTransaction(const TableDeclaration& table);
// Commit and roll back: each joined table's commitTransaction or
// rollbackTransaction, then its unlockTable. Each posts its own errors.
void commitTransactions();
void rollBackTransactions();

bool transactionActive();

// Memory the open table's changes not yet written hold: in a transaction,
// everything it changed in the table's file so far. 0 for a closed table.
size_t pendingChangeMemory(const TableDeclaration& table);

}  // namespace quillet::tables
