// Building a table's description from its declaration: limits, field kinds,
// the overlay rule and the key and memo lists.
#include "tables/table_description.h"

#include <gtest/gtest.h>

#include "support/declarations.h"
#include "tables/error_codes.h"
#include "tables/table_declaration.h"
#include "tables/table_format.h"

namespace quillet::tables {
namespace {

using testing::fieldDecl;
using testing::SampleTable;

// Gives only the result code, for cases where the description itself does not matter.
uint16_t build(const TableDeclaration& d) {
  TableDescription out;
  return buildDescription(d, out);
}

TEST(TableDescription, SampleIsDescribed) {
  SampleTable t;
  TableDescription d;
  ASSERT_EQ(buildDescription(t.declaration, d), kOk);
  // The group takes an entry of its own besides its two members: number, text, group, member,
  // member.
  ASSERT_EQ(d.fields.size(), 5u);
  EXPECT_EQ(d.fields[1].textLength, 10);
  EXPECT_EQ(d.fields[4].number, 4);
  ASSERT_EQ(d.keys.size(), 1u);
  // The description counts fields from 0, while declared components count from 1.
  EXPECT_EQ(d.keys[0].components[0].field, 0);
  EXPECT_EQ(d.keys[0].number, 0);
  EXPECT_EQ(d.keyValueLength(d.keys[0]), 4u);
  EXPECT_EQ(d.definitionVersion(), 1);
  // The members lie within their group's bytes, yet that alone does not make them overlays.
  for (const FieldInfo& f : d.fields) EXPECT_EQ(f.overlay, 0) << f.name;
}

TEST(TableDescription, LimitsAndFailures) {
  // Most limits come as a pair, the last accepted value and the first refused one. The sample has
  // five fields, so component 6 is the first that names none. Its text starts at offset 4, so 15
  // bytes would end at 19, past the 18-byte record. An unsupported kind is refused as an ordinary
  // field but accepted at offset 0, where it only overlays the number.
  struct Case {
    const char* what;
    void (*change)(TableDeclaration&);
    uint16_t expected;
  } cases[] = {
      {"record length 15104", [](TableDeclaration& d) { d.recordLength = 15104; }, kOk},
      {"record length 15105", [](TableDeclaration& d) { d.recordLength = 15105; },
       kInvalidRecordDeclaration},
      {"240 keys", [](TableDeclaration& d) { d.keys.resize(240, d.keys[0]); }, kOk},
      {"241 keys", [](TableDeclaration& d) { d.keys.resize(241, d.keys[0]); },
       kInvalidRecordDeclaration},
      {"255 memos", [](TableDeclaration& d) { d.memos.resize(255, MemoDeclaration{{}, "M", 10, 0}); },
       kOk},
      {"256 memos", [](TableDeclaration& d) { d.memos.resize(256, MemoDeclaration{{}, "M", 10, 0}); },
       kInvalidRecordDeclaration},
      {"memo of 64000", [](TableDeclaration& d) { d.memos = {MemoDeclaration{{}, "M", 64000, 0}}; },
       kOk},
      {"memo of 64001", [](TableDeclaration& d) { d.memos = {MemoDeclaration{{}, "M", 64001, 0}}; },
       kInvalidRecordDeclaration},
      {"layout not a group", [](TableDeclaration& d) { d.layout.type = kTypeString; },
       kInvalidFieldTypeDescriptor},
      {"array field",
       [](TableDeclaration& d) {
         // Two elements of 5 bytes cover the same 10 bytes as the plain text, so the record length
         // still fits.
         d.layout.fields[1].dimensions = {2};
         d.layout.fields[1].elementSize = 5;
       },
       kOk},
      {"key on an array",
       [](TableDeclaration& d) {
         d.layout.fields[1].dimensions = {2};
         d.layout.fields[1].elementSize = 5;
         // The array is the same one accepted in the case before; it is refused only because a key
         // component names it.
         d.keys[0].components = {2};
       },
       kInvalidFieldTypeDescriptor},
      {"dimensions whose product passes 32 bits",
       [](TableDeclaration& d) {
         // 256 * 256 * 256 * 256 is 2^32, which wraps to 0 in 32 bits. A wrapped product would
         // look like a field of no bytes and pass the length check.
         d.layout.fields[1].dimensions = {256, 256, 256, 256};
         d.layout.fields[1].elementSize = 1;
       },
       kInvalidRecordDeclaration},
      {"component beyond the fields", [](TableDeclaration& d) { d.keys[0].components = {6}; },
       kInvalidFieldTypeDescriptor},
      {"field past the record", [](TableDeclaration& d) { d.layout.fields[1].elementSize = 15; },
       kInvalidRecordDeclaration},
      {"unsupported kind", [](TableDeclaration& d) { d.layout.fields[1].type = 4; },
       kUnsupportedDataType},
      {"unsupported kind 21", [](TableDeclaration& d) { d.layout.fields[1].type = 21; },
       kUnsupportedDataType},
      {"unsupported kind overlaying",
       [](TableDeclaration& d) { d.layout.fields.push_back(fieldDecl(5, "SMP:RAW", 0, 4)); }, kOk},
  };
  // Each case changes a fresh sample, so no change carries over into the next.
  for (const Case& c : cases) {
    SampleTable t;
    c.change(t.declaration);
    EXPECT_EQ(build(t.declaration), c.expected) << c.what;
  }
}

TEST(TableDescription, RecordsFitStorageUpToItsLimits) {
  // A data record is 9 key bytes plus the record; an index key is 5 bytes,
  // the value and the record number. Storage holds 15,076 and 7,531 bytes.
  struct Case {
    // Worked through: 9 + 15067 = 15076 just fits and 15068 is one byte over. For keys, 5 + 7522 +
    // 4 = 7531 just fits and 7523 is one over. The 7530-byte record has room for the number and
    // either text (4 + 7523 = 7527), so only the key length decides those two cases.
    const char* what;
    size_t recordLength, keyValue;
    bool fits;
  } cases[] = {
      {"record of 15067", 15067, 4, true},
      {"record of 15068", 15068, 4, false},
      {"record of 15104", 15104, 4, false},
      {"key value of 7522", 7530, 7522, true},
      {"key value of 7523", 7530, 7523, false},
  };
  for (const Case& c : cases) {
    SampleTable t;
    t.declaration.recordLength = static_cast<uint32_t>(c.recordLength);
    t.declaration.layout.fields = {fieldDecl(kTypeLong, "SMP:ID", 0, 4),
                                   fieldDecl(kTypeString, "SMP:NAME", 4, static_cast<uint16_t>(c.keyValue))};
    // A key value of 4 bytes puts the key on the number, and the other lengths put it on the text,
    // which is declared exactly that long.
    t.declaration.keys[0].components = {c.keyValue == 4 ? int16_t{1} : int16_t{2}};
    TableDescription d;
    // Building succeeds even for records that do not fit: the declaration limit of 15104 and the
    // storage limit are separate checks, so a caller has to ask recordsFitStorage() as well.
    ASSERT_EQ(buildDescription(t.declaration, d), kOk) << c.what;
    EXPECT_EQ(d.recordsFitStorage(), c.fits) << c.what;
  }
}

TEST(TableDescription, OverlayFlags) {
  // A group with members, a field over the group's bytes, an overlaying group
  // whose members inherit the flag, then a field past them all.
  SampleTable t;
  t.declaration.recordLength = 30;
  // Resizing can move the bytes, so the declaration is given the buffer again afterwards.
  t.buffer.resize(30);
  t.declaration.recordBuffer = t.buffer;
  // The group G ends at byte 16. OVER and H start at 8, inside it, and are flagged; AFTER starts
  // at 20, beyond all earlier fields, and is not. H2 is flagged through its group H, not through
  // its own offset.
  t.declaration.layout.fields = {
      fieldDecl(kTypeLong, "A", 4, 4),         // never an overlay: first field
      fieldDecl(kTypeLong, "B", 0, 4),         // second field, lower offset: still not
      fieldDecl(kTypeGroup, "G", 8, 8),
      fieldDecl(kTypeLong, "G1", 8, 4, 2),
      fieldDecl(kTypeLong, "G2", 12, 4, 2),
      fieldDecl(kTypeString, "OVER", 8, 8),    // over the group
      fieldDecl(kTypeGroup, "H", 8, 8),        // overlaying group
      fieldDecl(kTypeLong, "H1", 8, 4, 2),     // inherits
      fieldDecl(kTypeLong, "H2", 14, 2, 2),    // inherits though it moves on
      fieldDecl(kTypeString, "AFTER", 20, 10), // past them: not an overlay
  };
  t.declaration.keys.clear();
  TableDescription d;
  ASSERT_EQ(buildDescription(t.declaration, d), kOk);
  // Collecting the flags lets one comparison show the whole pattern when it fails.
  std::vector<uint16_t> flags;
  for (const FieldInfo& f : d.fields) flags.push_back(f.overlay);
  EXPECT_EQ(flags, (std::vector<uint16_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 0}));
}

TEST(TableDescription, KeysAndMemos) {
  SampleTable t;
  KeyDeclaration index;
  index.label = "SMP:BYNAME";
  index.attributes = 0xFF;  // only bits 0..4 are taken
  index.index = true;
  // The sign of a component gives its direction and its size the field: 2 is field 1 ascending, -1
  // is field 0 descending.
  index.components = {2, -1};
  // No components are given, and that is what marks this key as dynamic below.
  KeyDeclaration dynamic;
  dynamic.label = "SMP:DYN";
  dynamic.index = true;
  t.declaration.keys.push_back(index);
  t.declaration.keys.push_back(dynamic);
  t.declaration.memos = {MemoDeclaration{{}, "SMP:NOTES", 20, 0},
                         MemoDeclaration{{}, "SMP:PIC", 100, kMemoBlob | kMemoBinary}};
  TableDescription d;
  ASSERT_EQ(buildDescription(t.declaration, d), kOk);
  // 0xFF is cut to its low five bits, 0x1F; the deferred flag comes from `index`, not from the
  // declared attributes.
  EXPECT_EQ(d.keys[1].flags, 0x1F | kKeyDeferred);
  EXPECT_EQ(d.keys[1].number, 1);
  ASSERT_EQ(d.keys[1].components.size(), 2u);
  EXPECT_TRUE(d.keys[1].components[1].descending);
  EXPECT_EQ(d.keys[1].components[1].field, 0);
  EXPECT_EQ(d.keys[2].flags, kKeyDeferred | kKeyDynamic);
  // A text memo's buffer starts at its full declared size, filled with blanks.
  EXPECT_EQ(d.memos[0].buffer, Bytes(20, ' '));
  EXPECT_EQ(d.memos[1].flags, kMemoBlob | kMemoBinary);
  // The plain sample has definition version 1; with these keys and memos added it becomes 2.
  EXPECT_EQ(d.definitionVersion(), 2);
}

}  // namespace
}  // namespace quillet::tables
