/*
 * Keeps counters as records under counterKey(t, owner), decoding with parseCounter and encoding
 * with counterData; a missing record and a damaged one stay apart in findCounter but both read as
 * zero in readCounter.
 */
#include "tables/counters.h"

#include "tables/record_store.h"

namespace quillet::tables {

std::optional<Counter> findCounter(RecordStore& store, const TableNumber& t, uint8_t owner) {
  std::optional<StoredRecord> r = store.findExact(counterKey(t, owner));
  if (!r) return std::nullopt;
  return parseCounter(r->data).value_or(Counter{});
}

Counter readCounter(RecordStore& store, const TableNumber& t, uint8_t owner) {
  return findCounter(store, t, owner).value_or(Counter{});
}

void writeCounter(RecordStore& store, const TableNumber& t, uint8_t owner, const Counter& c) {
  store.replace(counterKey(t, owner), counterData(c));
}

bool changeCounter(RecordStore& store, const TableNumber& t, uint8_t owner,
                   const std::function<void(Counter&)>& change) {
  // The edit runs inside the store's change call, not as a separate read and replace.
  return store.change(counterKey(t, owner), [&](Bytes& data) {
    Counter c = parseCounter(data).value_or(Counter{});
    change(c);
    data = counterData(c);
  });
}

}  // namespace quillet::tables
