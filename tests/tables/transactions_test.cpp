#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/other_process.h"
#include "support/people_table.h"
#include "support/storage_backend_wrapper.h"
#include "tables/operation_codes.h"
#include "tables/table_check.h"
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

// The page storage, keeping a copy of a file as the first commit left it.
class CopyAtCommit : public StorageBackendWrapper {
 public:
  CopyAtCommit(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}
  uint16_t commitTransaction() override {
    const uint16_t rc = real().commitTransaction();
    if (!copied_) std::filesystem::copy_file(from_, to_, std::filesystem::copy_options::overwrite_existing);
    copied_ = true;
    return rc;
  }

 private:
  std::string from_, to_;
  bool copied_ = false;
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

// The counts a transaction's adds change are kept until they are needed:
// every other operation, the commit and a rollback see them right, for two
// tables of one file, with an add refused as a duplicate among them.
TEST_F(Transactions, CountsChangedByAddsHoldThroughOperationsCommitAndRollBack) {
  PeopleTable a(folder.file("two\\!alpha"));
  PeopleTable b(folder.file("two\\!beta"));
  for (PeopleTable* p : {&a, &b}) {
    p->createWith(1);
    ASSERT_EQ(posted(), 0);
  }
  auto expectCounts = [&](int32_t inA, int32_t inB) {
    for (auto [p, n] : {std::pair{&a, inA}, std::pair{&b, inB}}) {
      EXPECT_EQ(p->op(kRecordCount), n);
      EXPECT_EQ(p->op(kKeyEntryCount, 0, kIdKey), n);
      EXPECT_EQ(p->op(kKeyEntryCount, 0, kNameKey), n);
      EXPECT_EQ(checkTable(p->declaration), std::vector<std::string>{});
    }
  };
  begin({&a.declaration, &b.declaration});
  ASSERT_EQ(posted(), 0);
  struct Add {
    PeopleTable* table;
    int32_t id;
    uint16_t posted;
  } adds[] = {{&a, 10, 0}, {&b, 20, 0}, {&a, 10, 40}, {&a, 11, 0}};
  for (const Add& add : adds) {
    add.table->set(add.id, "Person " + std::to_string(add.id));
    add.table->op(kAddRecord);
    EXPECT_EQ(posted(), add.posted) << add.id;
  }
  CopyAtCommit copying(folder.file("two.KSF"), folder.file("committed.KSF"));
  setFileBackend(&copying);
  commitTransactions();
  setFileBackend(nullptr);
  ASSERT_EQ(posted(), 0);
  // The one commit of the transaction holds every table's counts.
  for (const char* name : {"committed\\!alpha", "committed\\!beta"}) {
    PeopleTable committed(folder.file(name));
    committed.op(kOpenTable, kModeOpenDenyWrite);
    ASSERT_EQ(posted(), 0) << name;
    EXPECT_EQ(committed.op(kRecordCount), std::string(name).ends_with("alpha") ? 3 : 2) << name;
    EXPECT_EQ(checkTable(committed.declaration), std::vector<std::string>{}) << name;
    committed.op(kCloseTable);
  }
  EXPECT_EQ(a.ids(kIdKey), (std::vector<int32_t>{1, 10, 11}));
  expectCounts(3, 2);
  for (PeopleTable* p : {&a, &b}) {
    p->op(kCloseTable);
    p->op(kOpenTable, kModeOpenDenyWrite);
  }
  expectCounts(3, 2);

  begin({&a.declaration, &b.declaration});
  a.set(12, "Twelve");
  a.op(kAddRecord);
  expectCounts(4, 2);
  rollBackTransactions();
  expectCounts(3, 2);
  for (PeopleTable* p : {&a, &b}) p->op(kCloseTable);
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
