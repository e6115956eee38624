#include "tables/pending_counters.h"

#include <algorithm>

#include "tables/counters.h"
#include "tables/operation_codes.h"
#include "tables/process_state.h"
#include "tables/table_state.h"

namespace quillet::tables {

bool changeTableCounter(TableState& state, RecordStore& store, uint8_t owner,
                        const std::function<void(Counter&)>& change, bool createMissing) {
  if (!(state.fileState & kStateTransaction)) {
    if (changeCounter(store, state.tableNumber, owner, change)) return true;
    if (!createMissing) return false;
    Counter c;
    change(c);
    writeCounter(store, state.tableNumber, owner, c);
    return true;
  }
  auto it = std::find_if(state.pendingCounters.begin(), state.pendingCounters.end(),
                         [&](const PendingCounter& p) { return p.store == &store && p.owner == owner; });
  if (it == state.pendingCounters.end()) {
    std::optional<Counter> stored = findCounter(store, state.tableNumber, owner);
    if (!stored && !createMissing) return false;
    it = state.pendingCounters.insert(state.pendingCounters.end(), {&store, owner, stored.value_or(Counter{})});
  }
  change(it->counter);
  return true;
}

void writePendingCounters(TableState& state) {
  // Taken out first: a write that meets damage leaves nothing half pending.
  std::vector<PendingCounter> pending;
  pending.swap(state.pendingCounters);
  for (const PendingCounter& p : pending) writeCounter(*p.store, state.tableNumber, p.owner, p.counter);
}

void writeAllPendingCounters() {
  for (auto& [table, state] : processState().tableStates) writePendingCounters(*state);
}

void dropPendingCounters(const RecordStore* store) {
  for (auto& [table, state] : processState().tableStates)
    std::erase_if(state->pendingCounters,
                  [&](const PendingCounter& p) { return store == nullptr || p.store == store; });
}

}  // namespace quillet::tables
