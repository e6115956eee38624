// What an open table holds besides its TableState fields: the entry of its
// physical file, a temporary store per dynamic index, the filter of the
// index being built and the record it holds for this program.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tables/filter_expression.h"
#include "tables/record_store.h"

namespace quillet::tables {

struct KeyInfo;
struct OpenFile;
class PhysicalFile;
struct TableState;

struct TableAttachment {
  OpenFile* file = nullptr;
  std::vector<std::unique_ptr<RecordStore>> dynamicKeys;  // by key number; null for stored keys
  std::optional<FilterExpression> filter;                 // while a filtered index is built
  uint32_t heldRecord = 0;                                // 0 = none held
};

// The table's physical file (the table must be open).
PhysicalFile& physicalFile(TableState& state);

// The store holding the index records of `key`: its dynamic store, or the
// table's file.
RecordStore& keyStore(TableState& state, const KeyInfo& key);

}  // namespace quillet::tables
