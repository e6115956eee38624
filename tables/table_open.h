// The steps of opening and closing a table, shared by the operations that
// open a table for their own work (create, remove, copy, rename, rebuilds,
// VALIDATEFILE) and by openTable and closeTable themselves.
#pragma once

#include <cstdint>

#include "tables/record_keys.h"
#include "tables/record_store.h"

namespace quillet::tables {

struct KeyInfo;
struct TableState;

enum class OpenForm {
  Plain,
  Replace,  // the table-name record is deleted (create, rename)
  Remove,   // as Replace, and a structural difference does not stop the open
};

// Opens the table of `state` with access mode `mode`. On failure the table
// is closed again without cutting the file (the caller frees the
// TableState): a failed open writes nothing.
[[nodiscard]] uint16_t openTableSteps(TableState& state, uint16_t mode, OpenForm form);

// Closes an open table (nothing when it is not): flushes, truncates (unless
// `cut` is false), drops the dynamic indexes and releases the physical file.
// 0 or the flush's error.
uint16_t closeTableSteps(TableState& state, bool cut = true);

// Deletes every record of table `t` in `store`, last first.
void deleteTableRecords(RecordStore& store, const TableNumber& t);

// Writes the definition and the counter records (data first, then each key,
// all count 0 and mark 0) of a new or emptied table.
[[nodiscard]] uint16_t writeNewTable(TableState& state);

// A fresh temporary store for each dynamic key (or one), with its counter record.
void resetDynamicKeys(TableState& state);
void resetDynamicKey(TableState& state, const KeyInfo& key);

}  // namespace quillet::tables
