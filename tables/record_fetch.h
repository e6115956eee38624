// The last step of every read: the found data record (or the data record an
// index record stands for) becomes the current record, copied into the
// record buffer, held and watched when the read was asked to.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "tables/record_store.h"

namespace quillet::tables {

struct KeyInfo;
struct TableState;

// `found` is a data record, or with `key` an index record of that key.
// 35 when nothing was found or the data record is gone, 43 when the record
// is to be held and another program holds it.
[[nodiscard]] uint16_t fetchRecord(TableState& state, const std::optional<StoredRecord>& found,
                                   const KeyInfo* key);

// Runs `read` and, while it answers 43 and the hold's time limit allows,
// runs it again. Drops the hold request when the limit passes.
[[nodiscard]] uint16_t readHolding(TableState& state, const std::function<uint16_t()>& read);

// The index key of `record` (number r) in `key`, with the record number for
// a key with duplicates; made even when the key is empty.
Bytes indexKeyFor(const TableState& state, const KeyInfo& key, std::span<const uint8_t> record,
                  uint32_t r);
// The same from a key value.
Bytes indexKeyFromValue(const TableState& state, const KeyInfo& key, const Bytes& value, uint32_t r);

// True when `key` begins with `prefix`.
bool hasPrefix(const Bytes& key, const Bytes& prefix);

}  // namespace quillet::tables
