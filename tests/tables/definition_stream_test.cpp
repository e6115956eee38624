// The stored definition: written in 512-byte blocks, read back, and compared
// with a declaration, structural and cosmetic differences told apart.
#include "tables/definition_stream.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "support/declarations.h"
#include "support/memory_store.h"
#include "tables/error_codes.h"
#include "tables/table_description.h"
#include "tables/table_format.h"

namespace quillet::tables {
namespace {

using testing::hex;
using testing::MemoryStore;
using testing::SampleTable;

// Keeps definition blocks in memory, so the tests can look at the exact bytes, damage them, and
// compare two written definitions with one map comparison.
class Blocks : public DefinitionBlocks {
 public:
  uint16_t storeBlock(uint16_t number, const Bytes& data) override {
    stored[number] = data;
    return kOk;
  }
  // A block that was never stored comes back as empty Bytes, with no error. The reader has to find
  // the end of a definition, or a missing one, from this alone.
  Bytes loadBlock(uint16_t number) override {
    auto it = stored.find(number);
    return it == stored.end() ? Bytes() : it->second;
  }
  // Joins the blocks in ascending block number, because std::map iterates in key order. The result
  // therefore doesn't depend on the order in which the blocks were written.
  Bytes stream() const {
    Bytes all;
    for (const auto& [n, b] : stored) all += b;
    return all;
  }
  std::map<uint16_t, Bytes> stored;
};

// Checks with EXPECT because ASSERT can only be used in functions that return void. When the build
// fails, the test is marked as failed but goes on with whatever is in the result.
TableDescription describe(const TableDeclaration& d) {
  TableDescription out;
  EXPECT_EQ(buildDescription(d, out), kOk);
  return out;
}

// Applies the change to one of two equal sample tables, writes the stored one and compares the
// declared one with it. changeStored picks the side, which matters where a difference is allowed
// in one direction only. The change is a plain function pointer, so the lambdas passed here can't
// capture anything.
DefinitionMatch compareAfter(void (*change)(TableDeclaration&), bool changeStored = false) {
  SampleTable stored, declared;
  (changeStored ? change(stored.declaration) : change(declared.declaration));
  Blocks blocks;
  EXPECT_EQ(writeDefinition(describe(stored.declaration), blocks), kOk);
  return compareDefinition(describe(declared.declaration), blocks);
}

// Pins the stored byte layout, so that a change to the writer that would make existing definitions
// unreadable fails here. Numbers of two bytes are stored low byte first: record length 18 is 12
// 00.
TEST(DefinitionStream, SampleBytes) {
  SampleTable t;
  t.declaration.layout.fields[1].picture = "@s10";
  t.declaration.keys[0].externalName = "";
  Blocks blocks;
  ASSERT_EQ(writeDefinition(describe(t.declaration), blocks), kOk);
  Bytes s = blocks.stream();
  // Two hex digits stand for one byte, so the 10-byte header takes characters 0 to 19 and the
  // first field starts at character 20.
  std::string h = hex(s);
  // version 1, record length 18, 5 fields, 0 memos, 1 key
  EXPECT_EQ(h.substr(0, 20), "01001200050000000100");
  // first field: type 6, offset 0, "SMP:ID", elements 1, size 4, overlay 0, number 0
  std::string first = "060000" "534D503A494400" "0100" "0400" "0000" "0000";
  // The type takes one byte and the label ends with a zero byte. The other values take two bytes
  // each, so size 4 reads 04 00.
  EXPECT_EQ(h.substr(20, first.size()), first);
  // second field ends with text length 10 and picture "@s10"
  EXPECT_NE(h.find("0A00" "4073313000"), std::string::npos);
  // the key: empty external name, label, flags 0, one component: field 0 ascending
  std::string key = "0000" + hex(Bytes{'S', 'M', 'P', ':', 'I', 'D', 'K', 'E', 'Y', 0}) + "00" +
                    "0100" + "0000" + "0000";
  // Keys come last in the stream, so the key is matched against its tail. Its external name starts
  // with 00 for the empty text, and a second 00 marks it as present but empty; an absent text has
  // 01 there, as PictureTexts shows for pictures.
  EXPECT_EQ(h.substr(h.size() - key.size()), key);
  EXPECT_EQ(blocks.stored.size(), 1u);
}

// Writes a definition too long for one block, reads it and writes it again. Each added key needs
// more than 20 bytes, so the 40 of them take over 800 bytes and must cross the 512-byte boundary.
TEST(DefinitionStream, LongDefinitionRoundTripsInBlocks) {
  SampleTable t;
  for (int i = 0; i < 40; ++i) {
    KeyDeclaration k;
    k.label = "SMP:KEY" + std::to_string(i);
    // Even numbers get the name "ext" and odd ones none, so texts that are present and absent
    // alternate in the stream. The sample's own key stays at index 0, so the key made with i ends
    // up at index i + 1.
    k.externalName = i % 2 ? std::optional<std::string>() : std::string("ext");
    k.attributes = kKeyDuplicates | kKeyNoCase;
    k.components = {2, -1};
    t.declaration.keys.push_back(k);
  }
  t.declaration.memos = {MemoDeclaration{"notes", "SMP:NOTES", 300, 0},
                         MemoDeclaration{{}, "SMP:BLOB", 10, kMemoBlob}};
  TableDescription d = describe(t.declaration);
  Blocks blocks;
  ASSERT_EQ(writeDefinition(d, blocks), kOk);
  ASSERT_GE(blocks.stored.size(), 2u);
  // Every block but the last must be full. The bound is written as n + 1 < size because size - 1
  // would wrap around on an empty map.
  for (size_t n = 0; n + 1 < blocks.stored.size(); ++n)
    EXPECT_EQ(blocks.stored.at(static_cast<uint16_t>(n)).size(), kDefinitionBlockSize);
  // This strict bound holds as long as the definition's length is not a multiple of the block
  // size. Keep that in mind when changing the keys or memos above.
  EXPECT_LT(blocks.stored.rbegin()->second.size(), kDefinitionBlockSize);
  EXPECT_EQ(blocks.stream()[0], 2);  // a blob makes version 2

  TableDescription back;
  ASSERT_EQ(readDefinition(blocks, back), kOk);
  Blocks again;
  ASSERT_EQ(writeDefinition(back, again), kOk);
  // Compares block numbers and bytes, so it also catches a label or picture lost in reading, which
  // compareDefinition would only report as cosmetic.
  EXPECT_EQ(again.stored, blocks.stored);
  ASSERT_EQ(back.keys.size(), 41u);
  // Index 40 is the key made with i = 39. Below, index 2 comes from i = 1 and has no external
  // name, while index 1 comes from i = 0 and has one.
  EXPECT_EQ(back.keys[40].label, "SMP:KEY39");
  EXPECT_FALSE(back.keys[2].externalName.has_value());
  EXPECT_EQ(back.keys[1].externalName, "ext");
  // The stream holds only the memo's size; the reader makes the buffer itself and fills it with
  // 300 blanks.
  EXPECT_EQ(back.memos[0].buffer, Bytes(300, ' '));
  EXPECT_EQ(compareDefinition(d, blocks), DefinitionMatch::Same);
}

// Each case changes one thing in a fresh sample table. Names and pictures give Cosmetic; whatever
// alters the record's layout, the number of memos or the way a key is built gives Structural.
TEST(DefinitionStream, StructuralAndCosmeticDifferences) {
  struct Case {
    const char* what;
    void (*change)(TableDeclaration&);
    DefinitionMatch expected;
  } cases[] = {
      {"field renamed", [](TableDeclaration& d) { d.layout.fields[1].label = "SMP:TITLE"; },
       DefinitionMatch::Cosmetic},
      {"key renamed", [](TableDeclaration& d) { d.keys[0].label = "SMP:OTHER"; },
       DefinitionMatch::Cosmetic},
      {"empty picture", [](TableDeclaration& d) { d.layout.fields[1].picture = ""; },
       DefinitionMatch::Cosmetic},
      {"memo added", [](TableDeclaration& d) { d.memos = {MemoDeclaration{{}, "M", 10, 0}}; },
       DefinitionMatch::Structural},
      {"string size", [](TableDeclaration& d) { d.layout.fields[1].elementSize = 8; },
       DefinitionMatch::Structural},
      {"field type", [](TableDeclaration& d) { d.layout.fields[0].type = kTypeULong; },
       DefinitionMatch::Structural},
      {"record length", [](TableDeclaration& d) { d.recordLength = 20; }, DefinitionMatch::Structural},
      {"key flags", [](TableDeclaration& d) { d.keys[0].attributes = kKeyDuplicates; },
       DefinitionMatch::Structural},
      {"component direction", [](TableDeclaration& d) { d.keys[0].components = {-1}; },
       DefinitionMatch::Structural},
      {"flag 0x08", [](TableDeclaration& d) { d.keys[0].attributes = kKeyFlag08; },
       DefinitionMatch::Structural},
      {"flag 0x10 declared only", [](TableDeclaration& d) { d.keys[0].attributes = kKeyLooseFlag10; },
       DefinitionMatch::Same},
  };
  // The changes are made on the declared side here. That is what makes the 0x10 case come out as
  // Same; the check after the loop puts the same flag on the stored side and gets Structural.
  for (const Case& c : cases) EXPECT_EQ(compareAfter(c.change), c.expected) << c.what;
  // Only the file has 0x10: the declaration does not allow the difference.
  EXPECT_EQ(compareAfter([](TableDeclaration& d) { d.keys[0].attributes = kKeyLooseFlag10; }, true),
            DefinitionMatch::Structural);
  // Memo size and flags are cosmetic when the counts agree.
  SampleTable a, b;
  a.declaration.memos = {MemoDeclaration{{}, "M", 10, 0}};
  // Differs from the stored memo in both size and flags, while each side still has one memo.
  b.declaration.memos = {MemoDeclaration{{}, "M", 20, kMemoBinary}};
  Blocks blocks;
  ASSERT_EQ(writeDefinition(describe(a.declaration), blocks), kOk);
  EXPECT_EQ(compareDefinition(describe(b.declaration), blocks), DefinitionMatch::Cosmetic);
}

// An absent and an empty picture both start with a zero byte, and the byte after it tells them
// apart: 01 for absent, 00 for empty. Without that byte a definition read back could not be
// written again unchanged.
TEST(DefinitionStream, PictureTexts) {
  SampleTable absent, empty;
  empty.declaration.layout.fields[1].picture = "";
  Blocks a, e;
  ASSERT_EQ(writeDefinition(describe(absent.declaration), a), kOk);
  ASSERT_EQ(writeDefinition(describe(empty.declaration), e), kOk);
  std::string name = hex(Bytes{'S', 'M', 'P', ':', 'N', 'A', 'M', 'E', 0});
  // After the label come elements 1, size 10, overlay 0, field number 1 and text length 10, then
  // the two picture bytes.
  EXPECT_NE(hex(a.stream()).find(name + "0100" "0A00" "0000" "0100" "0A00" "0001"), std::string::npos);
  EXPECT_NE(hex(e.stream()).find(name + "0100" "0A00" "0000" "0100" "0A00" "0000"), std::string::npos);
}

// A definition that can't be read is an error code from readDefinition, but a Structural
// difference from compareDefinition, which has no error result of its own.
TEST(DefinitionStream, MissingOrDamagedDefinition) {
  SampleTable t;
  Blocks none;
  EXPECT_EQ(compareDefinition(describe(t.declaration), none), DefinitionMatch::Structural);
  TableDescription out;
  EXPECT_EQ(readDefinition(none, out), kInvalidRecordDeclaration);

  Blocks blocks;
  ASSERT_EQ(writeDefinition(describe(t.declaration), blocks), kOk);
  Bytes& b = blocks.stored[0];
  Bytes damaged = b;
  // The last component ends the stream with two bytes of field number and two of direction, so
  // size - 4 is the low byte of the field number.
  damaged[damaged.size() - 4] = 9;  // component names field 9 of 5
  blocks.stored[0] = damaged;
  EXPECT_EQ(readDefinition(blocks, out), kInvalidRecordDeclaration);
  damaged = b;
  damaged[2] = 0xFF;  // record length beyond the limit
  damaged[3] = 0xFF;
  blocks.stored[0] = damaged;
  EXPECT_EQ(readDefinition(blocks, out), kInvalidRecordDeclaration);
  damaged = b;
  damaged[8] = 0xFF;  // 65,535 keys: refused before any is allocated
  damaged[9] = 0xFF;
  blocks.stored[0] = damaged;
  EXPECT_EQ(readDefinition(blocks, out), kInvalidRecordDeclaration);
  // A text without terminator runs into the zeros of the missing blocks.
  Bytes unterminated(kDefinitionBlockSize, 'x');
  // Only the version is given a valid value. All later bytes are 'x', 0x78, so the block has no
  // zero byte after the version that could end a text.
  unterminated[0] = 1;
  unterminated[1] = 0;
  // Replaces the whole map, so that block 0 is the only one the reader can load.
  blocks.stored = {{0, unterminated}};
  EXPECT_EQ(readDefinition(blocks, out), kInvalidRecordDeclaration);
}

// Overwrites random bytes of a good definition and checks that what the reader still accepts is
// consistent: it can be written, and it compares equal to itself. The damaged blocks are also
// compared with the good description; that result is ignored, since the call only has to return.
TEST(DefinitionStream, DamagedBytesNeverBreakTheReader) {
  SampleTable t;
  TableDescription d = describe(t.declaration);
  Blocks good;
  ASSERT_EQ(writeDefinition(d, good), kOk);
  // A fixed seed gives the same damage on every run, so the round number in a failure message is
  // enough to find the case again.
  const unsigned seed = 20261222;
  std::mt19937 random(seed);
  for (int round = 0; round < 2000; ++round) {
    Blocks blocks = good;
    Bytes& b = blocks.stored[0];
    // Makes one to four writes. They may hit the same byte twice or write the value already there,
    // so some rounds leave the definition intact. The right side is evaluated before the index, so
    // swapping the two draws changes the whole sequence.
    for (int flips = 1 + random() % 4; flips > 0; --flips) b[random() % b.size()] = uint8_t(random());
    // Every fifth round also cuts the block to between 0 and size - 1 bytes, so it always loses at
    // least one.
    if (round % 5 == 0) b.resize(random() % b.size());
    TableDescription out;
    if (readDefinition(blocks, out) == kOk) {
      Blocks again;  // whatever was accepted can be written and compares equal
      ASSERT_EQ(writeDefinition(out, again), kOk) << "seed " << seed << " round " << round;
      EXPECT_EQ(compareDefinition(out, again), DefinitionMatch::Same) << "round " << round;
    }
    (void)compareDefinition(d, blocks);
  }
}

// Runs the same writer and reader over a record store in place of the map, where each block is a
// record under a key made of table number and block number.
TEST(DefinitionStream, StoredAsBlockRecordsOfTheTable) {
  SampleTable t;
  // Brings the table to 31 keys of at least 19 bytes each, 589 in all, so that block 1 is needed
  // too. Passing push_back an element of the same vector is allowed, even when the vector has to
  // grow.
  for (int i = 0; i < 30; ++i) t.declaration.keys.push_back(t.declaration.keys[0]);
  MemoryStore store;
  TableNumber number{0, 0, 0, 5};
  StoredDefinitionBlocks blocks(store, number);
  TableDescription d = describe(t.declaration);
  ASSERT_EQ(writeDefinition(d, blocks), kOk);
  EXPECT_TRUE(store.records.count(definitionBlockKey(number, 0)));
  EXPECT_TRUE(store.records.count(definitionBlockKey(number, 1)));
  ASSERT_EQ(writeDefinition(d, blocks), kOk);  // rewriting replaces the blocks
  EXPECT_EQ(compareDefinition(d, blocks), DefinitionMatch::Same);
  // The same store under another table number finds no blocks, so the comparison sees a missing
  // definition.
  StoredDefinitionBlocks other(store, TableNumber{0, 0, 0, 6});
  EXPECT_EQ(compareDefinition(d, other), DefinitionMatch::Structural);
}

}  // namespace
}  // namespace quillet::tables
