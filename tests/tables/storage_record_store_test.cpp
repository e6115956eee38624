// Table records kept in a real record tree: definition blocks and memo
// segments written, compared, rewritten and read through a StorageFile.
#include "tables/storage_record_store.h"

#include <gtest/gtest.h>

#include "storage/os/disk_file.h"
#include "storage/storage_file.h"
#include "support/declarations.h"
#include "support/memory_store.h"
#include "tables/definition_stream.h"
#include "tables/error_codes.h"
#include "tables/memo_segments.h"
#include "tables/record_keys.h"
#include "tables/table_description.h"

namespace quillet::tables {
namespace {

using testing::hex;

// Members are built in declaration order, so `file` has to stay above `store`, which is built from
// it. SetUp runs after both exist and before each test body, so each test starts with an empty
// tree and its own id counter.
class StorageRecordStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { storage::initStorageFile(file); }
  storage::StorageFile file;  // never opened: a store in memory
  StorageRecordStore store{file};
};

TEST_F(StorageRecordStoreTest, FindsInsertsAndErases) {
  TableNumber t = tableNumberFromId(store.nextId());
  EXPECT_EQ(tableNumberValue(t), 1u);
  EXPECT_EQ(store.nextId(), 2u);
  // Inserted out of order to show that the tree sorts by key. Each record's data is as long as its
  // record number, so the size tells which one a search returned.
  for (uint32_t r : {3u, 1u, 2u}) store.insert(dataRecordKey(t, r), Bytes(r, 'a'));
  auto found = store.findExact(dataRecordKey(t, 2));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->data, Bytes(2, 'a'));
  // The search is strictly after the given key: from record 1, which is stored, it gives record 2.
  auto next = store.findNext(dataRecordKey(t, 1));
  ASSERT_TRUE(next);
  EXPECT_EQ(dataRecordNumber(next->key), 2u);
  auto previous = store.findPrevious(dataRecordKey(t, 1));
  EXPECT_FALSE(previous);  // the empty-key record is never returned
  EXPECT_TRUE(store.erase(dataRecordKey(t, 2)));
  EXPECT_FALSE(store.erase(dataRecordKey(t, 2)));
  // With record 2 gone, the step from record 1 lands on 3, and nothing follows 3.
  EXPECT_EQ(dataRecordNumber(store.findNext(dataRecordKey(t, 1))->key), 3u);
  EXPECT_FALSE(store.findNext(dataRecordKey(t, 3)));
}

// The one-step insert and change of the tree agree with the ones every
// store has (the in-memory store's).
TEST_F(StorageRecordStoreTest, InsertUnlessStoredAndChangeInOneStep) {
  testing::MemoryStore memory;
  for (RecordStore* s : std::initializer_list<RecordStore*>{&store, &memory}) {
    SCOPED_TRACE(s == &store ? "tree" : "memory");
    const Bytes a{'a'}, b{'b'}, c{'c'};
    EXPECT_TRUE(s->insertNew(a, Bytes{1, 2}));
    // A refused insert must leave the first data as it was, not overwrite it with the 9.
    EXPECT_FALSE(s->insertNew(a, Bytes{9}));
    EXPECT_EQ(s->findExact(a)->data, (Bytes{1, 2}));
    EXPECT_TRUE(s->insertNew(b, Bytes{3}));
    // The changes form a chain, each starting from the data the one before it left: same length,
    // then one byte longer, then empty. An emptied record must still be found.
    const std::pair<Bytes, Bytes> changes[] = {
        {Bytes{1, 2}, Bytes{7, 8}}, {Bytes{7, 8}, Bytes{7, 8, 9}}, {Bytes{7, 8, 9}, Bytes{}}};
    for (const auto& [before, after] : changes) {
      EXPECT_TRUE(s->change(a, [&](Bytes& data) {
        EXPECT_EQ(data, before);
        data = after;
      }));
      EXPECT_EQ(s->findExact(a)->data, after);
    }
    // Changing a key that is not stored returns false and must not create the record.
    EXPECT_FALSE(s->change(c, [](Bytes& data) { data = Bytes{5}; }));
    EXPECT_FALSE(s->findExact(c));
    EXPECT_EQ(s->findExact(b)->data, Bytes{3});
  }
}

TEST_F(StorageRecordStoreTest, DefinitionStoredAndCompared) {
  testing::SampleTable sample;
  // With 31 keys the definition no longer fits one block. Blocks count from 0, so finding block 1
  // below proves that a second one was written.
  for (int i = 0; i < 30; ++i) sample.declaration.keys.push_back(sample.declaration.keys[0]);
  TableDescription d;
  ASSERT_EQ(buildDescription(sample.declaration, d), kOk);
  TableNumber t = tableNumberFromId(store.nextId());
  StoredDefinitionBlocks blocks(store, t);
  ASSERT_EQ(writeDefinition(d, blocks), kOk);
  EXPECT_TRUE(store.findExact(definitionBlockKey(t, 1)));
  EXPECT_EQ(compareDefinition(d, blocks), DefinitionMatch::Same);
  d.fields[1].name = "SMP:TITLE";
  EXPECT_EQ(compareDefinition(d, blocks), DefinitionMatch::Cosmetic);
  // The changed name is still in place here, so a structural difference outranks a cosmetic one.
  d.fields[1].size = 9;
  EXPECT_EQ(compareDefinition(d, blocks), DefinitionMatch::Structural);
}

TEST_F(StorageRecordStoreTest, MemoRewriteInTheTree) {
  TableNumber t = tableNumberFromId(store.nextId());
  MemoInfo memo;
  memo.size = 600;
  memo.buffer.assign(600, 'm');
  std::vector<MemoInfo> memos{memo};
  ASSERT_EQ(writeMemos(store, t, 9, memos, false, false), kOk);
  // Only the first 300 bytes remain non-blank. Trailing blanks are not stored, so segment 0 holds
  // 256 bytes, segment 1 holds 300 - 256 = 44, and segment 2 from the first write has to be
  // deleted.
  memos[0].buffer.replace(300, 300, Bytes(300, ' '));
  ASSERT_EQ(writeMemos(store, t, 9, memos, true, false), kOk);
  EXPECT_EQ(store.findExact(memoSegmentKey(t, 9, 0, 0))->data.size(), 256u);
  EXPECT_EQ(store.findExact(memoSegmentKey(t, 9, 0, 1))->data.size(), 44u);
  EXPECT_FALSE(store.findExact(memoSegmentKey(t, 9, 0, 2)));
  // The buffer starts with 600 'm' bytes, so the comparison also proves that reading puts back the
  // blanks that were not stored.
  std::vector<MemoInfo> back{memo};
  readMemos(store, t, 9, back, false);
  EXPECT_EQ(back[0].buffer, memos[0].buffer);
  deleteMemos(store, t, 9);
  EXPECT_FALSE(store.findNext(memoSegmentPrefix(t, 9)));
}

}  // namespace
}  // namespace quillet::tables
