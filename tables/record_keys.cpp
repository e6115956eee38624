/*
 * Builds the keys and data of stored records and takes some of them apart again. The builders
 * extend kindPrefix step by step, so a shorter prefix covers a whole group: the memo prefix of a
 * record spans all its memos. Record and segment numbers go in high byte first, which makes byte
 * order equal numeric order in the sorted store. The parsers answer nothing when the size is
 * wrong.
 */
#include "tables/record_keys.h"

#include "tables/char_settings.h"
#include "tables/table_format.h"

namespace quillet::tables {

TableNumber tableNumberFromId(uint32_t id) {
  TableNumber t;
  base::storeBe32(t.data(), id);
  return t;
}

uint32_t tableNumberValue(const TableNumber& t) { return base::loadBe32(t.data()); }

Bytes kindPrefix(const TableNumber& t, uint8_t kind) {
  Bytes key(t.begin(), t.end());
  key.push_back(kind);
  return key;
}

Bytes dataRecordKey(const TableNumber& t, uint32_t recordNumber) {
  Bytes key = kindPrefix(t, kKindDataRecord);
  base::appendBe32(key, recordNumber);
  return key;
}

std::optional<uint32_t> dataRecordNumber(const Bytes& key) {
  // The size is tested first, so the kind byte is read only from a key long enough to have one.
  if (key.size() != kDataKeySize || key[kTableNumberSize] != kKindDataRecord) return std::nullopt;
  return base::loadBe32(key.data() + kTableNumberSize + 1);
}

Bytes counterKey(const TableNumber& t, uint8_t owner) {
  Bytes key = kindPrefix(t, kKindCounter);
  key.push_back(owner);
  return key;
}

Bytes counterData(const Counter& c) {
  Bytes data;
  base::appendLe32(data, c.count);
  base::appendLe32(data, c.mark);
  return data;
}

std::optional<Counter> parseCounter(const Bytes& data) {
  if (data.size() != kCounterDataSize) return std::nullopt;
  return Counter{base::loadLe32(data.data()), base::loadLe32(data.data() + 4)};
}

Bytes definitionBlockKey(const TableNumber& t, uint16_t block) {
  // Low byte first, unlike record numbers: block 1 is 01 00 and block 256 is 00 01, so blocks past
  // 255 do not sort numerically.
  Bytes key = kindPrefix(t, kKindDefinitionBlock);
  base::appendLe16(key, block);
  return key;
}

Bytes memoSegmentPrefix(const TableNumber& t, uint32_t recordNumber) {
  Bytes key = kindPrefix(t, kKindMemoSegment);
  base::appendBe32(key, recordNumber);
  return key;
}

Bytes memoSegmentPrefix(const TableNumber& t, uint32_t recordNumber, uint8_t memo) {
  Bytes key = memoSegmentPrefix(t, recordNumber);
  key.push_back(memo);
  return key;
}

Bytes memoSegmentKey(const TableNumber& t, uint32_t recordNumber, uint8_t memo, uint16_t segment) {
  Bytes key = memoSegmentPrefix(t, recordNumber, memo);
  base::appendBe16(key, segment);
  return key;
}

Bytes tableNameKey(std::string_view name) {
  const CharSettings& cs = charSettings();
  Bytes key{kTableNamePrefix};
  // Names differing only in case share one key, as far as the case table in force maps their
  // letters.
  for (char c : name) key.push_back(cs.toUpper(static_cast<uint8_t>(c)));
  return key;
}

Bytes tableNameData(const TableNumber& t) { return Bytes(t.begin(), t.end()); }

std::optional<TableNumber> parseTableNameData(const Bytes& data) {
  if (data.size() != kTableNumberSize) return std::nullopt;
  return TableNumber{data[0], data[1], data[2], data[3]};
}

}  // namespace quillet::tables
