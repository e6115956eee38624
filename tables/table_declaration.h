// What the application declares for each table it uses: the file name
// variable, record layout, keys and memos, and its record buffer. A
// declaration is fixed for the life of the program; the table layer builds
// its in-memory description from it (table_description.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet::tables {

struct FieldDeclaration {
  uint8_t type = 0;                 // type code (table_format.h)
  std::string label;                // full name with prefix, "QLT:LASTNAME"
  uint16_t elementSize = 0;         // size of one element (string: declared length)
  std::vector<uint16_t> dimensions; // array dimensions; empty for a scalar
  uint16_t offset = 0;              // byte offset in the record
  uint16_t level = 1;               // nesting level: 1 directly in the record, +1 per group
  std::optional<std::string> picture;  // kinds 18-20; absent when none was declared
  uint8_t decimalSize = 0;          // kind 10
  uint8_t decimalPlaces = 0;        // kind 10
};

// The record itself: must be a group (type 22) of all fields.
struct RecordLayout {
  uint8_t type = 22;
  std::vector<FieldDeclaration> fields;
};

struct KeyDeclaration {
  std::optional<std::string> externalName;
  std::string label;                // "QLT:CREATEDKEY"
  uint8_t attributes = 0;           // bits 0..4: KeyInfo flags 0x01..0x10
  bool index = false;               // declared as an index (deferred key)
  std::vector<int16_t> components;  // +n field n ascending, -n descending (1-based)
};

struct MemoDeclaration {
  std::optional<std::string> externalName;
  std::string label;
  uint32_t size = 0;                // at most 64,000
  uint8_t flags = 0;                // 0x02 binary, 0x04 blob
};

struct TableDeclaration {
  // The application's fixed-length name variable; trailing blanks are ignored.
  // A view of the variable, so a changed name is seen by the next build.
  std::span<const char> nameVariable;
  std::string owner;                // password for the physical file; empty = none
  std::string options;              // driver options, held but not interpreted
  uint8_t attributes = 0;           // 0x04 may create, 0x20 OEM texts
  uint32_t recordLength = 0;
  RecordLayout layout;
  std::vector<KeyDeclaration> keys;
  std::vector<MemoDeclaration> memos;
  std::span<char> recordBuffer;     // recordLength bytes, owned by the application
};

}  // namespace quillet::tables
