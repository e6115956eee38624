// The counters an add changes inside a transaction (the table's record
// count and the counts of its stored keys), kept in the table's state and
// written once instead of on every add: before any other operation on the
// table, which may read them, and before the transaction commits. A
// transaction rolled back, or a file whose changes are dropped, drops them.
#pragma once

#include <cstdint>
#include <functional>

#include "tables/counters.h"

namespace quillet::tables {

class RecordStore;
struct TableState;

// Changes the counter of `owner` in `store` by `change`: kept pending in a
// transaction, else written at once. A missing counter counts from zero
// with `createMissing`; without, it is false and nothing changes.
bool changeTableCounter(TableState& state, RecordStore& store, uint8_t owner,
                        const std::function<void(Counter&)>& change, bool createMissing);

// Writes the table's pending counters to their stores.
void writePendingCounters(TableState& state);
// The same for every table (before a commit).
void writeAllPendingCounters();
// Drops the pending counters of every table that are kept for `store`, or
// all of them (null).
void dropPendingCounters(const RecordStore* store);

}  // namespace quillet::tables
