#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/other_process.h"
#include "support/people_table.h"
#include "support/storage_backend_wrapper.h"
#include "tables/operation_codes.h"
#include "tables/table_declaration.h"
#include "tables/transactions.h"

namespace quillet::tables::testing {
namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page storage, except that a commit fails as a full disk makes it
// fail: the changes are dropped and the transaction ends.
class FailingCommit : public StorageBackendWrapper {
 public:
  uint16_t commitTransaction() override {
    real().endTransaction();
    return 5;
  }
};

class Transactions : public ::testing::Test {
 protected:
  void SetUp() override {
    t.createWith(2);
    ASSERT_EQ(posted(), 0);
  }
  void TearDown() override {
    if (transactionActive()) rollBackTransactions();
    t.op(kCloseTable);
  }
  void begin(std::vector<TableDeclaration*> tables) { beginTransaction(1, tables); }

  ScratchFolder folder;
  PeopleTable t{folder.file("people")};
};

TEST_F(Transactions, RollBackLeavesTheFileAsItWas) {
  std::string before = contents(folder.file("people.KSF"));
  begin({&t.declaration});
  ASSERT_EQ(posted(), 0);
  t.set(10, "Ten");
  t.op(kAddRecord);
  t.set(11, "Eleven");
  t.op(kAddRecord);
  EXPECT_EQ(t.op(kRecordCount), 4);
  EXPECT_EQ(contents(folder.file("people.KSF")), before);  // nothing written before the end
  rollBackTransactions();
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(t.op(kRecordCount), 2);
  EXPECT_EQ(t.ids(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(contents(folder.file("people.KSF")), before);
}

TEST_F(Transactions, CommitWritesEverythingAtOnce) {
  begin({&t.declaration});
  t.set(10, "Ten");
  t.op(kAddRecord);
  t.op(kCloseTable);
  EXPECT_EQ(posted(), 56);  // no close inside a transaction
  commitTransactions();
  EXPECT_EQ(posted(), 0);
  t.op(kCloseTable);
  t.op(kOpenTable, kModeOpenDenyWrite);
  EXPECT_EQ(t.ids(), (std::vector<int32_t>{1, 2, 10}));
}

TEST_F(Transactions, AFailedCommitIsReportedAndEndsTheTransaction) {
  begin({&t.declaration});
  t.set(10, "Ten");
  t.op(kAddRecord);
  FailingCommit failing;
  setFileBackend(&failing);
  commitTransactions();
  setFileBackend(nullptr);
  EXPECT_EQ(posted(), 5);  // not hidden by the unlock after it
  EXPECT_FALSE(transactionActive());

  // The table is out of the transaction: it takes another one and closes.
  begin({&t.declaration});
  EXPECT_EQ(posted(), 0);
  t.set(11, "Eleven");
  t.op(kAddRecord);
  commitTransactions();
  EXPECT_EQ(posted(), 0);
  t.op(kCloseTable);
  EXPECT_EQ(posted(), 0);
  t.op(kOpenTable, kModeOpenDenyWrite);
  EXPECT_EQ(t.ids(), (std::vector<int32_t>{1, 2, 11}));
}

TEST_F(Transactions, BeginTwiceIsRefused) {
  begin({&t.declaration});
  ASSERT_EQ(posted(), 0);
  begin({&t.declaration});
  EXPECT_EQ(posted(), 56);
  commitTransactions();
  EXPECT_FALSE(transactionActive());
}

TEST_F(Transactions, BeginWithAClosedTableLocksNothing) {
  // Shared with another program, which can lock the table at once after the
  // failed begin: the begin unlocked what it had locked (the file stays open).
  std::filesystem::create_symlink(folder.file("people.KSF"), folder.file("link.KSF"));
  t.op(kCloseTable);
  t.op(kOpenTable, kModeOpenDenyNone);
  PeopleTable closed(folder.file("other"));
  begin({&t.declaration, &closed.declaration});
  EXPECT_EQ(posted(), 48);
  EXPECT_FALSE(transactionActive());
  OtherProcess other([&](int) {
    PeopleTable mine(folder.file("link"));
    mine.op(kOpenTable, kModeOpenDenyNone);
    mine.op(kLockTableFor, 0);
    return static_cast<int>(posted());
  });
  EXPECT_EQ(other.next(), 0);
}

TEST_F(Transactions, ATableLockedElsewhereCannotBegin) {
  std::filesystem::create_symlink(folder.file("people.KSF"), folder.file("link.KSF"));
  t.op(kCloseTable);
  t.op(kOpenTable, kModeOpenDenyNone);
  PeopleTable* theirs = nullptr;  // the other program's, kept open and locked
  OtherProcess other([&](int) {
    theirs = new PeopleTable(folder.file("link"));
    theirs->op(kOpenTable, kModeOpenDenyNone);
    theirs->op(kLockTable);
    return static_cast<int>(posted());
  });
  ASSERT_EQ(other.next(), 0);
  begin({&t.declaration});
  EXPECT_EQ(posted(), 48);
  EXPECT_FALSE(transactionActive());
}

}  // namespace
}  // namespace quillet::tables::testing
