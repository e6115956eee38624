#include "tables/table_description.h"

#include <algorithm>
#include <new>

#include "tables/error_codes.h"
#include "tables/table_declaration.h"
#include "tables/table_format.h"

namespace quillet::tables {

uint16_t TableDescription::definitionVersion() const {
  for (const MemoInfo& memo : memos)
    if (memo.flags & kMemoBlob) return 2;
  return 1;
}

size_t TableDescription::keyValueLength(const KeyInfo& key) const {
  size_t length = 0;
  for (const KeyComponent& c : key.components) length += fields[c.field].size;
  return length;
}

bool TableDescription::recordsFitStorage() const {
  if (recordLength > kMaxStorableRecordLength) return false;
  for (const KeyInfo& key : keys)
    if (keyValueLength(key) > kMaxKeyValueLength) return false;
  return true;
}

namespace {

uint16_t describeFields(const RecordLayout& layout, uint32_t recordLength,
                        std::vector<FieldInfo>& fields) {
  if (layout.type != kTypeGroup) return kInvalidFieldTypeDescriptor;
  fields.reserve(layout.fields.size());

  // Overlay: a field is an overlay when it does not move past the previous
  // field at the same or a shallower level (from the third field on), or when
  // it is a member of an overlaying group.
  uint16_t previousOffset = 0;
  uint16_t previousLevel = 0;
  uint16_t inherited = 0;
  std::vector<uint16_t> saved;  // inherited flag of each open group

  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldDeclaration& d = layout.fields[i];
    FieldInfo f;
    f.type = d.type;
    f.offset = d.offset;
    f.name = d.label;
    // The product is capped just past 16 bits at each step, so that many
    // dimensions cannot wrap it back to a small count.
    uint32_t elements = 1;
    for (uint16_t dim : d.dimensions) elements = std::min<uint32_t>(elements * dim, 0x10000);
    // Every field must lie inside the record: keys and translations read it.
    if (elements > 0xFFFF || elements * d.elementSize > 0xFFFF ||
        d.offset + elements * d.elementSize > recordLength)
      return kInvalidRecordDeclaration;
    f.elements = static_cast<uint16_t>(elements);
    f.size = static_cast<uint16_t>(elements * d.elementSize);
    f.number = static_cast<uint16_t>(i);
    if (isTextType(d.type)) {
      f.textLength = f.size;
      f.picture = d.picture;
    } else if (isDecimalType(d.type)) {
      f.decimalSize = d.decimalSize;
      f.decimalPlaces = d.decimalPlaces;
    }

    if (i > 0 && d.level < previousLevel) {
      for (uint16_t left = previousLevel - d.level; left > 0 && !saved.empty(); --left) {
        inherited = saved.back();
        saved.pop_back();
      }
    }
    if (inherited)
      f.overlay = 1;
    else
      f.overlay = (i >= 2 && d.offset <= previousOffset && d.level <= previousLevel) ? 1 : 0;
    if (d.type == kTypeGroup) {
      saved.push_back(inherited);
      inherited = f.overlay;
    }
    previousOffset = d.offset;
    previousLevel = d.level;

    if (!isAcceptedType(d.type) && f.overlay == 0) return kUnsupportedDataType;
    fields.push_back(std::move(f));
  }
  return kOk;
}

uint16_t describeKeys(const TableDeclaration& declaration, TableDescription& out) {
  if (declaration.keys.size() > kMaxKeys) return kInvalidRecordDeclaration;
  out.keys.reserve(declaration.keys.size());
  for (size_t k = 0; k < declaration.keys.size(); ++k) {
    const KeyDeclaration& d = declaration.keys[k];
    KeyInfo key;
    key.externalName = d.externalName;
    key.label = d.label;
    key.number = static_cast<uint16_t>(k);
    key.flags = d.attributes & kKeyDeclaredFlagMask;
    if (d.index) {
      key.flags |= kKeyDeferred;
      if (d.components.empty()) key.flags |= kKeyDynamic;
    }
    for (int16_t component : d.components) {
      int field = component < 0 ? -component : component;
      // A component must name a field; one that names none is as invalid as
      // one naming an array.
      if (field < 1 || static_cast<size_t>(field) > out.fields.size())
        return kInvalidFieldTypeDescriptor;
      if (out.fields[field - 1].elements > 1) return kInvalidFieldTypeDescriptor;
      key.components.push_back({static_cast<uint16_t>(field - 1), component < 0});
    }
    out.keys.push_back(std::move(key));
  }
  return kOk;
}

uint16_t describeMemos(const TableDeclaration& declaration, TableDescription& out) {
  if (declaration.memos.size() > kMaxMemos) return kInvalidRecordDeclaration;
  out.memos.reserve(declaration.memos.size());
  for (const MemoDeclaration& d : declaration.memos) {
    if (d.size > kMaxMemoSize) return kInvalidRecordDeclaration;
    MemoInfo memo;
    memo.externalName = d.externalName;
    memo.label = d.label;
    memo.size = static_cast<uint16_t>(d.size);
    memo.flags = d.flags;
    memo.buffer.assign(memo.size, ' ');
    out.memos.push_back(std::move(memo));
  }
  return kOk;
}

uint16_t describe(const TableDeclaration& declaration, TableDescription& out) {
  // What storage can hold is a table's own limit (recordsFitStorage): a
  // stored definition beyond it still opens.
  if (declaration.recordLength > kMaxDeclaredRecordLength) return kInvalidRecordDeclaration;
  out.recordLength = static_cast<uint16_t>(declaration.recordLength);
  if (uint16_t rc = describeFields(declaration.layout, declaration.recordLength, out.fields)) return rc;
  if (uint16_t rc = describeKeys(declaration, out)) return rc;
  return describeMemos(declaration, out);
}

}  // namespace

uint16_t buildDescription(const TableDeclaration& declaration, TableDescription& out) {
  out = TableDescription{};
  uint16_t rc;
  // Allocation is the one failure the standard library reports by throwing;
  // it becomes the table's error code here and goes no further.
  try {
    rc = describe(declaration, out);
  } catch (const std::bad_alloc&) {
    rc = kInsufficientMemory;
  }
  if (rc != kOk) out = TableDescription{};
  return rc;
}

}  // namespace quillet::tables
