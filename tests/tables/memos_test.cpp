/*
 * Tests memos and blobs through the table operations, from the record buffers down to the stored
 * segments. The fixture declares one plain memo and one blob on an empty table; the tests fill the
 * memo buffer directly and reach the blob through slice and property operations. Adding or
 * rewriting a record writes its memos, and the tests then count segments in the store or read the
 * record back. Several of them turn on the request to skip memos, which lasts for a single read.
 */
#include <gtest/gtest.h>

#include "support/people_table.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"
#include "tables/record_keys.h"
#include "tables/record_store.h"
#include "tables/table_format.h"
#include "tables/table_state.h"

namespace quillet::tables::testing {
namespace {

// Operations count memos from 1, while the segment keys and the description count from 0, so this
// same blob is memo 1 in segments().
constexpr int kPhoto = 2;  // blob, counted from 1

class Memos : public ::testing::Test {
 protected:
  void SetUp() override {
    t.declaration.memos = {{std::nullopt, "PPL:NOTES", 1000, 0}, {std::nullopt, "PPL:PHOTO", 64000, kMemoBlob}};
    t.createWith(0);
    ASSERT_EQ(posted(), 0);
  }
  void TearDown() override { t.op(kCloseTable); }

  // Looks the state up on every call, since closing and reopening may replace it. The result is
  // dereferenced unchecked, so the table must be open.
  TableState& state() { return *findTableState(t.declaration); }
  Bytes& notes() { return state().description.memos[0].buffer; }
  // Blanks the whole buffer first so that no earlier text remains behind a shorter one. The text
  // must fit in the declared 1000 bytes.
  void setNotes(const std::string& text) {
    notes().assign(1000, ' ');
    std::copy(text.begin(), text.end(), notes().begin());
  }
  int32_t blob(uint16_t code, int32_t first = 0, int32_t last = 0, const char* text = nullptr) {
    OperationArgs args;
    args.numbers = {kPhoto, first, last};
    // The text has to be on the stack before the operation runs, because the operation takes it
    // from there.
    if (text) pushText(text);
    return tableOperation(code, t.declaration, args);
  }
  // Stored segments of record r's memo m.
  int segments(uint32_t r, uint8_t m) {
    RecordStore& store = *state().storage;
    Bytes prefix = memoSegmentPrefix(state().tableNumber, r, m);
    int n = 0;
    // The bare prefix sorts before every segment key that begins with it, so the first findNext
    // lands on the memo's first segment. The loop ends at the first key of another memo or record,
    // or at the end of the store.
    for (auto rec = store.findNext(prefix); rec && rec->key.compare(0, prefix.size(), prefix) == 0;
         rec = store.findNext(rec->key))
      ++n;
    return n;
  }

