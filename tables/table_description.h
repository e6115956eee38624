// The in-memory description of a declared table, built once per TableState
// from its TableDeclaration: one FieldInfo per field (groups included), one
// KeyInfo per key and one MemoInfo per memo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "tables/bytes.h"

namespace quillet::tables {

struct TableDeclaration;

struct FieldInfo {
  uint8_t type = 0;
  uint16_t offset = 0;
  std::string name;
  uint16_t elements = 1;
  uint16_t size = 0;
  uint16_t overlay = 0;  // 1 when the field lies over bytes an earlier field describes
  uint16_t number = 0;   // 0-based position in the field list
  uint16_t textLength = 0;             // kinds 18-20
  std::optional<std::string> picture;  // kinds 18-20
  uint8_t decimalSize = 0;             // kinds 10-11
  uint8_t decimalPlaces = 0;           // kinds 10-11
};

struct KeyComponent {
  uint16_t field = 0;  // index into TableDescription::fields
  bool descending = false;
};

struct KeyInfo {
  std::optional<std::string> externalName;
  std::string label;
  std::vector<KeyComponent> components;
  uint8_t flags = 0;
  uint16_t number = 0;  // key number, also the kind byte of its index records
};

struct MemoInfo {
  std::optional<std::string> externalName;
  std::string label;
  uint16_t size = 0;
  uint16_t flags = 0;
  Bytes buffer;         // plain memo: size bytes, blank filled when made
  Bytes blob;           // blob memo: its current bytes (length = blob length)
};

struct TableDescription {
  uint16_t recordLength = 0;
  std::vector<FieldInfo> fields;
  std::vector<KeyInfo> keys;
  std::vector<MemoInfo> memos;

  // Definition version stored for this description: 2 with any blob, else 1.
  uint16_t definitionVersion() const;
  // Total bytes of a key's value (sum of its components' sizes).
  size_t keyValueLength(const KeyInfo& key) const;
  // The page storage can hold the table's data and index records: true of
  // every table created; one stored otherwise opens but takes no record.
  bool recordsFitStorage() const;
};

// Builds the description of `declaration` into `out`. Returns 0 or the
// table's failure: 47 limits (a definition's, not storage's), 75 layout or
// array component, 79 unsupported field kind, 8 out of memory. On failure
// `out` is left empty.
[[nodiscard]] uint16_t buildDescription(const TableDeclaration& declaration, TableDescription& out);

}  // namespace quillet::tables
