/*
 * Tests reading, adding, rewriting and deleting records through the table operations. Each test
 * starts from five people and follows two things the operations share: the current record, which a
 * rewrite needs, and the position in the chosen order, from which next and previous move. A read
 * fills the record buffer, the test changes it there, and a put or add stores it and moves the
 * keys. Refused operations are checked both by the posted error and by what they leave unchanged.
 */
#include <gtest/gtest.h>

#include "support/people_table.h"
#include "tables/error_state.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"

namespace quillet::tables::testing {
namespace {

class RecordOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    t.createWith(5);  // ids 1..5, names "Person 1".."Person 5"
    ASSERT_EQ(posted(), 0);
  }
  void TearDown() override { t.op(kCloseTable); }

  ScratchFolder folder;
  PeopleTable t{folder.file("people")};
};

TEST_F(RecordOperations, RecordOrderForwardAndBack) {
  t.op(kSetRecordOrder);
  t.op(kNextRecord);
  EXPECT_EQ(t.id(), 1);
  for (int i = 0; i < 4; ++i) t.op(kNextRecord);
  EXPECT_EQ(t.id(), 5);
  // The end is reported as soon as the last record has been read, before a further read fails with
  // 33.
  EXPECT_EQ(t.op(kAtEnd), 1);
  t.op(kNextRecord);
  EXPECT_EQ(posted(), 33);
  t.set(5, "Person 5");  // the record last read is no longer current
  EXPECT_EQ(t.op(kWouldDuplicate), 1);
  t.op(kNextRecord);
  EXPECT_EQ(posted(), 33);
  t.op(kPreviousRecord);
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(t.id(), 5);  // back from the end: the last record again
  // Four records still lie before id 5, so this is not the beginning.
  EXPECT_EQ(t.op(kAtBeginning), 0);

  // The same in key order, at the start.
  t.op(kSetKeyOrder, 0, kIdKey);
  // A freshly set order can be read from either end: the first previous gives id 5 and the fifth
  // gives id 1.
  for (int i = 0; i < 5; ++i) t.op(kPreviousRecord);
  EXPECT_EQ(t.id(), 1);
  t.op(kPreviousRecord);
  EXPECT_EQ(posted(), 33);
  t.op(kNextRecord);
  EXPECT_EQ(t.id(), 1);
  t.op(kNextRecord);
  EXPECT_EQ(t.id(), 2);

  t.op(kSetRecordOrder);
  // Skipping passes over records 1 to 3 without reading them, so the next read gives the fourth.
  t.op(kSkipRecords, 3);
  t.op(kNextRecord);
  EXPECT_EQ(t.id(), 4);

  t.op(kSetRecordOrder);
  t.op(kPreviousRecord);
  EXPECT_EQ(t.id(), 5);
}

TEST_F(RecordOperations, NextWithoutSequenceIsRefused) {
  // This second declaration of the same file has a position of its own and does not take over the
  // order of the fixture's table. No order was set for it, so next is refused.
  PeopleTable other(folder.file("people"));
  other.op(kShareTable, kModeOpenDenyNone);
  other.op(kNextRecord);
  EXPECT_EQ(posted(), 33);
  other.op(kCloseTable);
}

TEST_F(RecordOperations, AScanDeletesAsItGoes) {
  t.op(kSetRecordOrder);
  std::vector<int32_t> seen;
  // The loop stops when the read past the last record posts an error. Erasing the record just read
  // must not lose the position, or a record would be passed over.
  while (t.op(kNextRecord) == 0 && posted() == 0) {
    seen.push_back(t.id());
    t.op(kEraseRecord);
    ASSERT_EQ(posted(), 0);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(t.op(kRecordCount), 0);
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kIdKey), 0);
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kNameKey), 0);
}

TEST_F(RecordOperations, ADuplicateIsRefusedAndChangesNothing) {
  // Id 3 is taken while the name is new, so only the id key can refuse the record. The lookup by
  // name afterwards shows that no entry for it was left behind.
  t.set(3, "Someone else");
  t.op(kAddRecord);
  EXPECT_EQ(posted(), 40);
  EXPECT_EQ(t.op(kRecordCount), 5);
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kIdKey), 5);
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kNameKey), 5);  // the name key was put back
  t.set(0, "Someone else");
  t.op(kGetByKey, 0, kNameKey);
  EXPECT_EQ(posted(), 35);

  // A rewrite onto another record's value is refused the same way.
  t.set(2, "");
  t.op(kGetByKey, 0, kIdKey);
  t.set(4, "Person 2 renamed");
  // The buffer still holds the refused values, so the record is read again to see what is stored.
  t.op(kPutRecord);
  EXPECT_EQ(posted(), 40);
  t.set(2, "");
  t.op(kGetByKey, 0, kIdKey);
  EXPECT_EQ(t.name(), "Person 2");
}

TEST_F(RecordOperations, DuplicatesComeOldestFirst) {
  t.set(10, "Person 3", 1);
  t.op(kAddRecord);
  t.set(11, "Person 3", 2);
  t.op(kAddRecord);
  ASSERT_EQ(posted(), 0);
  t.set(0, "Person 3");
  t.op(kGetByKey, 0, kNameKey);
  EXPECT_EQ(t.id(), 3);
  // Equal names stay in the order they were added, so 10 and 11 follow 3 and come before "Person
  // 4".
  EXPECT_EQ(t.ids(kNameKey), (std::vector<int32_t>{1, 2, 3, 10, 11, 4, 5}));
  t.op(kGetByKey, 0, kNameKey);  // the scan's end left no current record
  EXPECT_EQ(t.op(kWouldDuplicate), 0);  // duplicates allowed
  // Id 4 belongs to another record, so the check over the keys reports a duplicate; the name key
  // asked alone does not.
  t.set(4, "New");
  EXPECT_EQ(t.op(kWouldDuplicate), 1);
  EXPECT_EQ(t.op(kKeyWouldDuplicate, 0, kNameKey), 0);
}

