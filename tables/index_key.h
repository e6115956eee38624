// Index keys built from a record image: each component's bytes are turned so
// that comparing key bytes gives the field order (integers and floats
// numerically, texts by collation, descending components reversed).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/byte_order.h"
#include "tables/bytes.h"
#include "tables/record_keys.h"

namespace quillet::tables {

struct FieldInfo;
struct KeyInfo;
struct TableDescription;

struct IndexRecord {
  Bytes key;
  Bytes data;
};

// Bytes of one component for the field's value in `record`.
Bytes componentBytes(const FieldInfo& field, std::span<const uint8_t> record, bool noCase,
                     bool descending, bool oem);

// The key value: the components one after another.
Bytes keyValue(const TableDescription& d, const KeyInfo& key, std::span<const uint8_t> record,
               bool oem);

// True when every component field of `key` is empty in `record` (blank
// fixed text or group, zero first byte of the other texts, else all zero).
bool keyIsEmpty(const TableDescription& d, const KeyInfo& key, std::span<const uint8_t> record);

// The index record of `record` (number r) in `key`: key bytes table number,
// key number, value and (with duplicates allowed) r; data r, or empty with
// duplicates. Nothing when the key omits empty values and this one is empty.
std::optional<IndexRecord> buildIndexRecord(const TableDescription& d, const KeyInfo& key,
                                            const TableNumber& t, std::span<const uint8_t> record,
                                            uint32_t recordNumber, bool oem);

// Record number an index record stands for, or nothing when malformed.
std::optional<uint32_t> indexRecordNumber(const KeyInfo& key, const Bytes& indexKey,
                                          const Bytes& data);

}  // namespace quillet::tables
