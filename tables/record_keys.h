// Key and data bytes of the records a table stores. Every key begins with
// the 4-byte table number and a kind byte, so a table's records lie together:
// index records of key 0, 1, ..., data records, counters, definition blocks,
// memo segments; table-name records (0xFE + name) sort after every table.
// Record and table numbers are stored most significant byte first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/byte_order.h"
#include "tables/bytes.h"

namespace quillet::tables {

using TableNumber = std::array<uint8_t, 4>;

TableNumber tableNumberFromId(uint32_t id);
uint32_t tableNumberValue(const TableNumber& t);

// The first bytes shared by every record of one kind of a table.
Bytes kindPrefix(const TableNumber& t, uint8_t kind);

Bytes dataRecordKey(const TableNumber& t, uint32_t recordNumber);
// Record number of a data record key, or nothing when `key` is not one.
std::optional<uint32_t> dataRecordNumber(const Bytes& key);

// owner: kKindDataRecord for the data counter, else the key number.
Bytes counterKey(const TableNumber& t, uint8_t owner);

struct Counter {
  uint32_t count = 0;
  uint32_t mark = 0;  // 0 = index valid for every record
};
Bytes counterData(const Counter& c);
std::optional<Counter> parseCounter(const Bytes& data);

Bytes definitionBlockKey(const TableNumber& t, uint16_t block);

Bytes memoSegmentKey(const TableNumber& t, uint32_t recordNumber, uint8_t memo, uint16_t segment);
// Prefix of the memo segments of one record (and, with `memo`, of one memo).
Bytes memoSegmentPrefix(const TableNumber& t, uint32_t recordNumber);
Bytes memoSegmentPrefix(const TableNumber& t, uint32_t recordNumber, uint8_t memo);

// 0xFE followed by the table name in capitals (the program's case table).
Bytes tableNameKey(std::string_view name);
Bytes tableNameData(const TableNumber& t);
std::optional<TableNumber> parseTableNameData(const Bytes& data);

}  // namespace quillet::tables
