/*
 * Describes the details record to the table layer, turning a table of field places into a
 * declaration with one key.
 */
#include "cards/details_record.h"

#include <array>
#include <string>

#include "tables/table_format.h"

namespace quillet::cards {

namespace {

struct DetailsField {
  std::string_view name;
  std::uint8_t type;
  std::uint16_t offset;
  std::uint16_t size;
};

// The offsets follow DetailsRecord and must change with it: one byte and four longs of 4 end at
// 17, where TEXT begins, and 17 + 512 gives the 529 bytes of kDetailsRecordSize.
constexpr std::array<DetailsField, 6> kDetailsFields{{
    {"ROWKIND", tables::kTypeByte, 0, 1},
    {"CREATEDDATE", tables::kTypeLong, 1, 4},
    {"CREATEDTIME", tables::kTypeLong, 5, 4},
    {"PART", tables::kTypeLong, 9, 4},
    {"LENGTH", tables::kTypeLong, 13, 4},
    {"TEXT", tables::kTypeString, 17, static_cast<std::uint16_t>(kPartText)},
}};

}  // namespace

// The declaration refers to the caller's name bytes and record, so both must outlive it.
tables::TableDeclaration DetailsFileDeclaration(std::span<const char> nameVariable, DetailsRecord& record) {
  tables::TableDeclaration d;
  d.nameVariable = nameVariable;
  d.attributes = tables::kTableMayCreate;
  d.recordLength = kDetailsRecordSize;
  d.recordBuffer = record.bytes();
  d.layout.type = tables::kTypeGroup;
  for (const DetailsField& f : kDetailsFields) {
    tables::FieldDeclaration field;
    field.type = f.type;
    field.label = std::string(kDetailsPrefix) + ":" + std::string(f.name);
    field.elementSize = f.size;
    field.offset = f.offset;
    d.layout.fields.push_back(std::move(field));
  }
  tables::KeyDeclaration key;
  key.externalName = std::string();
  key.label = std::string(kDetailsPrefix) + ":DETAILSKEY";
  key.attributes = 0;  // one record per kind, stamp and part
  // Field numbers counted from 1: ROWKIND, CREATEDDATE, CREATEDTIME and PART.
  key.components = {1, 2, 3, 4};
  d.keys.push_back(std::move(key));
  return d;
}

}  // namespace quillet::cards
