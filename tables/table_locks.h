// Table locks and record holds: one-byte locks of the page storage, taken
// with the table number for a table and the record number for a record.
#pragma once

#include <cstdint>

#include "tables/pending_messages.h"

namespace quillet::tables {

struct TableState;

// Called while a table lock with a time limit is awaited, so that the window
// system can deliver its pending messages. None by default.
PendingMessagesHook setPendingMessagesHook(PendingMessagesHook hook);

// The program clock in hundredths as the 32-bit count the time limits
// measure with: they subtract a start from it, so a wrap cannot stretch a wait.
uint32_t timeLimitClock();

// Releases the record held by this program for the table, if any.
void releaseHeldRecord(TableState& state);

// Holds record r for the table; false when another program holds it.
[[nodiscard]] bool holdRecord(TableState& state, uint32_t r);

// True when the table holds record r.
bool holdsRecord(const TableState& state, uint32_t r);

// True while a hold request with a time limit may still retry.
bool holdMayRetry(const TableState& state);

}  // namespace quillet::tables
