#include <gtest/gtest.h>

#include <filesystem>

#include "clock/manual_clock.h"
#include "storage/os/dos_file.h"
#include "support/other_process.h"
#include "support/people_table.h"
#include "tables/error_codes.h"
#include "tables/operation_codes.h"
#include "tables/table_locks.h"

namespace quillet::tables::testing {
namespace {

// The test and another program share people.KSF (deny none); the other
// program reaches it through a link, so it has an open of its own.
class Locks : public ::testing::Test {
 protected:
  void SetUp() override {
    t.createWith(3);
    t.op(kCloseTable);
    t.op(kOpenTable, kModeOpenDenyNone);
    ASSERT_EQ(posted(), 0);
    std::filesystem::create_symlink(folder.file("people.KSF"), folder.file("link.KSF"));
    t.set(2, "");
    t.op(kGetByKey, 0, kIdKey);
    r = t.op(kRecordPointer);
  }
  void TearDown() override { t.op(kCloseTable); }

  // The other program's table, opened on first use (only ever in the child).
  PeopleTable& mine() {
    static PeopleTable* table = nullptr;
    if (table == nullptr) {
      table = new PeopleTable(folder.file("link"));
      table->op(kOpenTable, kModeOpenDenyNone);
    }
    return *table;
  }

  ScratchFolder folder;
  PeopleTable t{folder.file("people")};
  int32_t r = 0;
};

TEST_F(Locks, AHeldRecordIsRefusedUntilReleased) {
  t.op(kHoldNext);
  t.op(kGetByPointer, r);
  ASSERT_EQ(posted(), 0);
  OtherProcess other([&](int step) {
    PeopleTable& m = mine();
    switch (step) {
      case 0: {  // a hold with a time limit gives up after it
        uint32_t start = storage::clockHundredths();
        m.op(kHoldNextFor, 1);
        m.op(kGetByPointer, r);
        uint32_t waited = storage::clockHundredths() - start;
        return posted() == 43 && waited >= 90 ? 1 : 0;
      }
      case 1:  // a rewrite and a delete never wait
        m.op(kGetByPointer, r);
        m.set(2, "Changed");
        m.op(kPutRecord);
        if (posted() != kAccessDenied) return 0;
        m.op(kGetByPointer, r);
        m.op(kEraseRecord);
        return posted() == kRecordNotAvailable ? 1 : 0;
      default:  // after the release the hold is granted at once
        m.op(kHoldNextFor, 1);
        m.op(kGetByPointer, r);
        return static_cast<int>(posted());
    }
  });
  EXPECT_EQ(other.next(), 1);
  EXPECT_EQ(other.next(), 1);
  t.set(2, "Rewritten");
  t.op(kPutRecord);  // releases the hold
  ASSERT_EQ(posted(), 0);
  EXPECT_EQ(other.next(), 0);
}

TEST_F(Locks, AWatchedRecordChangedElsewhereIsNotOverwritten) {
  t.op(kWatchNext);
  t.op(kGetByPointer, r);
  OtherProcess other([&](int) {
    PeopleTable& m = mine();
    m.op(kGetByPointer, r);
    m.set(2, "Theirs");
    m.op(kPutRecord);
    return static_cast<int>(posted());
  });
  ASSERT_EQ(other.next(), 0);
  t.set(2, "Ours");
  t.op(kPutRecord);
  EXPECT_EQ(posted(), 89);
  t.op(kGetByPointer, r);
  EXPECT_EQ(t.name(), "Theirs");
  t.set(2, "Ours");
  t.op(kPutRecord);  // the watch ended with the failed rewrite
  EXPECT_EQ(posted(), 0);
}

TEST_F(Locks, ATableLockKeepsOthersOut) {
  t.op(kLockTable);
  ASSERT_EQ(posted(), 0);
  t.op(kLockTable);  // locked already: skipped
  EXPECT_EQ(posted(), 0);
  OtherProcess other([&](int) {
    mine().op(kLockTableFor, 0);
    return static_cast<int>(posted());
  });
  EXPECT_EQ(other.next(), 32);
  t.op(kUnlockTable);
  EXPECT_EQ(other.next(), 0);
}

// The wait is measured on the program clock: a manual one that each
// delivery of pending messages moves on by half a second ends a two-second
// wait after the fifth delivery.
clock::ManualClock* gWaitClock = nullptr;
int gDeliveries = 0;
void letHalfASecondPass() {
  ++gDeliveries;
  gWaitClock->advance(50);
}

TEST_F(Locks, ATimedTableLockWaitsOnTheProgramClock) {
  t.op(kLockTable);
  ASSERT_EQ(posted(), 0);
  OtherProcess other([&](int) {
    clock::ManualClock manual({{2005, 6, 30}, {9, 0, 0, 0}});
    gWaitClock = &manual;
    clock::install(&manual);
    setPendingMessagesHook(letHalfASecondPass);
    mine().op(kLockTableFor, 2);
    return posted() == kFileAlreadyLocked ? gDeliveries : -1;
  });
  EXPECT_EQ(other.next(), 5);
  t.op(kUnlockTable);
}

}  // namespace
}  // namespace quillet::tables::testing
