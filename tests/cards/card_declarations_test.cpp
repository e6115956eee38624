// The card and change file declarations, their description and the
// definition they store.
#include "cards/card_declarations.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "tables/definition_stream.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "tables/table_description.h"
#include "tables/table_format.h"

namespace quillet::cards {
namespace {

using tables::Bytes;
using tables::DefinitionMatch;

// Keeps definition blocks in memory, by number, so a definition can be written and read back
// without a file. Storing a number again replaces its block, and a number never stored loads as
// empty bytes.
class Blocks : public tables::DefinitionBlocks {
 public:
  uint16_t storeBlock(uint16_t number, const Bytes& data) override {
    stored[number] = data;
    return tables::kOk;
  }
  Bytes loadBlock(uint16_t number) override {
    auto it = stored.find(number);
    return it == stored.end() ? Bytes() : it->second;
  }
  std::map<uint16_t, Bytes> stored;
};

// The declaration refers to name and record of the same object. They are declared before it so
// that they are initialised first, and a copied Card would still refer to the buffers of its
// source.
struct Card {
  Card() : declaration(CardFileDeclaration(name, record)) {}
  char name[100] = "cards.qlt";
  CardRecord record{};
  tables::TableDeclaration declaration;
};

// EXPECT_EQ does not stop the caller: after a failure it goes on with whatever was filled in.
tables::TableDescription describe(const tables::TableDeclaration& d) {
  tables::TableDescription out;
  EXPECT_EQ(tables::buildDescription(d, out), tables::kOk);
  return out;
}

// Pins the layout by numbers, because files on disk depend on it. LASTNAME, for example, takes
// bytes 117 to 146 of the 813.
TEST(CardDeclarations, DescribeTheRecordAndItsKey) {
  Card card;
  tables::TableDescription d = describe(card.declaration);
  ASSERT_EQ(d.fields.size(), 16u);
  EXPECT_EQ(d.recordLength, 813);
  EXPECT_EQ(d.fields[9].name, "QLT:LASTNAME");
  EXPECT_EQ(d.fields[9].offset, 117);
  EXPECT_EQ(d.fields[9].size, 30);
  EXPECT_EQ(d.fields[15].size, 400);
  for (const tables::FieldInfo& f : d.fields) EXPECT_EQ(f.overlay, 0) << f.name;
  ASSERT_EQ(d.keys.size(), 1u);
  EXPECT_EQ(d.keys[0].label, "QLT:CREATEDKEY");
  EXPECT_EQ(d.keys[0].flags, tables::kKeyDuplicates);
  ASSERT_EQ(d.keys[0].components.size(), 3u);
  // Components name their fields by index from 0, so the key runs over fields 2 and 3 and then
  // field 0, the DELETED field.
  EXPECT_EQ(d.keys[0].components[0].field, 2);
  EXPECT_EQ(d.keys[0].components[1].field, 3);
  EXPECT_EQ(d.keys[0].components[2].field, 0);
  // Masked, so that other attribute bits may be set without failing the test.
  EXPECT_EQ(card.declaration.attributes & tables::kTableMayCreate, tables::kTableMayCreate);
  // The declaration works on the caller's record itself, not on a copy; code that fills the record
  // before an operation relies on this.
  EXPECT_EQ(card.declaration.recordBuffer.data(), reinterpret_cast<char*>(&card.record));

  CardRecord change{};
  tables::TableDescription c = describe(ChangeFileDeclaration(card.name, change));
  EXPECT_EQ(c.fields[0].name, "CHG:DELETED");
  EXPECT_EQ(c.keys[0].label, "CHG:CREATEDKEY");
}

TEST(CardDeclarations, StoredDefinition) {
  Card card;
  Blocks blocks;
  ASSERT_EQ(tables::writeDefinition(describe(card.declaration), blocks), tables::kOk);
  ASSERT_EQ(blocks.stored.size(), 1u);  // fits in one block
  const Bytes& s = blocks.stored[0];
  // Numbers are stored as 16 bits with the low byte first: 0x2D, 3 is 45 + 3 * 256 = 813. The ten
  // bytes checked below are five such numbers.
  ASSERT_GE(s.size(), 10u);
  // version 1, record length 813, 16 fields, no memos, one key
  EXPECT_EQ(s.substr(0, 10), (Bytes{1, 0, 0x2D, 3, 16, 0, 0, 0, 1, 0}));
  // The key ends the stream: flags 0x01, three ascending components 2, 3, 0.
  Bytes tail = {'Q', 'L', 'T', ':', 'C', 'R', 'E', 'A', 'T', 'E', 'D', 'K', 'E', 'Y', 0,
                0x01, 3, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  // Without this check a shorter stream would make the unsigned subtraction below wrap. The tail
  // has 30 bytes: 15 for the label and its zero, 1 for the flags, 2 for the count and 4 for each
  // of the three components.
  ASSERT_GE(s.size(), tail.size());
  EXPECT_EQ(s.substr(s.size() - tail.size()), tail);

  tables::TableDescription back;
  ASSERT_EQ(tables::readDefinition(blocks, back), tables::kOk);
  EXPECT_EQ(back.fields[9].name, "QLT:LASTNAME");
  EXPECT_EQ(tables::compareDefinition(describe(card.declaration), blocks), DefinitionMatch::Same);
}

// The blocks are written once and every variant is compared with them. Each variant starts from a
// fresh declaration, so a result can be traced to a single change.
TEST(CardDeclarations, ComparedAfterCosmeticAndStructuralChanges) {
  Card stored;
  Blocks blocks;
  ASSERT_EQ(tables::writeDefinition(describe(stored.declaration), blocks), tables::kOk);

  // The change file's declaration differs from the card file's only in names.
  CardRecord other{};
  EXPECT_EQ(tables::compareDefinition(describe(ChangeFileDeclaration(stored.name, other)), blocks),
            DefinitionMatch::Cosmetic);

  Card resized;
  // One byte less in the last field, 399 for 400, is enough to count as another layout.
  resized.declaration.layout.fields[15].elementSize = 399;
  EXPECT_EQ(tables::compareDefinition(describe(resized.declaration), blocks),
            DefinitionMatch::Structural);
  Card unique;
  // Clearing the attributes removes the flag that allows duplicates. The fields stay the same, so
  // this shows that a change to the key alone is structural too.
  unique.declaration.keys[0].attributes = 0;
  EXPECT_EQ(tables::compareDefinition(describe(unique.declaration), blocks),
            DefinitionMatch::Structural);
}

// The same through the entry point, on a real file: the card file's stored
// definition accepts a declaration that differs only in names and refuses one
// with another layout.
TEST(CardDeclarations, StoredDefinitionThroughTheEntryPoint) {
  // mkdtemp writes the folder's real name over the X's, so this has to be a writable array.
  char folder[] = "/tmp/quillet-cards-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // Answers the error code of the operation, so callers can expect a refusal as well as success.
  auto run = [](uint16_t code, tables::TableDeclaration& d, int32_t mode = 0) {
    tables::OperationArgs args;
    args.numbers[0] = mode;
    tables::tableOperation(code, d, args);
    return tables::errorCode();
  };
  // Works after construction because the declaration refers to card.name. The path takes 35 of the
  // 100 characters (25 for the folder, 10 for the file) and spaces fill the rest, with no
  // terminating zero.
  auto named = [&](Card& card) {
    std::memset(card.name, ' ', sizeof card.name);
    const std::string path = std::string(folder) + "/cards.qlt";
    std::memcpy(card.name, path.data(), path.size());
  };
  Card created;
  named(created);
  ASSERT_EQ(run(tables::kCreateTable, created.declaration), tables::kOk) << tables::errorText();

  Card asChanges;
  named(asChanges);
  CardRecord changeRecord{};
  // Built from the padded name of asChanges, which must therefore stay alive while changes is in
  // use; the declaration inside asChanges is not used.
  tables::TableDeclaration changes = ChangeFileDeclaration(asChanges.name, changeRecord);
  EXPECT_EQ(run(tables::kOpenTable, changes, tables::kModeOpenDenyWrite), tables::kOk)
      << tables::errorText();
  EXPECT_EQ(run(tables::kCloseTable, changes), tables::kOk);

  Card resized;
  named(resized);
  resized.declaration.layout.fields[15].elementSize = 399;
  EXPECT_EQ(run(tables::kOpenTable, resized.declaration, tables::kModeOpenDenyWrite), 47);
  // A refused open leaves no table state behind, which is why resized needs no discard below.
  EXPECT_EQ(tables::findTableState(resized.declaration), nullptr);

  // The engine's state for both declarations is dropped while they still exist, and before their
  // file is deleted.
  tables::discardTableState(created.declaration);
  tables::discardTableState(changes);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillet::cards
