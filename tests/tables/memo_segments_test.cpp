// Memo values stored, rewritten, read and deleted as 256-byte segments.
#include "tables/memo_segments.h"

#include <gtest/gtest.h>

#include "support/memory_store.h"
#include "tables/error_codes.h"
#include "tables/record_keys.h"
#include "tables/table_description.h"
#include "tables/table_format.h"

namespace quillet::tables {
namespace {

using testing::hex;
using testing::MemoryStore;

const TableNumber kTable{0, 0, 0, 3};

// Builds a plain memo whose buffer is all blanks, which counts as empty because trailing blanks
// are not stored.
MemoInfo plainMemo(uint16_t size) {
  MemoInfo m;
  m.size = size;
  m.buffer.assign(size, ' ');
  return m;
}

Bytes text(size_t n, char c = 'x') { return Bytes(n, static_cast<uint8_t>(c)); }

// Lists the sizes of one memo's stored segments by matching the key prefix over the whole store.
// The sizes come in the order the store walks its keys, and the expectations rely on that being
// segment order.
std::vector<size_t> segmentSizes(const MemoryStore& store, uint32_t r, uint8_t memo) {
  std::vector<size_t> sizes;
  Bytes prefix = memoSegmentPrefix(kTable, r, memo);
  for (const auto& [key, data] : store.records)
    if (key.compare(0, prefix.size(), prefix) == 0) sizes.push_back(data.size());
  return sizes;
}

TEST(MemoSegments, RewriteKeepsSameSegmentsAndDropsTheRest) {
  MemoryStore store;
  std::vector<MemoInfo> memos{plainMemo(1000)};
  // The 400 trailing blanks are left out, so 600 bytes are stored as 256 + 256 + 88.
  memos[0].buffer.replace(0, 600, text(600));
  ASSERT_EQ(writeMemos(store, kTable, 7, memos, false, false), kOk);
  EXPECT_EQ(segmentSizes(store, 7, 0), (std::vector<size_t>{256, 256, 88}));

  // Now 300 bytes remain, 256 + 44. Segment 0 is unchanged and must not appear in the log, segment
  // 1 is erased before its shorter form is inserted, and segment 2 goes because nothing is left
  // for it.
  memos[0].buffer.replace(300, 300, text(300, ' '));
  store.log.clear();
  ASSERT_EQ(writeMemos(store, kTable, 7, memos, true, false), kOk);
  EXPECT_EQ(segmentSizes(store, 7, 0), (std::vector<size_t>{256, 44}));
  std::string seg1 = hex(memoSegmentKey(kTable, 7, 0, 1));
  std::string seg2 = hex(memoSegmentKey(kTable, 7, 0, 2));
  EXPECT_EQ(store.log, (std::vector<std::string>{"erase " + seg1, "insert " + seg1 + " 44",
                                                 "erase " + seg2}));

  // Read back into a buffer with other contents: the rest becomes blanks.
  std::vector<MemoInfo> back{plainMemo(1000)};
  // Stale contents show whether the read fills the whole buffer and not just the stored 300 bytes.
  back[0].buffer.assign(1000, 'q');
  readMemos(store, kTable, 7, back, false);
  EXPECT_EQ(back[0].buffer, memos[0].buffer);

  // An all-blank memo leaves no segments.
  memos[0].buffer.assign(1000, ' ');
  ASSERT_EQ(writeMemos(store, kTable, 7, memos, true, false), kOk);
  EXPECT_TRUE(store.records.empty());
}

TEST(MemoSegments, UnchangedRewriteTouchesNothing) {
  MemoryStore store;
  std::vector<MemoInfo> memos{plainMemo(600)};
  memos[0].buffer = text(600);
  ASSERT_EQ(writeMemos(store, kTable, 1, memos, false, false), kOk);
  store.log.clear();
  // The rewrite compares each segment with the stored one, so equal contents cause neither an
  // erase nor an insert.
  ASSERT_EQ(writeMemos(store, kTable, 1, memos, true, false), kOk);
  EXPECT_TRUE(store.log.empty());
}

TEST(MemoSegments, BlobsCarryTheirLength) {
  MemoryStore store;
  MemoInfo blob;
  blob.size = 10;  // a blob's length is not limited by its declared size
  blob.flags = kMemoBlob | kMemoBinary;
  for (int i = 0; i < 300; ++i) blob.blob.push_back(static_cast<uint8_t>(i));
  std::vector<MemoInfo> memos{plainMemo(5), blob};
  ASSERT_EQ(writeMemos(store, kTable, 2, memos, false, false), kOk);
  // The first segment holds the four length bytes on top of 256 data bytes, 260 in all, and the
  // second holds the other 44 of the 300.
  EXPECT_EQ(segmentSizes(store, 2, 1), (std::vector<size_t>{260, 44}));
  // 300 is 0x12C, stored low byte first as 2C 01 00 00; the fifth byte is the first data byte.
  EXPECT_EQ(hex(store.records[memoSegmentKey(kTable, 2, 1, 0)].substr(0, 5)), "2C01000000");

  std::vector<MemoInfo> back = memos;
  back[1].blob.clear();
  readMemos(store, kTable, 2, back, false);
  EXPECT_EQ(back[1].blob, memos[1].blob);

  memos[1].blob.clear();  // length 0: no segments
  ASSERT_EQ(writeMemos(store, kTable, 2, memos, true, false), kOk);
  EXPECT_TRUE(store.records.empty());
  // The target still holds the 300 bytes of the earlier read, so this shows that a blob without
  // segments is emptied and not left alone.
  readMemos(store, kTable, 2, back, false);
  EXPECT_TRUE(back[1].blob.empty());
}

TEST(MemoSegments, DamagedBlobLengthIsBoundedByStoredBytes) {
  MemoryStore store;
  // The length bytes claim 0x7FFFFFFF, yet only two data bytes follow. The read must return those
  // two and not size its result by the claim.
  store.insert(memoSegmentKey(kTable, 4, 0, 0), Bytes{0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'});
  MemoInfo blob;
  blob.flags = kMemoBlob;
  std::vector<MemoInfo> memos{blob};
  readMemos(store, kTable, 4, memos, false);
  EXPECT_EQ(memos[0].blob, (Bytes{'a', 'b'}));
}

TEST(MemoSegments, OemTranslationSkipsBinaryMemos) {
  MemoryStore store;
  std::vector<MemoInfo> memos{plainMemo(4), plainMemo(4)};
  memos[0].buffer = Bytes{0xC9, 'A', ' ', ' '};  // ANSI E-acute
  memos[1].buffer = Bytes{0xC9, 'A', ' ', ' '};
  memos[1].flags = kMemoBinary;
  // The last argument turns translation on. The text memo's C9 is stored as 90 while the binary
  // memo keeps C9; both lose their two trailing blanks.
  ASSERT_EQ(writeMemos(store, kTable, 5, memos, false, true), kOk);
  EXPECT_EQ(hex(store.records[memoSegmentKey(kTable, 5, 0, 0)]), "9041");
  EXPECT_EQ(hex(store.records[memoSegmentKey(kTable, 5, 1, 0)]), "C941");
  std::vector<MemoInfo> back{plainMemo(4), plainMemo(4)};
  // The flag must be set for reading too, or the untranslated C9 would be converted on the way
  // back.
  back[1].flags = kMemoBinary;
  readMemos(store, kTable, 5, back, true);
  EXPECT_EQ(back[0].buffer, memos[0].buffer);
  EXPECT_EQ(back[1].buffer, memos[1].buffer);
}

TEST(MemoSegments, DeleteRemovesOnlyThatRecordsSegments) {
  MemoryStore store;
  std::vector<MemoInfo> memos{plainMemo(300), plainMemo(10)};
  memos[0].buffer = text(300);
  memos[1].buffer = text(10);
  // Records 8 and 10 are the neighbours of 9 in key order, so a delete that ran past either end of
  // its record would show up in their counts.
  for (uint32_t r : {8u, 9u, 10u}) ASSERT_EQ(writeMemos(store, kTable, r, memos, false, false), kOk);
  deleteMemos(store, kTable, 9);
  EXPECT_TRUE(segmentSizes(store, 9, 0).empty());
  EXPECT_TRUE(segmentSizes(store, 9, 1).empty());
  EXPECT_EQ(segmentSizes(store, 8, 0).size(), 2u);
  EXPECT_EQ(segmentSizes(store, 10, 1).size(), 1u);
}

}  // namespace
}  // namespace quillet::tables
