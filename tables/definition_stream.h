// The stored form of a table description (its TableDefinition): one walk over
// the items in a fixed order, used in three modes. Writing appends the items
// and stores 512-byte blocks as they fill (the last one with the bytes used);
// reading fills a fresh description; comparing reads each item and compares
// it with the description, telling structural differences (layout, keys) from
// cosmetic ones (names, pictures, memo sizes).
//
// Stream layout (integers little-endian; a text is its bytes and a zero, an
// empty text 00 00, an absent text 00 01):
//   version u16, record length u16, fields u16, memos u16, keys u16;
//   per field: type u8, offset u16, name, elements u16, size u16, overlay u16,
//     number u16, then kinds 18-20: text length u16, picture;
//     kinds 10-11: decimal size u8, decimal places u8;
//   per memo: external name, label, size u16, flags u16;
//   per key: external name, label, flags u8, components u16,
//     then per component: field number u16 (0-based), descending u16.
#pragma once

#include <cstdint>

#include "base/byte_order.h"
#include "tables/bytes.h"
#include "tables/record_keys.h"

namespace quillet::tables {

struct TableDescription;

// Where definition blocks live: the table's block records in its file.
class DefinitionBlocks {
 public:
  virtual ~DefinitionBlocks() = default;
  // Stores block `number` (its bytes, at most 512). Returns 0 or an error.
  [[nodiscard]] virtual uint16_t storeBlock(uint16_t number, const Bytes& data) = 0;
  // The stored bytes of block `number`, empty when the block is not stored.
  virtual Bytes loadBlock(uint16_t number) = 0;
};

[[nodiscard]] uint16_t writeDefinition(const TableDescription& description, DefinitionBlocks& blocks);

// Reads a stored definition into `out`. A stream that does not describe a
// consistent table gives 47 "Invalid Record Declaration".
[[nodiscard]] uint16_t readDefinition(DefinitionBlocks& blocks, TableDescription& out);

enum class DefinitionMatch { Same, Cosmetic, Structural };

// Compares the stored definition with `description`.
DefinitionMatch compareDefinition(const TableDescription& description, DefinitionBlocks& blocks);

}  // namespace quillet::tables

namespace quillet::tables {

class RecordStore;

// The definition blocks of table `t` kept as records of its file.
class StoredDefinitionBlocks : public DefinitionBlocks {
 public:
  StoredDefinitionBlocks(RecordStore& store, const TableNumber& t) : store_(store), table_(t) {}
  [[nodiscard]] uint16_t storeBlock(uint16_t number, const Bytes& data) override;
  Bytes loadBlock(uint16_t number) override;

 private:
  RecordStore& store_;
  TableNumber table_;
};

}  // namespace quillet::tables
