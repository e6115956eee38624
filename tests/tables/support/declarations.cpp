/*
 * Builds sample declarations by hand: a helper fills in one field, and the sample table uses it to
 * lay its fields over an 18-byte blank buffer.
 */
#include "declarations.h"

#include "tables/table_format.h"

namespace quillet::tables::testing {

FieldDeclaration fieldDecl(uint8_t type, const std::string& label, uint16_t offset, uint16_t size,
                           uint16_t level) {
  FieldDeclaration f;
  f.type = type;
  f.label = label;
  f.offset = offset;
  f.elementSize = size;
  f.level = level;
  return f;
}

SampleTable::SampleTable() : buffer(18, ' ') {
  TableDeclaration& d = declaration;
  d.nameVariable = name;
  d.attributes = kTableMayCreate;
  d.recordLength = 18;
  d.recordBuffer = buffer;
  // The group's members, at level 2, split its bytes 14 to 17, so the fields end at 18, the record
  // length.
  d.layout.fields = {fieldDecl(kTypeLong, "SMP:ID", 0, 4), fieldDecl(kTypeString, "SMP:NAME", 4, 10),
                     fieldDecl(kTypeGroup, "SMP:PAIR", 14, 4),
                     fieldDecl(kTypeShort, "SMP:LOW", 14, 2, 2),
                     fieldDecl(kTypeShort, "SMP:HIGH", 16, 2, 2)};
  KeyDeclaration key;
  key.label = "SMP:IDKEY";
  // Components count fields from 1, so this is SMP:ID.
  key.components = {1};
  d.keys = {key};
}

}  // namespace quillet::tables::testing
