// A table's records must fit the page storage: a new table beyond its limits
// is refused with the declaration error before the file is touched, one at
// the limits takes records, and one stored beyond them still opens but its
// adds are refused instead of ending the process.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/commit/flush.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"
#include "support/declarations.h"
#include "support/people_table.h"
#include "tables/error_codes.h"
#include "tables/operation_codes.h"
#include "tables/table_format.h"
#include "tables/table_operation.h"

namespace quillet::tables::testing {
namespace {

// A table of one record length: a 4-byte number, then a text of `keyValue`
// bytes that its one key (duplicates allowed) is made of.
struct WideTable {
  WideTable(const std::string& file, uint32_t recordLength, uint16_t keyValue)
      : name(file + std::string(8, ' ')), buffer(recordLength, ' ') {
    declaration.nameVariable = name;
    declaration.attributes = kTableMayCreate;
    declaration.recordLength = recordLength;
    declaration.recordBuffer = buffer;
    declaration.layout.fields = {fieldDecl(kTypeLong, "WID:ID", 0, 4),
                                 fieldDecl(kTypeString, "WID:TEXT", 4, keyValue)};
    KeyDeclaration key;
    key.label = "WID:TEXTKEY";
    key.attributes = kKeyDuplicates;
    key.components = {2};
    declaration.keys = {key};
  }
  ~WideTable() { discardTableState(declaration); }

  uint16_t op(uint16_t code, int32_t number = 0) {
    OperationArgs args;
    args.numbers[0] = number;
    tableOperation(code, declaration, args);
    return posted();
  }
  int32_t count() {
    OperationArgs args;
    return tableOperation(kRecordCount, declaration, args);
  }

  std::string name;
  std::vector<char> buffer;
  TableDeclaration declaration;
};

TEST(RecordLimits, NewTablesKeepToWhatStorageHolds) {
  ScratchFolder folder;
  struct Case {
    const char* what;
    uint32_t recordLength;
    uint16_t keyValue;
    uint16_t created;
  } cases[] = {
      {"record at the limit", kMaxStorableRecordLength, 4, kOk},
      {"record one byte beyond", kMaxStorableRecordLength + 1, 4, kInvalidRecordDeclaration},
      {"record at the definition limit", kMaxDeclaredRecordLength, 4, kInvalidRecordDeclaration},
      {"key value at the limit", 7600, kMaxKeyValueLength, kOk},
      {"key value one byte beyond", 7600, kMaxKeyValueLength + 1, kInvalidRecordDeclaration},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string file = folder.file("wide" + std::to_string(++n));
    WideTable t(file, c.recordLength, c.keyValue);
    EXPECT_EQ(t.op(kCreateTable), c.created) << c.what;
    if (c.created != kOk) {
      EXPECT_FALSE(std::filesystem::exists(file + ".KSF")) << c.what;
      continue;
    }
    // Two records with equal key values, so the index holds both.
    ASSERT_EQ(t.op(kOpenTable, kModeOpenDenyWrite), kOk) << c.what;
    std::memset(t.buffer.data() + 4, 'k', c.keyValue);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(t.op(kAddRecord), kOk) << c.what;
    EXPECT_EQ(t.count(), 2) << c.what;
    EXPECT_EQ(t.op(kCloseTable), kOk) << c.what;
  }
}

// Rewrites the record length in block 0 of the file's one table definition.
void storeRecordLength(const std::string& path, uint16_t recordLength) {
  using namespace storage;
  StorageFile f;
  initStorageFile(f);
  ASSERT_EQ(openStorageFile(f, path.c_str(), "", open_mode::kReadWrite | open_mode::kDenyWrite), 0);
  RecordPtr at(makeRecord({}));
  std::vector<uint8_t> key;
  while (RecordNode* next = findNext(f, *at)) {
    std::span<const uint8_t> k = next->key();
    if (k.size() == kDefinitionKeySize && k[4] == kKindDefinitionBlock && k[5] == 0 && k[6] == 0)
      key.assign(k.begin(), k.end());
    at.reset(keyCopy(*next));
  }
  ASSERT_FALSE(key.empty());
  RecordPtr probe(makeRecord(key));
  RecordNode* block = findExact(f, *probe);
  ASSERT_NE(block, nullptr);
  std::vector<uint8_t> data(block->data().begin(), block->data().end());
  data[2] = static_cast<uint8_t>(recordLength & 0xFF);  // after the u16 version
  data[3] = static_cast<uint8_t>(recordLength >> 8);
  deleteRecord(f, block);
  insertRecord(f, makeRecord(key, data));
  ASSERT_EQ(flush(f), 0);
  closeStorageFile(f);
}

TEST(RecordLimits, AStoredTableBeyondTheLimitsOpensAndRefusesItsAdds) {
  ScratchFolder folder;
  const std::string file = folder.file("old");
  constexpr uint32_t kStored = kMaxStorableRecordLength + 13;  // 15,080
  {
    WideTable t(file, kMaxStorableRecordLength, 10);
    ASSERT_EQ(t.op(kCreateTable), kOk);
  }
  storeRecordLength(file + ".KSF", kStored);
  WideTable t(file, kStored, 10);
  ASSERT_EQ(t.op(kOpenTable, kModeOpenDenyWrite), kOk);
  EXPECT_EQ(t.op(kAddRecord), kInvalidRecordDeclaration);
  EXPECT_EQ(t.op(kAppendRecord), kInvalidRecordDeclaration);
  EXPECT_EQ(t.count(), 0);
  EXPECT_EQ(t.op(kCloseTable), kOk);
  ASSERT_EQ(t.op(kOpenTable, kModeOpenDenyWrite), kOk);  // nothing was left half written
  EXPECT_EQ(t.count(), 0);
  EXPECT_EQ(t.op(kCloseTable), kOk);
}

}  // namespace
}  // namespace quillet::tables::testing