TEST_F(RecordOperations, RewritesKeepTheirNumberAndMoveTheirKeys) {
  t.set(9, "Nine");
  t.op(kAddRecord);
  int32_t r = t.op(kRecordPointer);
  // The add left its record current, so the put rewrites that record under the same number. The
  // entry for id 9 is replaced by one for 12, and the count stays at 6.
  t.set(12, "Twelve");
  t.op(kPutRecord);  // right after the add
  ASSERT_EQ(posted(), 0);
  EXPECT_EQ(t.op(kRecordPointer), r);
  t.set(9, "");
  t.op(kGetByKey, 0, kIdKey);
  EXPECT_EQ(posted(), 35);
  t.set(12, "");
  t.op(kGetByKey, 0, kIdKey);
  EXPECT_EQ(t.name(), "Twelve");
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kIdKey), 6);

  t.op(kCloseTable);
  t.op(kOpenTable, kModeOpenDenyWrite);
  t.set(13, "Appended");
  // Unlike an add, an append leaves no current record, so the put that follows is refused.
  t.op(kAppendRecord);
  t.op(kPutRecord);
  EXPECT_EQ(posted(), 33);
}

TEST_F(RecordOperations, AReadThatFindsNothingLeavesTheBuffer) {
  t.op(kGetByPointer, 3);
  ASSERT_EQ(posted(), 0);
  int32_t r = t.op(kRecordPointer);
  // Removes the record so that its number is known to find nothing.
  t.op(kEraseRecord);
  t.set(42, "Kept");
  t.op(kGetByPointer, r);
  EXPECT_EQ(posted(), 35);
  EXPECT_EQ(t.id(), 42);
  t.op(kPutRecord);
  EXPECT_EQ(posted(), 33);  // the failed read left no current record
}

TEST_F(RecordOperations, KeyOrderFromValuesAndPositions) {
  t.set(0, "Person 3");
  t.op(kSetKeyOrderFromValue, 0, kNameKey);
  t.op(kNextRecord);
  EXPECT_EQ(t.id(), 3);
  // This value lies between "Person 3" and "Person 4", so going back from it finds id 3.
  t.set(0, "Person 3x");
  t.op(kSetKeyOrderFromValue, 0, kNameKey);
  t.op(kPreviousRecord);
  EXPECT_EQ(t.id(), 3);

  t.set(4, "");
  t.op(kGetByKey, 0, kIdKey);
  t.op(kKeyPosition, 0, kNameKey);
  std::string position = popText();
  EXPECT_EQ(position.size(), 4u + 20u);
  // Moves to another record first, so that the saved position and not the current record decides
  // where reading resumes.
  t.op(kGetByPointer, 2);
  t.op(kResetToKeyPosition, position, kNameKey);
  // The record at the position is itself the first one returned, and only then the one after it.
  t.op(kNextRecord);
  EXPECT_EQ(t.id(), 4);
  t.op(kNextRecord);
  EXPECT_EQ(t.id(), 5);
  // Reads the record at the position at once, without a next, although the scan has moved on to id
  // 5.
  t.op(kRegetByKeyPosition, position, kNameKey);
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(t.id(), 4);

  t.op(kRecordPosition);
  std::string recordPosition = popText();
  t.op(kResetToPosition, recordPosition);
  t.op(kNextRecord);
  EXPECT_EQ(t.id(), 4);
  t.op(kSetRecordOrderFromKey, 0, kIdKey);  // from id 4 on in record order
  t.op(kNextRecord);
  EXPECT_EQ(t.id(), 4);
  t.op(kNextRecord);
  EXPECT_EQ(t.id(), 5);
}


TEST_F(RecordOperations, StartsFromARecordNumber) {
  t.op(kGetByPointer, 4);  // record numbers follow the table number: id 3
  ASSERT_EQ(posted(), 0);
  int32_t r = t.op(kRecordPointer);
  int32_t id = t.id();
  t.op(kSetRecordOrderFromPointer, r);
  t.op(kNextRecord);
  EXPECT_EQ(t.id(), id);
  t.op(kNextRecord);
  EXPECT_EQ(t.id(), id + 1);

  t.op(kSetKeyOrderFromPointer, r, kNameKey);
  t.op(kPreviousRecord);
  EXPECT_EQ(t.id(), id);
  // The first previous gave the starting record itself; this one moves on to the name before it.
  t.op(kPreviousRecord);
  EXPECT_EQ(t.id(), id - 1);  // then on in key order

  t.set(77, "By pointer");
  // The record last read is the one before r, so the rewrite has to go by the number given and not
  // by the current record.
  t.op(kPutByPointer, r);
  ASSERT_EQ(posted(), 0);
  t.op(kGetByPointer, r);
  EXPECT_EQ(t.id(), 77);
}

TEST_F(RecordOperations, StreamAndFlush) {
  // Leaves a known error behind, so that the skipped flush can be told from one that ran and
  // cleared it.
  t.op(kGetByPointer, 999);
  ASSERT_EQ(posted(), 35);
  t.op(kFlushTable);  // not streaming: skipped, the error stays
  EXPECT_EQ(posted(), 35);
  t.op(kStreamTable);
  EXPECT_EQ(posted(), 0);
  t.op(kStreamTable);
  t.set(50, "Streamed");
  t.op(kAddRecord);
  t.op(kFlushTable);
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(t.op(kRecordCount), 6);
}

}  // namespace
}  // namespace quillet::tables::testing
