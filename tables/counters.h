// The counter records of a table: its record count and, per key, the
// key's entry count and validity mark (record_keys.h), read and written in
// a record store.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "tables/record_keys.h"

namespace quillet::tables {

class RecordStore;

// The counter record of `owner` (kKindDataRecord or a key number): none
// when it is missing, a zero counter when its data is damaged.
std::optional<Counter> findCounter(RecordStore& store, const TableNumber& t, uint8_t owner);
// The same, a zero counter when missing.
Counter readCounter(RecordStore& store, const TableNumber& t, uint8_t owner);
void writeCounter(RecordStore& store, const TableNumber& t, uint8_t owner, const Counter& c);
// Changes the stored counter of `owner` by `change` in one step (a damaged
// one counts from zero); false, and nothing stored, when it is missing.
bool changeCounter(RecordStore& store, const TableNumber& t, uint8_t owner,
                   const std::function<void(Counter&)>& change);

// A counter changed by a transaction's adds and not yet written
// (pending_counters.h).
struct PendingCounter {
  RecordStore* store = nullptr;
  uint8_t owner = 0;  // kKindDataRecord or a key number
  Counter counter;
};

}  // namespace quillet::tables