  ScratchFolder folder;
  PeopleTable t{folder.file("people")};
};

TEST_F(Memos, MemosAndBlobsGoWithTheirRecord) {
  t.set(1, "With memos");
  setNotes(std::string(600, 'x'));
  blob(kWriteBlobSlice, 0, 299, "photo bytes");  // padded with blanks to 300
  t.op(kAddRecord);
  ASSERT_EQ(posted(), 0);
  uint32_t r = static_cast<uint32_t>(t.op(kRecordPointer));
  EXPECT_EQ(segments(r, 0), 3);  // 256 + 256 + 88
  EXPECT_EQ(segments(r, 1), 2);  // 4 + 256, then 44

  // Reopening means that the values checked next come from the file and not from the buffers
  // filled above.
  t.op(kCloseTable);
  t.op(kOpenTable, kModeOpenDenyWrite);
  t.op(kGetByPointer, static_cast<int32_t>(r));
  ASSERT_EQ(posted(), 0);
  EXPECT_EQ(notes(), Bytes(600, 'x') + Bytes(400, ' '));
  EXPECT_EQ(blob(kBlobLength), 300);
  // Both ends of a slice are included, so 0 to 4 is five bytes. Likewise 295 to 400 is cut to 295
  // to 299, five of the padding blanks.
  blob(kReadBlobSlice, 0, 4);
  EXPECT_EQ(popText(), "photo");
  blob(kReadBlobSlice, 295, 400);  // cut at the end
  EXPECT_EQ(popText(), "     ");

  // 300 bytes need 256 + 44, so the third segment of the earlier value has to go.
  setNotes(std::string(300, 'y'));
  t.op(kPutRecord);
  EXPECT_EQ(segments(r, 0), 2);
  setNotes("");
  t.op(kPutRecord);  // an unchanged record still writes its memos
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(segments(r, 0), 0);

  t.op(kEraseRecord);
  EXPECT_EQ(segments(r, 1), 0);
}

TEST_F(Memos, SkippedMemosAreLeftAsStored) {
  t.set(1, "Skipped");
  setNotes("keep me");
  t.op(kAddRecord);
  uint32_t r = static_cast<uint32_t>(t.op(kRecordPointer));
  // Since this read does not load the memos, the rewrite below must not write them either;
  // otherwise the blanked buffer would replace the stored text.
  t.op(kSkipMemosNext);
  t.op(kGetByPointer, static_cast<int32_t>(r));
  setNotes("");  // the application's buffer, not loaded from the record
  t.set(1, "Skipped, renamed");
  t.op(kPutRecord);
  ASSERT_EQ(posted(), 0);
  t.op(kGetByPointer, static_cast<int32_t>(r));
  EXPECT_EQ(t.name(), "Skipped, renamed");
  EXPECT_EQ(notes().substr(0, 7), Bytes(reinterpret_cast<const uint8_t*>("keep me"), 7));
}

TEST_F(Memos, ASkipEndsWithTheNextReadAndAnAddedRecordOwnsItsMemos) {
  t.set(1, "Stored");
  setNotes("keep me");
  t.op(kAddRecord);
  int32_t r = t.op(kRecordPointer);
  const Bytes kept(reinterpret_cast<const uint8_t*>("keep me"), 7);

  t.op(kSkipMemosNext);
  t.op(kGetByPointer, r + 100);  // finds nothing, and still ends the request
  EXPECT_EQ(posted(), 35);
  setNotes("");
  t.op(kGetByPointer, r);
  EXPECT_EQ(notes().substr(0, 7), kept);

  // The skip belongs to the record read here. The record added next has memos of its own, so the
  // rewrite after it must store them.
  t.op(kSkipMemosNext);
  t.op(kGetByPointer, r);
  t.set(2, "Added");
  setNotes("first notes");
  t.op(kAddRecord);
  int32_t added = t.op(kRecordPointer);
  setNotes("second notes");
  t.op(kPutRecord);  // writes the memos of the record just added
  ASSERT_EQ(posted(), 0);
  setNotes("");
  t.op(kGetByPointer, added);
  EXPECT_EQ(notes().substr(0, 12), Bytes(reinterpret_cast<const uint8_t*>("second notes"), 12));
}

TEST_F(Memos, BlobProperties) {
  t.set(1, "Current");
  t.op(kAddRecord);  // the length and its property need a current record
  // The digits are picked out of the text and the rest is passed over, which makes the length 12.
  blob(kSetBlobProperty, 0x7CB9, 0, "length: 1,2");
  EXPECT_EQ(blob(kBlobLength), 12);
  blob(kGetBlobProperty, 0x7CB9);
  EXPECT_EQ(popText(), "12");
  blob(kSetBlobProperty, 0x7C96, 0, "0");
  EXPECT_EQ(blob(kBlobLength), 0);
  blob(kSetBlobProperty, 0x7C96, 0, "1234");  // no memory handles are taken
  EXPECT_EQ(posted(), 80);
  OperationArgs plain;
  plain.numbers = {1, 0, 0};  // the plain memo is no blob
  tableOperation(kBlobLength, t.declaration, plain);
  EXPECT_EQ(tableOperation(kBlobLength, t.declaration, plain), 0);
}

}  // namespace
}  // namespace quillet::tables::testing
