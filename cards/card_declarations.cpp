/*
 * Translates the record layout in kRecordFields and the key in kCreatedKey into a declaration for
 * the table layer. The card file and the change file share this path and differ only in their
 * label prefix.
 */
#include "cards/card_declarations.h"

#include <string>

#include "tables/table_format.h"

namespace quillet::cards {

// The result refers to the caller's name variable and record instead of owning them, so both must
// outlive it.
tables::TableDeclaration MakeRecordDeclaration(std::string_view prefix,
                                               std::span<const char> nameVariable,
                                               CardRecord& record) {
  tables::TableDeclaration d;
  d.nameVariable = nameVariable;
  d.attributes = tables::kTableMayCreate;
  d.recordLength = kRecordSize;
  d.recordBuffer = record.bytes();
  d.layout.type = tables::kTypeGroup;
  for (const FieldLayout& f : kRecordFields) {
    tables::FieldDeclaration field;
    field.type = static_cast<uint8_t>(f.type);
    field.label = FieldLabel(prefix, f);
    field.elementSize = f.size;
    field.offset = f.offset;
    // The record itself is the enclosing group, so its fields sit one level deeper: depth 0
    // becomes level 1.
    field.level = static_cast<uint16_t>(f.depth + 1);
    d.layout.fields.push_back(std::move(field));
  }
  tables::KeyDeclaration key;
  key.externalName = std::string();
  // Joins prefix and key name with a colon, as in "QLT:CREATEDKEY".
  key.label = std::string(prefix) + ":" + std::string(kCreatedKey.name);
  key.attributes = static_cast<uint8_t>(kCreatedKey.attributes);
  key.components.assign(kCreatedKey.components.begin(), kCreatedKey.components.end());
  d.keys.push_back(std::move(key));
  return d;
}

tables::TableDeclaration CardFileDeclaration(std::span<const char> nameVariable, CardRecord& record) {
  return MakeRecordDeclaration(kCardPrefix, nameVariable, record);
}

tables::TableDeclaration ChangeFileDeclaration(std::span<const char> nameVariable,
                                               CardRecord& record) {
  return MakeRecordDeclaration(kChangePrefix, nameVariable, record);
}

}  // namespace quillet::cards
